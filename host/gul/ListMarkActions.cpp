/*
 * Changes marks in bulk by handing ChangeMarks the rows the filter shows and a function from a
 * row's old mark to its new one. The widget keeps no marks of its own: the label is rewritten from
 * rows_ whenever marksChanged is emitted, not by the buttons themselves.
 */
#include "gul/ListMarkActions.h"

#include "gul/LookupFilterModel.h"
#include "gul/LookupRowsModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace gul {

namespace {

QPushButton* actionButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Inside a dialog a push button would otherwise become the default while it has the focus, and
    // Enter would press it instead of OK.
    button->setAutoDefault(false);
    // Reached by its mnemonic or the Tab key; a click keeps the focus in the filter or the list.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// For shown rows marked yes, no, yes, this function gives yes, yes, yes; unmarked gives no, no,
// no; inverted gives no, yes, no.
bool marked(bool)
{
    return true;
}

bool unmarked(bool)
{
    return false;
}

bool inverted(bool marked)
{
    return !marked;
}

} // namespace

ListMarkActions::ListMarkActions(LookupRowsModel& rows, const LookupFilterModel& shown,
                                 QWidget* parent)
    : QWidget(parent), rows_(rows), shown_(shown)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* markAll =
        actionButton(QStringLiteral("btnMarcarTodos"), QStringLiteral("&Marcar todos"), this);
    auto* unmarkAll =
        actionButton(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("&Desmarcar todos"), this);
    auto* invert = actionButton(QStringLiteral("btnInverter"), QStringLiteral("&Inverter"), this);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lblMarcados"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(markAll);
    layout->addWidget(unmarkAll);
    layout->addWidget(invert);
    layout->addStretch(1);
    layout->addWidget(count_);

    connect(markAll, &QPushButton::clicked, this, &ListMarkActions::MarkShown);
    connect(unmarkAll, &QPushButton::clicked, this, &ListMarkActions::UnmarkShown);
    connect(invert, &QPushButton::clicked, this, &ListMarkActions::InvertShown);
    connect(&rows_, &LookupRowsModel::marksChanged, this, &ListMarkActions::updateCount);
    // Rows may already be marked before the signal is connected, so the first count is written
    // here.
    updateCount();
}

void ListMarkActions::MarkShown()
{
    // Rows hidden by the filter are not in ShownRows, so they keep the marks they had.
    rows_.ChangeMarks(shown_.ShownRows(), marked);
}

void ListMarkActions::UnmarkShown()
{
    rows_.ChangeMarks(shown_.ShownRows(), unmarked);
}

void ListMarkActions::InvertShown()
{
    rows_.ChangeMarks(shown_.ShownRows(), inverted);
}

int ListMarkActions::MarkedCount() const
{
    return rows_.MarkedCount();
}

QString ListMarkActions::CountText() const
{
    return count_->text();
}

void ListMarkActions::updateCount()
{
    // The locale is fixed, so thousands are grouped the Brazilian way on any system: 3 marks in
    // 1500 rows read "3 de 1.500 marcados".
    const QLocale brazilian(QLocale::Portuguese, QLocale::Brazil);
    count_->setText(
        QStringLiteral("%1 de %2 marcados")
            .arg(brazilian.toString(MarkedCount()), brazilian.toString(rows_.RowCount())));
}

} // namespace gul
