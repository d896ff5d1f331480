#include "gul/ListChooserDialog.h"

#include "db/TDataSet.h"
#include "db/TField.h"
#include "gul/ListMarkActions.h"
#include "gul/LookupColumnWidths.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace gul {

namespace {

// The rows a lookup shows at once when the screen has room for them, and the share of the
// screen's free area it may take.
constexpr int kRowsShown = 20;
constexpr int kScreenSharePercent = 90;
const QSize kLeastSize(460, 340);

// Page Down and Page Up count as well, so they too lead from the filter line into the grid.
bool movesInList(int key)
{
    return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown ||
           key == Qt::Key_PageUp;
}

// A key that belongs to the filter's text rather than to the list.
bool editsText(const QKeyEvent& key)
{
    // Tested by key, since their text is empty or a control character and would fail the test for
    // printable text below.
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    const QString text = key.text();
    // Enter, Tab and Esc have no printable text, so they stay with the grid and the dialog. Space
    // is printable but marks a row.
    return !text.isEmpty() && text.at(0).isPrint() && key.key() != Qt::Key_Space;
}

// A cell as the field's text gives it (the text the host's code pages hold), without the
// round trip for a value in ASCII, which every code page holds as it is.
QString shownText(const db::TField& field)
{
    QString text = field.Value().toString();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return rtl::AnsiString::fromUnicode(text).toUnicode();
    }
    return text;
}

} // namespace

ListChooserDialog::ListChooserDialog(const Pesqlista::Lookup& lookup, QWidget* parent)
    : QDialog(parent), singleChoice_(lookup.singleChoice)
{
    setWindowTitle(lookup.caption.toUnicode());
    rows_.SetSingleChoice(singleChoice_);
    fillRows(lookup);
    buildLayout();
    notRegistered_->setText(lookup.notRegistered.toUnicode());
    connect(filter_, &QLineEdit::textChanged, this, &ListChooserDialog::applyFilter);
    applyFilter({});
    fitColumnsAndRows();
    filter_->setFocus();
}

