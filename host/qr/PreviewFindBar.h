#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qr {

// The preview's find bar: the text sought, how often it occurs, the previous and next
// occurrence and a button that closes the bar. Enter in the text goes to the next occurrence,
// Shift+Enter to the previous one; Esc anywhere in the bar closes it (and only it: the window
// around it does not see that Esc).
class PreviewFindBar : public QWidget {
    Q_OBJECT

public:
    explicit PreviewFindBar(QWidget* parent = nullptr);

    // Shows the bar with its text chosen, ready to be typed over.
    void open();
    QString text() const;
    void setCountText(const QString& text);

signals:
    void textChanged(const QString& text);
    void next();
    void previous();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton(const char* name, const QString& text, const QString& tip,
                           const QString& accessibleName);
    void watchKeys();
    void shut();

    QLineEdit* edit_ = nullptr;
    QLabel* count_ = nullptr;
};

} // namespace qr
