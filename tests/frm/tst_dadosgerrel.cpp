/*
 * Clicks through a report screen derived from frm::TfrmDadosGerRel and checks what its operator
 * meets: listed reports, messages, dialogs, preview windows and files. init() gives each test a
 * new folder with a definition file and an SQLite table of three expenses, and attaches the data
 * module the screens read. A test changes the definition if it must, creates the screen, sets up a
 * DialogAnswerer and only then clicks, because the click returns after its modal dialogs have
 * closed. Messages collect in one recording presenter that cleanup() empties, and screens are
 * freed before the database they use.
 */
#include "DialogAnswerer.h"
#include "TTestReportScreen.h"

#include "frm/ReportDirectory.h"
#include "gul/TdtmDBGeral.h"
#include "qr/ReportDefinitionFile.h"
#include "qr/ReportPreview.h"
#include "rtl/PackageLoader.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using vcl::Application;

namespace {

// Serves as the name of the definition file, as the code inside it and as the text expected in
// lblCodRel, so the three stay in step.
const QString kCode = QStringLiteral("TSTREL");
const QString kStatusReport = QStringLiteral("Despesas por situação");
const QString kAllReport = QStringLiteral("Todas as despesas");
const QString kConnection = QStringLiteral("frmtest");

// STATUS appears twice but is expected only once in the hook's list, ahead of DATVENIN, the order
// in which the query first names them. The value 'T' lets every status through. date() brings both
// sides to year-month-day text, where comparing text compares dates.
const QString kStatusQuery =
    QStringLiteral("SELECT CDEMPRESA, VLLIQUIDO FROM DESPESA\n"
                   "WHERE (:STATUS = 'T' OR STATUS = :STATUS) AND date(DTVENC) >= date(:DATVENIN)\n"
                   "ORDER BY ID");
// Declares no parameter, which gives the case of a hook called with an empty list.
const QString kAllQuery = QStringLiteral("SELECT CDEMPRESA, VLLIQUIDO FROM DESPESA ORDER BY ID");

// Every query passed here must return CDEMPRESA and VLLIQUIDO, because the columns are fixed to
// those two. It goes under the "sqlite" key to match the dialect that init() attaches.
QJsonObject report(const QString& title, const QString& sqliteQuery)
{
    return QJsonObject{
        {"title", title},
        {"query", QJsonObject{{"sqlite", sqliteQuery}}},
        {"columns",
         QJsonArray{
             QJsonObject{{"field", "CDEMPRESA"}, {"label", "Empresa"}},
             QJsonObject{{"field", "VLLIQUIDO"}, {"label", "Valor líquido"}, {"format", "money"}}}},
    };
}

QByteArray definitionFile(const QJsonArray& reports)
{
    return QJsonDocument(QJsonObject{{"format", 1}, {"code", kCode}, {"reports", reports}})
        .toJson();
}

// Tests choose by position: index 0 is the report with parameters, index 1 the one without.
QJsonArray twoReports()
{
    return {report(kStatusReport, kStatusQuery), report(kAllReport, kAllQuery)};
}

QStringList unicodeItems(const vcl::TComboBox* combo)
{
    QStringList items;
    for (const rtl::AnsiString& item : combo->Items())
        items << item.toUnicode();
    return items;
}

// The rectangle of a control in the form's coordinates.
QRect onForm(const QWidget* control, const QWidget* form)
{
    // geometry() counts from a control's own parent, so controls in different panels can be
    // compared only after mapping both to the form. The form must be an ancestor of the control.
    return QRect(control->mapTo(form, QPoint(0, 0)), control->size());
}

} // namespace

class TestDadosGerRel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void derivedScreenFitsItsFilterIntoTheBase();
    void derivedHandlersRunAfterTheBaseOnes();
    void existingFileListsItsTitlesFirstChosen();
    void definitionFileFaultIsToldAndTheScreenOpens_data();
    void definitionFileFaultIsToldAndTheScreenOpens();
    void runRaisesTheHookWithTheDeclaredParameters_data();
    void runRaisesTheHookWithTheDeclaredParameters();
    void csvButtonWritesASpreadsheetByItsSuffixOrFileType_data();
    void csvButtonWritesASpreadsheetByItsSuffixOrFileType();
    void silentAbortInTheHookCancelsTheRun_data();
    void silentAbortInTheHookCancelsTheRun();
    void failureOfTheRunReachesTheClicksGuard();
    void cancelledFileDialogWritesNothing();
    void exportsTellTheFrameHowTheyEnded_data();
    void exportsTellTheFrameHowTheyEnded();
    void theNextFileDialogStartsWhereTheLastFileWent();
    void novoSavesACopyUnderTheTypedTitle_data();
    void novoSavesACopyUnderTheTypedTitle();
    void closingHidesAndTheSameScreenShowsAgain_data();
    void closingHidesAndTheSameScreenShowsAgain();
    void activationListsAChangedFileKeepingTheChoice_data();
    void activationListsAChangedFileKeepingTheChoice();
    void aSummarysPreviewDrillsIntoTheDetailOfItsFile();

