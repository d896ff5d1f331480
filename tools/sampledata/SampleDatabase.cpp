/*
 * Fills a database with made-up reference rows and generated titles, either over a connection the
 * caller has opened or into a new SQLite file. The order matters: the schema comes first, then
 * writeReferences(), then readReferences(), whose codes writeTitles() hands to the generator. Each
 * writing step runs in its own transaction, and a failure rolls it back and reaches the caller as
 * an exception. createSqliteFile() runs the whole chain on a partial file and renames it to the
 * target only when everything has succeeded.
 */
#include "SampleDatabase.h"

#include "SqlStatements.h"
#include "Statement.h"
#include "TitleWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace sampledata {

namespace {

struct Named {
    const char* code;
    const char* name;
};

const std::array<Named, 5> kCompanies = {{
    {"01", "Comércio Paulista Ltda"},
    {"02", "Indústria Não-Ferrosos S/A"},
    {"03", "Distribuidora Açaí do Pará"},
    {"04", "Serviços Técnicos Goiânia"},
    {"05", "Transportes São João"},
}};

const std::array<Named, 5> kBranches = {{
    {"0001", "Matriz São Paulo"},
    {"0002", "Filial Belém"},
    {"0003", "Filial Florianópolis"},
    {"0004", "Filial Curitiba"},
    {"0005", "Filial Recife"},
}};

const std::array<Named, 8> kCostCentres = {{
    {"0100", "Administração"},
    {"0200", "Comercial"},
    {"0300", "Produção e Logística"},
    {"0400", "Financeiro"},
    {"0500", "Recursos Humanos"},
    {"0600", "Tecnologia da Informação"},
    {"0700", "Manutenção"},
    {"0800", "Marketing"},
}};

// withMadeUpRows() adds all fixed rows whatever the count, so the smallest count problem() accepts
// has to equal the table's size. A row added to a table without changing its constant stops the
// build here.
static_assert(kCompanies.size() == ReferenceSizes::kFixedCompanies);
static_assert(kCostCentres.size() == ReferenceSizes::kFixedCostCentres);

// Parts of the made-up names: every company of two digits has a name of its own.
const std::array<const char*, 10> kActivities = {
    "Comércio",    "Indústria",   "Distribuidora", "Serviços", "Transportes",
    "Construtora", "Metalúrgica", "Laticínios",    "Têxtil",   "Agropecuária"};
const std::array<const char*, 10> kRegions = {"Paulista", "Mineira",   "Baiana",     "Gaúcha",
                                              "Carioca",  "Cearense",  "Paranaense", "Capixaba",
                                              "Goiana",   "Amazonense"};
const std::array<const char*, 20> kAreas = {
    "Almoxarifado", "Contabilidade", "Manutenção",  "Logística", "Compras",
    "Vendas",       "Qualidade",     "Engenharia",  "Jurídico",  "Segurança",
    "Expedição",    "Tesouraria",    "Faturamento", "Marketing", "Produção",
    "Pesquisa",     "Treinamento",   "Frota",       "Obras",     "Auditoria"};
const std::array<const char*, 25> kPlaces = {
    "São Paulo", "Belém",     "Recife",   "Curitiba", "Manaus",   "Salvador",  "Goiânia",
    "Natal",     "Maceió",    "Vitória",  "Cuiabá",   "Palmas",   "Macapá",    "Boa Vista",
    "Teresina",  "Aracaju",   "Londrina", "Santos",   "Campinas", "Joinville", "Uberlândia",
    "Sobral",    "Petrolina", "Marabá",   "Itajaí"};

QString madeUpCompanyName(int number)
{
    // The last digit picks the activity and the tens digit the region: 27 gives activity 7 and
    // region 2, Laticínios Baiana Ltda. The names repeat from 100 on.
    return QString::fromUtf8(kActivities[number % kActivities.size()]) + u' ' +
           QString::fromUtf8(kRegions[number / kActivities.size() % kRegions.size()]) +
           QStringLiteral(" Ltda");
}

QString madeUpCostCentreName(int number)
{
    // 20 areas and 25 places give 500 pairs, and the trailing number tells the rounds apart. 23
    // gives Logística Belém 1, and 523 has the same area and place but gives Logística Belém 2.
    const int combinations = static_cast<int>(kAreas.size() * kPlaces.size());
    return QString::fromUtf8(kAreas[number % kAreas.size()]) + u' ' +
           QString::fromUtf8(kPlaces[number / kAreas.size() % kPlaces.size()]) + u' ' +
           QString::number(number / combinations + 1);
}

struct Row {
    QString code;
    QString name;
};

// The fixed rows, then made-up ones on the lowest codes of `digits` digits they leave free,
// until there are `count`.
template <std::size_t N>
std::vector<Row> withMadeUpRows(const std::array<Named, N>& fixed, int count, int digits,
                                QString (*madeUpName)(int))
{
    std::vector<Row> rows;
    QSet<QString> taken;
    for (const Named& row : fixed) {
        rows.push_back({QString::fromUtf8(row.code), QString::fromUtf8(row.name)});
        taken.insert(rows.back().code);
    }
    // The number of codes that fit in the digits, 100 for two, which bounds the loop below.
    int codes = 1;
    for (int digit = 0; digit < digits; ++digit)
        codes *= 10;
    // Counting starts at 0 and passes over taken codes. Seven companies are the fixed 01 to 05,
    // then 00 and 06, so the rows are not in code order. If the codes run out first, fewer than
    // count rows come back.
    for (int number = 0; number < codes && static_cast<int>(rows.size()) < count; ++number) {
        const QString code = QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
        if (!taken.contains(code))
            rows.push_back({code, madeUpName(number)});
    }
    return rows;
}

QStringList codes(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw SampleDataError(
            QStringLiteral("Falha em \"%1\": %2").arg(sql, query.lastError().text()));
    QStringList result;
    // Trimming removes the blanks that a fixed-width character column can add, so the codes
    // compare equal to the plain text.
    while (query.next())
        result << query.value(0).toString().trimmed();
    return result;
}

// The database is its owner's alone from its first moment (mode 0600, whatever the umask).
void createOwnerOnly(const QString& path)
{
    // O_EXCL makes the call fail if anything already has this name, a symbolic link included, so
    // an existing file with wider permissions is never reused. The umask can only take bits away
    // from 0600.
    const int file =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        throw SampleDataError(QStringLiteral("Não foi possível criar \"%1\": %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(file);
}

} // namespace

// An empty text means both sizes are usable; otherwise it describes the first one out of range.
// Both limits are themselves allowed.
QString ReferenceSizes::problem() const
{
    if (companies < kFixedCompanies || companies > kMaxCompanies)
        return QStringLiteral("O número de empresas vai de %1 a %2.")
            .arg(kFixedCompanies)
            .arg(kMaxCompanies);
    if (costCentres < kFixedCostCentres || costCentres > kMaxCostCentres)
        return QStringLiteral("O número de centros de custo vai de %1 a %2.")
            .arg(kFixedCostCentres)
            .arg(kMaxCostCentres);
    return {};
}

SampleDatabase::SampleDatabase(QSqlDatabase database) : database_(std::move(database))
{
    // The caller opens the connection beforehand. The handle kept here is shared with the caller's
    // copies, so closing one of them closes the connection for this object too.
    if (!database_.isOpen())
        throw SampleDataError(QStringLiteral("A conexão com o banco de dados não está aberta."));
}

// The driver name decides which SQL dialect upsert() is asked for; every driver other than QIBASE
// counts as not Firebird.
bool SampleDatabase::isFirebird() const
{
    return database_.driverName() == QLatin1String("QIBASE");
}

void SampleDatabase::exec(const QString& sql) const
{
    QSqlQuery query(database_);
    if (!query.exec(sql))
        throw SampleDataError(
            QStringLiteral("Falha em \"%1\": %2").arg(sql, query.lastError().text()));
}

void SampleDatabase::transaction()
{
    if (!database_.transaction())
        throw SampleDataError(QStringLiteral("Não foi possível iniciar a transação: %1")
                                  .arg(database_.lastError().text()));
}

void SampleDatabase::commit()
{
    if (!database_.commit()) {
        // The reason is read before the rollback, which could replace the connection's last error.
        const QString reason = database_.lastError().text();
        database_.rollback();
        throw SampleDataError(QStringLiteral("Não foi possível gravar os dados: %1").arg(reason));
    }
}

void SampleDatabase::createSchema(const QStringList& statements)
{
    if (statements.isEmpty())
        throw SampleDataError(QStringLiteral("O esquema do banco de dados está vazio."));
    transaction();
    try {
        for (const QString& statement : statements)
            exec(statement);
    } catch (...) {
        // The rollback comes before the rethrow so that the connection is not left inside a
        // transaction. The bare throw passes on the original exception with its message.
        database_.rollback();
        throw;
    }
    commit();
}

void SampleDatabase::writeReferences(const ReferenceSizes& sizes)
{
    // The sizes are checked and the rows built before the transaction starts, so a refused size
    // leaves the database untouched.
    if (const QString problem = sizes.problem(); !problem.isEmpty())
        throw SampleDataError(problem);
    const std::vector<Row> companies =
        withMadeUpRows(kCompanies, sizes.companies, 2, &madeUpCompanyName);
    const std::vector<Row> costCentres =
        withMadeUpRows(kCostCentres, sizes.costCentres, 4, &madeUpCostCentreName);
    const bool firebird = isFirebird();
    transaction();
    try {
        // Each statement is built once per table and run for each row. The arguments of run()
        // follow the column order given to upsert(): key columns first, then the others.
        Statement company(database_, upsert(firebird, "EMPRESA", {"CDEMPRESA"}, {"NMEMPRESA"}));
        for (const Row& row : companies)
            company.run(row.code, row.name);
        Statement branch(database_, upsert(firebird, "FILIAL", {"CDFILIAL"}, {"NMFILIAL"}));
        for (const Named& row : kBranches)
            branch.run(QString::fromUtf8(row.code), QString::fromUtf8(row.name));
        Statement centre(database_, upsert(firebird, "CENTCUST", {"CDCENTCUST"}, {"NMCENTCUST"}));
        for (const Row& row : costCentres)
            centre.run(row.code, row.name);

        Statement operatorRow(
            database_, upsert(firebird, "OPERADOR", {"CDOPERADOR"}, {"NMOPERADOR", "FLMODUFILI"}));
        operatorRow.run(QStringLiteral("ANA"), QStringLiteral("Ana Conceição"),
                        QStringLiteral("N"));
        operatorRow.run(QStringLiteral("JOAO"), QStringLiteral("João Gonçalves"),
                        QStringLiteral("S"));
        Statement operatorCompany(
            database_, upsert(firebird, "OPERADOR_EMPRESA", {"CDOPERADOR", "CDEMPRESA"}, {}));
        // ANA is linked to every company, made-up ones included, whereas JOAO gets two. Codes 02
        // and 04 belong to the fixed rows, so they exist at any permitted size. The empty last
        // list above means the table has only its key columns written.
        for (const Row& row : companies)
            operatorCompany.run(QStringLiteral("ANA"), row.code);
        operatorCompany.run(QStringLiteral("JOAO"), QStringLiteral("02"));
        operatorCompany.run(QStringLiteral("JOAO"), QStringLiteral("04"));
        Statement operatorBranch(
            database_, upsert(firebird, "OPERADOR_FILIAL", {"CDOPERADOR", "CDFILIAL"}, {}));
        for (const Named& row : kBranches)
            operatorBranch.run(QStringLiteral("ANA"), QString::fromUtf8(row.code));
        operatorBranch.run(QStringLiteral("JOAO"), QStringLiteral("0002"));
        // A filter of ANA's on the screen of KSV71400, as its Filtros menu saves one: the month
        // before the day it is applied, every company, the report by branch.
        Statement filter(database_,
                         upsert(firebird, "FILTRO_OPERADOR",
                                {"CDOPERADOR", "NMTELA", "TPFILTRO", "NMFILTRO"}, {"DSFILTRO"}));
        filter.run(
            QStringLiteral("ANA"), QStringLiteral("Cli_ksv71400::TfrmRatDespesa"),
            QStringLiteral("N"), QStringLiteral("Fechamento mensal"),
            QStringLiteral(R"({"report":"Rateio de Despesas/Receitas por Filial","values":)"
                           R"({"rbtTodasEmp":true,"rbtTodasFilialRat":true,"rbtTodasCCusto":true,)"
                           R"("cbbStatus":"Todas"},"periods":[{"first":"depDtVenIni",)"
                           R"("last":"depDtVenFim","preset":"mes-passado"}]})"));
    } catch (...) {
        database_.rollback();
        throw;
    }
    commit();
}

// Reads the codes back from the tables, so rows that were there before writeReferences() count as
// well. The sorting keeps the lists in a steady order, which the generator needs if the same seed
// is to give the same titles.
References SampleDatabase::readReferences() const
{
    References references;
    references.companies = codes(database_, "SELECT CDEMPRESA FROM EMPRESA ORDER BY CDEMPRESA");
    references.branches = codes(database_, "SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL");
    references.costCentres =
        codes(database_, "SELECT CDCENTCUST FROM CENTCUST ORDER BY CDCENTCUST");
    return references;
}

Counts SampleDatabase::writeTitles(const References& references, qint64 shareRows,
                                   std::uint64_t seed)
{
    // The generator is made before the transaction begins, so an exception from its constructor
    // leaves nothing to roll back.
    TitleGenerator generator(references, shareRows, seed);
    Counts counts;
    transaction();
    try {
        // Existing titles are replaced, not added to. Deleting in the same transaction as the
        // inserts means that a failure rolls back both together.
        exec(QStringLiteral("DELETE FROM RATEIO"));
        exec(QStringLiteral("DELETE FROM TITULO"));
        const std::unique_ptr<TitleWriter> writer = TitleWriter::forDatabase(database_);
        Title next;
        while (generator.next(next)) {
            writer->write(next);
            ++counts.titles;
            counts.shares += static_cast<qint64>(next.shares.size());
        }
        // This has to come before the commit, so that anything the writer does at the end still
        // belongs to the transaction and a failure there is rolled back too.
        writer->finish();
    } catch (...) {
        database_.rollback();
        throw;
    }
    commit();
    return counts;
}

Counts SampleDatabase::createSqliteFile(const QString& path, qint64 shareRows, std::uint64_t seed,
                                        const ReferenceSizes& sizes)
{
    // Sizes and folder are checked before any file is touched, so a wrong argument leaves both an
    // older database and an older partial file in place.
    if (const QString problem = sizes.problem(); !problem.isEmpty())
        throw SampleDataError(problem);
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        throw SampleDataError(
            QStringLiteral("A pasta \"%1\" não existe.").arg(target.absolutePath()));
    // The partial file lies beside its target, as in sample.db.partial for sample.db, because a
    // rename is a single step only within one file system.
    const QString partial = target.absoluteFilePath() + QStringLiteral(".partial");
    // A partial file left by an interrupted run would make the exclusive creation below fail.
    QFile::remove(partial);
    createOwnerOnly(partial);
    // Adding a connection under a name in use would replace that connection, so each call takes a
    // fresh one.
    const QString connection = QStringLiteral("sampledata-") + QUuid::createUuid().toString();
    Counts counts;
    {
        // The enclosing block ends the life of this handle, and of the copy in sample, before
        // removeDatabase() is called; Qt warns of a connection still in use if a handle remains.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(partial);
        try {
            if (!database.open())
                throw SampleDataError(QStringLiteral("Não foi possível criar \"%1\": %2")
                                          .arg(partial, database.lastError().text()));
            SampleDatabase sample(database);
            // The file is thrown away unless it is finished, so it needs no journal on the way.
            sample.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
            // SQLite then no longer waits for the disk after writing. The setting belongs to this
            // connection and is not stored in the file.
            sample.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            // Building an index once over loaded rows beats keeping it up to date row by row.
            QStringList indexes;
            for (const QString& statement : sqliteSchema()) {
                // Only statements that begin with exactly these words are put off. A CREATE UNIQUE
                // INDEX would run at once, in its place among the others.
                if (statement.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive))
                    indexes << statement;
                else
                    sample.exec(statement);
            }
            sample.writeReferences(sizes);
            counts = sample.writeTitles(sample.readReferences(), shareRows, seed);
            for (const QString& statement : std::as_const(indexes))
                sample.exec(statement);
            // The planner then knows which index narrows a report's rows the most.
            sample.exec(QStringLiteral("ANALYZE"));
            // Readers and a writer at once: in WAL mode neither waits for the other. The mode
            // stays with the file; its -wal and -shm files take the file's owner-only mode.
            sample.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            // Closing the last connection moves the contents of the -wal file into the database
            // and removes it, so the single file renamed below is complete.
            database.close();
        } catch (...) {
            // sample is already gone when the handler runs, so emptying this handle drops the last
            // reference and the connection can be removed. The file is deleted after that.
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            QFile::remove(partial);
            throw;
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // rename(2) replaces an older file in one step: a reader sees the old file or the new one.
    std::error_code failure;
    // The error_code form reports a failure without throwing, which leaves room to delete the
    // partial file and raise the error type callers of this class get elsewhere.
    std::filesystem::rename(QFile::encodeName(partial).constData(),
                            QFile::encodeName(target.absoluteFilePath()).constData(), failure);
    if (failure) {
        QFile::remove(partial);
        throw SampleDataError(
            QStringLiteral("Não foi possível pôr \"%1\" no lugar: %2")
                .arg(target.absoluteFilePath(), QString::fromLocal8Bit(failure.message())));
    }
    return counts;
}

} // namespace sampledata
