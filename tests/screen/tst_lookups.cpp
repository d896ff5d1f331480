// The screen's three list lookups as a user meets them: the real module on the real database, the
// "Lista" buttons and the lookup buttons clicked, the real lookup dialog driven by keys and
// clicks, and the lists read back where the screen hands them on: its checks and the report's
// parameters. The same cases run on SQLite (tst_lookups), on the Firebird server of the test
// fixture (tst_lookups_firebird), where the company query takes its InterBase text, and on the
// PostgreSQL server reached through ODBC (tst_lookups_odbc), where it takes the general one.
#include "ScreenTestEnvironment.h"

#include "db/AsideRead.h"
#include "db/TParam.h"
#include "frm/HostReportDatabase.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "rtl/Exception.h"
#include "vcl/TRadioButton.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

using Cli_ksv71400::TfrmRatDespesa;
using rtl::AnsiString;
using Database = ScreenTestEnvironment::Database;

namespace {

#ifdef KSV_LOOKUPS_ON_FIREBIRD
constexpr Database kDatabase = Database::Firebird;
#elif defined(KSV_LOOKUPS_ON_ODBC)
constexpr Database kDatabase = Database::Odbc;
#else
constexpr Database kDatabase = Database::Sqlite;
#endif

const QStringList kFiveCompanies{QStringLiteral("01 | Comércio Paulista Ltda"),
                                 QStringLiteral("02 | Indústria Não-Ferrosos S/A"),
                                 QStringLiteral("03 | Distribuidora Açaí do Pará"),
                                 QStringLiteral("04 | Serviços Técnicos Goiânia"),
                                 QStringLiteral("05 | Transportes São João")};
const QStringList kBranches{QStringLiteral("0001 | Matriz São Paulo"),
                            QStringLiteral("0002 | Filial Belém"),
                            QStringLiteral("0003 | Filial Florianópolis")};
const QStringList kCostCentres{QStringLiteral("0100 | Administração"),
                               QStringLiteral("0200 | Comercial"),
                               QStringLiteral("0300 | Produção e Logística")};

Gulvira::SignedInState signedIn(const char* operador, bool restricted = false)
{
    return {AnsiString(operador), AnsiString(restricted ? "0002" : "0001"), restricted};
}

// What the lookup dialog showed when it opened.
struct Visit {
    bool shown = false;
    QString title;
    QStringList header;
    QStringList rows;      // "code | name"
    QString notRegistered; // the text shown for a typed code no row has; empty while hidden
};

// Keys as the keyboard gives them: through the dialog's window, to whichever part has the focus.
void press(QDialog& dialog, Qt::Key key)
{
    QTest::keyClick(dialog.windowHandle(), key);
}

void type(QDialog& dialog, const char* text)
{
    for (const char* c = text; *c; ++c)
        QTest::keyClick(dialog.windowHandle(), *c);
}

QStringList rowsOf(QDialog& dialog)
{
    const QAbstractItemModel& model =
        *dialog.findChild<QTableView*>(QStringLiteral("grdLista"))->model();
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.index(row, 0).data().toString() + QStringLiteral(" | ") +
                    model.index(row, 1).data().toString());
    return rows;
}

QString notRegisteredOf(QDialog& dialog)
{
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblNaoCadastrado"));
    return label->isVisible() ? label->text() : QString();
}

// Marks the rows at these places with Space, moving down the list with the arrow, then OK with
// Enter.
void markAndAccept(QDialog& dialog, const QList<int>& places)
{
    press(dialog, Qt::Key_Down); // from the filter into the list, on its first row
    const int rows = int(rowsOf(dialog).size());
    for (int place = 0; place < rows; ++place) {
        if (places.contains(place))
            press(dialog, Qt::Key_Space);
        press(dialog, Qt::Key_Down);
    }
    press(dialog, Qt::Key_Return);
}

void acceptAll(QDialog& dialog)
{
    QList<int> places;
    for (int place = 0; place < rowsOf(dialog).size(); ++place)
        places.append(place);
    markAndAccept(dialog, places);
}

} // namespace

class LookupsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void theCompanyLookupOffersTheOperatorsCompanies_data();
    void theCompanyLookupOffersTheOperatorsCompanies();
    void noCompanyQualifies_data();
    void noCompanyQualifies();
    void eachCompanyLookupReadsTheDatabaseAgain();
    void aCodeListNeverMatchesAcrossTwoCodes();
    void branchesAndCostCentresOfferEveryRow_data();
    void branchesAndCostCentresOfferEveryRow();
    void theChosenCodesReachTheChecksAndTheReport();
    void cancelKeepsTheListAndAnUnknownCodeIsTold();
    void anEmptyTableIsToldByItsButton_data();
    void anEmptyTableIsToldByItsButton();

private:
    // Starts the host for the operator, makes the changes the case needs before the screen
    // activates (on a server inside a transaction that cleanup rolls back), opens the screen and
    // types in a valid date range, so a report run stops at no check but the lists'.
    void openScreen(const Gulvira::SignedInState& state, const QStringList& changes = {});
    void change(const QStringList& statements);

    void clickRadio(vcl::TRadioButton* button);
    // Clicks the lookup button; `drive` runs on the dialog if one opens.
    Visit lookUp(gul::TBtnPesquisa* button, std::function<void(QDialog&)> drive);
    // A report run as the base screen starts it: the parameters the hook wrote, or nothing
    // when a check stopped it (its message is then the last one recorded).
    std::optional<qr::ReportRequest> prepareReport();
    AnsiString parameter(const char* name);

    ScreenTestEnvironment environment_;
    TfrmRatDespesa* screen_ = nullptr;
    bool inTransaction_ = false;
};

void LookupsTest::cleanup()
{
    if (inTransaction_) {
        environment_.hostDatabase().rollback();
        db::AsideRead::MarkUncommittedWork(environment_.hostDatabase(), false);
    }
    inTransaction_ = false;
    environment_.stop();
    screen_ = nullptr;
}

void LookupsTest::openScreen(const Gulvira::SignedInState& state, const QStringList& changes)
{
    QCOMPARE(environment_.start(state, kDatabase), QString());
    environment_.writeReports({{QStringLiteral("Listas"),
                                {"DATVENIN", "DATVENFIN", "CDEMPRESA", "CDFILILANC", "CENTCUST"}}});
    if (kDatabase != Database::Sqlite) {
        QSqlDatabase database = environment_.hostDatabase();
        QVERIFY2(database.transaction(), qPrintable(database.lastError().text()));
        // The fixture's rows are this connection's alone: its lookups read on it.
        db::AsideRead::MarkUncommittedWork(database, true);
        inTransaction_ = true;
    }
    change(changes);
    screen_ = environment_.open();
    QVERIFY(screen_);
    QVERIFY(screen_->ChosenReport());
    for (auto [edit, digits] :
         {std::pair{screen_->depDtVenIni, "01012026"}, {screen_->depDtVenFim, "31122026"}}) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, QString::fromLatin1(digits));
    }
    QTest::mouseClick(screen_->nedValorFim, Qt::LeftButton);
}

void LookupsTest::change(const QStringList& statements)
{
    QSqlQuery query(environment_.hostDatabase());
    for (const QString& statement : statements)
        QVERIFY2(query.exec(statement),
                 qPrintable(statement + QStringLiteral(": ") + query.lastError().text()));
}