private:
    TTestReportScreen* createScreen();
    void writeDefinition(const QByteArray& contents);
    // Outputs have a folder apart from the definitions, so outputFiles() lists nothing but what an
    // export wrote.
    QString outputPath(const QString& name) const { return folder_->filePath("saida/" + name); }
    QStringList outputFiles() const;
    bool insertExpense(int id, const char* company, const char* due, double value,
                       const char* status);

    // Not owned here: the application holds the presenter, and this pointer only reads what it
    // recorded.
    vcl::RecordingPresenter* messages_ = nullptr;
    // An optional, so that each test can have a folder of its own: reset() deletes the old one
    // with its contents.
    std::optional<QTemporaryDir> folder_;
    QString reportDir_;
    std::unique_ptr<gul::TdtmDBGeral> data_;
};

void TestDadosGerRel::initTestCase()
{
    rtl::PackageLoader::instance().load(QStringLiteral("_frm"));
    auto recorder = std::make_unique<vcl::RecordingPresenter>();
    // The pointer has to be taken before the move below, which leaves recorder empty.
    messages_ = recorder.get();
    Application()->SetPresenter(std::move(recorder));
}

void TestDadosGerRel::cleanupTestCase()
{
    messages_ = nullptr;
    rtl::PackageLoader::instance().unload(QStringLiteral("_frm"));
}

void TestDadosGerRel::init()
{
    // The order of the steps below matters: creating a screen already reads the definition file,
    // so the folder, the report directory and the file must be ready before any test calls
    // createScreen().
    folder_.emplace();
    QVERIFY(folder_->isValid());
    reportDir_ = folder_->filePath("relatorios");
    QVERIFY(QDir().mkpath(reportDir_));
    QVERIFY(QDir().mkpath(folder_->filePath("saida")));
    frm::SetReportDirectory(reportDir_);
    writeDefinition(definitionFile(twoReports()));

    QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", kConnection);
    database.setDatabaseName(folder_->filePath("despesas.sqlite"));
    QVERIFY2(database.open(), qPrintable(database.lastError().text()));
    QSqlQuery create(database);
    QVERIFY(create.exec("CREATE TABLE DESPESA (ID INTEGER PRIMARY KEY, CDEMPRESA TEXT, "
                        "DTVENC TEXT, VLLIQUIDO REAL, STATUS TEXT)"));
    // With the status "A" and dates from 01/01/2024, only the second of these rows passes
    // kStatusQuery: the first is due too early and the third has status "B". Tests that count rows
    // rest on this.
    QVERIFY(insertExpense(1, "01", "2023-12-20", 10.0, "A"));
    QVERIFY(insertExpense(2, "01", "2024-01-05", 1234.56, "A"));
    QVERIFY(insertExpense(3, "02", "2024-01-10", 7.5, "B"));
    // The screens read the host's database through its shared data module.
    data_ = std::make_unique<gul::TdtmDBGeral>();
    // The connection is already open when it is attached, and the data module finds it by name.
    data_->adcGeral()->Attach(kConnection, gul::SqlDialect::Sqlite);
}

void TestDadosGerRel::cleanup()
{
    // Screens go first, while the data module and the connection they read through still exist.
    for (vcl::TForm* form : Application()->Forms())
        Application()->FreeForm(form);
    messages_->clear();
    data_.reset();
    // The false asks for the connection without opening it. The handle is a temporary that is gone
    // at the end of this statement, which matters because Qt warns when a connection is removed
    // while a handle to it is still in use.
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);
    frm::SetReportDirectory({});
    // Last, since the SQLite file lies in this folder and must be closed before it is deleted.
    folder_.reset();
}

// CreateForm() fills in the pointer, and by the time it returns the screen has been created,
// activated and shown. The application keeps the screen, so a test must not delete it; cleanup()
// frees it.
TTestReportScreen* TestDadosGerRel::createScreen()
{
    TTestReportScreen* screen = nullptr;
    Application()->CreateForm(screen);
    return screen;
}

