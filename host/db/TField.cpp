/*
 * Gives one column of a data set's current record, converted anew on each request. SetDataSet
 * registers the field with its data set, which in turn sets the column index through BindColumn on
 * opening and resets it on closing. The conversions all start from Value, so they raise whatever
 * it raises.
 */
#include "db/TField.h"

#include "db/EDatabaseError.h"
#include "db/TDataSet.h"

#include <QDateTime>

namespace db {

TField::TField(QObject* owner) : TField(owner, ftUnknown)
{
}

TField::TField(QObject* owner, TFieldType dataType) : QObject(owner), dataType_(dataType)
{
}

TField::~TField()
{
    SetDataSet(nullptr);
}

std::unique_ptr<FieldBinding> MakeColumnField(TDataSet* dataSet, int column, const TFieldDef& def)
{
    auto field = std::make_unique<TField>(nullptr, def.DataType);
    field->SetFieldName(def.Name);
    field->SetSize(def.Size);
    // Set directly rather than through SetDataSet, which would register the field as a persistent
    // one; the data set owns it through the returned pointer.
    field->dataSet_ = dataSet;
    field->column_ = column;
    return field;
}

void TField::BindColumn(int column, TFieldType columnType)
{
    column_ = column;
    // A known type is kept: a field that took its type at the first opening does not change it at
    // the next.
    if (dataType_ == ftUnknown)
        dataType_ = columnType;
}

void TField::ForgetDataSet()
{
    dataSet_ = nullptr;
}

rtl::AnsiString TField::DisplayLabel() const
{
    return displayLabel_.isEmpty() ? fieldName_ : displayLabel_;
}

void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    // Detaching resets the column index, so it comes before attaching, which may set a new one at
    // once.
    if (dataSet_)
        dataSet_->DetachField(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AttachField(this);
}

QVariant TField::Value() const
{
    if (!dataSet_)
        throw EDatabaseError(
            QStringLiteral("Campo '%1' sem conjunto de dados").arg(fieldName_.toUnicode()));
    return dataSet_->ColumnValue(column_);
}

bool TField::IsNull() const
{
    return Value().isNull();
}

rtl::AnsiString TField::AsString() const
{
    return rtl::AnsiString::fromUnicode(Value().toString());
}

rtl::TDateTime TField::AsDateTime() const
{
    const QVariant value = Value();
    if (value.isNull())
        return {};
    // Drivers without a date type (SQLite) give the ISO text the value was stored as.
    if (value.metaType() == QMetaType::fromType<QString>()) {
        return rtl::TDateTime::fromDateTime(
            QDateTime::fromString(value.toString(), Qt::ISODateWithMs));
    }
    if (value.metaType() == QMetaType::fromType<QDate>())
        return rtl::TDateTime::fromDate(value.toDate());
    return rtl::TDateTime::fromDateTime(value.toDateTime());
}

int TField::AsInteger() const
{
    // Null and text that is no number both give 0; IsNull tells a null apart.
    return Value().toInt();
}

double TField::AsFloat() const
{
    return Value().toDouble();
}

bool TField::AsBoolean() const
{
    return Value().toBool();
}

} // namespace db
