#include "gul/ListMarkActions.h"

#include <QAbstractProxyModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>

namespace gul {

namespace {

QPushButton* actionButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // Reached by its mnemonic or the Tab key; a click keeps the focus in the filter or the list.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

Qt::CheckState markedState(Qt::CheckState)
{
    return Qt::Checked;
}

Qt::CheckState unmarkedState(Qt::CheckState)
{
    return Qt::Unchecked;
}

Qt::CheckState invertedState(Qt::CheckState state)
{
    return state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
}

} // namespace

ListMarkActions::ListMarkActions(QStandardItemModel& rows, const QAbstractProxyModel& shown,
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
    connect(&rows_, &QStandardItemModel::itemChanged, this, [this] {
        if (!changingMany_)
            updateCount();
    });
    connect(&rows_, &QAbstractItemModel::modelReset, this, &ListMarkActions::updateCount);
    connect(&rows_, &QAbstractItemModel::rowsInserted, this, &ListMarkActions::updateCount);
    connect(&rows_, &QAbstractItemModel::rowsRemoved, this, &ListMarkActions::updateCount);
    updateCount();
}

void ListMarkActions::MarkShown()
{
    changeShown(markedState);
}

void ListMarkActions::UnmarkShown()
{
    changeShown(unmarkedState);
}

void ListMarkActions::InvertShown()
{
    changeShown(invertedState);
}

int ListMarkActions::MarkedCount() const
{
    int marked = 0;
    for (int row = 0; row < rows_.rowCount(); ++row) {
        if (rows_.item(row)->checkState() == Qt::Checked)
            ++marked;
    }
    return marked;
}

QString ListMarkActions::CountText() const
{
    return count_->text();
}

// The shown rows are taken first: a filter on the marks themselves must not move under the loop.
void ListMarkActions::changeShown(NextState next)
{
    QList<QStandardItem*> marks;
    marks.reserve(shown_.rowCount());
    for (int row = 0; row < shown_.rowCount(); ++row)
        marks.append(rows_.item(shown_.mapToSource(shown_.index(row, 0)).row()));
    {
        const QScopedValueRollback many(changingMany_, true);
        for (QStandardItem* mark : marks) {
            const Qt::CheckState state = next(mark->checkState());
            if (mark->checkState() != state)
                mark->setCheckState(state);
        }
    }
    updateCount();
}

void ListMarkActions::updateCount()
{
    const QLocale brazilian(QLocale::Portuguese, QLocale::Brazil);
    count_->setText(
        QStringLiteral("%1 de %2 marcados")
            .arg(brazilian.toString(MarkedCount()), brazilian.toString(rows_.rowCount())));
}

} // namespace gul