// Replaces the whole file, and closes it on return so that a screen created or shown next reads it
// complete. A failed check here leaves only this helper: the test is marked as failed but its next
// lines still run.
void TestDadosGerRel::writeDefinition(const QByteArray& contents)
{
    QFile file(QDir(reportDir_).filePath(kCode + ".json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

// QDir sorts by name unless told otherwise, so lists compared with this one must be in name order.
QStringList TestDadosGerRel::outputFiles() const
{
    return QDir(folder_->filePath("saida")).entryList(QDir::Files);
}

bool TestDadosGerRel::insertExpense(int id, const char* company, const char* due, double value,
                                    const char* status)
{
    QSqlQuery insert(QSqlDatabase::database(kConnection));
    insert.prepare("INSERT INTO DESPESA VALUES (?, ?, ?, ?, ?)");
    // The values are bound by position and must follow the order of the columns in CREATE TABLE.
    for (const QVariant& bound :
         {QVariant(id), QVariant(company), QVariant(due), QVariant(value), QVariant(status)})
        insert.addBindValue(bound);
    return insert.exec();
}

void TestDadosGerRel::derivedScreenFitsItsFilterIntoTheBase()
{
    TTestReportScreen* screen = createScreen();
    // The height is the sum of the two parts checked below: 190 for the report box and 27 for the
    // menu panel make 217.
    QCOMPARE(screen->size(), QSize(448, 217));
    QCOMPARE(screen->grbDadosRel->geometry(), QRect(0, 0, 448, 190));
    QCOMPARE(screen->panMenu->geometry(), QRect(0, 190, 448, 27));
    QCOMPARE(screen->panRelat->parentWidget(), screen->grbDadosRel);
    QCOMPARE(screen->bvlSeparator->parentWidget(), screen->grbDadosRel);
    QCOMPARE(screen->cbbReportNames->parentWidget(), screen->panRelat);
    QCOMPARE(screen->lblCodRel->parentWidget(), screen->panMenu);
    QCOMPARE(screen->panRelat->width(), 444);
    QCOMPARE(screen->bvlSeparator->width(), 444);
    QCOMPARE(screen->cbbReportNames->width(), 376);
    QCOMPARE(screen->lblCodRel->width(), 41);
    QCOMPARE(screen->lblCodTela->width(), 53);
    QCOMPARE(screen->grbTeste->parentWidget(), screen->grbDadosRel);

    // A module's six boxes, 135 x 70 at the lefts 9, 155, 302 and the tops 44, 115, stay clear
    // of the report choice and inside the report box.
    const QRect filter(9, 44, 302 + 135 - 9, 115 + 70 - 44);
    // The six boxes together reach from 9 to 437 across and from 44 to 185 down, which fits the
    // 448 by 190 of the report box.
    QVERIFY(screen->grbDadosRel->rect().contains(filter));
    QVERIFY(!screen->panRelat->geometry().intersects(filter));
    QVERIFY(!screen->bvlSeparator->geometry().intersects(filter));
    QVERIFY(screen->panRelat->rect().contains(screen->cbbReportNames->geometry()));

    // Both codes show, and no button hides either of them.
    for (const vcl::TLabel* code : {screen->lblCodTela, screen->lblCodRel}) {
        QVERIFY(code->isVisible());
        QVERIFY(screen->rect().contains(onForm(code, screen)));
        // A text wider than its label would be drawn cut off, so its width in the label's own font
        // is measured.
        QVERIFY2(code->fontMetrics().horizontalAdvance(code->text()) <= code->width(),
                 qPrintable(code->objectName() + " cuts its code"));
        for (const QWidget* button :
             {static_cast<QWidget*>(screen->btnVisualizar),
              static_cast<QWidget*>(screen->btnFechar), static_cast<QWidget*>(screen->btnImprimir),
              static_cast<QWidget*>(screen->btnPdf), static_cast<QWidget*>(screen->btnCsv),
              static_cast<QWidget*>(screen->btnNovo)}) {
            // The parent is checked first because geometry() on the next line counts from it; the
            // overlap with the code is then judged in the form's coordinates.
            QCOMPARE(button->parentWidget(), screen->panMenu);
            QVERIFY(screen->panMenu->rect().contains(button->geometry()));
            QVERIFY2(!onForm(button, screen).intersects(onForm(code, screen)),
                     qPrintable(button->objectName() + " covers " + code->objectName()));
        }
    }
    QCOMPARE(screen->lblCodTela->text(), QStringLiteral("TST00100"));
    QCOMPARE(screen->lblCodRel->text(), kCode);

    // The derived list replaced the base's whole, and the base's keys answer from it.
    QCOMPARE(screen->msgPadrao->Messages().size(), 5);
    QCOMPARE(screen->msgPadrao->Msg("NovoCaption").toUnicode(),
             QStringLiteral("Título do relatório"));
}

void TestDadosGerRel::derivedHandlersRunAfterTheBaseOnes()
{
    TTestReportScreen* screen = createScreen();
    // The counts show that the base's handler had listed the reports when the derived one went
    // on, and that creation came before activation.
    QCOMPARE(screen->events, (QStringList{"FormCreate 2", "FormActivate 2"}));
}

void TestDadosGerRel::existingFileListsItsTitlesFirstChosen()
{
    TTestReportScreen* screen = createScreen();
    QCOMPARE(unicodeItems(screen->cbbReportNames), (QStringList{kStatusReport, kAllReport}));
    QCOMPARE(screen->cbbReportNames->ItemIndex(), 0);
    QCOMPARE(screen->ChosenReport()->title, kStatusReport);
    QVERIFY(messages_->messages().isEmpty());
    QVERIFY(screen->btnVisualizar->isEnabled());
    QVERIFY(screen->btnNovo->isEnabled());
}

// A missing file and one that breaks off in the middle of its JSON are different faults, but the
// screen must answer both alike: one message, an empty list and no way to run.
void TestDadosGerRel::definitionFileFaultIsToldAndTheScreenOpens_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("missing file") << true;
    QTest::newRow("damaged file") << false;
}

void TestDadosGerRel::definitionFileFaultIsToldAndTheScreenOpens()
{
    QFETCH(bool, missing);
    if (missing)
        QVERIFY(QFile::remove(QDir(reportDir_).filePath(kCode + ".json")));
    else
        writeDefinition("{\"format\": 1, \"code\": ");

    // The fault is told while the screen is being created, so the message is already recorded on
    // the next line.
    TTestReportScreen* screen = createScreen();

    QCOMPARE(messages_->messages().size(), 1);
    const vcl::RecordingPresenter::Message message = messages_->messages().first();
    QCOMPARE(message.kind, vcl::MessagePresenter::Kind::Error);
    if (missing)
        QCOMPARE(message.text,
                 QStringLiteral("O arquivo contendo a definição do relatório de código 'TSTREL' "
                                "não foi encontrado no diretório '%1'.")
                     .arg(QDir::toNativeSeparators(reportDir_)));
    else
        QVERIFY2(message.text.contains("TSTREL.json"), qPrintable(message.text));
    QVERIFY(screen->isVisible());
    QCOMPARE(screen->cbbReportNames->count(), 0);
    // With nothing listed there is no chosen report, so the run buttons must be off, while Fechar
    // stays on to let the operator leave.
    QVERIFY(!screen->ChosenReport());
    QVERIFY(!screen->btnVisualizar->isEnabled());
    QVERIFY(!screen->btnPdf->isEnabled());
    QVERIFY(screen->btnFechar->isEnabled());
    // Activation does not tell it again while the file stays as it was.
    screen->Close();
    screen->Show();
    QCOMPARE(messages_->messages().size(), 1);
}

// The dialogs column lists the modal dialogs in the order they open. The preview row expects none,
// because its preview is a window in the frame.
void TestDadosGerRel::runRaisesTheHookWithTheDeclaredParameters_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("reportIndex");
    QTest::addColumn<QStringList>("declared");
    QTest::addColumn<QStringList>("dialogs");

    const QStringList statusAndDate{"STATUS", "DATVENIN"};
    QTest::newRow("preview, status and date")
        << "btnVisualizar" << 0 << statusAndDate << QStringList{};
    QTest::newRow("print, cancelled at the printer's choice")
        << "btnImprimir" << 0 << statusAndDate << QStringList{"print"};
    QTest::newRow("PDF, status and date") << "btnPdf" << 0 << statusAndDate << QStringList{"file"};
    // Even with nothing declared the hook must be called once, with an empty list, since a module
    // may do its checks there.
    QTest::newRow("PDF, nothing declared") << "btnPdf" << 1 << QStringList{} << QStringList{"file"};
    QTest::newRow("CSV, status and date") << "btnCsv" << 0 << statusAndDate << QStringList{"file"};
}

void TestDadosGerRel::runRaisesTheHookWithTheDeclaredParameters()
{
    QFETCH(QString, button);
    QFETCH(int, reportIndex);
    QFETCH(QStringList, declared);
    QFETCH(QStringList, dialogs);
    TTestReportScreen* screen = createScreen();
    screen->cbbReportNames->SetItemIndex(reportIndex);
    const QString extension = button == "btnCsv" ? "csv" : "pdf";
    // Must exist before the click: mouseClick() does not return while a modal dialog is open, and
    // the answerer's timer closes the dialog from inside the dialog's own event loop.
    DialogAnswerer answerer;
    answerer.setFileName(outputPath("relatorio." + extension));

    QTest::mouseClick(screen->findChild<QWidget*>(button), Qt::LeftButton);

    // Compares the whole list of calls, so a hook raised twice fails as surely as one given the
    // wrong names.
    QCOMPARE(screen->hookCalls, QList<QStringList>{declared});
    QCOMPARE(messages_->texts(), QStringList{});
    QCOMPARE(answerer.kinds(), dialogs);
    if (button == "btnVisualizar") {
        // The preview is a window of the frame, not a dialog: it runs the report and stays.
        qr::ReportPreview* preview = nullptr;
        for (QMdiSubWindow* window : vcl::Application()->MdiArea()->subWindowList()) {
            if (auto* found = qobject_cast<qr::ReportPreview*>(window->widget()))
                preview = found;
        }
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), "Visualizar: " + screen->ChosenReport()->title);
        // The report is still running after the click has returned, so this waits with the event
        // loop turning until it ends.
        QTRY_VERIFY(!preview->isRunning());
        QVERIFY(preview->document().isWhole());
        QCOMPARE(preview->pageCount(), 1);
        // Becomes null when the preview is destroyed, which shows that closing its window deletes
        // it and does not merely hide it. The deletion may wait for the event loop, hence the
        // waiting check below.
        QPointer<qr::ReportPreview> closing = preview;
        qobject_cast<QMdiSubWindow*>(preview->parentWidget())->close();
        QTRY_VERIFY(!closing);
        return;
    }
    if (button == "btnImprimir")
        return;
    const QString offered = QFileInfo(answerer.seen().first().offeredFile).fileName();
    // The name offered comes from the report's title, for example "Despesas por situação.pdf".
    QCOMPARE(offered, screen->ChosenReport()->title + "." + extension);
    QFile written(outputPath("relatorio." + extension));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray contents = written.readAll();
    if (extension == "pdf") {
        QVERIFY(contents.startsWith("%PDF"));
        return;
    }
    // The filled parameters reached the query: status "A" from 01/01/2024 on.
    const QStringList lines = QString::fromUtf8(contents).split("\r\n", Qt::SkipEmptyParts);
    // One line is the heading and the other the single expense that passes the filter, number 2,
    // of company 01. A parameter left unfilled would change that count.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(1).startsWith("01;"), qPrintable(lines.at(1)));
}

