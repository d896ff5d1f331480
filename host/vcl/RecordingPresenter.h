#pragma once

#include "vcl/MessagePresenter.h"

#include <QList>
#include <QStringList>

namespace vcl {

// Keeps every message instead of showing it: what tests and batch runs read back.
class RecordingPresenter : public MessagePresenter {
public:
    struct Message {
        Kind kind;
        QString title;
        QString text;
        bool notice = false; // told through notify, not shown
    };

    void show(Kind kind, const QString& title, const QString& text) override;
    void notify(Kind kind, const QString& title, const QString& text) override;

    const QList<Message>& messages() const { return messages_; }
    QStringList texts() const;
    void clear() { messages_.clear(); }

private:
    QList<Message> messages_;
};

} // namespace vcl
