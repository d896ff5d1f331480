#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QFileDialog;
class QWidget;

// Answers the modal dialogs that a click opens, as a person would, while the click's own event
// loops run: types the file name into a file dialog and saves (or cancels), types the text into
// an input dialog and confirms (or cancels), closes a print preview once it shows and cancels the
// choice of a printer. Keeps what
// each dialog showed, so a test can tell which dialogs came up and what they asked.
class DialogAnswerer : public QObject {
    Q_OBJECT

public:
    struct Seen {
        QString kind; // "file", "input", "preview" or "print"
        QString title;
        QString label;       // an input dialog's question
        QString offeredFile; // the file a file dialog offered first
    };

    DialogAnswerer();

    // Empty: the dialog is cancelled.
    void setFileName(const QString& path) { fileName_ = path; }
    void setInputText(const QString& text) { inputText_ = text; }
    // The file type a person picks in a file dialog before typing the name; empty: the offered one.
    void setNameFilter(const QString& filter) { nameFilter_ = filter; }

    const QList<Seen>& seen() const { return seen_; }
    QStringList kinds() const;

private:
    void look();
    void answer(QWidget* dialog);
    void pickFileType(QFileDialog& files) const;

    QTimer timer_;
    QPointer<QWidget> answered_;
    QString fileName_;
    QString inputText_;
    QString nameFilter_;
    QList<Seen> seen_;
};
