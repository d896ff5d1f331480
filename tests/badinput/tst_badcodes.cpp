// Quotes, wildcards, semicolons and SQL text typed into the real lookup dialog of the real screen,
// in its filter line and in its list (where typing goes on filtering): the dialog keeps the rows
// that hold the text as it stands, with no wildcard and no SQL effect; the codes marked reach the
// report as they are; and every table of the database is the same afterwards. The same cases run
// on SQLite (tst_badcodes) and on the Firebird server of the test fixture (tst_badcodes_firebird),
// there inside a transaction rolled back after each.
#include "ScreenInput.h"

#include "db/AsideRead.h"
#include "db/TParam.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "vcl/TRadioButton.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

#ifdef KSV_BADCODES_ON_FIREBIRD
constexpr auto kDatabase = ScreenTestEnvironment::Database::Firebird;
#else
constexpr auto kDatabase = ScreenTestEnvironment::Database::Sqlite;
#endif

// Companies whose names and one code hold the characters a filter could take for more than text.
const QStringList kOddCompanies{
    QStringLiteral("INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('06', 'Empresa 100% "
                   "Nacional')"),
    QStringLiteral("INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('07', 'Pão d''Ouro Ltda')"),
    QStringLiteral("INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('08', 'Casa_Nova "
                   "Comércio')"),
    QStringLiteral("INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('09', 'Aspas \"Duplas\" "
                   "S/A')"),
    QStringLiteral("INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('10', 'Ponto; e Vírgula')"),
    QStringLiteral("INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('''%', 'Código de aspa')"),
};

const QStringList kOddCodes{"06", "07", "08", "09", "10", "'%"};

// Keys as the keyboard gives them: through the dialog's window, to whichever of its controls has
// the focus.
void type(QDialog& dialog, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(dialog.windowHandle(), c.toLatin1());
}

QStringList shownCodes(QDialog& dialog)
{
    const QAbstractItemModel& model =
        *dialog.findChild<QTableView*>(QStringLiteral("grdLista"))->model();
    QStringList codes;
    for (int row = 0; row < model.rowCount(); ++row)
        codes.append(model.index(row, 0).data().toString());
    return codes;
}

// Marks every row shown (Space on each, moving down with the arrow), then OK with Enter.
void markShownAndAccept(QDialog& dialog)
{
    const int rows = int(shownCodes(dialog).size());
    if (rows > 0)
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Down);
    for (int row = 0; row < rows; ++row) {
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Space);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Down);
    }
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
}

} // namespace

class BadCodesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void theFilterTakesItsTextLiterally_data();
    void theFilterTakesItsTextLiterally();

private:
    // Every table of the database, row by row, in a fixed order.
    QStringList tables() const;

    ScreenTestEnvironment environment_;
    Cli_ksv71400::TfrmRatDespesa* screen_ = nullptr;
    bool inTransaction_ = false;
};

void BadCodesTest::init()
{
    QCOMPARE(
        environment_.start({rtl::AnsiString("ANA"), rtl::AnsiString("0001"), false}, kDatabase),
        QString());
    environment_.writeReports({{QStringLiteral("Empresas"), {"CDEMPRESA"}}});
    QSqlDatabase database = environment_.hostDatabase();
    if (kDatabase == ScreenTestEnvironment::Database::Firebird) {
        QVERIFY2(database.transaction(), qPrintable(database.lastError().text()));
        // The fixture's rows are this connection's alone: its lookups read on it.
        db::AsideRead::MarkUncommittedWork(database, true);
        inTransaction_ = true;
    }
    QSqlQuery query(database);
    for (const QString& statement : kOddCompanies)
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    for (const QString& code : kOddCodes) {
        query.prepare(QStringLiteral(
            "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('ANA', ?)"));
        query.addBindValue(code);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    screen_ = environment_.open();
    QVERIFY(screen_);
    for (auto [edit, digits] :
         {std::pair{screen_->depDtVenIni, "01012026"}, std::pair{screen_->depDtVenFim, "31122026"}})
        screeninput::enter(edit, QString::fromLatin1(digits), screeninput::Entry::Typed);
    screeninput::clickRadio(screen_->rbtListaEmp);
}

void BadCodesTest::cleanup()
{
    // Whatever was typed, the screen's message table is the one it was built with.
    if (screen_)
        QCOMPARE(screeninput::messageKeys(*screen_), screeninput::kMessageKeys);
    if (inTransaction_) {
        environment_.hostDatabase().rollback();
        db::AsideRead::MarkUncommittedWork(environment_.hostDatabase(), false);
    }
    inTransaction_ = false;
    environment_.stop();
    screen_ = nullptr;
}

QStringList BadCodesTest::tables() const
{
    const QSqlDatabase database = environment_.hostDatabase();
    QStringList rows = database.tables(QSql::AllTables);
    rows.sort();
    for (const QString& table : database.tables(QSql::Tables)) {
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table))) {
            rows.append(table + QStringLiteral(": ") + query.lastError().text());
            continue;
        }
        while (query.next()) {
            QStringList values{table};
            for (int column = 0; column < query.record().count(); ++column)
                values.append(query.value(column).toString());
            rows.append(values.join(u'|'));
        }
    }
    return rows;
}

