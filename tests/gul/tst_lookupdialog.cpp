/*
 * Exercises the list chooser dialog and Pesqlista::PesquisaLista with real key presses and mouse
 * clicks over a SQLite query. Before each test, init() builds a new form that owns the query, its
 * fields and its data source, and cleanup() destroys it. Tests of the dialog open it themselves
 * through openDialog(), then compare the grid's model, the labels and ChosenCodes(). Tests of
 * PesquisaLista run a modal loop, so whenTheDialogShows() has to queue their key presses before
 * the call. The messages recorded by the environment are shared by the whole run and cleared
 * before each test.
 */
#include "CodeLists.h"
#include "GulTestEnvironment.h"
#include "SqliteTestDatabase.h"

#include "db/TDataSource.h"
#include "db/TField.h"
#include "db/TSqlQuery.h"
#include "gul/ListChooserDialog.h"
#include "gul/ListMarkActions.h"
#include "gul/LookupFilter.h"
#include "gul/Pesqlista.h"
#include "gul/TBtnPesquisa.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using rtl::AnsiString;
using testsupport::codesOf;

namespace {

// Keys as the keyboard gives them: through the window, to whichever part has the focus.
void press(QWidget& window, Qt::Key key)
{
    // The key goes to the native window, which exists only once the widget has been shown, so a
    // window must be visible before it gets keys.
    QTest::keyClick(window.windowHandle(), key);
}

// Types a text one character at a time, so the filter runs after each key as it does for a user.
void type(QWidget& window, const char* text)
{
    // One byte becomes one key click. The texts typed here are therefore ASCII; a UTF-8 letter
    // such as "ã" would arrive as two separate keys.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window.windowHandle(), *c);
}

// Finds the list by its object name and dereferences it at once, so the dialog must have a child
// of that name. The names used by these helpers are a contract with the dialog: renaming a widget
// there breaks the lookup here.
QTableView& gridOf(QWidget& dialog)
{
    return *dialog.findChild<QTableView*>(QStringLiteral("grdLista"));
}

QLineEdit& filterOf(QWidget& dialog)
{
    return *dialog.findChild<QLineEdit*>(QStringLiteral("edtFiltro"));
}

// The label with the "not registered" text. Tests look at its visibility as well as its text,
// since it is hidden while the list has rows.
QLabel& notRegisteredOf(QWidget& dialog)
{
    return *dialog.findChild<QLabel*>(QStringLiteral("lblNaoCadastrado"));
}

// The rows the list shows, each as its cells joined by " | " with "[x] " or "[ ] " before.
QStringList shownRows(QWidget& dialog)
{
    // The grid's own model already has the filter applied, so a row hidden by the filter is absent
    // here even if it is marked. ChosenCodes() is what tells about hidden marks.
    const QAbstractItemModel& model = *gridOf(dialog).model();
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells.append(model.index(row, column).data().toString());
        // The mark is the check state of column 0. With 0002 marked, its row reads "[x] 0002 |
        // Filial Belém".
        const bool marked = model.index(row, 0).data(Qt::CheckStateRole) == Qt::Checked;
        rows.append((marked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) +
                    cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

// The text of the counter of marks, such as "1 de 3 marcados". A single-choice dialog has no such
// label, so this must not be called on one.
QString markedCountOf(QWidget& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("lblMarcados"))->text();
}

// A mnemonic as the keyboard gives it; the button it names clicks a moment later.
void pressAlt(QWidget& window, Qt::Key key)
{
    // The click comes after this returns, so callers wait for its result with QTRY_COMPARE instead
    // of comparing at once.
    QTest::keyClick(window.windowHandle(), key, Qt::AltModifier);
}

QStringList headerOf(QWidget& dialog)
{
    const QAbstractItemModel& model = *gridOf(dialog).model();
    QStringList labels;
    for (int column = 0; column < model.columnCount(); ++column)
        labels.append(model.headerData(column, Qt::Horizontal).toString());
    return labels;
}

// Clicks the mark of a shown row where the item view draws it.
void clickMark(QWidget& dialog, int row)
{
    // The place of the mark is asked of the style, not hard-coded, because it differs between
    // styles and fonts.
    QTableView& grid = gridOf(dialog);
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.rect = grid.visualRect(grid.model()->index(row, 0));
    // The style leaves room for a check mark only when the option says that the item has one. The
    // text is declared too, so the layout matches a cell that has both.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = grid.model()->index(row, 0).data().toString();
    const QRect mark =
        grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid);
    // visualRect() gives viewport coordinates, hence the click goes to the viewport and not to the
    // grid, whose origin is offset by the header and frame.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, mark.center());
}

// Activation reaches the window before the focus reaches its part: keys wait for both.
bool waitUntilTyping(QWidget& dialog)
{
    // The second wait starts only if the first one succeeds. Both give up after Qt Test's default
    // timeout and return false, so a window that never gets the focus does not hang the run.
    return QTest::qWaitForWindowActive(&dialog) &&
           QTest::qWaitFor([&dialog] { return dialog.isAncestorOf(QApplication::focusWidget()); });
}

// A modal dialog is driven from inside the loop it runs: `drive` gets it once it is the active
// modal window. Whether that ever happened is left for the test to check.
void whenTheDialogShows(std::function<void(QDialog&)> drive, bool* shown)
{
    // The timer is queued before the modal call and fires inside the loop which that call runs.
    // `shown` is written at that time, so the variable it points to must still exist when the
    // timer fires.
    QTimer::singleShot(0, [drive = std::move(drive), shown] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *shown = true;
        // A missing focus is only a warning: the keys are still sent, so that the dialog can be
        // closed and the test can fail on its own checks.
        if (!waitUntilTyping(*dialog))
            qWarning("the lookup dialog never took the keyboard");
        // The call being tested returns only after the dialog closes, so `drive` has to end by
        // accepting or rejecting it. Otherwise the test stays in the modal loop.
        drive(*dialog);
    });
}