// The suffix typed decides first, whatever its case; the file type chosen decides only when there
// is no suffix; with neither the file is a CSV. The suffix missing from the typed name is added to
// the file written.
void TestDadosGerRel::csvButtonWritesASpreadsheetByItsSuffixOrFileType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");

    const QString spreadsheets = QStringLiteral("Planilhas do Excel (*.xlsx)");
    // The signature at the start of a ZIP archive, which an xlsx file is. The CSV rows expect the
    // UTF-8 byte order mark instead.
    const QByteArray zip("PK\x03\x04");
    QTest::newRow("the suffix") << "relatorio.xlsx" << QString() << "relatorio.xlsx" << zip;
    QTest::newRow("the suffix in capitals")
        << "RELATORIO.XLSX" << QString() << "RELATORIO.XLSX" << zip;
    QTest::newRow("the file type") << "relatorio" << spreadsheets << "relatorio.xlsx" << zip;
    QTest::newRow("the suffix over the file type")
        << "relatorio.csv" << spreadsheets << "relatorio.csv" << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("neither: CSV") << "relatorio" << QString() << "relatorio.csv"
                                  << QByteArray("\xEF\xBB\xBF");
}

void TestDadosGerRel::csvButtonWritesASpreadsheetByItsSuffixOrFileType()
{
    QFETCH(QString, typed);
    QFETCH(QString, fileType);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    TTestReportScreen* screen = createScreen();
    DialogAnswerer answerer;
    answerer.setFileName(outputPath(typed));
    answerer.setNameFilter(fileType);

    QTest::mouseClick(screen->btnCsv, Qt::LeftButton);

    QCOMPARE(messages_->texts(), QStringList{});
    // The folder must hold this one file and no other, so a second file under the name as typed
    // would be noticed.
    QCOMPARE(outputFiles(), QStringList{written});
    QFile file(outputPath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(start.size()) == start);
}