void BadCodesTest::theFilterTakesItsTextLiterally_data()
{
    QTest::addColumn<bool>("inTheList"); // typed with the list holding the focus
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes"); // the rows kept; none: the not-registered text shows

    const QList<std::pair<const char*, QStringList>> cases{
        {"'", {"'%", "07"}},
        {"\"", {"09"}},
        {"%", {"'%", "06"}},
        {"0%", {"06"}},
        {"%%", {}},
        {"_", {"08"}},
        {"a_n", {"08"}},
        {";", {"10"}},
        {"S/A", {"02", "09"}},
        {"'; DROP TABLE EMPRESA; --", {}},
        {"1' OR '1'='1", {}},
        {"' OR 1=1 --", {}},
        {"%' OR CDEMPRESA LIKE '%", {}},
    };
    for (const bool inTheList : {false, true}) {
        for (const auto& [text, codes] : cases) {
            // In the list Space marks the current row: a text with a blank is the filter's.
            if (inTheList && QByteArray(text).contains(' '))
                continue;
            QTest::addRow("%s %s", inTheList ? "list" : "filter", text)
                << inTheList << QString::fromLatin1(text) << codes;
        }
    }
}

void BadCodesTest::theFilterTakesItsTextLiterally()
{
    QFETCH(bool, inTheList);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    const QStringList before = tables();

    QStringList offered;
    QStringList kept;
    QString notRegistered;
    bool shown = false;
    // The dialog is modal: it is read and driven from inside the loop it runs.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the lookup dialog never became active");
        offered = shownCodes(*dialog);
        if (inTheList)
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Down);
        type(*dialog, text);
        kept = shownCodes(*dialog);
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblNaoCadastrado"));
        notRegistered = label->isVisible() ? label->text() : QString();
        markShownAndAccept(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(screen_->btnEmpresa, Qt::LeftButton);
    QCoreApplication::processEvents();

    QVERIFY(shown);
    QCOMPARE(offered,
             (QStringList{"'%", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}));
    QCOMPARE(kept, codes);
    QCOMPARE(notRegistered, codes.isEmpty() ? QStringLiteral("Empresa não cadastrada") : QString());
    QCOMPARE(environment_.messages().texts(), QStringList());

    // The codes marked go to the report as they are; none marked stops the run at its check.
    const std::optional<qr::ReportRequest> request = screeninput::prepare(*screen_);
    if (codes.isEmpty()) {
        QVERIFY(!request);
        QCOMPARE(environment_.messages().texts(),
                 QStringList{QStringLiteral("Empresa deve ser informada")});
    } else {
        QVERIFY(request);
        QCOMPARE(request->params.ParamByName(QStringLiteral("CDEMPRESA")).AsString().toUnicode(),
                 u'_' + codes.join(QStringLiteral("__")) + u'_');
    }
    QCOMPARE(tables(), before);
}

QTEST_MAIN(BadCodesTest)
#include "tst_badcodes.moc"
