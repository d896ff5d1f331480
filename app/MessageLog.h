#pragma once

#include "vcl/MessagePresenter.h"

#include <QString>

#include <memory>

// Writes each message the application shows to a file, one line each ("kind<TAB>title<TAB>text"),
// then shows it as before: how a driver outside the process sees what the person would read.
// Only the messages go there, nothing typed by the person.
class MessageLog : public vcl::MessagePresenter {
public:
    MessageLog(QString fileName, std::unique_ptr<vcl::MessagePresenter> shown);

    void show(Kind kind, const QString& title, const QString& text) override;
    void notify(Kind kind, const QString& title, const QString& text) override;

    // Puts a log in front of the application's presenter when KSV_MESSAGE_LOG names a file.
    // Throws rtl::Exception when it names a FIFO, a device or a socket, or a file that cannot be
    // written (which it makes, empty, when it is not there).
    static void installFromEnvironment();

private:
    void append(Kind kind, const QString& title, const QString& text) const;

    QString fileName_;
    std::unique_ptr<vcl::MessagePresenter> shown_;
};
