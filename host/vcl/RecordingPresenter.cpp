/*
 * Appends each message to one list in order of arrival, from `show` and `notify` alike, so `texts`
 * returns both together until `clear` empties it.
 */
#include "vcl/RecordingPresenter.h"

namespace vcl {

void RecordingPresenter::show(Kind kind, const QString& title, const QString& text)
{
    messages_.append(Message{kind, title, text});
}

void RecordingPresenter::notify(Kind kind, const QString& title, const QString& text)
{
    messages_.append(Message{kind, title, text, true});
}

QStringList RecordingPresenter::texts() const
{
    QStringList result;
    for (const Message& message : messages_)
        result.append(message.text);
    return result;
}

} // namespace vcl