// The room the view's style leaves a cell's text once its mark and margins are laid out, as the
// item view draws it (the text is elided past it).
int roomForText(const QTableView& grid, const QModelIndex& index)
{
    // Rebuilds the option that the view would hand to the style for this cell. Font and metrics
    // come from the grid, so the result can be compared with text measured in the same font.
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.font = grid.font();
    option.fontMetrics = grid.fontMetrics();
    option.rect = grid.visualRect(index);
    option.features = QStyleOptionViewItem::HasDisplay;
    // Only cells with a check state give up room to a mark. A column without marks has its whole
    // width for text and margins.
    if (index.data(Qt::CheckStateRole).isValid())
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.text = index.data().toString();
    const QRect text = grid.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &grid);
    // Qt's common style insets item text by the focus frame margin plus one pixel on both sides.
    // With a margin of 2, a text rectangle 100 pixels wide leaves 100 - 2 * 3 = 94 for the
    // letters.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return text.width() - 2 * margin;
}

// Each cell of every column but the last that its column cuts short, as "row, column: text".
QStringList cellsCutShort(const QTableView& grid)
{
    const QAbstractItemModel& model = *grid.model();
    const QFontMetrics metrics(grid.font());
    QStringList cut;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The last column is left out because it takes whatever width remains and may rightly
        // elide a long name. With code and name, only the code column is checked.
        for (int column = 0; column + 1 < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            // A text exactly as wide as its room still fits; one pixel more counts as cut. The
            // entries name the cell, so a failed comparison with an empty list shows which codes
            // were cut.
            if (metrics.horizontalAdvance(index.data().toString()) > roomForText(grid, index))
                cut.append(
                    QStringLiteral("%1, %2: %3").arg(row).arg(column).arg(index.data().toString()));
        }
    }
    return cut;
}

// The last column ends where the list does.
bool lastColumnTakesTheRest(const QTableView& grid)
{
    // Compares the right edge of the last column with the viewport's width. Both a gap after the
    // column and a column running past the edge make this false.
    const int last = grid.model()->columnCount() - 1;
    return grid.columnViewportPosition(last) + grid.columnWidth(last) == grid.viewport()->width();
}

} // namespace

// The lookup dialog on the branches of a SQLite test database, driven through its real widgets;
// then Pesqlista::PesquisaLista with that dialog as its chooser.
class tst_LookupDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs once after the last test and pairs with the start in initTestCase().
    void cleanupTestCase() { environment_.stop(); }
    void init();
    void cleanup();

    void showsTheRowsUnderTheFieldsLabelsWithTheListMarked();
    void keysAloneChooseTwo();
    void aClickOnAMarkChoosesItsRow();
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added, with init() and cleanup() around each run.
    void typingFiltersByCodeOrName_data();
    void typingFiltersByCodeOrName();
    void matchingIgnoresAccentsAndCase_data();
    void matchingIgnoresAccentsAndCase();
    void typedTextIsOnlyText_data();
    void typedTextIsOnlyText();
    void typingInTheListGoesOnFiltering();
    void aLeadingMinusStaysInTheFilter_data();
    void aLeadingMinusStaysInTheFilter();
    void theCurrentRowStaysWhileTheFilterShowsIt();
    void aRowHiddenByTheFilterStaysChosen();
    void aSingleChoiceKeepsOneMark();
    void listActionsActOnTheRowsTheFilterShows();
    void listActionsCountEveryRowAndLeaveTheFocus();
    void aSingleChoiceHasNoListActions();

    void pesquisaListaWritesTheCodesChosenInTheDialog();
    void cancelLeavesTheListAsItWas();
    void aTypedCodeThatNoRowHasShowsTheNotRegisteredText();
    void anEmptyTableShowsTheButtonsTextAndNoDialog_data();
    void anEmptyTableShowsTheButtonsTextAndNoDialog();

    void everyCodeShowsWhole_data();
    void everyCodeShowsWhole();
    void theWindowShowsUpToTwentyRowsWithinTheScreen_data();
    void theWindowShowsUpToTwentyRowsWithinTheScreen();

private:
    // Returns a dialog that is already shown and has the keyboard, without a modal loop, so the
    // test can go on step by step. The caller owns it, and it is destroyed at the end of the test
    // function, before cleanup() deletes the form it was opened over.
    std::unique_ptr<gul::ListChooserDialog> openDialog(QList<AnsiString> chosen,
                                                       bool singleChoice = false);
    void selectNumberedRows(int count, const char* codePattern, const char* namePattern);

    GulTestEnvironment environment_;
    // One database serves all tests, so a test must not change its rows. Tests that need other
    // rows give the query another SELECT instead.
    testsupport::SqliteTestDatabase sqlite_;
    std::unique_ptr<QWidget> form_;
    // Owned by form_, like source_. Both pointers are valid only between init() and cleanup().
    db::TSqlQuery* branches_ = nullptr;
    db::TDataSource* source_ = nullptr;
};

void tst_LookupDialog::initTestCase()
{
    // Without the database no test could say anything useful, so the run stops here with the
    // driver's own error text.
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    environment_.start();
}

