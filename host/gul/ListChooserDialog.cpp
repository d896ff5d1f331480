#include "gul/ListChooserDialog.h"

#include "db/TDataSet.h"
#include "db/TField.h"
#include "gul/ListMarkActions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace gul {

namespace {

constexpr int kCodeRole = Qt::UserRole;

bool movesInList(int key)
{
    return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown ||
           key == Qt::Key_PageUp;
}

// A key that belongs to the filter's text rather than to the list.
bool editsText(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() && key.key() != Qt::Key_Space;
}

QList<QStandardItem*> rowItems(const db::TDataSet& dataSet, const rtl::AnsiString& code,
                               bool marked)
{
    QList<QStandardItem*> items;
    for (const db::TField* field : dataSet.Fields()) {
        auto* item = new QStandardItem(field->AsString().toUnicode());
        item->setEditable(false);
        items.append(item);
    }
    QStandardItem* first = items.first();
    first->setCheckable(true);
    first->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
    first->setData(QVariant::fromValue(code), kCodeRole);
    return items;
}

} // namespace

ListChooserDialog::ListChooserDialog(const Pesqlista::Lookup& lookup, QWidget* parent)
    : QDialog(parent), singleChoice_(lookup.singleChoice)
{
    setWindowTitle(lookup.caption.toUnicode());
    fillRows(lookup);
    shown_.setSourceModel(&rows_);
    buildLayout();
    notRegistered_->setText(lookup.notRegistered.toUnicode());
    connect(filter_, &QLineEdit::textChanged, this, &ListChooserDialog::applyFilter);
    connect(&rows_, &QStandardItemModel::itemChanged, this, &ListChooserDialog::keepOneMark);
    applyFilter({});
    filter_->setFocus();
}

void ListChooserDialog::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("edtFiltro"));
    filter_->setPlaceholderText(QStringLiteral("Código ou nome"));
    filter_->installEventFilter(this);
    layout->addWidget(filter_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdLista"));
    grid_->setModel(&shown_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->resizeColumnsToContents();
    grid_->installEventFilter(this);
    layout->addWidget(grid_);
    if (!singleChoice_)
        layout->addWidget(new ListMarkActions(rows_, shown_, this));

    notRegistered_ = new QLabel(this);
    notRegistered_->setObjectName(QStringLiteral("lblNaoCadastrado"));
    layout->addWidget(notRegistered_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 340);
}

void ListChooserDialog::fillRows(const Pesqlista::Lookup& lookup)
{
    db::TDataSet& dataSet = *lookup.dataSet;
    QStringList labels;
    for (const db::TField* field : dataSet.Fields())
        labels.append(field->DisplayLabel().toUnicode());
    rows_.setHorizontalHeaderLabels(labels);
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        // A code the text cannot hold would be written into the list as another code ("?4"):
        // such a row is not offered (the host tells of it at sign-in).
        const db::TField* key = dataSet.FieldByName(lookup.keyField);
        if (!rtl::AnsiString::canHold(key->Value().toString()))
            continue;
        const rtl::AnsiString code = key->AsString();
        rows_.appendRow(rowItems(dataSet, code, lookup.chosen.contains(code)));
    }
}

QList<rtl::AnsiString> ListChooserDialog::ChosenCodes() const
{
    QList<rtl::AnsiString> codes;
    for (int row = 0; row < rows_.rowCount(); ++row) {
        const QStandardItem* mark = rows_.item(row);
        if (mark->checkState() == Qt::Checked)
            codes.append(mark->data(kCodeRole).value<rtl::AnsiString>());
    }
    return codes;
}

void ListChooserDialog::applyFilter(const QString& text)
{
    shown_.SetTyped(text);
    notRegistered_->setVisible(shown_.rowCount() == 0 && !text.isEmpty());
    if (shown_.rowCount() > 0 && !grid_->currentIndex().isValid())
        grid_->setCurrentIndex(shown_.index(0, 0));
}

void ListChooserDialog::keepOneMark(QStandardItem* changed)
{
    if (!singleChoice_ || changed->column() != 0 || changed->checkState() != Qt::Checked)
        return;
    const QSignalBlocker quiet(rows_);
    for (int row = 0; row < rows_.rowCount(); ++row) {
        if (row != changed->row())
            rows_.item(row)->setCheckState(Qt::Unchecked);
    }
    grid_->viewport()->update();
}

void ListChooserDialog::toggleCurrentRow()
{
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    QStandardItem* mark = rows_.item(shown_.mapToSource(current).row());
    mark->setCheckState(mark->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool ListChooserDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto& key = static_cast<QKeyEvent&>(*event);
    if (watched == filter_)
        return filterKey(key);
    if (watched == grid_)
        return gridKey(key);
    return QDialog::eventFilter(watched, event);
}

// Down or Up leaves the filter for the list, on its current row.
bool ListChooserDialog::filterKey(QKeyEvent& key)
{
    if (!movesInList(key.key()) || shown_.rowCount() == 0)
        return false;
    grid_->setFocus();
    return true;
}

bool ListChooserDialog::gridKey(QKeyEvent& key)
{
    if (key.key() == Qt::Key_Space) {
        toggleCurrentRow();
        return true;
    }
    if (!editsText(key))
        return false;
    filter_->setFocus();
    QCoreApplication::sendEvent(filter_, &key);
    return true;
}

std::optional<QList<rtl::AnsiString>> ChooseInListDialog(const Pesqlista::Lookup& lookup)
{
    ListChooserDialog dialog(lookup, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.ChosenCodes();
}

} // namespace gul
