// The plans the databases make for the detail reports of reports/KSV714.json: each report hands
// its rows over a group at a time, outermost group first, and sorts only the rows of one group, so
// its first page does not wait for a sort of the whole result. A change of query or index that
// brings that sort back fails here. Built three times, as tst_ksv714reports: on a SQLite file of
// its own, (KSV714_ON_FIREBIRD) on a database of its own on the Firebird test server, and
// (KSV714_ON_ODBC) on a database of its own on the PostgreSQL test server, reached through ODBC.
// The data set has 20,000 apportionment rows (100,000 on PostgreSQL), enough for each planner to
// weigh its choices as it does on a large one.

#include "Ksv714Check.h"

#include "SqlScript.h"

#include "db/SqlPlaceholders.h"
#include "db/TParams.h"
#include "qr/ReportDefinitionFile.h"

#ifdef KSV714_ON_FIREBIRD
#include "FirebirdTestServer.h"
#include "OwnFirebirdDatabase.h"
#endif
#ifdef KSV714_ON_ODBC
#include "PostgresTestServer.h"
#endif

#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using reportstest::ScreenFilter;

Q_DECLARE_METATYPE(ScreenFilter)

namespace {

#ifdef KSV714_ON_ODBC
// PostgreSQL sorts a small result whole, which costs it less: from about 100,000 rows on it
// sorts by group, as it does on the 1,000,000 rows of bench/first-page.sh.
constexpr qint64 kShareRows = 100'000;
#else
constexpr qint64 kShareRows = 20'000;
#endif
constexpr std::uint64_t kSeed = 714;

const QString kByCostCentre = QStringLiteral("Rateio de Despesas/Receitas por Centro de Custo");
const QString kByBranch = QStringLiteral("Rateio de Despesas/Receitas por Filial");

ScreenFilter wideFilter()
{
    ScreenFilter filter;
    filter.from = QDate(2024, 1, 1);
    filter.to = QDate(2025, 12, 31);
    filter.companies = QStringLiteral("_01__02__03__04__05_");
    return filter;
}

// One month of two companies, some branches and cost centres, one status and a value range.
ScreenFilter narrowFilter()
{
    ScreenFilter filter = wideFilter();
    filter.from = QDate(2025, 3, 1);
    filter.to = QDate(2025, 3, 31);
    filter.companies = QStringLiteral("_02__04_");
    filter.branches = QStringLiteral("_0001__0003_");
    filter.costCentres = QStringLiteral("_0100__0300__0700_");
    filter.status = QStringLiteral("A");
    filter.valueFrom = QStringLiteral("100,00");
    filter.valueTo = QStringLiteral("20.000,00");
    return filter;
}

// The values the run binds for the report's placeholders, in their order: date-times as ISO
// texts on SQLite, as the run gives them there.
QVariantList boundValues(const QString& sql, const ScreenFilter& filter, bool sqlite)
{
    db::TParams params;
    params.ParseSQL(sql);
    reportstest::writeAsTheScreen(params, filter);
    QVariantList values;
    for (const db::SqlPlaceholder& placeholder : db::FindPlaceholders(sql)) {
        const QVariant value = params.FindParam(placeholder.name)->toSqlValue();
        if (sqlite && value.metaType() == QMetaType::fromType<QDateTime>())
            values << value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        else
            values << value;
    }
    return values;
}

} // namespace

class TestReportPlans : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(output_.isValid());
        try {
            catalog_ = qr::ReportDefinitionFile(testsupport::sourcePath("reports")).load("KSV714");
        } catch (const rtl::Exception& error) {
            QFAIL(qPrintable(error.message()));
        }
        QVERIFY(openDatabase());
    }

    void cleanupTestCase()
    {
        database_ = QSqlDatabase();
#ifdef KSV714_ON_FIREBIRD
        own_.reset();
        server_.reset();
#elif defined(KSV714_ON_ODBC)
        QSqlDatabase::removeDatabase(kConnection);
        QString error;
        if (!server_->dropDatabase(kOwnDatabase, error))
            qWarning("%s", qPrintable(error));
        server_.reset();
#else
        QSqlDatabase::removeDatabase(kConnection);
#endif
    }

    void eachGroupIsSortedOnItsOwn_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<ScreenFilter>("filter");
        QTest::newRow("by cost centre, whole sample") << kByCostCentre << wideFilter();
        QTest::newRow("by cost centre, narrowed") << kByCostCentre << narrowFilter();
        QTest::newRow("by branch, whole sample") << kByBranch << wideFilter();
        QTest::newRow("by branch, narrowed") << kByBranch << narrowFilter();
    }

    void eachGroupIsSortedOnItsOwn()
    {
        QFETCH(QString, title);
        QFETCH(ScreenFilter, filter);
        const qr::ReportDefinition* report = catalog_.find(title);
        QVERIFY(report);
        const QString sql = report->queryFor(dialect());
        QVERIFY(!sql.isEmpty());
        checkPlan(sql, filter, title == kByBranch);
    }