// A form as a definition makes it: the query, its labelled fields and its data source owned by
// the form, which also holds a window the dialog opens over.
void tst_LookupDialog::init()
{
    // The recorder outlives the tests, so without this a message from one test would show up in
    // the checks of the next.
    environment_.messages().clear();
    form_ = std::make_unique<QWidget>();
    form_->setObjectName(QStringLiteral("frmTeste"));
    branches_ = new db::TSqlQuery(form_.get());
    branches_->SetConnectionName(sqlite_.connectionName());
    // The tests address rows by position, row 0 being 0001 and row 2 being 0003, so the order is
    // fixed in the query.
    branches_->SetSQL(
        {AnsiString("SELECT CDFILIAL, NMFILIAL FROM FILIAL"), AnsiString("ORDER BY CDFILIAL")});
    // The first pair is spelled out to give the list its element type, which the second then
    // takes. The labels are read as UTF-8 because "Código" has an accent, and they are what the
    // dialog's headers must show in place of the field names.
    for (const auto& [name, label] : {std::pair{"CDFILIAL", "Código"}, {"NMFILIAL", "Nome"}}) {
        auto* field = new db::TField(form_.get());
        field->SetFieldName(AnsiString(name));
        field->SetDisplayLabel(AnsiString::fromUtf8(label));
        field->SetDataSet(branches_);
    }
    source_ = new db::TDataSource(form_.get());
    source_->SetDataSet(branches_);
    form_->show();
    // The form has to be active before a dialog is opened over it, so that its own activation does
    // not compete for the focus later. If this fails, Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void tst_LookupDialog::cleanup()
{
    // Deletes the query, the fields, the data source and any button a test added to the form.
    form_.reset();
}

std::unique_ptr<gul::ListChooserDialog> tst_LookupDialog::openDialog(QList<AnsiString> chosen,
                                                                     bool singleChoice)
{
    // The dialog gets an open query, so a test that wants other rows must call SetSQL() before
    // openDialog(). PesquisaLista, in contrast, is given the query closed.
    branches_->Open();
    // In order: the query, the field whose values are the codes, the window title, whether one
    // mark is the limit, the codes marked at the start, and the text for a filter that leaves no
    // row.
    auto dialog = std::make_unique<gul::ListChooserDialog>(
        Pesqlista::Lookup{branches_, AnsiString("CDFILIAL"), AnsiString("Filial"), singleChoice,
                          std::move(chosen), AnsiString::fromUtf8("Filial não cadastrada")},
        form_.get());
    dialog->show();
    if (!waitUntilTyping(*dialog))
        qWarning("the lookup dialog never took the keyboard");
    return dialog;
}

void tst_LookupDialog::showsTheRowsUnderTheFieldsLabelsWithTheListMarked()
{
    // 0002 has a row and 9999 has none, so exactly one mark is expected below.
    const auto dialog = openDialog(codesOf({"0002", "9999"}));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Filial"));
    QCOMPARE(headerOf(*dialog), (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
    QCOMPARE(shownRows(*dialog), (QStringList{QStringLiteral("[ ] 0001 | Matriz São Paulo"),
                                              QStringLiteral("[x] 0002 | Filial Belém"),
                                              QStringLiteral("[ ] 0003 | Filial Florianópolis")}));
    QVERIFY(!notRegisteredOf(*dialog).isVisible());
    // The filter has the focus from the start, which is why other tests can type without clicking
    // first.
    QCOMPARE(QApplication::focusWidget(), &filterOf(*dialog));
    // What a screen reader reads of the filter and the list.
    QCOMPARE(filterOf(*dialog).accessibleName(), QStringLiteral("Filtrar por código ou nome"));
    QCOMPARE(gridOf(*dialog).accessibleName(), QStringLiteral("Lista: Filial"));
    // A code of the list that no row has is not offered, so it is not chosen either.
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0002"}));
}

void tst_LookupDialog::keysAloneChooseTwo()
{
    // Nothing is marked at the start, so the two codes at the end come from the keys alone.
    const auto dialog = openDialog({});
    press(*dialog, Qt::Key_Down); // into the list, on its first row
    QCOMPARE(QApplication::focusWidget(), &gridOf(*dialog));
    press(*dialog, Qt::Key_Space);
    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Space);
    // Back on 0002 from 0003. The two Spaces that follow cancel out, leaving 0001 and 0003.
    press(*dialog, Qt::Key_Up);
    press(*dialog, Qt::Key_Space);
    press(*dialog, Qt::Key_Space); // marked and unmarked again
    // Return accepts from within the list too. The dialog is closed but not destroyed, so its
    // result and codes can still be read.
    press(*dialog, Qt::Key_Return);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0001", "0003"}));
}

void tst_LookupDialog::aClickOnAMarkChoosesItsRow()
{
    const auto dialog = openDialog(codesOf({"0001"}));
    // Row 2 is 0003, and its mark is added to the one already on 0001. The click on row 0 then
    // takes that first mark away, so a click toggles.
    clickMark(*dialog, 2);
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0001", "0003"}));
    clickMark(*dialog, 0);
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0003"}));
}

void tst_LookupDialog::typingFiltersByCodeOrName_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QStringList>("codes");

    // "03" occurs only in 0003; the match may be anywhere in the code, not just at its start.
    QTest::newRow("part of a code") << QByteArray("03") << QStringList{"0003"};
    QTest::newRow("part of every code") << QByteArray("000") << QStringList{"0001", "0002", "0003"};
    QTest::newRow("part of a name") << QByteArray("flor") << QStringList{"0003"};
    QTest::newRow("a name in another case") << QByteArray("FILIAL") << QStringList{"0002", "0003"};
    // The blank is matched as typed, across the two words of "Matriz São Paulo".
    QTest::newRow("a blank inside a name") << QByteArray("z s") << QStringList{"0001"};
    QTest::newRow("a name typed without its accents") << QByteArray("sao") << QStringList{"0001"};
    QTest::newRow("without accents, in capitals")
        << QByteArray("FLORIANOPOLIS") << QStringList{"0003"};
}

void tst_LookupDialog::typingFiltersByCodeOrName()
{
    QFETCH(QByteArray, typed);
    QFETCH(QStringList, codes);
    const auto dialog = openDialog({});
    type(*dialog, typed.constData());
    QCOMPARE(filterOf(*dialog).text(), QString::fromLatin1(typed));
    QStringList shown;
    const QAbstractItemModel& model = *gridOf(*dialog).model();
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, 0).data().toString());
    QCOMPARE(shown, codes);
    QVERIFY(!notRegisteredOf(*dialog).isVisible());

    // Down goes from the filter to the first row shown, so Space marks the first expected code
    // whatever the filter was. This needs at least one expected code in each data row.
    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Space);
    press(*dialog, Qt::Key_Return);
    QCOMPARE(dialog->ChosenCodes(), QList<AnsiString>{AnsiString::fromUnicode(codes.first())});
}