void ListChooserDialog::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("edtFiltro"));
    filter_->setPlaceholderText(QStringLiteral("Código ou nome"));
    filter_->setAccessibleName(QStringLiteral("Filtrar por código ou nome"));
    filter_->installEventFilter(this);
    layout->addWidget(filter_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdLista"));
    grid_->setAccessibleName(QStringLiteral("Lista: %1").arg(windowTitle()));
    grid_->setModel(&shown_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->horizontalHeader()->setStretchLastSection(true);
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
}

// Every code whole: each column but the last as wide as its widest text, the last taking the
// rest; the window as tall as its rows, up to kRowsShown, where the screen has room. A new filter
// lays the list out anew, so the widths are given again each time.
void ListChooserDialog::fitColumnsAndRows()
{
    widths_ = LookupColumnWidths(*grid_);
    keepColumnWidths();
    connect(&shown_, &QAbstractItemModel::modelReset, this, &ListChooserDialog::keepColumnWidths);
    QWidget* over = parentWidget() ? parentWidget()->window() : this;
    const QRect screen =
        (over->screen() ? over->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QSize available(screen.width() * kScreenSharePercent / 100,
                          screen.height() * kScreenSharePercent / 100);
    const QMargins margins = layout()->contentsMargins();
    const QSize extra(margins.left() + margins.right(),
                      sizeHint().height() - grid_->sizeHint().height());
    const int rows = std::min(shown_.rowCount(), kRowsShown);
    resize(LookupWindowSize(*grid_, widths_, rows, extra, QRect(screen.topLeft(), available),
                            kLeastSize.expandedTo(minimumSizeHint())));
}

void ListChooserDialog::keepColumnWidths()
{
    for (int column = 0; column < widths_.size(); ++column)
        grid_->horizontalHeader()->resizeSection(column, widths_.at(column));
}

void ListChooserDialog::fillRows(const Pesqlista::Lookup& lookup)
{
    // The lookup must carry a data set. The loop below moves that data set's own cursor and leaves
    // it past the last row.
    db::TDataSet& dataSet = *lookup.dataSet;
    const QList<db::TField*> fields = dataSet.Fields();
    QStringList labels;
    for (const db::TField* field : fields)
        labels.append(field->DisplayLabel().toUnicode());
    rows_.SetLabels(labels);
    // Only a hint for memory: with a count of zero or less nothing is reserved, and the loop still
    // reads to the end.
    if (const int count = dataSet.RecordCount(); count > 0)
        rows_.Reserve(count);
    // The field objects stay the same while the cursor moves and give the current record's value,
    // so they are looked up once.
    const db::TField* key = dataSet.FieldByName(lookup.keyField);
    QStringList cells;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        // A code the text cannot hold would be written into the list as another code ("?4"):
        // such a row is not offered (the host tells of it at sign-in).
        const QString code = key->Value().toString();
        if (!rtl::AnsiString::canHold(code))
            continue;
        cells.clear();
        for (const db::TField* field : fields)
            cells.append(shownText(*field));
        const rtl::AnsiString held = rtl::AnsiString::fromUnicode(code);
        rows_.Append(cells, held, lookup.chosen.contains(held));
    }
}

QList<rtl::AnsiString> ListChooserDialog::ChosenCodes() const
{
    QList<rtl::AnsiString> codes;
    for (int row = 0; row < rows_.RowCount(); ++row) {
        if (rows_.Marked(row))
            codes.append(rows_.Code(row));
    }
    return codes;
}

// The current row stays current while the filter shows it; otherwise the first row shown is.
void ListChooserDialog::applyFilter(const QString& text)
{
    // Remembered as a source row before the filter changes, because its place in the view may
    // change: source row 7 can be view row 7 at first and view row 0 once the filter leaves it
    // alone.
    const QModelIndex current = shown_.mapToSource(grid_->currentIndex());
    shown_.SetTyped(text);
    // With nothing typed, an empty list shows no message, since no code or name was looked for.
    notRegistered_->setVisible(shown_.rowCount() == 0 && !text.isEmpty());
    keepCurrentRow(current.isValid() ? current.row() : -1);
}

// sourceRow counts in rows_, with -1 for none. A row the filter hides maps to an invalid index,
// which is what sends the choice to the first row shown.
void ListChooserDialog::keepCurrentRow(int sourceRow)
{
    if (shown_.rowCount() == 0)
        return;
    QModelIndex current;
    if (sourceRow >= 0)
        current = shown_.mapFromSource(rows_.index(sourceRow, 0));
    grid_->setCurrentIndex(current.isValid() ? current : shown_.index(0, 0));
}

void ListChooserDialog::toggleCurrentRow()
{
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    const int row = shown_.mapToSource(current).row();
    rows_.SetMarked(row, !rows_.Marked(row));
}

// True keeps the key from the widget it was meant for; false lets the widget handle it as usual.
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
    // The key is used up by the change of focus, so the first Down stops on the row already
    // current and the second moves to the next.
    grid_->setFocus();
    return true;
}

bool ListChooserDialog::gridKey(QKeyEvent& key)
{
    // Taken before the grid sees it, so Space does nothing there but change the mark.
    if (key.key() == Qt::Key_Space) {
        toggleCurrentRow();
        return true;
    }
    if (!editsText(key))
        return false;
    filter_->setFocus();
    // The same key is sent on, so the first letter typed in the grid is not lost. It passes
    // through eventFilter again, now as the filter's key, and filterKey lets it through because it
    // does not move in the list.
    QCoreApplication::sendEvent(filter_, &key);
    return true;
}

// The window the lookup came from is active again once it closes, its focus where it was: a
// window manager does so by itself, a platform without one (offscreen) leaves no window active.
std::optional<QList<rtl::AnsiString>> ChooseInListDialog(const Pesqlista::Lookup& lookup)
{
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const auto giveBack = qScopeGuard([&focused] {
        if (focused && focused->isVisible() && !focused->isActiveWindow())
            focused->window()->activateWindow();
    });
    ListChooserDialog dialog(lookup, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.ChosenCodes();
}

} // namespace gul