#if !defined(KSV714_ON_FIREBIRD) && !defined(KSV714_ON_ODBC)
    // The summary's first page is its whole run (its few rows fit on it): on SQLite the titles
    // are read from one index that holds every column the summary needs, never row by row from
    // the table in due-date order.
    void summaryReadsTheTitlesFromOneIndex()
    {
        const qr::ReportDefinition* report =
            catalog_.find(QStringLiteral("Resumo de Despesas/Receitas por Empresa"));
        QVERIFY(report);
        const QStringList plan = sqlitePlan(report->queryFor(dialect()), wideFilter());
        QVERIFY2(plan.value(0).startsWith(QLatin1String("SEARCH T USING COVERING INDEX "
                                                        "TITULO_CDEMPRESA")),
                 qPrintable(plan.join('\n')));
    }
#endif

private:
#if defined(KSV714_ON_FIREBIRD)
    static QString dialect()
    {
        return QStringLiteral("firebird");
    }

    // Firebird 3 sorts a query of both tables whole; the report reads a selectable procedure,
    // whose own statement is never sorted, and the procedure sorts one group at a time: its
    // group's statement (from the procedure's source, its variables given values) finds the
    // group's shares through an index on RATEIO, each title through its key, and sorts those.
    void checkPlan(const QString& sql, const ScreenFilter& filter, bool byBranch)
    {
        const QString procedure =
            byBranch ? QStringLiteral("RATEIO_POR_FILIAL") : QStringLiteral("RATEIO_POR_CENTRO");
        const QString plan = plansOf({withLiterals(sql, filter)});
        QVERIFY2(plan.contains(QStringLiteral("PLAN (%1 NATURAL)").arg(procedure)),
                 qPrintable(plan));
        QVERIFY2(!plan.contains(QLatin1String("SORT")), qPrintable(plan));

        const QString group = groupStatement(procedure);
        QVERIFY2(!group.isEmpty(), qPrintable(procedure));
        const QString groupPlan = plansOf({group});
        // The shares first, through an index, then each title (and branch) by its key: nothing
        // read in full, and the due date's index, which would read every title again for each
        // group, left out.
        const QString line = groupPlan.trimmed();
        QVERIFY2(line.startsWith(QLatin1String("PLAN SORT (JOIN (R INDEX (")), qPrintable(line));
        QVERIFY2(line.contains(QLatin1String(", T INDEX (")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("NATURAL")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("TITULO_DTVENC")), qPrintable(line));
    }

    // The plans isql-fb gives for the statements, none of them run.
    QString plansOf(const QStringList& statements)
    {
        const QString output =
            own_->isqlOutput(("SET PLANONLY ON;\n" + statements.join(";\n") + ";\n").toUtf8());
        return output.isEmpty() ? own_->errorString() : output;
    }

    // The statement with the values the run binds written in as literals (isql binds nothing).
    static QString withLiterals(const QString& sql, const ScreenFilter& filter)
    {
        QString text = sql;
        const QList<db::SqlPlaceholder> placeholders = db::FindPlaceholders(sql);
        const QVariantList values = boundValues(sql, filter, false);
        for (qsizetype i = placeholders.size() - 1; i >= 0; --i) {
            const QVariant& value = values[i];
            const QString literal =
                value.metaType() == QMetaType::fromType<QDateTime>()
                    ? QStringLiteral("TIMESTAMP '%1'")
                          .arg(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    : u'\'' + value.toString().replace(u'\'', QLatin1String("''")) + u'\'';
            text.replace(placeholders[i].position, placeholders[i].length, literal);
        }
        return text;
    }

    // The procedure's statement that reads one group (the one sorted by due date), its group's
    // codes given, its other variables null.
    QString groupStatement(const QString& procedure) const
    {
        QSqlQuery query(database_);
        query.prepare(QStringLiteral(
            "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?"));
        query.addBindValue(procedure);
        if (!query.exec() || !query.next())
            return {};
        static const QRegularExpression statement(
            QStringLiteral(R"(FOR (SELECT\s+T\.CDEMPRESA.*ORDER BY T\.DTVENC[^\n]*)\s+INTO)"),
            QRegularExpression::DotMatchesEverythingOption);
        QString text = statement.match(query.value(0).toString()).captured(1);
        text.replace(QLatin1String(":FILIAL_CODIGO"), QLatin1String("'0001'"));
        text.replace(QLatin1String(":CODIGO"), QLatin1String("'0100'"));
        static const QRegularExpression variable(QStringLiteral(":[A-Z_]+"));
        return text.replace(variable, QStringLiteral("NULL"));
    }
#elif defined(KSV714_ON_ODBC)
    static QString dialect()
    {
        return QStringLiteral("postgresql");
    }

    // On top, an incremental sort whose presorted key is the group's: the rows of one group are
    // sorted as they come, never the whole result.
    void checkPlan(const QString& sql, const ScreenFilter& filter, bool byBranch)
    {
        const QStringList plan = explained(QStringLiteral("EXPLAIN ") + sql, filter);
        QVERIFY2(!plan.isEmpty() && plan.first().startsWith(QLatin1String("Incremental Sort")),
                 qPrintable(plan.join('\n')));
        // The group's codes, from whichever table the planner names them by.
        const QRegularExpression presorted(
            byBranch ? QStringLiteral(R"(^Presorted Key: \w+\.cdfili\w*, \w+\.cdcentcust$)")
                     : QStringLiteral(R"(^Presorted Key: \w+\.cdcentcust$)"));
        QVERIFY2(presorted.match(plan.value(2).trimmed()).hasMatch(), qPrintable(plan.join('\n')));
        QVERIFY2(!sortsShares(plan), qPrintable(plan.join('\n')));
        // The same when the rows come through a cursor, as psqlODBC reads them with
        // UseDeclareFetch: the planner then favours a fast start, and must keep this shape.
        QVERIFY(database_.transaction());
        const QStringList cursor =
            explained(QStringLiteral("EXPLAIN DECLARE plano NO SCROLL CURSOR FOR ") + sql, filter);
        database_.rollback();
        QVERIFY2(!cursor.isEmpty() && cursor.first().startsWith(QLatin1String("Incremental Sort")),
                 qPrintable(cursor.join('\n')));
        QVERIFY2(presorted.match(cursor.value(2).trimmed()).hasMatch(),
                 qPrintable(cursor.join('\n')));
        QVERIFY2(!sortsShares(cursor), qPrintable(cursor.join('\n')));
    }

    // Whether a plain sort below the top reads the shares: a sort of every row under the
    // incremental one. Sorting the groups' codes (branches by cost centres) is fine.
    static bool sortsShares(const QStringList& plan)
    {
        const auto depth = [](const QString& line) {
            return line.size() - line.trimmed().size();
        };
        for (qsizetype i = 1; i < plan.size(); ++i) {
            if (!plan[i].trimmed().startsWith(QLatin1String("->  Sort ")))
                continue;
            for (qsizetype j = i + 1; j < plan.size() && depth(plan[j]) > depth(plan[i]); ++j) {
                if (plan[j].contains(QLatin1String(" on rateio ")))
                    return true;
            }
        }
        return false;
    }

    QStringList explained(const QString& sql, const ScreenFilter& filter) const
    {
        QSqlQuery query(database_);
        query.setForwardOnly(true);
        if (!query.prepare(db::ToPositional(sql, db::FindPlaceholders(sql))))
            return {query.lastError().text()};
        for (const QVariant& value : boundValues(sql, filter, false))
            query.addBindValue(value);
        if (!query.exec())
            return {query.lastError().text()};
        QStringList lines;
        while (query.next())
            lines << query.value(0).toString();
        return lines;
    }
#else
    static QString dialect()
    {
        return QStringLiteral("sqlite");
    }

    // The shares are walked through the index of the report's groups, each title found by its
    // key, and the temporary sort covers only the right part of the order (the rows of one
    // group); "USE TEMP B-TREE FOR ORDER BY" would be the whole result.
    void checkPlan(const QString& sql, const ScreenFilter& filter, bool byBranch)
    {
        const QStringList plan = sqlitePlan(sql, filter);
        const QString walk = byBranch ? QStringLiteral("SCAN R USING INDEX RATEIO_CDFILILANC")
                                      : QStringLiteral("SCAN R USING INDEX RATEIO_CDCENTCUST");
        QVERIFY2(plan.value(0) == walk, qPrintable(plan.join('\n')));
        QVERIFY2(plan.contains(QStringLiteral("SEARCH T USING INTEGER PRIMARY KEY (rowid=?)")),
                 qPrintable(plan.join('\n')));
        QVERIFY2(plan.contains(QStringLiteral("USE TEMP B-TREE FOR RIGHT PART OF ORDER BY")),
                 qPrintable(plan.join('\n')));
        QVERIFY2(!plan.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY")),
                 qPrintable(plan.join('\n')));
    }

    // The lines of EXPLAIN QUERY PLAN, or the error.
    QStringList sqlitePlan(const QString& sql, const ScreenFilter& filter) const
    {
        QSqlQuery query(database_);
        if (!query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") +
                           db::ToPositional(sql, db::FindPlaceholders(sql))))
            return {query.lastError().text()};
        for (const QVariant& value : boundValues(sql, filter, true))
            query.addBindValue(value);
        if (!query.exec())
            return {query.lastError().text()};
        QStringList plan;
        while (query.next())
            plan << query.value(3).toString();
        return plan;
    }