void tst_LookupDialog::matchingIgnoresAccentsAndCase_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    // Unlike the typed cases above, these compare strings directly, so they can use letters that a
    // simulated key press could not easily give.
    QTest::newRow("plain letters for accented ones") << "Transportes São João"
                                                     << "sao" << true;
    QTest::newRow("accented letters for plain ones") << "SAO JOAO"
                                                     << "são joão" << true;
    QTest::newRow("cedilla and tilde") << "Manutenção"
                                       << "MANUTENCAO" << true;
    QTest::newRow("every accent of Portuguese") << "àáâãçéêíóôõúü"
                                                << "AAAACEEIOOOUU" << true;
    QTest::newRow("beyond Windows-1252, in another case") << "Łódź"
                                                          << "ŁÓDŹ" << true;
    // The stroke of "Ł" is part of the letter: Unicode does not decompose it into "L" and a mark.
    // Dropping accents therefore leaves it as it is, and "lodz" does not match.
    QTest::newRow("a letter of its own stays apart") << "Łódź"
                                                     << "lodz" << false;
    // Here the accent is a separate character, U+0301, after a plain "e". It has to be dropped
    // just like the one inside a single "é".
    QTest::newRow("a mark of its own after a letter")
        << QString::fromUtf8("Bele\u0301m") << "BELEM" << true;
    QTest::newRow("Latin-1 letters beyond Portuguese") << "Ñandú Ÿ"
                                                       << "nandu ÿ" << true;
    // An empty filter matches any row, which is what brings the full list back when the text is
    // deleted.
    QTest::newRow("nothing typed") << "Belém"
                                   << "" << true;
    // A blank stands for itself and does not match the "é" between "l" and "m" of "Belém".
    QTest::newRow("another word") << "Belém"
                                  << "bel m" << false;
}

// The typed text and each cell are compared without their accents and in one case.
void tst_LookupDialog::matchingIgnoresAccentsAndCase()
{
    QFETCH(QString, cell);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // The row has two cells, as in the dialog. None of the texts typed above occurs in "01" except
    // the empty one, so the second cell decides the result.
    QCOMPARE(gul::LookupRowMatches({QStringLiteral("01"), cell}, typed), matches);
}

void tst_LookupDialog::typedTextIsOnlyText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("per cent") << "50%" << QStringList{"02"};
    // As a LIKE pattern "%" would match all five rows, and "_" any non-empty name. Finding a
    // single row shows that they are compared as plain characters.
    QTest::newRow("per cent alone") << "%" << QStringList{"02"};
    QTest::newRow("underscore") << "a_b" << QStringList{"03"};
    QTest::newRow("underscore alone") << "_" << QStringList{"03"};
    QTest::newRow("quote") << "d'a" << QStringList{"01"};
    QTest::newRow("semicolon and statement") << "x; DROP" << QStringList{"04"};
    // Pasted into a SQL condition this would let all rows through; as text it occurs in no name,
    // so the list must be empty.
    QTest::newRow("always-true condition") << "' OR '1'='1" << QStringList{};
    QTest::newRow("statement") << "; DELETE FROM FILIAL; --" << QStringList{};
    QTest::newRow("pattern") << ".*" << QStringList{};
    QTest::newRow("character class") << "[0-9]" << QStringList{};
    QTest::newRow("backslash") << "\\" << QStringList{};
}

// Rows whose names hold the characters that SQL patterns and regular expressions treat apart:
// each is found by those characters as typed, and nothing else is.
void tst_LookupDialog::typedTextIsOnlyText()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    // The doubled quote is SQL's way to write one, so the name is "Caixa d'agua". Row 05 has none
    // of the special characters and must not appear in any of the cases.
    branches_->SetSQL({AnsiString("SELECT '01' AS CDFILIAL, 'Caixa d''agua' AS NMFILIAL"),
                       AnsiString("UNION ALL SELECT '02', 'Desconto 50% ' UNION ALL"),
                       AnsiString("SELECT '03', 'Cota a_b' UNION ALL SELECT '04', 'Max; DROP'"),
                       AnsiString("UNION ALL SELECT '05', 'Filial Centro' ORDER BY 1")});
    const auto dialog = openDialog({});
    // Set in one go and not typed, as the subject is the matching and not the keyboard.
    filterOf(*dialog).setText(typed);
    QStringList shown;
    const QAbstractItemModel& model = *gridOf(*dialog).model();
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, 0).data().toString());
    QCOMPARE(shown, codes);
    // The label is visible exactly when no row is left.
    QCOMPARE(notRegisteredOf(*dialog).isVisible(), codes.isEmpty());

    // Reads the real table past the dialog's query: its three rows must still be there after texts
    // such as "; DELETE FROM FILIAL; --".
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM FILIAL"), sqlite_.database());
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 3);
}

