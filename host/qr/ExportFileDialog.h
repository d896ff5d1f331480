#pragma once

#include <QFileDialog>

namespace qr {

// The dialog that asks where an export goes. Qt's own dialog leaves a name longer than the file
// system takes without a word: its Save button goes off and Return does nothing. This one tells
// why, as an error message, on Return or Save, and stays open for a shorter name.
class ExportFileDialog : public QFileDialog {
    Q_OBJECT

public:
    ExportFileDialog(QWidget* parent, const QString& caption, const QString& path,
                     const QString& filter = {});

    // Why the system would refuse that file name (a name, or the whole path, longer than it
    // takes); empty when it would not.
    static QString nameProblem(const QString& path);

public slots:
    void accept() override;

protected:
    // Qt turns the Save button off for a name too long, so Return in the name's edit would do
    // nothing at all: it is watched.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Qt makes the dialog's widgets when it first shows.
    void showEvent(QShowEvent* event) override;

private:
    QString typedPath() const;
    // Tells why the chosen name cannot be; false when it can.
    bool refusedName();
};

} // namespace qr
