#include "gul/ListChooserDialog.h"

#include "db/TDataSet.h"
#include "db/TField.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gul {

namespace {

constexpr int kCodeRole = Qt::UserRole;

QString rowText(const db::TDataSet& dataSet)
{
    QStringList values;
    for (const db::TField* field : dataSet.Fields())
        values.append(field->AsString().toUnicode());
    return values.join(QStringLiteral(" - "));
}

void fillRows(QListWidget& list, const Pesqlista::Lookup& lookup)
{
    db::TDataSet& dataSet = *lookup.dataSet;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        const rtl::AnsiString code = dataSet.FieldByName(lookup.keyField)->AsString();
        auto* item = new QListWidgetItem(rowText(dataSet), &list);
        item->setData(kCodeRole, QVariant::fromValue(code));
        const bool chosen = lookup.chosen.contains(code);
        if (lookup.singleChoice)
            item->setSelected(chosen);
        else
            item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
}

QList<rtl::AnsiString> pickedCodes(const QListWidget& list, bool singleChoice)
{
    QList<rtl::AnsiString> codes;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* item = list.item(row);
        const bool picked = singleChoice ? item->isSelected() : item->checkState() == Qt::Checked;
        if (picked)
            codes.append(item->data(kCodeRole).value<rtl::AnsiString>());
    }
    return codes;
}

} // namespace

std::optional<QList<rtl::AnsiString>> ChooseInListDialog(const Pesqlista::Lookup& lookup)
{
    QDialog dialog;
    dialog.setWindowTitle(lookup.caption.toUnicode());
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setSelectionMode(lookup.singleChoice ? QAbstractItemView::SingleSelection
                                               : QAbstractItemView::NoSelection);
    fillRows(*list, lookup);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return pickedCodes(*list, lookup.singleChoice);
}

} // namespace gul