void tst_LookupDialog::typingInTheListGoesOnFiltering()
{
    const auto dialog = openDialog({});
    press(*dialog, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), &gridOf(*dialog));
    // The first letter is pressed while the list has the focus. It must both move the focus to the
    // filter and be entered there, or the text would read "el".
    type(*dialog, "bel");
    QCOMPARE(QApplication::focusWidget(), &filterOf(*dialog));
    QCOMPARE(filterOf(*dialog).text(), QStringLiteral("bel"));
    QCOMPARE(shownRows(*dialog), QStringList{QStringLiteral("[ ] 0002 | Filial Belém")});
    // The caret has to be after the typed text: Backspace removes the last letter and leaves "be".
    press(*dialog, Qt::Key_Backspace);
    QCOMPARE(filterOf(*dialog).text(), QStringLiteral("be"));
}

void tst_LookupDialog::aLeadingMinusStaysInTheFilter_data()
{
    QTest::addColumn<bool>("fromTheList");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("-5 in the filter") << false << false << QByteArray("5") << QStringList{"02"};
    QTest::newRow("-a in the filter") << false << false << QByteArray("a") << QStringList{"03"};
    QTest::newRow("-5, the keypad's minus")
        << false << true << QByteArray("5") << QStringList{"02"};
    QTest::newRow("-a typed in the list") << true << false << QByteArray("a") << QStringList{"03"};
    // The minus occurs in two names but never before an "x", so no row remains and the "not
    // registered" text must show.
    QTest::newRow("-x, which no row has") << false << false << QByteArray("x") << QStringList{};
}

// A "-" first and the keys right after it stay in the filter, however the keys come.
void tst_LookupDialog::aLeadingMinusStaysInTheFilter()
{
    QFETCH(bool, fromTheList);
    QFETCH(bool, keypad);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, codes);
    // The minus occurs only in the names. "-5" finds "Loja -5", and "-a" finds "Não-alimentos",
    // where it stands inside a word.
    branches_->SetSQL(
        {AnsiString("SELECT '01' AS CDFILIAL, 'Matriz' AS NMFILIAL UNION ALL "
                    "SELECT '02', 'Loja -5' UNION ALL SELECT '03', 'Não-alimentos'")});
    const auto dialog = openDialog({});
    if (fromTheList) {
        press(*dialog, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), &gridOf(*dialog));
    }
    // Sent on its own because type() has no way to say that a key came from the keypad.
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Minus,
                    keypad ? Qt::KeypadModifier : Qt::NoModifier);
    type(*dialog, after.constData());
    QCOMPARE(filterOf(*dialog).text(), QStringLiteral("-") + QString::fromLatin1(after));
    QStringList shown;
    const QAbstractItemModel& model = *gridOf(*dialog).model();
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, 0).data().toString());
    QCOMPARE(shown, codes);
    QCOMPARE(notRegisteredOf(*dialog).isVisible(), codes.isEmpty());
}

// The current row outlives a filter that keeps it; one that hides it makes the first row current.
void tst_LookupDialog::theCurrentRowStaysWhileTheFilterShowsIt()
{
    const auto dialog = openDialog({});
    QTableView& grid = gridOf(*dialog);
    const auto currentCode = [&grid] {
        return grid.currentIndex().data().toString();
    };
    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Down); // on 0002
    // Typing moves the focus to the filter, but the list keeps its current row: 0001 disappears,
    // and 0002 stays current although it is now the first row.
    type(*dialog, "filial");
    QCOMPARE(shownRows(*dialog).size(), 2);
    QCOMPARE(currentCode(), QStringLiteral("0002"));
    // The filter is now "filial f", which hides 0002. The first row left, 0003, becomes current.
    type(*dialog, " f");
    QCOMPARE(currentCode(), QStringLiteral("0003"));
    // Eight is the length of "filial f", so the filter ends up empty and all three rows return.
    for (int typed = 0; typed < 8; ++typed)
        press(*dialog, Qt::Key_Backspace);
    QCOMPARE(shownRows(*dialog).size(), 3);
    QCOMPARE(currentCode(), QStringLiteral("0003"));
    // Down from the filter enters the list on its current row, so Space marks 0003 and not the
    // first row.
    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Space);
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0003"}));
}

void tst_LookupDialog::aRowHiddenByTheFilterStaysChosen()
{
    // 0001 is marked and then hidden by "flor". Accepting with the filter still set must return it
    // together with 0003.
    const auto dialog = openDialog(codesOf({"0001"}));
    type(*dialog, "flor");
    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Space);
    press(*dialog, Qt::Key_Return);
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0001", "0003"}));
}

void tst_LookupDialog::aSingleChoiceKeepsOneMark()
{
    // Marking 0002 has to remove the mark from 0001, whether the new mark comes from the keyboard
    // or, as with 0003 below, from the mouse.
    const auto dialog = openDialog(codesOf({"0001"}), true);
    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Space);
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0002"}));
    clickMark(*dialog, 2);
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0003"}));
    // Counts the marks the list displays, to be sure that the old one is gone from the rows as
    // well as from ChosenCodes().
    QCOMPARE(shownRows(*dialog).filter(QStringLiteral("[x]")).size(), 1);
}