void TestDadosGerRel::silentAbortInTheHookCancelsTheRun_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("preview") << "btnVisualizar";
    QTest::newRow("print") << "btnImprimir";
    QTest::newRow("PDF") << "btnPdf";
    QTest::newRow("CSV") << "btnCsv";
}

// The abort must stop all four ways of running in the same place, after the hook and before any
// dialog, window or file.
void TestDadosGerRel::silentAbortInTheHookCancelsTheRun()
{
    QFETCH(QString, button);
    TTestReportScreen* screen = createScreen();
    screen->abortRun = true;
    DialogAnswerer answerer;
    // Set although no dialog is expected: if one did open it would be answered with this name, and
    // the file would show up in the last check.
    answerer.setFileName(outputPath("relatorio.pdf"));

    QTest::mouseClick(screen->findChild<QWidget*>(button), Qt::LeftButton);

    QCOMPARE(screen->hookCalls.size(), 1);
    // The check's own message, and nothing else: the abort itself is silent.
    QCOMPARE(messages_->texts(), QStringList{"Data de teste deve ser informada."});
    // The filter is checked before anything is asked or shown.
    QCOMPARE(answerer.kinds(), QStringList{});
    QCOMPARE(outputFiles(), QStringList{});
}

void TestDadosGerRel::failureOfTheRunReachesTheClicksGuard()
{
    // DESPESA has no column NADA, so SQLite refuses the query and names the column in its error,
    // which the message shown must pass on.
    writeDefinition(definitionFile({report(kStatusReport, "SELECT NADA FROM DESPESA")}));
    TTestReportScreen* screen = createScreen();
    DialogAnswerer answerer;
    answerer.setFileName(outputPath("relatorio.pdf"));

    QTest::mouseClick(screen->btnPdf, Qt::LeftButton);

    QCOMPARE(messages_->messages().size(), 1);
    QCOMPARE(messages_->messages().first().kind, vcl::MessagePresenter::Kind::Error);
    QVERIFY2(messages_->texts().first().contains("NADA"), qPrintable(messages_->texts().first()));
    // A run that fails must not leave an empty or partial file under the name the operator chose.
    QCOMPARE(outputFiles(), QStringList{});
    QVERIFY(screen->isVisible());
}

