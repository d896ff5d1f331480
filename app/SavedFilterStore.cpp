/*
 * Stores an operator's screen filters as rows of FILTRO_OPERADOR, keyed by operator, screen, kind
 * and name. Before its first statement, each database operation goes through ensureTable, directly
 * or by way of document and upsert, which probes for the table and creates it when it can.
 * Statements then go through run, with values bound and under a deadline, and a refused one
 * becomes an rtl::Exception. Saving goes through upsert, an UPDATE followed if need be by an
 * INSERT in one transaction, while remove and rename are single statements.
 */
#include "SavedFilterStore.h"

#include "db/AnswerDeadline.h"
#include "db/SessionSlot.h"
#include "gul/SqlDialect.h"
#include "rtl/AnsiString.h"
#include "rtl/Exception.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

// TPFILTRO of the filters the operator named; a screen may have many.
const QChar kNamed(u'N');
// TPFILTRO of the filter last left. Since its name is always kNoName, the primary key allows one
// such row per operator and screen.
const QChar kLast(u'U');
// The name of the row that holds the filter last left, which no named filter can have.
const QString kNoName = QStringLiteral("");

// The table as the schemas of db/ create it, for a database made before it.
QString createStatement(gul::SqlDialect dialect)
{
    const bool sqlite = dialect == gul::SqlDialect::Sqlite;
    // SQLite does not enforce the length in VARCHAR(60), so the limit is repeated there as a
    // constraint: check("NMTELA", 60) gives CHECK (length(NMTELA) <= 60). Elsewhere the
    // placeholder becomes empty and the column type sets the limit.
    const auto check = [sqlite](const char* column, int length) {
        return sqlite ? QStringLiteral(" CHECK (length(%1) <= %2)")
                            .arg(QLatin1String(column))
                            .arg(length)
                      : QString();
    };
    return QStringLiteral("CREATE TABLE FILTRO_OPERADOR ("
                          " CDOPERADOR VARCHAR(10) NOT NULL REFERENCES OPERADOR (CDOPERADOR) ON "
                          "DELETE CASCADE,"
                          " NMTELA VARCHAR(60) NOT NULL%1,"
                          " TPFILTRO CHAR(1) NOT NULL CHECK (TPFILTRO IN ('N', 'U')),"
                          " NMFILTRO VARCHAR(60) NOT NULL%2,"
                          " DSFILTRO VARCHAR(8000) NOT NULL%3,"
                          " FLABRIR CHAR(1) DEFAULT 'N' NOT NULL CHECK (FLABRIR IN ('S', 'N')),"
                          " PRIMARY KEY (CDOPERADOR, NMTELA, TPFILTRO, NMFILTRO))")
        .arg(check("NMTELA", 60), check("NMFILTRO", 60), check("DSFILTRO", 8000));
}

// The folder of db/ whose schema the administrator runs; empty for a database the host has no
// schema for.
QString schemaFolder(gul::SqlDialect dialect)
{
    switch (dialect) {
    case gul::SqlDialect::Sqlite:
        return QStringLiteral("sqlite");
    case gul::SqlDialect::InterBase:
        return QStringLiteral("firebird");
    case gul::SqlDialect::PostgreSql:
        return QStringLiteral("postgresql");
    case gul::SqlDialect::Generic:
    case gul::SqlDialect::SqlServer:
    case gul::SqlDialect::Oracle:
        break;
    }
    // The empty answer also keeps ensureTable from trying to create the table.
    return {};
}

// Once the deadline has expired, it words the reason from the driver's text; otherwise that text
// is told as it stands. A failed commit passes no deadline.
[[noreturn]] void failWith(const QSqlError& error, const db::AnswerDeadline* deadline = nullptr)
{
    const bool late = deadline && deadline->expired();
    throw rtl::Exception(
        QStringLiteral("Não foi possível ler ou gravar os filtros salvos no banco de dados: %1")
            .arg(late ? deadline->reason(error.text()) : error.text()));
}

// Under the bound of the caller's deadline, which covers reading the rows as well.
QSqlQuery run(const QSqlDatabase& database, const QString& sql, const QVariantList& values,
              const db::AnswerDeadline& deadline)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        failWith(query.lastError(), &deadline);
    // Bound by position, so the list must follow the order of the question marks in the statement.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        failWith(query.lastError(), &deadline);
    return query;
}