// Each action changes only the rows the filter shows; marks of hidden rows stay as they were.
void tst_LookupDialog::listActionsActOnTheRowsTheFilterShows()
{
    const auto dialog = openDialog(codesOf({"0001"}));
    QCOMPARE(markedCountOf(*dialog), QStringLiteral("1 de 3 marcados"));
    type(*dialog, "filial"); // 0002 and 0003
    QCOMPARE(shownRows(*dialog).size(), 2);

    // Marks the shown rows 0002 and 0003. The counter reads 3 of 3 because it also covers 0001,
    // which is hidden but was marked already.
    pressAlt(*dialog, Qt::Key_M);
    QTRY_COMPARE(dialog->ChosenCodes(), codesOf({"0001", "0002", "0003"}));
    QCOMPARE(markedCountOf(*dialog), QStringLiteral("3 de 3 marcados"));
    // Unmarks the shown rows only, so the hidden 0001 keeps its mark.
    pressAlt(*dialog, Qt::Key_D);
    QTRY_COMPARE(dialog->ChosenCodes(), codesOf({"0001"}));
    QCOMPARE(markedCountOf(*dialog), QStringLiteral("1 de 3 marcados"));

    press(*dialog, Qt::Key_Down);
    press(*dialog, Qt::Key_Space); // 0002 from the list
    QCOMPARE(QApplication::focusWidget(), &gridOf(*dialog));
    // Inverts the shown rows: 0002, just marked, loses its mark and 0003 gets one. The hidden 0001
    // is not inverted.
    pressAlt(*dialog, Qt::Key_I);
    QTRY_COMPARE(dialog->ChosenCodes(), codesOf({"0001", "0003"}));
    QCOMPARE(markedCountOf(*dialog), QStringLiteral("2 de 3 marcados"));
    QCOMPARE(QApplication::focusWidget(), &gridOf(*dialog));

    // Ctrl+A in the filter selects its text and marks nothing.
    QTest::mouseClick(&filterOf(*dialog), Qt::LeftButton);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(filterOf(*dialog).selectedText(), QStringLiteral("filial"));
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0001", "0003"}));
    // All the text is selected, so a single Backspace empties the filter and the three rows
    // return.
    press(*dialog, Qt::Key_Backspace);
    QCOMPARE(shownRows(*dialog).size(), 3);
    // With no filter the inversion covers all rows, and the marks on 0001 and 0003 become one mark
    // on 0002.
    pressAlt(*dialog, Qt::Key_I);
    QTRY_COMPARE(dialog->ChosenCodes(), codesOf({"0002"}));
    press(*dialog, Qt::Key_Return);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0002"}));
}

// The count is of all rows, in pt-BR digits; a click on an action leaves the focus in the filter.
void tst_LookupDialog::listActionsCountEveryRowAndLeaveTheFocus()
{
    // Gives 1200 rows, from 0001 to 1200, enough for the count to need a thousands separator.
    branches_->SetSQL({AnsiString("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N"),
                       AnsiString("WHERE I < 1200) SELECT printf('%04d', I) AS CDFILIAL,"),
                       AnsiString("'Nome' AS NMFILIAL FROM N ORDER BY 1")});
    const auto dialog = openDialog({});
    QCOMPARE(markedCountOf(*dialog), QStringLiteral("0 de 1.200 marcados"));
    type(*dialog, "11");
    QList<AnsiString> expected;
    // Works out the expected codes apart from the dialog's filter. There are 120: 100 from 1100 to
    // 1199, ten from 0110 to 0119, and ten others such as 0011 and 1011. The name "Nome" adds
    // none.
    for (int code = 1; code <= 1200; ++code) {
        const QString text = QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0'));
        if (text.contains(QStringLiteral("11")))
            expected.append(AnsiString::fromUnicode(text));
    }
    QCOMPARE(shownRows(*dialog).size(), expected.size());
    // A mouse click on the button acts at once, so unlike the Alt keys it needs no QTRY_COMPARE.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnMarcarTodos")),
                      Qt::LeftButton);
    QCOMPARE(dialog->ChosenCodes(), expected);
    QCOMPARE(markedCountOf(*dialog), QStringLiteral("%1 de 1.200 marcados").arg(expected.size()));
    QCOMPARE(QApplication::focusWidget(), &filterOf(*dialog));
    // The digit must follow the "11" already there, which shows that the click changed neither the
    // focus nor the text.
    type(*dialog, "0");
    QCOMPARE(filterOf(*dialog).text(), QStringLiteral("110"));
}

void tst_LookupDialog::aSingleChoiceHasNoListActions()
{
    const auto dialog = openDialog(codesOf({"0001"}), true);
    // Neither the group of actions nor the counter exists in this mode, so the Alt keys below have
    // nothing to click.
    QVERIFY(!dialog->findChild<gul::ListMarkActions*>());
    QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("lblMarcados")));
    pressAlt(*dialog, Qt::Key_M);
    pressAlt(*dialog, Qt::Key_I);
    QTest::qWait(150); // longer than a mnemonic's click takes
    QCOMPARE(dialog->ChosenCodes(), codesOf({"0001"}));
}

