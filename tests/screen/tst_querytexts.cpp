// The three lookup queries as the screen's own definition holds them (the file the module ships,
// read through the module's resource, not a copy): the four texts of the company query line by
// line, the two other queries, the parameters each declares, and the text each database runs.
#include "ScreenTestEnvironment.h"

#include "db/TParam.h"
#include "gul/TADOConnection.h"
#include "gul/TADOIBQuery.h"
#include "gul/TIBDatabase.h"
#include "vcl/FormReader.h"

#include <QTest>

using Cli_ksv71400::TfrmRatDespesa;
using gul::SqlDialect;

// Lets the enum be stored in a QVariant, and so serve as a column of test data. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(SqlDialect)

namespace {

// Keeps the order and the blanks of the lines and converts only the text type, so that a failed
// comparison prints readable text.
QStringList unicodeLines(const rtl::AnsiStringList& lines)
{
    QStringList texts;
    for (const rtl::AnsiString& line : lines)
        texts << line.toUnicode();
    return texts;
}

// Blanks are part of the expectation, down to the last line of one blank. The condition keeps a
// company when its code occurs somewhere in the parameter's text: for a text holding 02 and 04,
// INSTR finds company 02 at a position other than 0, while 03 gives 0 and drops out.
const QStringList kGeneral{"SELECT",
                           "   CDEMPRESA,",
                           "   NMEMPRESA",
                           "FROM",
                           "   EMPRESA",
                           "WHERE",
                           "  (INSTR(:P_CDEMPRESA, CDEMPRESA)<>0 )",
                           "ORDER BY",
                           "  CDEMPRESA",
                           " "};
// The general text without its last line of one blank.
const QStringList kOracle = kGeneral.first(9);
// CHARINDEX takes the sought text first and the searched text second, the reverse of INSTR, so the
// two arguments are swapped against the general text.
const QStringList kMsSql{"SELECT",
                         "   CDEMPRESA,",
                         "   NMEMPRESA",
                         "FROM",
                         "   EMPRESA",
                         "WHERE",
                         "  (CHARINDEX (CDEMPRESA,:P_CDEMPRESA)<>0 )",
                         "ORDER BY",
                         "  CDEMPRESA",
                         " "};
// Here the parameter enters through PARAM(...) in the FROM list, under the alias CDEMPRESA, and
// the condition reads its PARAM column. That adds a line, so this text has eleven where the
// general one has ten.
const QStringList kInterBase{"SELECT",
                             "   CDEMPRESA,",
                             "   NMEMPRESA",
                             "FROM",
                             "   EMPRESA,",
                             "   PARAM(:P_CDEMPRESA) CDEMPRESA",
                             "WHERE",
                             "  (INSTR(CDEMPRESA.PARAM, CDEMPRESA)<>0 )",
                             "ORDER BY",
                             "  CDEMPRESA",
                             " "};

} // namespace

// One form serves the whole run. The tests read its queries without opening them, and the one that
// changes a query's connection has to put it back for those that follow.
class QueryTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(environment_.start(), QString());
        // Made directly and filled from its definition, without opening the screen through the
        // environment, so the queries hold what the definition gives them.
        form_ = std::make_unique<TfrmRatDespesa>();
        vcl::ReadComponentDefinitions(form_.get());
        // The tests below use these three pointers without asking again. A failure here makes Qt
        // Test skip them instead of letting them run into a null pointer.
        QVERIFY(form_->qryEmpresa && form_->qryFilialRat && form_->qryCCusto);
    }
    void cleanupTestCase()
    {
        // The form goes before the environment is stopped, so its queries do not outlive the
        // surroundings they were made in.
        form_.reset();
        environment_.stop();
    }

    void companyQueryHoldsItsFourTextsLineByLine_data();
    void companyQueryHoldsItsFourTextsLineByLine();
    void branchAndCostCentreQueriesHoldTheGeneralTextOnly_data();
    void branchAndCostCentreQueriesHoldTheGeneralTextOnly();
    void onlyTheCompanyQueryDeclaresAParameter();
    void eachDatabaseRunsItsText_data();
    void eachDatabaseRunsItsText();

private:
    ScreenTestEnvironment environment_;
    std::unique_ptr<TfrmRatDespesa> form_;
};

void QueryTextsTest::companyQueryHoldsItsFourTextsLineByLine_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("SQL") << "SQL" << kGeneral;
    QTest::newRow("SQL_ORACLE") << "SQL_ORACLE" << kOracle;
    QTest::newRow("SQL_MSSQL") << "SQL_MSSQL" << kMsSql;
    QTest::newRow("SQL_IB") << "SQL_IB" << kInterBase;
}

void QueryTextsTest::companyQueryHoldsItsFourTextsLineByLine()
{
    QFETCH(QString, variant);
    QFETCH(QStringList, lines);
    // The variant is the name of the property to read. A name the query does not have gives an
    // invalid QVariant, hence an empty list, and the size comparison at the end fails.
    const QVariant held = form_->qryEmpresa->property(variant.toLatin1().constData());
    const QStringList actual = unicodeLines(held.value<rtl::AnsiStringList>());
    // Line by line, so a change shows where it is, leading and trailing blanks included.
    for (qsizetype i = 0; i < qMin(actual.size(), lines.size()); ++i)
        QCOMPARE(u'"' + actual[i] + u'"', u'"' + lines[i] + u'"');
    // The loop stops at the shorter list, so it cannot see a missing or extra line. The general
    // text and Oracle's, for example, agree on nine lines and differ only in size. Comparing sizes
    // last lets a differing line show first.
    QCOMPARE(actual.size(), lines.size());
}