void TestDadosGerRel::cancelledFileDialogWritesNothing()
{
    TTestReportScreen* screen = createScreen();
    // No file name is set, so the answerer cancels the file dialog.
    DialogAnswerer answerer;

    QTest::mouseClick(screen->btnPdf, Qt::LeftButton);

    QCOMPARE(answerer.kinds(), QStringList{"file"});
    // The hook has run once all the same, because the filter is checked before the file is asked
    // for.
    QCOMPARE(screen->hookCalls.size(), 1);
    QCOMPARE(outputFiles(), QStringList{});
    // Cancelling is the operator's own choice and so brings up no message.
    QVERIFY(messages_->messages().isEmpty());
}

void TestDadosGerRel::exportsTellTheFrameHowTheyEnded_data()
{
    QTest::addColumn<QString>("fileName"); // empty: the file dialog is cancelled
    QTest::addColumn<bool>("cancelRun");
    QTest::addColumn<bool>("written");

    QTest::newRow("saved") << "relatorio.pdf" << false << true;
    QTest::newRow("file dialog cancelled") << "" << false << false;
    QTest::newRow("run cancelled") << "relatorio.pdf" << true << false;
}

// Each export begins by clearing what the frame said of an earlier one, and ends by saying where
// its file went or that it was cancelled.
void TestDadosGerRel::exportsTellTheFrameHowTheyEnded()
{
    QFETCH(QString, fileName);
    QFETCH(bool, cancelRun);
    QFETCH(bool, written);
    // Rows without end: only a cancel ends the run.
    if (cancelRun)
        writeDefinition(definitionFile({report(
            kStatusReport, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                           "SELECT '01' AS CDEMPRESA, i AS VLLIQUIDO FROM n")}));
    TTestReportScreen* screen = createScreen();
    DialogAnswerer answerer;
    answerer.setFileName(fileName.isEmpty() ? QString() : outputPath(fileName));
    // The spies are set up after the screen and before the click, so they count the signals of
    // this one export.
    QSignalSpy started(Application(), &vcl::TApplication::RunStarted);
    QSignalSpy wrote(Application(), &vcl::TApplication::FileWritten);
    QSignalSpy cancelled(Application(), &vcl::TApplication::ExportCancelled);
    // The progress's Cancelar is clicked once it tells rows read.
    QTimer cancelling;
    // The timer fires inside the progress dialog's event loop during the click. The answerer
    // leaves that dialog alone, so this is what clicks its button. When no dialog is open the cast
    // gives null and the tick does nothing.
    connect(&cancelling, &QTimer::timeout, this, [] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        // The second condition waits while the label still says "0 registros", so the run is
        // cancelled with at least one row read and not before it has begun.
        if (progress && progress->labelText().contains(QStringLiteral("registros lidos")) &&
            !progress->labelText().contains(QStringLiteral("\n0 registros")))
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    if (cancelRun)
        cancelling.start(20);

    QTest::mouseClick(screen->btnPdf, Qt::LeftButton);

    // The start is announced exactly once in all three cases, also when the file dialog is
    // cancelled.
    QCOMPARE(started.count(), 1);
    QCOMPARE(messages_->texts(), QStringList{});
    if (written) {
        QCOMPARE(wrote.count(), 1);
        QCOMPARE(wrote.first().first().toString(), outputPath(fileName));
        QCOMPARE(cancelled.count(), 0);
        QCOMPARE(outputFiles(), QStringList{fileName});
    } else {
        // Exactly one of the two endings may be announced: a cancel must not also report a file,
        // and a written file must not also report a cancel.
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(wrote.count(), 0);
        QCOMPARE(outputFiles(), QStringList{});
    }
}

// The folder of the last file saved is where the next dialog starts, and the application keeps
// it for the host to keep beyond this run.
void TestDadosGerRel::theNextFileDialogStartsWhereTheLastFileWent()
{
    // The application outlives the single tests, and an earlier one may have left its folder here,
    // so the test starts from none.
    Application()->SetExportFolder({});
    TTestReportScreen* screen = createScreen();
    DialogAnswerer answerer;
    answerer.setFileName(outputPath("primeiro.pdf"));
    QSignalSpy chosen(Application(), &vcl::TApplication::ExportFolderChosen);
    QTest::mouseClick(screen->btnPdf, Qt::LeftButton);
    answerer.setFileName(outputPath("segundo.csv"));
    QTest::mouseClick(screen->btnCsv, Qt::LeftButton);

    QCOMPARE(answerer.kinds(), (QStringList{"file", "file"}));
    const QString saida = QFileInfo(outputPath("primeiro.pdf")).absolutePath();
    // With no folder kept, the first dialog starts somewhere else. Without this check the next one
    // could pass even if nothing were remembered.
    QVERIFY(QFileInfo(answerer.seen().at(0).offeredFile).absolutePath() != saida);
    QCOMPARE(QFileInfo(answerer.seen().at(1).offeredFile).absolutePath(), saida);
    QCOMPARE(Application()->ExportFolder(), saida);
    // Two files were saved but the signal came once, because the second went to the folder already
    // kept.
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), saida);
    QCOMPARE(outputFiles(), (QStringList{"primeiro.pdf", "segundo.csv"}));
    // This test's folder is about to be deleted and must not stay as the starting point for later
    // dialogs.
    Application()->SetExportFolder({});
}

