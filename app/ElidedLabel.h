#pragma once

#include <QLabel>

// A one-line label that never asks for its text's width: what does not fit is cut short with
// "…" at its end, and its tooltip tells the whole text. text() and what a screen reader reads
// stay the whole text. For the status bar, whose texts (a path, a server's error) would otherwise
// widen the frame past the screen.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The label keeps its whole text while that is no wider than `width`: where room is short,
    // the labels beside it are cut short first. 0, the default: cut short as soon as room is.
    void setWholeUpTo(int width);

    QSize minimumSizeHint() const override;
    // The text as shown at the label's width now.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int wholeUpTo_ = 0;
};