#endif

    // The data set as ksv-sampledata writes it; false, with the reason told, when it cannot.
    static bool generate(const QStringList& target, const QString& password = {})
    {
        QProcess generator;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KSV_DB_PASSWORD", password);
        generator.setProcessEnvironment(environment);
        generator.setProcessChannelMode(QProcess::MergedChannels);
        generator.start(KSV_SAMPLEDATA, QStringList{"--rows", QString::number(kShareRows), "--seed",
                                                    QString::number(kSeed)} +
                                            target);
        const bool ran = generator.waitForFinished(300'000);
        const QString output = QString::fromUtf8(generator.readAll());
        if (!ran || generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0) {
            qWarning("ksv-sampledata: %s", qPrintable(output));
            return false;
        }
        return true;
    }

    bool openDatabase()
    {
#ifdef KSV714_ON_FIREBIRD
        server_.emplace();
        if (!server_->isValid()) {
            qWarning("%s", qPrintable(server_->errorString()));
            return false;
        }
        const QSqlDatabase fixture = server_->open();
        if (!fixture.isOpen()) {
            qWarning("%s", qPrintable(fixture.lastError().text()));
            return false;
        }
        own_.emplace(fixture, QStringLiteral("ksv714-plans.fdb"));
        if (!own_->isValid()) {
            qWarning("%s", qPrintable(own_->errorString()));
            return false;
        }
        if (!generate({"--firebird", own_->address(), "--user", fixture.userName()},
                      fixture.password()))
            return false;
        database_ = own_->open(kConnection);
#elif defined(KSV714_ON_ODBC)
        server_.emplace();
        QString error;
        if (!server_->isValid() || !server_->createDatabase(kOwnDatabase, error)) {
            qWarning("%s", qPrintable(server_->isValid() ? error : server_->errorString()));
            return false;
        }
        const QString own = server_->connectionString(kOwnDatabase);
        if (!generate({"--odbc", own, "--schema", "--user", server_->userName()},
                      server_->password()))
            return false;
        database_ = QSqlDatabase::addDatabase("QODBC", kConnection);
        database_.setDatabaseName(own);
        database_.setUserName(server_->userName());
        database_.setPassword(server_->password());
        if (database_.open()) {
            // The statistics a server keeps of its tables, as autovacuum gathers them in time.
            QSqlQuery(QStringLiteral("ANALYZE"), database_);
        }
#else
        const QString file = output_.filePath("amostra.sqlite");
        if (!generate({"--sqlite", file}))
            return false;
        database_ = QSqlDatabase::addDatabase("QSQLITE", kConnection);
        database_.setDatabaseName(file);
        database_.open();
#endif
        if (!database_.isOpen())
            qWarning("%s", qPrintable(database_.lastError().text()));
        return database_.isOpen();
    }

    static inline const QString kConnection = QStringLiteral("ksv714-plans");
#ifdef KSV714_ON_ODBC
    static inline const QString kOwnDatabase = QStringLiteral("ksv714_plans");
#endif

    QTemporaryDir output_;
#ifdef KSV714_ON_FIREBIRD
    std::optional<testsupport::FirebirdTestServer> server_;
    std::optional<reportstest::OwnFirebirdDatabase> own_;
#endif
#ifdef KSV714_ON_ODBC
    std::optional<testsupport::PostgresTestServer> server_;
#endif
    QSqlDatabase database_;
    qr::ReportCatalog catalog_;
};

QTEST_MAIN(TestReportPlans)
#include "tst_reportplans.moc"
