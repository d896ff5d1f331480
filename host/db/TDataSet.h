#pragma once

#include "db/FieldBinding.h"
#include "db/TFieldDef.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

class TField;

// A set of records read through a cursor, one current record at a time. Opening positions on the
// first record; Next moves on, and past the last record Eof turns true while the last record stays
// current. A concrete data set supplies the cursor.
class TDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive NOTIFY activeChanged)

public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    void Open();
    void Close();
    bool Active() const { return active_; }
    void SetActive(bool active);

    // True while closed, and when the open data set has no record.
    bool IsEmpty() const { return !hasRecords_; }
    void First();
    void Next();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // -1 when the cursor cannot tell without reading to the end.
    int RecordCount() const;

    const QList<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    // The persistent fields when there are any, otherwise one field per column while open.
    QList<TField*> Fields() const;
    // Null when there is no field of that name (case does not matter).
    TField* FindField(const QString& name) const;
    TField* FindField(const rtl::AnsiString& name) const { return FindField(name.toUnicode()); }
    // Raises EDatabaseError naming the field when there is none.
    TField* FieldByName(const QString& name) const;
    TField* FieldByName(const rtl::AnsiString& name) const { return FieldByName(name.toUnicode()); }

    // The current record's value in that column: null when the data set has no record or the
    // column is unknown. Raises EDatabaseError while closed.
    QVariant ColumnValue(int column) const;
    // The current record's values, one per column (none when the data set has no record), for a
    // reader that takes the whole row. Raises EDatabaseError while closed.
    const QVariantList& RecordValues() const;

signals:
    void activeChanged(bool active);

protected:
    // Runs first in Open, while the data set is still closed: where a data set owned by another
    // component takes its settings from that owner, whoever opens it.
    virtual void BeforeOpen() {}
    // Runs what yields the records and describes their columns.
    virtual QList<TFieldDef> OpenCursor() = 0;
    virtual void CloseCursor() = 0;
    // Reads the first or the next record into `record`, one value per column; false when there is
    // none, and `record` is left as it was. `record` is the current one, so a cursor may reuse its
    // storage. FetchFirst is called on opening and again only when First moves back.
    virtual bool FetchFirst(QVariantList& record) = 0;
    virtual bool FetchNext(QVariantList& record) = 0;
    virtual int CursorRecordCount() const = 0;

    // The message is prefixed with the data set's name, as the platform reports it.
    [[noreturn]] void DatabaseError(const QString& message) const;
    void CheckActive() const;

private:
    friend class TField;
    void AttachField(FieldBinding* field);
    void DetachField(FieldBinding* field);
    void BindFields();
    void ReleaseFields();
    int ColumnOf(const rtl::AnsiString& name) const;

    bool active_ = false;
    bool hasRecords_ = false;
    bool bof_ = true;
    bool eof_ = true;
    QList<TFieldDef> fieldDefs_;
    QVariantList current_;
    QList<FieldBinding*> persistentFields_;
    std::vector<std::unique_ptr<FieldBinding>> columnFields_;
};

} // namespace db