// A transaction of the store's own when the connection has none open; else the work joins the
// one under way, which its owner ends.
class OwnTransaction {
public:
    // own_ keeps what transaction() answered. When it is false, neither commit() nor the
    // destructor ends anything on the connection.
    explicit OwnTransaction(QSqlDatabase database)
        : database_(std::move(database)), own_(database_.transaction())
    {
    }
    ~OwnTransaction()
    {
        // Reached without commit() when a statement in between threw: what the store began is
        // undone.
        if (own_ && !done_)
            database_.rollback();
    }
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;

    void commit()
    {
        done_ = true;
        if (own_ && !database_.commit())
            failWith(database_.lastError());
    }

private:
    // Declared before own_, whose initializer already uses it: members are initialized in this
    // order.
    QSqlDatabase database_;
    bool own_;
    bool done_ = false;
};

} // namespace

SavedFilterStore::SavedFilterStore(QString connectionName, QString operatorCode)
    : connectionName_(std::move(connectionName)), operatorCode_(std::move(operatorCode))
{
}

// Gives the first problem found in the trimmed name, which is also the form that save and rename
// store. The character check comes before the length check, and a Windows-1252 character takes one
// UTF-16 unit, so size() counts characters by then.
QString SavedFilterStore::nameProblem(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Dê um nome ao filtro.");
    if (!rtl::AnsiString::canHold(trimmed))
        return QStringLiteral("O nome \"%1\" tem caracteres que o sistema não guarda (fora do "
                              "conjunto Windows-1252): use letras, algarismos e sinais do "
                              "português.")
            .arg(trimmed);
    if (trimmed.size() > kMaxNameLength)
        return QStringLiteral("O nome do filtro pode ter até %1 caracteres; \"%2\" tem %3.")
            .arg(kMaxNameLength)
            .arg(trimmed)
            .arg(trimmed.size());
    return {};
}

void SavedFilterStore::checkName(const QString& name) const
{
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        throw rtl::Exception(problem);
}

// Asks the database until one check succeeds, then no more for this object's life. A failure
// throws before tableChecked_ is set, so the next call tries again.
void SavedFilterStore::ensureTable() const
{
    if (tableChecked_)
        return;
    const QSqlDatabase database = db::SessionSlot::Reclaimed(connectionName_);
    const db::AnswerDeadline deadline(database);
    QSqlQuery probe(database);
    // The condition matches no row, so the count is not of interest; only whether the statement
    // runs matters.
    if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM FILTRO_OPERADOR WHERE 1 = 0"))) {
        const gul::SqlDialect dialect =
            gul::DialectOfServer(database, gul::DialectOfDriver(database.driverName()));
        const QString folder = schemaFolder(dialect);
        QSqlQuery create(database);
        if (folder.isEmpty() || !create.exec(createStatement(dialect))) {
            // With no schema folder the condition above stops before the CREATE, so the only error
            // there is to tell is the probe's.
            const QString reason =
                folder.isEmpty() ? probe.lastError().text() : create.lastError().text();
            throw rtl::Exception(
                QStringLiteral("Os filtros salvos ficam na tabela FILTRO_OPERADOR, que este "
                               "banco de dados não tem e que não pôde ser criada (%1). Peça ao "
                               "administrador que a crie com o CREATE TABLE FILTRO_OPERADOR de "
                               "db/%2/schema.sql.")
                    .arg(reason, folder.isEmpty() ? QStringLiteral("<banco>") : folder));
        }
    }
    tableChecked_ = true;
}