void LookupsTest::clickRadio(vcl::TRadioButton* button)
{
    // On the round mark: the lookup button stands over the caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

Visit LookupsTest::lookUp(gul::TBtnPesquisa* button, std::function<void(QDialog&)> drive)
{
    Visit visit;
    // The dialog is modal: it is read and driven from inside the loop it runs.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        visit.shown = true;
        const bool typing = QTest::qWaitForWindowActive(dialog) && QTest::qWaitFor([dialog] {
                                return dialog->isAncestorOf(QApplication::focusWidget());
                            });
        if (!typing)
            qWarning("the lookup dialog never took the keyboard");
        visit.title = dialog->windowTitle();
        const QAbstractItemModel& model =
            *dialog->findChild<QTableView*>(QStringLiteral("grdLista"))->model();
        for (int column = 0; column < model.columnCount(); ++column)
            visit.header.append(model.headerData(column, Qt::Horizontal).toString());
        visit.rows = rowsOf(*dialog);
        drive(*dialog);
        if (dialog->isVisible()) {
            visit.notRegistered = notRegisteredOf(*dialog);
            dialog->reject();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents(); // a timer left unfired when no dialog opened
    return visit;
}

std::optional<qr::ReportRequest> LookupsTest::prepareReport()
{
    frm::UseHostDatabase(*screen_->rpddPadrao);
    try {
        return screen_->rpddPadrao->Prepare(*screen_->ChosenReport());
    } catch (const rtl::EAbort&) {
        return std::nullopt;
    }
}

AnsiString LookupsTest::parameter(const char* name)
{
    const std::optional<qr::ReportRequest> request = prepareReport();
    if (!request) {
        const auto& messages = environment_.messages().messages();
        qWarning("the run stopped: %s",
                 messages.isEmpty() ? "no message" : qPrintable(messages.last().text));
        return AnsiString("<stopped>");
    }
    return request->params.ParamByName(QString::fromLatin1(name)).AsString();
}

// --- Companies --------------------------------------------------------------------------------

void LookupsTest::theCompanyLookupOffersTheOperatorsCompanies_data()
{
    QTest::addColumn<QByteArray>("operador");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("list");

    QTest::newRow("JOAO: two of five")
        << QByteArray("JOAO") << true << QStringList{kFiveCompanies[1], kFiveCompanies[3]}
        << QByteArray("_02__04_");
    QTest::newRow("ANA: all five")
        << QByteArray("ANA") << false << kFiveCompanies << QByteArray("_01__02__03__04__05_");
}

void LookupsTest::theCompanyLookupOffersTheOperatorsCompanies()
{
    QFETCH(QByteArray, operador);
    QFETCH(bool, restricted);
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, list);
    openScreen(signedIn(operador.constData(), restricted));
    clickRadio(screen_->rbtListaEmp);
    QVERIFY(screen_->btnEmpresa->Enabled());

    const Visit visit = lookUp(screen_->btnEmpresa, acceptAll);
    QVERIFY(visit.shown);
    QCOMPARE(visit.title, QStringLiteral("Empresa"));
    QCOMPARE(visit.header, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
    QCOMPARE(visit.rows, rows);
    QCOMPARE(environment_.messages().texts(), QStringList());
    QCOMPARE(parameter("CDEMPRESA"), AnsiString(list.toStdString()));
}

void LookupsTest::noCompanyQualifies_data()
{
    QTest::addColumn<QByteArray>("operador");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QByteArray>("list");

    // No list was ever chosen: the run stops at the company check.
    QTest::newRow("an operator with no company")
        << QByteArray("PEDRO")
        << QStringList{"INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, FLMODUFILI) "
                       "VALUES ('PEDRO', 'Pedro Alves', 'N')"}
        << QStringList{} << QByteArray();
    // Both of JOAO's companies go after the screen read his list: it holds no company's code
    // any more, and the list he chose before stays as it was.
    QTest::newRow("a list holding no company's code")
        << QByteArray("JOAO") << QStringList{}
        << QStringList{"DELETE FROM EMPRESA WHERE CDEMPRESA IN ('02', '04')"}
        << QByteArray("_02__04_");
}

void LookupsTest::noCompanyQualifies()
{
    QFETCH(QByteArray, operador);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QByteArray, list);
    openScreen(signedIn(operador.constData()), before);
    clickRadio(screen_->rbtListaEmp);
    if (!list.isEmpty())
        QVERIFY(lookUp(screen_->btnEmpresa, acceptAll).shown);
    change(after);

    const Visit visit = lookUp(screen_->btnEmpresa, acceptAll);
    QVERIFY(!visit.shown);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Empresa não cadastrada")});
    if (list.isEmpty()) {
        QVERIFY(!prepareReport());
        QCOMPARE(environment_.messages().texts().last(),
                 QStringLiteral("Empresa deve ser informada"));
    } else {
        QCOMPARE(parameter("CDEMPRESA"), AnsiString(list.toStdString()));
    }
}

// A company that joins EMPRESA after the screen read the operator's list, with a code the list
// already holds, is offered at the next press: each press reads the table again, with the list
// of the last activation. (The foreign key wants the company before the operator's link, so the
// link is made with the company, and the company leaves again, taking the link, before the first
// press.)
void LookupsTest::eachCompanyLookupReadsTheDatabaseAgain()
{
    const QString insertCompany = QStringLiteral(
        "INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('06', 'Nova Empresa Ltda')");
    openScreen(signedIn("ANA"),
               {insertCompany, "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) "
                               "VALUES ('ANA', '06')"});
    change({"DELETE FROM EMPRESA WHERE CDEMPRESA = '06'"});
    clickRadio(screen_->rbtListaEmp);

    const Visit first = lookUp(screen_->btnEmpresa, [](QDialog& dialog) { dialog.reject(); });
    QCOMPARE(first.rows, kFiveCompanies);

    change({insertCompany});
    const Visit second =
        lookUp(screen_->btnEmpresa, [](QDialog& dialog) { markAndAccept(dialog, {5}); });
    QCOMPARE(second.rows, kFiveCompanies + QStringList{QStringLiteral("06 | Nova Empresa Ltda")});
    QCOMPARE(parameter("CDEMPRESA"), AnsiString("_06_"));
    QCOMPARE(environment_.messages().texts(), QStringList());
}

void LookupsTest::aCodeListNeverMatchesAcrossTwoCodes()
{
    // "0102" would hold "10"; "_01__02_" does not.
    openScreen(signedIn("MARIA"),
               {"INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('10', 'Empresa Dez')",
                "INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('20', 'Empresa Vinte')",
                "INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, FLMODUFILI) "
                "VALUES ('MARIA', 'Maria Souza', 'N')",
                "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('MARIA', '01')",
                "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('MARIA', '02')"});
    clickRadio(screen_->rbtListaEmp);
    const Visit visit = lookUp(screen_->btnEmpresa, acceptAll);
    QCOMPARE(visit.rows, (QStringList{kFiveCompanies[0], kFiveCompanies[1]}));
    QCOMPARE(parameter("CDEMPRESA"), AnsiString("_01__02_"));
}

// --- Branches and cost centres ----------------------------------------------------------------

void LookupsTest::branchesAndCostCentresOfferEveryRow_data()
{
    QTest::addColumn<QByteArray>("operador");
    QTest::addColumn<bool>("restricted");

    QTest::newRow("ANA") << QByteArray("ANA") << false;
    QTest::newRow("JOAO, one branch of his own") << QByteArray("JOAO") << false;
    QTest::newRow("JOAO restricted to his branch") << QByteArray("JOAO") << true;
}

void LookupsTest::branchesAndCostCentresOfferEveryRow()
{
    QFETCH(QByteArray, operador);
    QFETCH(bool, restricted);
    openScreen(signedIn(operador.constData(), restricted));
    clickRadio(screen_->rbtListaEmp);
    lookUp(screen_->btnEmpresa, [](QDialog& dialog) { markAndAccept(dialog, {0}); });

    if (restricted) {
        // The branch button stays off: the branch list is the signed-in branch's alone.
        QVERIFY(!screen_->btnFilialRat->Enabled());
        QVERIFY(!lookUp(screen_->btnFilialRat, acceptAll).shown);
    } else {
        clickRadio(screen_->rbtListaFilialRat);
        const Visit branches = lookUp(screen_->btnFilialRat, acceptAll);
        QCOMPARE(branches.title, QStringLiteral("Filial"));
        QCOMPARE(branches.header, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
        QCOMPARE(branches.rows, kBranches);
    }
    clickRadio(screen_->rbtListaCCusto);
    const Visit costCentres = lookUp(screen_->btnCCusto, acceptAll);
    QCOMPARE(costCentres.title, QStringLiteral("Centro de custo"));
    QCOMPARE(costCentres.header, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
    QCOMPARE(costCentres.rows, kCostCentres);

    QCOMPARE(environment_.messages().texts(), QStringList());
    const std::optional<qr::ReportRequest> request = prepareReport();
    QVERIFY(request);
    QCOMPARE(request->params.ParamByName(QStringLiteral("CDFILILANC")).AsString(),
             AnsiString(restricted ? "_0002_" : "_0001__0002__0003_"));
    QCOMPARE(request->params.ParamByName(QStringLiteral("CENTCUST")).AsString(),
             AnsiString("_0100__0200__0300_"));
}

// --- The lists on their way -------------------------------------------------------------------

void LookupsTest::theChosenCodesReachTheChecksAndTheReport()
{
    openScreen(signedIn("ANA"));
    clickRadio(screen_->rbtListaEmp);
    clickRadio(screen_->rbtListaFilialRat);
    clickRadio(screen_->rbtListaCCusto);
    lookUp(screen_->btnEmpresa, [](QDialog& dialog) { markAndAccept(dialog, {0, 2}); });
    lookUp(screen_->btnFilialRat, [](QDialog& dialog) { markAndAccept(dialog, {1}); });
    lookUp(screen_->btnCCusto, [](QDialog& dialog) { markAndAccept(dialog, {0, 2}); });

    const std::optional<qr::ReportRequest> request = prepareReport();
    QVERIFY(request);
    QCOMPARE(environment_.messages().texts(), QStringList());
    QCOMPARE(request->params.ParamByName(QStringLiteral("CDEMPRESA")).AsString(),
             AnsiString("_01__03_"));
    QCOMPARE(request->params.ParamByName(QStringLiteral("CDFILILANC")).AsString(),
             AnsiString("_0002_"));
    QCOMPARE(request->params.ParamByName(QStringLiteral("CENTCUST")).AsString(),
             AnsiString("_0100__0300_"));

    // The codes chosen come marked at the next press; taking every mark away empties the list,
    // and the branch check stops the run.
    const Visit again = lookUp(screen_->btnFilialRat, [](QDialog& dialog) {
        markAndAccept(dialog, {1}); // Space on a marked row takes its mark away
    });
    QVERIFY(again.shown);
    QVERIFY(!prepareReport());
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Filial deve ser informada")});
}

void LookupsTest::cancelKeepsTheListAndAnUnknownCodeIsTold()
{
    openScreen(signedIn("JOAO"));
    clickRadio(screen_->rbtListaEmp);
    lookUp(screen_->btnEmpresa, [](QDialog& dialog) { markAndAccept(dialog, {1}); });
    QCOMPARE(parameter("CDEMPRESA"), AnsiString("_04_"));

    // Marks changed, then Esc.
    lookUp(screen_->btnEmpresa, [](QDialog& dialog) {
        press(dialog, Qt::Key_Down);
        press(dialog, Qt::Key_Space);
        press(dialog, Qt::Key_Escape);
    });
    QCOMPARE(parameter("CDEMPRESA"), AnsiString("_04_"));

    // A code JOAO may not see, typed: the list offers nothing and says so, in the dialog.
    const Visit unknown = lookUp(screen_->btnEmpresa, [](QDialog& dialog) { type(dialog, "03"); });
    QCOMPARE(unknown.notRegistered, QStringLiteral("Empresa não cadastrada"));
    QCOMPARE(environment_.messages().texts(), QStringList());
    QCOMPARE(parameter("CDEMPRESA"), AnsiString("_04_"));

    // The Cancel button, clicked.
    lookUp(screen_->btnEmpresa, [](QDialog& dialog) {
        press(dialog, Qt::Key_Down);
        press(dialog, Qt::Key_Space);
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Cancelar"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    QCOMPARE(parameter("CDEMPRESA"), AnsiString("_04_"));
}

void LookupsTest::anEmptyTableIsToldByItsButton_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");

    QTest::newRow("no branch") << "FILIAL" << QStringLiteral("Não há filial cadastrada");
    QTest::newRow("no cost centre")
        << "CENTCUST" << QStringLiteral("Não há centro de custo cadastrado");
}

void LookupsTest::anEmptyTableIsToldByItsButton()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    openScreen(signedIn("ANA"), {QStringLiteral("DELETE FROM ") + table});
    const bool branches = table == QStringLiteral("FILIAL");
    clickRadio(branches ? screen_->rbtListaFilialRat : screen_->rbtListaCCusto);

    const Visit visit = lookUp(branches ? screen_->btnFilialRat : screen_->btnCCusto, acceptAll);
    QVERIFY(!visit.shown);
    QCOMPARE(environment_.messages().texts(), QStringList{message});
}

QTEST_MAIN(LookupsTest)
#include "tst_lookups.moc"
