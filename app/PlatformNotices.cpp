#include "PlatformNotices.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

bool isPlatformNotice(QtMsgType type, const QString& text)
{
    return type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support "));
}

// Qt's own handler, for what is not a notice: the message formatted by QT_MESSAGE_PATTERN (or
// Qt's default pattern) on a line of its own. A fatal message still ends the process after it.
void printMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (isPlatformNotice(type, text))
        return;
    const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void InstallPlatformNoticeFilter()
{
    qInstallMessageHandler(&printMessage);
}
