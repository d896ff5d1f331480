#pragma once

#include <QWidget>

class QAbstractProxyModel;
class QLabel;
class QStandardItemModel;

namespace gul {

// The list actions of a lookup that takes several codes: "Marcar todos", "Desmarcar todos" and
// "Inverter" act on the rows the filter shows (Alt+M, Alt+D, Alt+I), and a count tells how many
// of all the rows are marked ("3 de 100 marcados"). The marks are the check states of the first
// column of `rows`; `shown` is the filtered view of it. A click on an action leaves the focus
// where it was, so typing goes on in the filter or the list.
//
// Its parts: "btnMarcarTodos", "btnDesmarcarTodos", "btnInverter", "lblMarcados".
class ListMarkActions : public QWidget {
    Q_OBJECT

public:
    ListMarkActions(QStandardItemModel& rows, const QAbstractProxyModel& shown,
                    QWidget* parent = nullptr);

    void MarkShown();
    void UnmarkShown();
    void InvertShown();

    int MarkedCount() const;
    QString CountText() const;

private:
    using NextState = Qt::CheckState (*)(Qt::CheckState);

    void changeShown(NextState next);
    void updateCount();

    QStandardItemModel& rows_;
    const QAbstractProxyModel& shown_;
    QLabel* count_ = nullptr;
    bool changingMany_ = false;
};

} // namespace gul
