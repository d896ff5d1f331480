/*
 * Puts a decorator in front of the application's message presenter: a message, whether shown or
 * notified, first goes through append, which writes its line, and then on to the wrapped presenter
 * if there is one. installFromEnvironment builds this chain by taking the current presenter out of
 * the application and handing it to the log, which owns it from then on. The file is opened afresh
 * for each message, so no handle is held between two of them.
 */
#include "MessageLog.h"

#include "InputFileCheck.h"

#include "rtl/Exception.h"

#include "vcl/TApplication.h"

#include <QFile>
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
    // A log that cannot be opened costs only its line: the caller still passes the message on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qWarning("ksv-host: cannot write the message log %s", qUtf8Printable(fileName_));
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
    vcl::TApplication* application = vcl::Application();
    // The old presenter has to come out first, because the log takes ownership of it when it is
    // built.
    std::unique_ptr<vcl::MessagePresenter> shown = application->SetPresenter(nullptr);
    application->SetPresenter(std::make_unique<MessageLog>(fileName, std::move(shown)));
}
