#pragma once

#include "SampleDataError.h"
#include "TitleGenerator.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>

namespace sampledata {

struct Counts {
    qint64 titles = 0;
    qint64 shares = 0;
};

// How many companies and cost centres the references hold: the fixed ones, then made-up ones on
// the lowest free codes (two digits for a company, four for a cost centre). The defaults are the
// fixed ones alone.
struct ReferenceSizes {
    static constexpr int kFixedCompanies = 5;
    static constexpr int kFixedCostCentres = 8;
    static constexpr int kMaxCompanies = 100;
    static constexpr int kMaxCostCentres = 10000;

    int companies = kFixedCompanies;
    int costCentres = kFixedCostCentres;

    // Empty when both counts lie between the fixed count and the number of codes; otherwise why
    // not.
    QString problem() const;
};

// Fills a database that holds the schema of db/ (SQLite, Firebird or PostgreSQL, told by the
// connection's driver) with the sample data.
class SampleDatabase {
public:
    explicit SampleDatabase(QSqlDatabase database);

    // Runs the statements of a schema, in order, in one transaction.
    void createSchema(const QStringList& statements);
    // The fixed companies, branches, cost centres and operators: ANA sees every company and
    // branch, JOAO works restricted to branch 0002 and sees companies 02 and 04. Rows of those
    // codes that exist are brought to these values; nothing else is touched. Companies and cost
    // centres beyond the fixed ones come as `sizes` asks, ANA seeing every company.
    void writeReferences(const ReferenceSizes& sizes = {});
    // The codes the database holds, in order.
    References readReferences() const;
    // Replaces every title and share with `shareRows` shares made from `seed`, in one
    // transaction.
    Counts writeTitles(const References& references, qint64 shareRows, std::uint64_t seed);

    // A new SQLite file at `path` with the schema, the references and the titles. It is written
    // beside and put in place once whole; a file already there is replaced.
    static Counts createSqliteFile(const QString& path, qint64 shareRows, std::uint64_t seed,
                                   const ReferenceSizes& sizes = {});

private:
    bool isFirebird() const;
    void exec(const QString& sql) const;
    void transaction();
    void commit();

    QSqlDatabase database_;
};

} // namespace sampledata