void TestDadosGerRel::novoSavesACopyUnderTheTypedTitle_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("chosen");
    // The spaces around the title typed must be gone from the list, while its accents and the
    // colon stay.
    QTest::newRow("a new title") << "  Situação: cópia  "
                                 << QStringList{kStatusReport, kAllReport, "Situação: cópia"}
                                 << "Situação: cópia";
    // An empty text makes the answerer cancel the dialog, after which the list, the choice and the
    // file must be as before.
    QTest::newRow("cancelled") << "" << QStringList{kStatusReport, kAllReport} << kStatusReport;
}

void TestDadosGerRel::novoSavesACopyUnderTheTypedTitle()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QFETCH(QString, chosen);
    TTestReportScreen* screen = createScreen();
    DialogAnswerer answerer;
    answerer.setInputText(typed);

    QTest::mouseClick(screen->btnNovo, Qt::LeftButton);

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Título do relatório"));
    QCOMPARE(answerer.seen().first().label, QStringLiteral("Informe o título do relatório:"));
    QCOMPARE(unicodeItems(screen->cbbReportNames), listed);
    QCOMPARE(screen->ChosenReport()->title, chosen);
    // Reads the file back from disk, so the copy is proved to be saved and not only listed on the
    // screen.
    const qr::ReportCatalog saved = qr::ReportDefinitionFile(reportDir_).load(kCode);
    QCOMPARE(saved.titles(), listed);
    if (typed.isEmpty())
        return;
    // The copy stands last in the file. Once it is given the first report's title the two must be
    // equal, which shows that the query, the columns and the rest were copied unchanged.
    qr::ReportDefinition copy = saved.reports.last();
    copy.title = kStatusReport;
    QCOMPARE(copy, saved.reports.first());
    QVERIFY(messages_->messages().isEmpty());
}

void TestDadosGerRel::closingHidesAndTheSameScreenShowsAgain_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Fechar") << true;
    QTest::newRow("the window's close") << false;
}

void TestDadosGerRel::closingHidesAndTheSameScreenShowsAgain()
{
    QFETCH(bool, byButton);
    TTestReportScreen* screen = createScreen();
    // The second report is chosen because the first is the default; only then does the check after
    // Show() prove that the choice survived.
    screen->cbbReportNames->SetItemIndex(1);
    // Turns null if the screen is deleted, so it can be tested after the close without touching
    // freed memory.
    const QPointer<TTestReportScreen> alive(screen);

    if (byButton)
        QTest::mouseClick(screen->btnFechar, Qt::LeftButton);
    else
        screen->MdiChildWindow()->close();
    // Lets whatever the close has queued take effect before the screen is looked at.
    QCoreApplication::processEvents();

    QVERIFY(alive);
    QVERIFY(!screen->isVisible());
    QVERIFY(!screen->MdiChildWindow()->isVisible());
    QVERIFY(Application()->Forms().contains(screen));

    screen->Show();
    QVERIFY(screen->isVisible());
    QCOMPARE(Application()->MdiArea()->activeSubWindow(), screen->MdiChildWindow());
    QCOMPARE(screen->ChosenReport()->title, kAllReport);
    // One FormCreate with two FormActivate shows that the same screen came back and was not built
    // again. The 2 after each is the number of reports listed.
    QCOMPARE(screen->events, (QStringList{"FormCreate 2", "FormActivate 2", "FormActivate 2"}));
}

