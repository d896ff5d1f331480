/*
 * Drives a cursor supplied by a subclass and keeps one current row, current_, which the fields
 * read by column index. Open runs the cursor, matches fields to columns and fetches the first row;
 * Close lets all of that go. On a closed or empty set bof_ and eof_ are both true. Fields are
 * either attached from outside and held as plain pointers, or, when none is attached, created here
 * for each column and destroyed on closing.
 */
#include "db/TDataSet.h"

#include "db/EDatabaseError.h"
#include "db/TField.h"

#include <algorithm>

namespace db {

TDataSet::TDataSet(QObject* owner) : QObject(owner)
{
}

TDataSet::~TDataSet()
{
    // The concrete data set has closed its cursor already; only the fields are left to let go.
    for (TField* field : std::as_const(persistentFields_))
        field->dataSet_ = nullptr;
    // The vector destroys these fields after this body, and one that still pointed here would call
    // DetachField on a half-destroyed data set.
    for (const auto& field : columnFields_)
        field->dataSet_ = nullptr;
}

void TDataSet::Open()
{
    if (active_)
        return;
    BeforeOpen();
    // Outside the try: when OpenCursor itself throws, CloseCursor is not called and the set stays
    // closed. A failure after this point has a cursor to close.
    fieldDefs_ = OpenCursor();
    try {
        BindFields();
        hasRecords_ = FetchFirst(current_);
    } catch (...) {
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
    // Emitted last, so a slot finds the first record current and the flags settled.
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
    // Nothing is fetched again while still on the first record, so a forward-only cursor is asked
    // to go back only after a Next.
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
    // Cleared even when no record follows: with one record, Next leaves bof_ false and eof_ true,
    // and First then fetches that record again.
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
    // Once one field is attached, a column without an attached field can't be found by name.
    if (!persistentFields_.isEmpty())
        return persistentFields_;
    QList<TField*> fields;
    fields.reserve(static_cast<qsizetype>(columnFields_.size()));
    for (const auto& field : columnFields_)
        fields.append(field.get());
    return fields;
}

TField* TDataSet::FindField(const QString& name) const
{
    const QList<TField*> fields = Fields();
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const TField* field) {
        return field->FieldName().toUnicode().compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == fields.end() ? nullptr : *found;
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
    // QList::value gives an invalid variant for an index out of range, which covers both an
    // unbound field (-1) and the empty row of an empty set.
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

void TDataSet::AttachField(TField* field)
{
    persistentFields_.append(field);
    // A name that matches no column gives -1 here, so the field reads as null; the same mismatch
    // during Open raises an error.
    if (active_)
        field->column_ = ColumnOf(field->FieldName());
}

void TDataSet::DetachField(TField* field)
{
    persistentFields_.removeOne(field);
    field->column_ = -1;
}

void TDataSet::BindFields()
{
    for (TField* field : std::as_const(persistentFields_)) {
        field->column_ = ColumnOf(field->FieldName());
        if (field->column_ < 0)
            DatabaseError(
                QStringLiteral("Campo '%1' não encontrado").arg(field->FieldName().toUnicode()));
        // Only an unknown type is filled in, and it then stays with the field through later
        // openings.
        if (field->dataType_ == ftUnknown)
            field->dataType_ = fieldDefs_[field->column_].DataType;
    }
    if (!persistentFields_.isEmpty())
        return;
    for (int column = 0; column < fieldDefs_.size(); ++column) {
        const TFieldDef& def = fieldDefs_[column];
        auto field = std::make_unique<TField>(nullptr, def.DataType);
        field->SetFieldName(def.Name);
        field->SetSize(def.Size);
        field->dataSet_ = this;
        field->column_ = column;
        columnFields_.push_back(std::move(field));
    }
}

void TDataSet::ReleaseFields()
{
    for (TField* field : std::as_const(persistentFields_))
        field->column_ = -1;
    // Cleared before the fields are destroyed, so that their destructors don't call back into
    // DetachField.
    for (const auto& field : columnFields_)
        field->dataSet_ = nullptr;
    columnFields_.clear();
}

int TDataSet::ColumnOf(const rtl::AnsiString& name) const
{
    const QString wanted = name.toUnicode();
    for (int column = 0; column < fieldDefs_.size(); ++column) {
        if (fieldDefs_[column].Name.toUnicode().compare(wanted, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

} // namespace db
