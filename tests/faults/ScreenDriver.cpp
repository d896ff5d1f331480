/*
 * Drives the screen with synthetic mouse and key events and reads back what it shows or exports.
 * The clicks in lookUpCompanies and exportTo return only when their handlers do, dialogs and
 * nested event loops included. A test that acts during a run therefore does so from a timer,
 * finding the dialog with runProgress or lookupProgress and its count with rowsShown.
 */
#include "ScreenDriver.h"

#include "DialogAnswerer.h"

#include "db/TDataSet.h"
#include "db/TField.h"
#include "gul/Pesqlista.h"
#include "vcl/TComboBox.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>

ScreenDriver::ScreenDriver(Cli_ksv71400::TfrmRatDespesa& screen) : screen_(screen)
{
}

void ScreenDriver::typeDates()
{
    for (auto [edit, digits] :
         {std::pair{screen_.depDtVenIni, "01012026"}, {screen_.depDtVenFim, "31122026"}}) {
        // The click gives the edit the focus and Home moves the cursor to the start, so the digits
        // go in day first: 31122026 for 31/12/2026.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, QString::fromLatin1(digits));
    }
    QTest::mouseClick(screen_.nedValorFim, Qt::LeftButton);
}

bool ScreenDriver::chooseReport(const QString& title)
{
    // findText gives -1 for an unknown title, and the current selection then stays as it was.
    const int index = screen_.cbbReportNames->findText(title);
    if (index < 0)
        return false;
    screen_.cbbReportNames->SetItemIndex(index);
    return true;
}

void ScreenDriver::chooseCompanyList()
{
    // On the round mark: the lookup button stands over the caption.
    QTest::mouseClick(screen_.rbtListaEmp, Qt::LeftButton, {},
                      QPoint(6, screen_.rbtListaEmp->height() / 2));
}

ScreenDriver::Lookup ScreenDriver::lookUpCompanies(const QStringList& codes)
{
    Lookup lookup;
    // The chooser runs inside the click below and fills `lookup` by reference. If it is never
    // called, `offered` stays false and `rows` empty.
    const Pesqlista::ScopedChooser chooser([&](const Pesqlista::Lookup& offered) {
        lookup.offered = true;
        QList<rtl::AnsiString> picked;
        for (db::TDataSet* rows = offered.dataSet; !rows->Eof(); rows->Next()) {
            const rtl::AnsiString code = rows->FieldByName(offered.keyField)->AsString();
            lookup.rows << code.toUnicode();
            if (codes.contains(code.toUnicode()))
                picked << code;
        }
        // The optional holds a value even when no code matched: an empty choice, not a missing
        // one.
        return std::optional<QList<rtl::AnsiString>>(picked);
    });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(screen_.btnEmpresa, Qt::LeftButton);
    lookup.milliseconds = clock.elapsed();
    return lookup;
}

qint64 ScreenDriver::exportTo(vcl::TSpeedButton* button, const QString& path)
{
    // The file dialog would ask whether to replace it, and nobody answers that.
    if (QFile::exists(path)) {
        qWarning("the export file is there already: %s", qPrintable(path));
        return -1;
    }
    // Set up before the click, because the file dialog opens and must be answered while the click
    // is still being handled.
    DialogAnswerer answerer;
    answerer.setFileName(path);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    return clock.elapsed();
}

namespace {

// The object name is what tells a lookup's progress dialog from a run's; both are visible
// top-level QProgressDialogs.
const QString kLookupProgress = QStringLiteral("dlgLendoLista");

} // namespace

QProgressDialog* ScreenDriver::runProgress()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<QProgressDialog*>(window);
            progress && progress->isVisible() && progress->objectName() != kLookupProgress)
            return progress;
    }
    return nullptr;
}

QProgressDialog* ScreenDriver::lookupProgress()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<QProgressDialog*>(window);
            progress && progress->isVisible() && progress->objectName() == kLookupProgress)
            return progress;
    }
    return nullptr;
}

qint64 ScreenDriver::rowsShown(const QProgressDialog& progress)
{
    // The label has several lines, so MultilineOption lets ^ and $ match around the one with the
    // count.
    static const QRegularExpression rowsLine(QStringLiteral("^([\\d.]+) registros? lidos?$"),
                                             QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = rowsLine.match(progress.labelText());
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    // The dots group thousands: "1.000" becomes "1000", then 1000. A number too large for qint64
    // clears `ok` and gives -1.
    const qint64 rows = match.captured(1).remove(u'.').toLongLong(&ok);
    return ok ? rows : -1;
}

QStringList ScreenDriver::firstColumn(const QString& csvPath)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    // Lines end in CRLF; skipping empty parts drops the one after the last line end.
    QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList first;
    // Starts at 1 to pass over the header, so a file with only a header gives an empty list,
    // unlike the "<no file>" entry of one that cannot be opened.
    for (qsizetype line = 1; line < lines.size(); ++line)
        first << lines.at(line).section(u';', 0, 0);
    return first;
}
