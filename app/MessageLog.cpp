#include "MessageLog.h"

#include "InputFileCheck.h"

#include "rtl/Exception.h"

#include "vcl/TApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

QString kindName(vcl::MessagePresenter::Kind kind)
{
    switch (kind) {
    case vcl::MessagePresenter::Kind::Information:
        return QStringLiteral("information");
    case vcl::MessagePresenter::Kind::Warning:
        return QStringLiteral("warning");
    case vcl::MessagePresenter::Kind::Error:
        return QStringLiteral("error");
    }
    return {};
}

// Why the log could not be opened for writing, in Portuguese (Qt's words for the system's error
// come through its pt_BR translation).
QString whyNotWritable(const QFile& file)
{
    const QFileInfo info(file.fileName());
    if (info.isDir())
        return QStringLiteral("é uma pasta");
    if (!info.exists() && !QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("a pasta %1 não existe").arg(info.absolutePath());
    if (info.exists() && !info.isWritable())
        return QStringLiteral("não há permissão para gravar nele");
    if (!info.exists() && !QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("não há permissão para gravar na pasta %1").arg(info.absolutePath());
    return file.errorString();
}

// A tab or line end inside a text would break its record apart, so each becomes a blank: "a\r\nb"
// comes out with two blanks, and a record keeps exactly two tabs.
QString oneLine(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace

MessageLog::MessageLog(QString fileName, std::unique_ptr<vcl::MessagePresenter> shown)
    : fileName_(std::move(fileName)), shown_(std::move(shown))
{
}

void MessageLog::show(Kind kind, const QString& title, const QString& text)
{
    append(kind, title, text);
    if (shown_)
        shown_->show(kind, title, text);
}

void MessageLog::notify(Kind kind, const QString& title, const QString& text)
{
    append(kind, title, text);
    if (shown_)
        shown_->notify(kind, title, text);
}

void MessageLog::append(Kind kind, const QString& title, const QString& text) const
{
    QFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        // The message itself is still shown; the log's reader is told on the standard error.
        QTextStream(stderr) << QStringLiteral("ksv-host: não foi possível gravar no registro de "
                                              "mensagens %1 (KSV_MESSAGE_LOG): %2.")
                                   .arg(fileName_, whyNotWritable(file))
                            << Qt::endl;
        return;
    }
    QTextStream(&file) << kindName(kind) << '\t' << oneLine(title) << '\t' << oneLine(text) << '\n';
}

void MessageLog::installFromEnvironment()
{
    const QString fileName = qEnvironmentVariable("KSV_MESSAGE_LOG");
    if (fileName.isEmpty())
        return;
    if (const QString problem = RegularFileProblem(fileName); !problem.isEmpty())
        throw rtl::Exception(QStringLiteral("O registro de mensagens %1 (KSV_MESSAGE_LOG) %2.")
                                 .arg(fileName, problem));
    // Made (or opened) now, so a log that cannot be written stops the host before anything is
    // shown, rather than losing what a driver outside the process waits to read.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw rtl::Exception(
            QStringLiteral("O registro de mensagens %1 (KSV_MESSAGE_LOG) não pode ser gravado: %2.")
                .arg(fileName, whyNotWritable(file)));
    vcl::TApplication* application = vcl::Application();
    std::unique_ptr<vcl::MessagePresenter> shown = application->SetPresenter(nullptr);
    application->SetPresenter(std::make_unique<MessageLog>(fileName, std::move(shown)));
}
