// ksv-sampledata: writes the sample database of the host, the same data for the same seed.
//
//   ksv-sampledata --rows N --seed S --sqlite FILE
//   ksv-sampledata --rows N --seed S --firebird HOST[:PORT]/PATH [--user NAME] [--titles-only]
//   ksv-sampledata --rows N --seed S --odbc SOURCE [--user NAME] [--schema] [--titles-only]
//
// --companies N and --cost-centres N add made-up companies (ANA sees them all) and cost centres
// to the fixed ones, up to N of each.
//
// A server's password comes from KSV_DB_PASSWORD, as the host's does. A Firebird database must
// hold the schema of db/firebird/schema.sql already. --odbc takes an ODBC data source name or a
// full connection string (a PostgreSQL server); --schema first creates there the objects of
// db/postgresql/schema.sql.

#include "SampleDatabase.h"
#include "SqlStatements.h"

#include "QtTranslations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QTextStream>

namespace {

// Turns the command line into one run that fills a sample database, either a new SQLite file or a
// Firebird or ODBC server. main refuses bad options and combinations before it touches a database,
// then packs the server choices into a Load. loadFirebird and loadOdbc differ only in a small
// lambda of connection settings, which they hand to loadServer; that opens the connection and runs
// schema, references and titles in that order. SQLite bypasses Load and goes straight to
// SampleDatabase::createSqliteFile. Each path returns the counts that main prints, and failures
// travel up as exceptions that main turns into an exit code.
struct FirebirdTarget {
    QString host;
    // -1 is Qt's value for "no port set", which leaves the choice to the driver.
    int port = -1;
    QString path;
};

// HOST[:PORT]/PATH, the path as the server sees it (absolute: /srv/dados/ksv.fdb).
bool parseFirebirdTarget(const QString& text, FirebirdTarget& target)
{
    static const QRegularExpression shape(QStringLiteral("^([^:/]+)(?::(\\d{1,5}))?(/.+)$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return false;
    target.host = match.captured(1);
    target.port = match.captured(2).isEmpty() ? -1 : match.captured(2).toInt();
    target.path = match.captured(3);
    // Five digits always fit an int but reach 99999, so the upper bound is checked here. By then
    // the target is already filled, so its fields mean nothing when the result is false.
    return target.port <= 65535;
}

// What to write into a server's database.
struct Load {
    // loadServer runs the PostgreSQL statements for this whatever the driver, so it must be set
    // for ODBC alone; main sees to that.
    bool schema = false; // create the objects of the server's schema first
    // Skips writeReferences, so sizes goes unused and the titles spread over the codes already in
    // the database.
    bool titlesOnly = false;
    qint64 rows = 0;
    std::uint64_t seed = 0;
    sampledata::ReferenceSizes sizes;
};

// Adds a connection through `driver`, lets `configure` set it, opens it, fills it and removes it.
template <typename Configure>
sampledata::Counts loadServer(const QString& driver, const QString& shownName, Configure configure,
                              const Load& load)
{
    // One fixed name is enough because a run loads a single server.
    const QString connection = QStringLiteral("sampledata-server");
    sampledata::Counts counts;
    {
        // Qt wants no QSqlDatabase copy alive when its connection is removed. The inner block ends
        // the lives of both this handle and the one inside sample before removeDatabase is called.
        QSqlDatabase database = QSqlDatabase::addDatabase(driver, connection);
        database.setPassword(qEnvironmentVariable("KSV_DB_PASSWORD"));
        configure(database);
        if (!database.open())
            throw sampledata::SampleDataError(QStringLiteral("Não foi possível conectar a %1: %2")
                                                  .arg(shownName, database.lastError().text()));
        sampledata::SampleDatabase sample(database);
        // The order matters: the references need their tables, and the titles are spread over the
        // codes that readReferences finds afterwards.
        if (load.schema)
            sample.createSchema(sampledata::postgresqlSchema());
        if (!load.titlesOnly)
            sample.writeReferences(load.sizes);
        // The codes are read back from the database, not taken from sizes, so rows that were there
        // before are used too.
        counts = sample.writeTitles(sample.readReferences(), load.rows, load.seed);
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return counts;
}

sampledata::Counts loadFirebird(const FirebirdTarget& target, const QString& user, const Load& load)
{
    // Capturing by reference is fine as loadServer calls this before it returns, while the
    // arguments still live.
    const auto configure = [&](QSqlDatabase& database) {
        database.setHostName(target.host);
        database.setPort(target.port);
        database.setDatabaseName(target.path);
        database.setUserName(user);
        // Sets the connection's character set, so accented text passes as UTF-8.
        database.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    };
    return loadServer(QStringLiteral("QIBASE"), target.host + QLatin1Char('/') + target.path,
                      configure, load);
}

// An ODBC data source name or a full connection string.
sampledata::Counts loadOdbc(const QString& source, const QString& user, const Load& load)
{
    // No host or port is set: the data source or connection string carries them.
    const auto configure = [&](QSqlDatabase& database) {
        database.setDatabaseName(source);
        database.setUserName(user);
    };
    return loadServer(QStringLiteral("QODBC"), source, configure, load);
}

} // namespace

// Returns 0 on success, 2 for option values or combinations refused here, and 1 when the load
// itself fails.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ksv-sampledata"));
    // The parser's own texts ("Uso:", "Opções:", its errors) in Portuguese, as the host's.
    InstallQtTranslations(app);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Gera os dados de exemplo: empresas, filiais, centros de custo, operadores, "
                       "títulos a pagar e a receber e o rateio deles.\n"
                       "A senha do servidor (Firebird, ODBC) vem da variável KSV_DB_PASSWORD."));
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Linhas de rateio (padrão 10000)."),
                                        QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Semente (padrão 1)."), QStringLiteral("S"),
                                        QStringLiteral("1"));
    const QCommandLineOption sqliteOption(QStringLiteral("sqlite"),
                                          QStringLiteral("Cria este arquivo SQLite."),
                                          QStringLiteral("arquivo"));
    const QCommandLineOption firebirdOption(QStringLiteral("firebird"),
                                            QStringLiteral("Carrega este banco Firebird."),
                                            QStringLiteral("host:porta/caminho"));
    const QCommandLineOption odbcOption(
        QStringLiteral("odbc"),
        QStringLiteral("Carrega este banco PostgreSQL por ODBC: o nome da fonte de dados ou a "
                       "cadeia de conexão inteira."),
        QStringLiteral("fonte"));
    const QCommandLineOption schemaOption(
        QStringLiteral("schema"),
        QStringLiteral("ODBC: cria antes as tabelas e funções de db/postgresql/schema.sql."));
    const QCommandLineOption userOption(
        QStringLiteral("user"), QStringLiteral("Usuário do servidor (padrão SYSDBA no Firebird)."),
        QStringLiteral("nome"));
    const QCommandLineOption titlesOnlyOption(
        QStringLiteral("titles-only"),
        QStringLiteral("Firebird, ODBC: mantém empresas, filiais, centros de custo e operadores e "
                       "refaz só os títulos e o rateio, sobre os códigos que o banco tem."));
    const QCommandLineOption companiesOption(
        QStringLiteral("companies"),
        QStringLiteral("Empresas, as fixas e outras inventadas até N (padrão %1, até %2).")
            .arg(sampledata::ReferenceSizes::kFixedCompanies)
            .arg(sampledata::ReferenceSizes::kMaxCompanies),
        QStringLiteral("N"), QString::number(sampledata::ReferenceSizes::kFixedCompanies));
    const QCommandLineOption costCentresOption(
        QStringLiteral("cost-centres"),
        QStringLiteral("Centros de custo, os fixos e outros inventados até N (padrão %1, até %2).")
            .arg(sampledata::ReferenceSizes::kFixedCostCentres)
            .arg(sampledata::ReferenceSizes::kMaxCostCentres),
        QStringLiteral("N"), QString::number(sampledata::ReferenceSizes::kFixedCostCentres));
    parser.addOptions({rowsOption, seedOption, sqliteOption, firebirdOption, odbcOption,
                       schemaOption, userOption, titlesOnlyOption, companiesOption,
                       costCentresOption});
    // Handles --help, unknown options and missing values by printing and ending the process
    // itself, so those never reach the checks below.
    parser.process(app);

    bool rowsOk = false;
    bool seedOk = false;
    // --rows counts shares, not titles, and 0 is accepted. Text that is not a number or overflows
    // clears the flag; a negative seed does too, as it is parsed unsigned.
    const qint64 rows = parser.value(rowsOption).toLongLong(&rowsOk);
    const std::uint64_t seed = parser.value(seedOption).toULongLong(&seedOk);
    if (!rowsOk || rows < 0 || !seedOk) {
        err << "--rows e --seed pedem números inteiros não negativos.\n";
        return 2;
    }
    bool companiesOk = false;
    bool costCentresOk = false;
    // The values follow the order of the struct's fields: companies, then cost centres.
    const sampledata::ReferenceSizes sizes{parser.value(companiesOption).toInt(&companiesOk),
                                           parser.value(costCentresOption).toInt(&costCentresOk)};
    if (!companiesOk || !costCentresOk || !sizes.problem().isEmpty()) {
        // A failed toInt yields 0, which would also be out of range, so the flags pick the
        // message: "x" is told to be an integer, while 3 companies gets the range text from
        // problem().
        err << (companiesOk && costCentresOk
                    ? sizes.problem()
                    : QStringLiteral("--companies e --cost-centres pedem números inteiros."))
            << '\n';
        return 2;
    }
    // isSet sees only what was typed, so the default counts do not trigger this refusal.
    if (parser.isSet(titlesOnlyOption) &&
        (parser.isSet(companiesOption) || parser.isSet(costCentresOption))) {
        err << "--titles-only mantém as empresas e os centros de custo do banco: não vale com "
               "--companies nem --cost-centres.\n";
        return 2;
    }
    // The sum must be exactly 1, which lets the choice further down treat "neither SQLite nor
    // Firebird" as ODBC.
    if (int(parser.isSet(sqliteOption)) + int(parser.isSet(firebirdOption)) +
            int(parser.isSet(odbcOption)) !=
        1) {
        err << "Informe --sqlite, --firebird ou --odbc (um dos três).\n";
        return 2;
    }
    if (parser.isSet(schemaOption) && !parser.isSet(odbcOption)) {
        err << "--schema vale só para --odbc.\n";
        return 2;
    }
    FirebirdTarget firebird;
    if (parser.isSet(firebirdOption) &&
        !parseFirebirdTarget(parser.value(firebirdOption), firebird)) {
        err << "--firebird espera host[:porta]/caminho, como 127.0.0.1:3050/srv/ksv.fdb.\n";
        return 2;
    }
    if (parser.isSet(titlesOnlyOption) && parser.isSet(sqliteOption)) {
        err << "--titles-only vale só para --firebird e --odbc: o arquivo SQLite é sempre novo.\n";
        return 2;
    }

    // The time reported covers connecting and any schema and reference work, not just the titles.
    QElapsedTimer clock;
    clock.start();
    try {
        Load load;
        load.schema = parser.isSet(schemaOption);
        load.titlesOnly = parser.isSet(titlesOnlyOption);
        load.rows = rows;
        load.seed = seed;
        load.sizes = sizes;
        const QString user = parser.value(userOption);
        // Only the chosen branch runs. An empty user becomes SYSDBA for Firebird but is passed on
        // as it is to ODBC.
        const sampledata::Counts counts =
            parser.isSet(sqliteOption) ? sampledata::SampleDatabase::createSqliteFile(
                                             parser.value(sqliteOption), rows, seed, sizes)
            : parser.isSet(firebirdOption)
                ? loadFirebird(firebird, user.isEmpty() ? QStringLiteral("SYSDBA") : user, load)
                : loadOdbc(parser.value(odbcOption), user, load);
        QTextStream(stdout) << counts.titles << " títulos, " << counts.shares
                            << " linhas de rateio em " << clock.elapsed() << " ms\n";
    } catch (const sampledata::SampleDataError& failure) {
        err << failure.message() << '\n';
        return 1;
    } catch (const std::exception& failure) {
        err << failure.what() << '\n';
        return 1;
    }
    return 0;
}
