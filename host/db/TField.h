#pragma once

#include "db/DbTypes.h"
#include "db/FieldBinding.h"
#include "rtl/AnsiString.h"
#include "rtl/TDateTime.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

Q_MOC_INCLUDE("db/TDataSet.h")

namespace db {

class TDataSet;

// A field of a data set: the value of one column in the data set's current record. A persistent
// field is a component of the form whose definition made it, attached to its data set through
// `DataSet` and matched to the column of its `FieldName` when the data set opens; a data set
// without persistent fields makes a field of its own for each column.
class TField : public QObject, public FieldBinding {
    Q_OBJECT
    Q_PROPERTY(rtl::AnsiString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(rtl::AnsiString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(db::TFieldType DataType READ DataType)
    Q_PROPERTY(db::TDataSet* DataSet READ DataSet WRITE SetDataSet)

public:
    explicit TField(QObject* owner = nullptr);
    TField(QObject* owner, TFieldType dataType);
    ~TField() override;

    const rtl::AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const rtl::AnsiString& name) { fieldName_ = name; }
    // The field name until a label is given.
    rtl::AnsiString DisplayLabel() const;
    void SetDisplayLabel(const rtl::AnsiString& label) { displayLabel_ = label; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    TFieldType DataType() const { return dataType_; }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

    // The value in the current record, as the driver gave it; null on an empty data set.
    // Raises EDatabaseError while the data set is closed.
    QVariant Value() const;
    bool IsNull() const;
    rtl::AnsiString AsString() const;
    rtl::TDateTime AsDateTime() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;

private:
    // What the data set sees of the field.
    TField* Field() override { return this; }
    rtl::AnsiString BoundName() const override { return fieldName_; }
    void BindColumn(int column, TFieldType columnType) override;
    void ForgetDataSet() override;
    friend std::unique_ptr<FieldBinding> MakeColumnField(TDataSet* dataSet, int column,
                                                         const TFieldDef& def);

    rtl::AnsiString fieldName_;
    rtl::AnsiString displayLabel_;
    int size_ = 0;
    TFieldType dataType_ = ftUnknown;
    QPointer<TDataSet> dataSet_;
    int column_ = -1; // in the open data set's record
};

} // namespace db
