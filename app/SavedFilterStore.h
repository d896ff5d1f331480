#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The filters an operator keeps for a report screen, in the application's database
// (FILTRO_OPERADOR), so they follow the operator from machine to machine: filters saved under a
// name, and the one the screen last had with whether the screen opens with it. A filter is a JSON
// document the store keeps as it is given. Each object works for one operator on one Qt
// connection, which stays its owner's; no operator ever reads another's filters.
//
// A database made before the table has it created at the first use; when it cannot be (the
// user may not create tables, another database), the failure says what the administrator is to
// run. Every failure raises rtl::Exception with its reason in Portuguese.
class SavedFilterStore {
public:
    struct Filter {
        QString name;
        QByteArray document;
    };

    // The longest name the table holds, and the longest document.
    static constexpr int kMaxNameLength = 60;
    static constexpr int kMaxDocumentLength = 8000;

    SavedFilterStore(QString connectionName, QString operatorCode);

    // The operator's named filters of that screen, by name.
    QList<Filter> list(const QString& screen) const;
    std::optional<QByteArray> find(const QString& screen, const QString& name) const;
    // Saves the filter under that name, in place of one of the same name.
    void save(const QString& screen, const QString& name, const QByteArray& document) const;
    // False when there was no filter of that name.
    bool remove(const QString& screen, const QString& name) const;
    // Refused when there is no filter `from`, or there is one `to` already.
    void rename(const QString& screen, const QString& from, const QString& to) const;

    // The filter the screen last had, and whether it opens with it.
    std::optional<QByteArray> last(const QString& screen) const;
    void saveLast(const QString& screen, const QByteArray& document) const;
    bool opensWithLast(const QString& screen) const;
    void setOpensWithLast(const QString& screen, bool opens) const;

    // Why the name cannot be a filter's (empty, too long, a character Windows-1252 cannot hold);
    // empty when it can.
    static QString nameProblem(const QString& name);

private:
    void ensureTable() const;
    void checkName(const QString& name) const;
    void upsert(const QString& screen, QChar kind, const QString& name, const QByteArray& document,
                std::optional<bool> opens) const;
    std::optional<QByteArray> document(const QString& screen, QChar kind,
                                       const QString& name) const;

    QString connectionName_;
    QString operatorCode_;
    mutable bool tableChecked_ = false;
};