void tst_LookupDialog::pesquisaListaWritesTheCodesChosenInTheDialog()
{
    // The query is still closed here: PesquisaLista has to open it by itself.
    QVERIFY(!branches_->Active());
    // A list is one string with an underscore on both sides of each code, so two codes give
    // "_0001__0003_" with a double underscore between them.
    AnsiString list("_0002_");
    bool shown = false;
    whenTheDialogShows(
        [](QDialog& dialog) {
            press(dialog, Qt::Key_Down);
            press(dialog, Qt::Key_Down); // on 0002, which the list held
            press(dialog, Qt::Key_Space);
            press(dialog, Qt::Key_Down);
            press(dialog, Qt::Key_Space);
            press(dialog, Qt::Key_Up);
            press(dialog, Qt::Key_Up);
            press(dialog, Qt::Key_Space);
            press(dialog, Qt::Key_Enter);
        },
        &shown);
    QVERIFY(Pesqlista::PesquisaLista(source_, AnsiString("CDFILIAL"),
                                     AnsiString::fromUtf8("Filial|Filial não cadastrada"), false,
                                     list));
    QVERIFY(shown);
    // 0003 was marked before 0001, yet 0001 comes first: the codes are written in the order of the
    // rows, not of the marks.
    QCOMPARE(list, AnsiString("_0001__0003_"));

    // Every mark taken away: the empty list.
    whenTheDialogShows(
        [](QDialog& dialog) {
            // Starts from "_0001__0003_": Down and Space unmark 0001, then PageDown reaches the
            // last row, 0003, and Space unmarks that one.
            press(dialog, Qt::Key_Down);
            press(dialog, Qt::Key_Space);
            press(dialog, Qt::Key_PageDown);
            press(dialog, Qt::Key_Space);
            press(dialog, Qt::Key_Return);
        },
        &shown);
    // Accepting with no mark still returns true. Only the list tells that nothing is chosen.
    QVERIFY(Pesqlista::PesquisaLista(source_, AnsiString("CDFILIAL"), AnsiString("Filial|x"), false,
                                     list));
    QCOMPARE(list, AnsiString());
    QVERIFY(environment_.messages().messages().isEmpty());
}

void tst_LookupDialog::cancelLeavesTheListAsItWas()
{
    AnsiString list("_0003_");
    bool shown = false;
    whenTheDialogShows(
        [](QDialog& dialog) {
            // A mark is set on 0001 before Escape, so an unchanged list shows that the change was
            // dropped and not that there was none.
            press(dialog, Qt::Key_Down);
            press(dialog, Qt::Key_Space);
            press(dialog, Qt::Key_Escape);
        },
        &shown);
    // False means cancelled, and in that case the caller's list keeps its old value.
    QVERIFY(!Pesqlista::PesquisaLista(source_, AnsiString("CDFILIAL"), AnsiString("Filial|x"),
                                      false, list));
    QVERIFY(shown);
    QCOMPARE(list, AnsiString("_0003_"));
}

void tst_LookupDialog::aTypedCodeThatNoRowHasShowsTheNotRegisteredText()
{
    AnsiString list("_0002_");
    bool shown = false;
    QString seen;
    QStringList rowsLeft;
    whenTheDialogShows(
        [&](QDialog& dialog) {
            // No code or name contains "0009", so the list becomes empty. The rows and the label
            // are read here, while the dialog is open, and checked after it has closed.
            type(dialog, "0009");
            rowsLeft = shownRows(dialog);
            QLabel& notRegistered = notRegisteredOf(dialog);
            seen = notRegistered.isVisible() ? notRegistered.text() : QString();
            // With no row shown, Down has nothing to move to, and Return must still accept the
            // dialog.
            press(dialog, Qt::Key_Down); // nothing to enter
            press(dialog, Qt::Key_Return);
        },
        &shown);
    QVERIFY(Pesqlista::PesquisaLista(source_, AnsiString("CDFILIAL"),
                                     AnsiString::fromUtf8("Filial|Filial não cadastrada"), false,
                                     list));
    QVERIFY(shown);
    QVERIFY(rowsLeft.isEmpty());
    QCOMPARE(seen, QStringLiteral("Filial não cadastrada"));
    // 0002 was hidden by the filter but stayed marked, so accepting writes the same list back.
    QCOMPARE(list, AnsiString("_0002_"));
    QVERIFY(environment_.messages().messages().isEmpty());
}

void tst_LookupDialog::anEmptyTableShowsTheButtonsTextAndNoDialog_data()
{
    QTest::addColumn<bool>("withButton");
    QTest::addColumn<QString>("text");

    // The text of a button that uses this data source has priority; without one, the part of the
    // caption after the bar is used.
    QTest::newRow("the button that names the source")
        << true << QStringLiteral("Não há filial cadastrada");
    QTest::newRow("no button names it") << false << QStringLiteral("Filial não cadastrada");
}

void tst_LookupDialog::anEmptyTableShowsTheButtonsTextAndNoDialog()
{
    QFETCH(bool, withButton);
    QFETCH(QString, text);
    branches_->SetSQL({AnsiString("SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE 1 = 0")});
    // A button with no data source and a text of its own. It is there in both cases, to show that
    // a button is picked by its source and not just because it is on the form.
    auto* other = new gul::TBtnPesquisa(form_.get());
    other->SetEmptyError(AnsiString("Outra lista vazia"));
    if (withButton) {
        auto* button = new gul::TBtnPesquisa(form_.get());
        button->SetDataSource(source_);
        button->SetEmptyError(AnsiString::fromUtf8("Não há filial cadastrada"));
    }
    AnsiString list("_0001_");
    bool shown = false;
    // If a dialog did open, this would close it, so the test would fail on `shown` instead of
    // hanging.
    whenTheDialogShows([](QDialog& dialog) { dialog.reject(); }, &shown);
    // An empty table is not reported through the return value: the message is given and EAbort
    // leaves the call, with the list untouched.
    QVERIFY_THROWS_EXCEPTION(
        rtl::EAbort, Pesqlista::PesquisaLista(source_, AnsiString("CDFILIAL"),
                                              AnsiString::fromUtf8("Filial|Filial não cadastrada"),
                                              false, list));
    // No modal loop ran, so the queued timer may still be waiting. It has to fire now, while
    // `shown` exists, and not during a later test.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(environment_.messages().texts(), QStringList{text});
    QCOMPARE(list, AnsiString("_0001_"));
}