void QueryTextsTest::branchAndCostCentreQueriesHoldTheGeneralTextOnly_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("qryFilialRat") << "qryFilialRat"
                                  << QStringList{"SELECT CDFILIAL, NMFILIAL FROM FILIAL",
                                                 "ORDER BY CDFILIAL"};
    QTest::newRow("qryCCusto") << "qryCCusto"
                               << QStringList{"SELECT CDCENTCUST, NMCENTCUST FROM CENTCUST",
                                              "ORDER BY CDCENTCUST"};
}

void QueryTextsTest::branchAndCostCentreQueriesHoldTheGeneralTextOnly()
{
    QFETCH(QString, query);
    QFETCH(QStringList, lines);
    // Found by object name, so the name in the data row must match the one in the definition.
    auto* held = form_->findChild<gul::TADOIBQuery*>(query);
    QVERIFY(held);
    QCOMPARE(unicodeLines(held->SQL()), lines);
    // These must be empty and not copies of the general text, since an empty variant is what makes
    // SqlOf() fall back.
    QVERIFY(held->SQL_ORACLE().isEmpty());
    QVERIFY(held->SQL_MSSQL().isEmpty());
    QVERIFY(held->SQL_IB().isEmpty());
    // So every database runs the general text.
    for (SqlDialect dialect :
         {SqlDialect::SqlServer, SqlDialect::Oracle, SqlDialect::InterBase, SqlDialect::PostgreSql})
        QCOMPARE(unicodeLines(held->SqlOf(dialect)), lines);
}

// The texts declare the parameters (ParamCheck): the company query's one, of no direction yet.
void QueryTextsTest::onlyTheCompanyQueryDeclaresAParameter()
{
    const db::TParams& params = form_->qryEmpresa->Params();
    QCOMPARE(params.Count(), 1);
    // Reading the first element relies on the count having just been compared with 1, as a failed
    // comparison leaves the function.
    const db::TParam& param = *params.begin();
    QCOMPARE(param.Name().toUnicode(), QStringLiteral("P_CDEMPRESA"));
    QCOMPARE(param.ParamType(), db::ptUnknown);
    QCOMPARE(form_->qryFilialRat->Params().Count(), 0);
    QCOMPARE(form_->qryCCusto->Params().Count(), 0);
}

void QueryTextsTest::eachDatabaseRunsItsText_data()
{
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("SQL Server: SQL_MSSQL") << SqlDialect::SqlServer << kMsSql;
    QTest::newRow("Oracle: SQL_ORACLE") << SqlDialect::Oracle << kOracle;
    QTest::newRow("InterBase/Firebird: SQL_IB") << SqlDialect::InterBase << kInterBase;
    // SQLite, PostgreSQL and the generic dialect have no text of their own in the query, so all
    // three expect the general one.
    QTest::newRow("SQLite: SQL") << SqlDialect::Sqlite << kGeneral;
    QTest::newRow("PostgreSQL: SQL") << SqlDialect::PostgreSql << kGeneral;
    QTest::newRow("another ODBC server: SQL") << SqlDialect::Generic << kGeneral;
}

// Through a connection that speaks the dialect (Firebird's through the query's database, every
// other through its ADO connection): the text the query opens with.
void QueryTextsTest::eachDatabaseRunsItsText()
{
    QFETCH(SqlDialect, dialect);
    QFETCH(QStringList, lines);
    gul::TADOConnection connection;
    gul::TIBDatabase database;
    gul::TADOIBQuery* query = form_->qryEmpresa;
    // The query belongs to the shared form, so its own connections are kept here to be put back
    // below.
    gul::TADOConnection* ownConnection = query->ADOConnection();
    gul::TIBDatabase* ownDatabase = query->DataBase();
    // For InterBase the ADO connection is taken away, so that the dialect can come only from the
    // database set here.
    if (dialect == SqlDialect::InterBase) {
        database.Attach(environment_.database().connectionName());
        query->SetADOConnection(nullptr);
        query->SetDataBase(&database);
    } else {
        // The dialect is passed in along with the connection, so the one test database can stand
        // for each server. Nothing is run on it; the query is just asked for its text.
        connection.Attach(environment_.database().connectionName(), dialect);
        query->SetADOConnection(&connection);
    }
    // Both answers are taken before the connections are restored, and compared only after that. A
    // failed comparison returns at once, and would otherwise leave the shared query pointing at
    // the two local objects after they are gone.
    const SqlDialect connected = query->ConnectedDialect();
    const QStringList runs = unicodeLines(query->SqlOf(connected));
    query->SetADOConnection(ownConnection);
    query->SetDataBase(ownDatabase);
    QCOMPARE(connected, dialect);
    QCOMPARE(runs, lines);
}

QTEST_MAIN(QueryTextsTest)
#include "tst_querytexts.moc"
