#pragma once

#include <QWidget>

class QLabel;

namespace gul {

class LookupFilterModel;
class LookupRowsModel;

// The list actions of a lookup that takes several codes: "Marcar todos", "Desmarcar todos" and
// "Inverter" act on the rows the filter shows (Alt+M, Alt+D, Alt+I), and a count tells how many
// of all the rows are marked ("3 de 100 marcados"). The marks are those of `rows`; `shown` is the
// filtered view of it. A click on an action leaves the focus
// where it was, so typing goes on in the filter or the list.
//
// Its parts: "btnMarcarTodos", "btnDesmarcarTodos", "btnInverter", "lblMarcados".
class ListMarkActions : public QWidget {
    Q_OBJECT

public:
    ListMarkActions(LookupRowsModel& rows, const LookupFilterModel& shown,
                    QWidget* parent = nullptr);

    void MarkShown();
    void UnmarkShown();
    void InvertShown();

    int MarkedCount() const;
    QString CountText() const;

private:
    void updateCount();

    LookupRowsModel& rows_;
    const LookupFilterModel& shown_;
    QLabel* count_ = nullptr;
};

} // namespace gul