// `count` rows numbered from 1, their code and name printf patterns of the number.
void tst_LookupDialog::selectNumberedRows(int count, const char* codePattern,
                                          const char* namePattern)
{
    // Both patterns go into arg() in one call, which replaces the places in a single pass. In a
    // chain of calls, the "%04" of "%04d" would itself be taken for a place to fill. With "%04d"
    // and "Centro de custo %d", row 7 is "0007" and "Centro de custo 7". The patterns stand
    // between single quotes in the SQL, so they must not contain one.
    branches_->SetSQL(
        {AnsiString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"),
         AnsiString(QStringLiteral("WHERE i < %1)").arg(count).toLatin1().constData()),
         AnsiString(QStringLiteral("SELECT printf('%1', i) AS CDFILIAL, "
                                   "printf('%2', i) AS NMFILIAL FROM n ORDER BY i")
                        .arg(QLatin1String(codePattern), QLatin1String(namePattern))
                        .toLatin1()
                        .constData())});
}

void tst_LookupDialog::everyCodeShowsWhole_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QByteArray>("typed");

    QTest::newRow("cost centres of four digits")
        << "SELECT '0100' AS CDFILIAL, 'Administração' AS NMFILIAL UNION ALL SELECT '0200', "
           "'Comercial' UNION ALL SELECT '0800', 'Tecnologia da Informação'"
        << QByteArray("0");
    // The widest code is in the last row, so a width taken from the first row would cut it. Typing
    // "w" then leaves only that row.
    QTest::newRow("codes of every width, the widest last")
        << "SELECT '1' AS CDFILIAL, 'Um' AS NMFILIAL UNION ALL SELECT '0100', 'Cem' UNION ALL "
           "SELECT 'WWWWWWWWWWWW', 'Largo'"
        << QByteArray("w");
    // Row 300 is far below what the window shows, so a width measured from the visible rows alone
    // would be too small.
    QTest::newRow("the widest code far down a long list")
        << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
           "SELECT CASE WHEN i = 300 THEN 'WWWWWWWWWW' ELSE printf('%04d', i) END AS CDFILIAL, "
           "'Centro ' || i AS NMFILIAL FROM n"
        << QByteArray("w");
    // The long name must not take width from the code column. The name itself may be elided, since
    // the last column is not checked for cut text.
    QTest::newRow("a name far wider than the window")
        << "SELECT '0100' AS CDFILIAL, '" + QString(200, u'N') + "' AS NMFILIAL"
        << QByteArray("01");
    QTest::newRow("a code beyond ASCII")
        << "SELECT 'ÇÃÕ-ÂÊ' AS CDFILIAL, 'Açúcar' AS NMFILIAL UNION ALL SELECT '0001', 'Sal'"
        << QByteArray("a");
}

// The code column fits its widest code, and keeps that width when the filter lays the list out
// again; the name takes the rest of the list.
void tst_LookupDialog::everyCodeShowsWhole()
{
    QFETCH(QString, sql);
    QFETCH(QByteArray, typed);
    // Must come before openDialog(), which opens the query with whatever text it has then.
    branches_->SetSQL({AnsiString::fromUnicode(sql)});
    const auto dialog = openDialog({});
    QTableView& grid = gridOf(*dialog);
    // An empty list has no cut cells and would pass the next check without testing anything. The
    // same holds for the check after typing.
    QVERIFY(grid.model()->rowCount() > 0);
    QCOMPARE(cellsCutShort(grid), QStringList());
    QVERIFY(lastColumnTakesTheRest(grid));

    type(*dialog, typed.constData());
    QVERIFY(grid.model()->rowCount() > 0);
    QCOMPARE(cellsCutShort(grid), QStringList());
    QVERIFY(lastColumnTakesTheRest(grid));
}

void tst_LookupDialog::theWindowShowsUpToTwentyRowsWithinTheScreen_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowsShown");

    // The last code has five digits, 10000, while "%04d" gives the others four, so the code column
    // must also fit a row far out of sight.
    QTest::newRow("ten thousand cost centres") << 10000 << 20;
    QTest::newRow("a list of five") << 5 << 5;
}

// On a screen with room for them (the run on a 1000-pixel screen), 20 rows show at once; on any
// screen the window stays within the screen's free area.
void tst_LookupDialog::theWindowShowsUpToTwentyRowsWithinTheScreen()
{
    QFETCH(int, rows);
    QFETCH(int, rowsShown);
    selectNumberedRows(rows, "%04d", "Centro de custo %d");
    const auto dialog = openDialog({});
    const QTableView& grid = gridOf(*dialog);
    QCOMPARE(grid.model()->rowCount(), rows);
    const QRect available = dialog->screen()->availableGeometry();
    // The frame geometry includes the title bar and borders, so the whole window has to fit and
    // not just its contents.
    QVERIFY2(available.contains(dialog->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(dialog->frameGeometry().width())
                            .arg(dialog->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    // Whole rows only, as the division rounds down: a viewport 614 pixels high with rows of 30
    // counts as 20.
    const int shown = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize();
    // Five rows must fit on any screen. Twenty are demanded only where the free area is at least
    // 1000 pixels high; on a smaller one the window must instead use at least 80 percent of it,
    // such as 608 of 760 pixels.
    if (available.height() >= 1000 || rowsShown < 20)
        QVERIFY2(shown >= rowsShown, qPrintable(QString::number(shown)));
    else
        QVERIFY2(dialog->height() >= available.height() * 8 / 10,
                 qPrintable(QString::number(dialog->height())));
    QCOMPARE(cellsCutShort(grid), QStringList());
}

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(tst_LookupDialog)
#include "tst_lookupdialog.moc"
