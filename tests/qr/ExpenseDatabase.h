#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace qrtest {

// A SQLite file of the test's own with one table of expenses, DESPESA(ID, CDEMPRESA, DTVENC,
// HISTORICO, VLLIQUIDO, STATUS), open on a connection of its own.
class ExpenseDatabase {
public:
    ExpenseDatabase();
    ~ExpenseDatabase();
    ExpenseDatabase(const ExpenseDatabase&) = delete;
    ExpenseDatabase& operator=(const ExpenseDatabase&) = delete;

    bool isValid() const { return error_.isEmpty(); }
    const QString& errorString() const { return error_; }
    QString filePath() const;
    QSqlDatabase database() const;

    // Each returns false and keeps the reason in errorString() when SQLite refuses.
    bool insert(int id, const QString& company, const QString& due, const QString& description,
                double value, const QString& status);
    // `count` rows in one statement: companies 01 to 05 in order, one cent up to 9,99 each.
    bool insertMany(int count);

private:
    bool exec(const QString& sql);

    QTemporaryDir folder_;
    QString connectionName_;
    QString error_;
};

} // namespace qrtest