void TestDadosGerRel::activationListsAChangedFileKeepingTheChoice_data()
{
    // The title the chosen report has in the changed file.
    QTest::addColumn<QString>("title");
    QTest::newRow("the same") << kAllReport;
    QTest::newRow("differing only in case") << kAllReport.toUpper();
}

void TestDadosGerRel::activationListsAChangedFileKeepingTheChoice()
{
    QFETCH(QString, title);
    TTestReportScreen* screen = createScreen();
    screen->cbbReportNames->SetItemIndex(1);
    screen->Close();
    // The chosen report moves from index 1 to index 2, and index 1 now holds kStatusReport.
    // Keeping the position would therefore choose the wrong report: the choice has to be found by
    // its title, with case ignored.
    const QJsonArray reports{report("Despesas novas", kAllQuery),
                             report(kStatusReport, kStatusQuery), report(title, kAllQuery)};
    writeDefinition(definitionFile(reports));

    // Showing the screen activates it, and the activation is what notices the changed file and
    // lists it again.
    screen->Show();

    QCOMPARE(unicodeItems(screen->cbbReportNames),
             (QStringList{"Despesas novas", kStatusReport, title}));
    QCOMPARE(screen->ChosenReport()->title, title);
    // The base's activation had listed the new file when the derived handler went on.
    QCOMPARE(screen->events.last(), QStringLiteral("FormActivate 3"));
}

// The screen's preview of a summary drills into the report its definition names, from the same
// file, with the filter the screen wrote: the screen is not asked again.
void TestDadosGerRel::aSummarysPreviewDrillsIntoTheDetailOfItsFile()
{
    // The rows are ordered by STATUS, so those of one group stand together.
    QJsonObject summary = report(QStringLiteral("Resumo por situação"),
                                 QStringLiteral("SELECT CDEMPRESA, VLLIQUIDO, STATUS FROM DESPESA\n"
                                                "WHERE (:STATUS = 'T' OR STATUS = :STATUS)\n"
                                                "  AND date(DTVENC) >= date(:DATVENIN)\n"
                                                "ORDER BY STATUS, ID"));
    summary.insert("groups", QJsonArray{QJsonObject{{"field", "STATUS"}, {"label", "Situação"}}});
    // Drilling into a group opens kStatusReport with that group's value in the parameter STATUS,
    // so the name must be the title of a report in the same file.
    summary.insert(
        "drill",
        QJsonObject{{"group", "STATUS"}, {"report", kStatusReport}, {"parameter", "STATUS"}});
    writeDefinition(definitionFile({summary, report(kStatusReport, kStatusQuery)}));
    TTestReportScreen* screen = createScreen();
    screen->cbbReportNames->SetItemIndex(0);
    QTest::mouseClick(screen->btnVisualizar, Qt::LeftButton);
    qr::ReportPreview* preview = nullptr;
    for (QMdiSubWindow* window : vcl::Application()->MdiArea()->subWindowList()) {
        if (auto* found = qobject_cast<qr::ReportPreview*>(window->widget()))
            preview = found;
    }
    QVERIFY(preview);
    QTRY_VERIFY(!preview->isRunning());
    QVERIFY(preview->drillControl());
    const QList<qr::OutlineEntry> groups = preview->document().outline().entries();
    // The screen's filter leaves only expense 2, so there is a single group, the one for status
    // "A".
    QCOMPARE(groups.size(), 1);

    qr::ReportPreview* detail = preview->drill(groups[0]);
    QVERIFY(detail);
    QCOMPARE(detail->windowTitle(),
             QStringLiteral("Visualizar: %1 (Situação: A)").arg(kStatusReport));
    QTRY_VERIFY(!detail->isRunning());
    // The date the screen gave still applies in the detail: without it expense 1, also of status
    // "A", would make two rows.
    QCOMPARE(detail->document().rowCount(), 1);
    // Still the one call made for the summary, so drilling did not raise the hook a second time.
    QCOMPARE(screen->hookCalls.size(), 1);
    QCOMPARE(messages_->texts(), QStringList{});
}

// The screens and dialogs are widgets, so this needs the main function that creates a
// QApplication.
QTEST_MAIN(TestDadosGerRel)
#include "tst_dadosgerrel.moc"