QList<SavedFilterStore::Filter> SavedFilterStore::list(const QString& screen) const
{
    ensureTable();
    const db::AnswerDeadline deadline(db::SessionSlot::Reclaimed(connectionName_));
    QSqlQuery query = run(db::SessionSlot::Reclaimed(connectionName_),
                          QStringLiteral("SELECT NMFILTRO, DSFILTRO FROM FILTRO_OPERADOR WHERE "
                                         "CDOPERADOR = ? AND NMTELA = ? AND TPFILTRO = ?"),
                          {operatorCode_, screen, QString(kNamed)}, deadline);
    QList<Filter> filters;
    while (query.next())
        filters.append({query.value(0).toString(), query.value(1).toString().toUtf8()});
    // next() returns false at the end of the rows and on an error alike. Without this check a read
    // cut short would pass for a complete, shorter list.
    if (query.lastError().isValid())
        failWith(query.lastError(), &deadline);
    // Sorted here, so the order does not depend on the database's collation. Names that differ
    // only in case are told apart by the second comparison: "Norte" comes before "norte", as N has
    // the lower code.
    std::sort(filters.begin(), filters.end(), [](const Filter& a, const Filter& b) {
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return filters;
}

// Looks up one row by its full primary key. No row gives nullopt, whereas a row with an empty text
// gives an empty array; last() and setOpensWithLast() rely on the difference. The name is used as
// given, so callers trim it.
std::optional<QByteArray> SavedFilterStore::document(const QString& screen, QChar kind,
                                                     const QString& name) const
{
    ensureTable();
    const db::AnswerDeadline deadline(db::SessionSlot::Reclaimed(connectionName_));
    QSqlQuery query =
        run(db::SessionSlot::Reclaimed(connectionName_),
            QStringLiteral("SELECT DSFILTRO FROM FILTRO_OPERADOR WHERE CDOPERADOR = ? "
                           "AND NMTELA = ? AND TPFILTRO = ? AND NMFILTRO = ?"),
            {operatorCode_, screen, QString(kind), name}, deadline);
    if (!query.next()) {
        if (query.lastError().isValid())
            failWith(query.lastError(), &deadline);
        return std::nullopt;
    }
    return query.value(0).toString().toUtf8();
}

std::optional<QByteArray> SavedFilterStore::find(const QString& screen, const QString& name) const
{
    return document(screen, kNamed, name.trimmed());
}

// Updates the row and inserts it when there was none. Without a value in opens, an existing
// FLABRIR stays as it is and a new row gets 'N'. For example, after setOpensWithLast(screen,
// true), a saveLast changes only DSFILTRO and the flag remains 'S'.
void SavedFilterStore::upsert(const QString& screen, QChar kind, const QString& name,
                              const QByteArray& document, std::optional<bool> opens) const
{
    // Counts UTF-8 bytes, which are never fewer than the characters: "ção" counts as 5. Checked
    // before the database is touched.
    if (document.size() > kMaxDocumentLength)
        throw rtl::Exception(
            QStringLiteral("O filtro não foi salvo: ele passa dos %1 caracteres que o banco de "
                           "dados guarda (listas de códigos longas demais).")
                .arg(kMaxDocumentLength));
    // Comes before OwnTransaction, so that creating the table is not part of the transaction the
    // store opens for the write.
    ensureTable();
    const QSqlDatabase database = db::SessionSlot::Reclaimed(connectionName_);
    const db::AnswerDeadline deadline(database);
    OwnTransaction transaction(database);
    // Never NULL: an empty document is the last filter's row before any filter was left.
    const QString text = document.isEmpty() ? kNoName : QString::fromUtf8(document);
    // Shared by both statements: its order is that of the WHERE clause in the UPDATE and of the
    // first four columns in the INSERT.
    const QVariantList key{operatorCode_, screen, QString(kind), name};
    QSqlQuery update =
        opens
            ? run(database,
                  QStringLiteral("UPDATE FILTRO_OPERADOR SET DSFILTRO = ?, FLABRIR = ? WHERE "
                                 "CDOPERADOR = ? AND NMTELA = ? AND TPFILTRO = ? AND NMFILTRO = ?"),
                  QVariantList{text, *opens ? QStringLiteral("S") : QStringLiteral("N")} + key,
                  deadline)
            : run(database,
                  QStringLiteral("UPDATE FILTRO_OPERADOR SET DSFILTRO = ? WHERE CDOPERADOR = ? "
                                 "AND NMTELA = ? AND TPFILTRO = ? AND NMFILTRO = ?"),
                  QVariantList{text} + key, deadline);
    if (update.numRowsAffected() < 1)
        run(database,
            QStringLiteral("INSERT INTO FILTRO_OPERADOR (CDOPERADOR, NMTELA, TPFILTRO, NMFILTRO, "
                           "DSFILTRO, FLABRIR) VALUES (?, ?, ?, ?, ?, ?)"),
            key + QVariantList{text,
                               opens.value_or(false) ? QStringLiteral("S") : QStringLiteral("N")},
            deadline);
    transaction.commit();
}

// A filter already saved under that name is replaced without notice; a caller that wants to ask
// first can use find().
void SavedFilterStore::save(const QString& screen, const QString& name,
                            const QByteArray& document) const
{
    checkName(name);
    upsert(screen, kNamed, name.trimmed(), document, std::nullopt);
}

// A name that is not there is no error: the answer is just false.
bool SavedFilterStore::remove(const QString& screen, const QString& name) const
{
    ensureTable();
    const db::AnswerDeadline deadline(db::SessionSlot::Reclaimed(connectionName_));
    const QSqlQuery query = run(db::SessionSlot::Reclaimed(connectionName_),
                                QStringLiteral("DELETE FROM FILTRO_OPERADOR WHERE CDOPERADOR = ? "
                                               "AND NMTELA = ? AND TPFILTRO = ? AND NMFILTRO = ?"),
                                {operatorCode_, screen, QString(kNamed), name.trimmed()}, deadline);
    return query.numRowsAffected() > 0;
}

void SavedFilterStore::rename(const QString& screen, const QString& from, const QString& to) const
{
    checkName(to);
    const QString newName = to.trimmed();
    // Without this return, find() below would meet the filter itself and report its own name as
    // taken.
    if (newName == from.trimmed())
        return;
    // Gives a clear message instead of the primary key error the UPDATE would raise. It also runs
    // ensureTable, which rename does not call itself.
    if (find(screen, newName))
        throw rtl::Exception(QStringLiteral("Já há um filtro \"%1\".").arg(newName));
    const db::AnswerDeadline deadline(db::SessionSlot::Reclaimed(connectionName_));
    const QSqlQuery query =
        run(db::SessionSlot::Reclaimed(connectionName_),
            QStringLiteral("UPDATE FILTRO_OPERADOR SET NMFILTRO = ? WHERE CDOPERADOR = ? AND "
                           "NMTELA = ? AND TPFILTRO = ? AND NMFILTRO = ?"),
            {newName, operatorCode_, screen, QString(kNamed), from.trimmed()}, deadline);
    // No row changed means that the filter to rename does not exist.
    if (query.numRowsAffected() < 1)
        throw rtl::Exception(QStringLiteral("Não há o filtro \"%1\".").arg(from.trimmed()));
}

std::optional<QByteArray> SavedFilterStore::last(const QString& screen) const
{
    std::optional<QByteArray> found = document(screen, kLast, kNoName);
    // Such a row can come from setOpensWithLast on a screen where no filter was left yet; to
    // callers that is the same as having none.
    if (found && found->isEmpty())
        return std::nullopt;
    return found;
}

void SavedFilterStore::saveLast(const QString& screen, const QByteArray& document) const
{
    // Passing no flag keeps the operator's choice of opening with the last filter.
    upsert(screen, kLast, kNoName, document, std::nullopt);
}

bool SavedFilterStore::opensWithLast(const QString& screen) const
{
    ensureTable();
    const db::AnswerDeadline deadline(db::SessionSlot::Reclaimed(connectionName_));
    QSqlQuery query = run(db::SessionSlot::Reclaimed(connectionName_),
                          QStringLiteral("SELECT FLABRIR FROM FILTRO_OPERADOR WHERE CDOPERADOR = ? "
                                         "AND NMTELA = ? AND TPFILTRO = ? AND NMFILTRO = ?"),
                          {operatorCode_, screen, QString(kLast), kNoName}, deadline);
    // False as well when the screen has no such row yet.
    return query.next() && query.value(0).toString().trimmed() == u"S";
}

void SavedFilterStore::setOpensWithLast(const QString& screen, bool opens) const
{
    // upsert always writes the document, so the present one is read first and written back with
    // the flag. With no row yet, an empty document is stored, which last() reports as no filter.
    const QByteArray kept = document(screen, kLast, kNoName).value_or(QByteArray());
    upsert(screen, kLast, kNoName, kept, opens);
}
