/*
 * Keeps one current record over the cursor functions a derived class supplies, and ties fields to
 * its columns. Open runs the cursor, binds the fields and fetches the first row, and the set
 * becomes active only when all three succeed. Fields hold no value: they read the shared row by
 * column index, so a fetch changes what they all give.
 */
#include "db/TDataSet.h"

#include "db/EDatabaseError.h"

#include <algorithm>

namespace db {

TDataSet::TDataSet(QObject* owner) : QObject(owner)
{
}

TDataSet::~TDataSet()
{
    // The concrete data set has closed its cursor already; only the fields are left to let go.
    for (FieldBinding* field : std::as_const(persistentFields_))
        field->ForgetDataSet();
    // These fields are destroyed after this body, and a field's destructor calls back DetachField
    // while it still has a data set; dropping the link first prevents that.
    for (const auto& field : columnFields_)
        field->ForgetDataSet();
}

void TDataSet::Open()
{
    if (active_)
        return;
    BeforeOpen();
    fieldDefs_ = OpenCursor();
    try {
        BindFields();
        hasRecords_ = FetchFirst(current_);
    } catch (...) {
        // active_ is still false here, so Close would return at once; the cursor and the bindings
        // have to be undone in place.
        ReleaseFields();
        CloseCursor();
        fieldDefs_.clear();
        current_.clear();
        hasRecords_ = false;
        throw;
    }
    bof_ = true;
    eof_ = !hasRecords_;
    active_ = true;
    // Emitted last, so a slot already finds the data set open and on its first record.
    emit activeChanged(true);
}

void TDataSet::Close()
{
    if (!active_)
        return;
    CloseCursor();
    ReleaseFields();
    fieldDefs_.clear();
    current_.clear();
    active_ = false;
    hasRecords_ = false;
    bof_ = true;
    eof_ = true;
    emit activeChanged(false);
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::First()
{
    CheckActive();
    if (bof_)
        return;
    hasRecords_ = FetchFirst(current_);
    bof_ = true;
    eof_ = !hasRecords_;
}

void TDataSet::Next()
{
    CheckActive();
    if (eof_)
        return;
    // Cleared even when no record follows, so that First fetches again. With three records, the
    // third Next sets Eof and leaves record 3 current.
    bof_ = false;
    if (!FetchNext(current_))
        eof_ = true;
}

int TDataSet::RecordCount() const
{
    return active_ ? CursorRecordCount() : 0;
}

QList<TField*> TDataSet::Fields() const
{
    QList<TField*> fields;
    if (!persistentFields_.isEmpty()) {
        fields.reserve(persistentFields_.size());
        for (FieldBinding* field : persistentFields_)
            fields.append(field->Field());
        return fields;
    }
    fields.reserve(static_cast<qsizetype>(columnFields_.size()));
    for (const auto& field : columnFields_)
        fields.append(field->Field());
    return fields;
}

TField* TDataSet::FindField(const QString& name) const
{
    const auto named = [&](const FieldBinding* field) {
        return field->BoundName().toUnicode().compare(name, Qt::CaseInsensitive) == 0;
    };
    if (!persistentFields_.isEmpty()) {
        const auto found = std::find_if(persistentFields_.begin(), persistentFields_.end(), named);
        return found == persistentFields_.end() ? nullptr : (*found)->Field();
    }
    const auto found = std::find_if(columnFields_.begin(), columnFields_.end(),
                                    [&](const auto& field) { return named(field.get()); });
    return found == columnFields_.end() ? nullptr : (*found)->Field();
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* field = FindField(name);
    if (!field)
        DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return field;
}

QVariant TDataSet::ColumnValue(int column) const
{
    CheckActive();
    // An index out of range, such as the -1 of an unbound field, gives an invalid QVariant, which
    // counts as null.
    return current_.value(column);
}

const QVariantList& TDataSet::RecordValues() const
{
    CheckActive();
    return current_;
}

void TDataSet::DatabaseError(const QString& message) const
{
    if (objectName().isEmpty())
        throw EDatabaseError(message);
    throw EDatabaseError(objectName() + QStringLiteral(": ") + message);
}

void TDataSet::CheckActive() const
{
    if (!active_)
        DatabaseError(QStringLiteral("Operação não permitida em um conjunto de dados fechado"));
}

void TDataSet::AttachField(FieldBinding* field)
{
    persistentFields_.append(field);
    // On an open data set an unknown name binds to -1 without raising, unlike in BindFields.
    // ftUnknown leaves the field's own type as it is.
    if (active_)
        field->BindColumn(ColumnOf(field->BoundName()), ftUnknown);
}

void TDataSet::DetachField(FieldBinding* field)
{
    persistentFields_.removeOne(field);
    field->BindColumn(-1, ftUnknown);
}

void TDataSet::BindFields()
{
    for (FieldBinding* field : std::as_const(persistentFields_)) {
        const int column = ColumnOf(field->BoundName());
        if (column < 0) {
            field->BindColumn(-1, ftUnknown);
            // Fields bound earlier in this loop are unbound again by Open, which catches this and
            // calls ReleaseFields.
            DatabaseError(
                QStringLiteral("Campo '%1' não encontrado").arg(field->BoundName().toUnicode()));
        }
        field->BindColumn(column, fieldDefs_[column].DataType);
    }
    if (!persistentFields_.isEmpty())
        return;
    for (int column = 0; column < fieldDefs_.size(); ++column)
        columnFields_.push_back(MakeColumnField(this, column, fieldDefs_[column]));
}

void TDataSet::ReleaseFields()
{
    for (FieldBinding* field : std::as_const(persistentFields_))
        field->BindColumn(-1, ftUnknown);
    for (const auto& field : columnFields_)
        field->ForgetDataSet();
    // Destroys the column fields, so pointers to them obtained from Fields or FindField must not
    // be used after closing. Persistent fields survive, merely unbound.
    columnFields_.clear();
}

int TDataSet::ColumnOf(const rtl::AnsiString& name) const
{
    const QString wanted = name.toUnicode();
    // The first match wins: with columns ID, NAME, id, the name "Id" gives 0.
    for (int column = 0; column < fieldDefs_.size(); ++column) {
        if (fieldDefs_[column].Name.toUnicode().compare(wanted, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

} // namespace db
