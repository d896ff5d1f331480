#pragma once

#include "db/TFieldDef.h"
#include "rtl/AnsiString.h"

#include <memory>

namespace db {

class TDataSet;
class TField;

// What a data set knows of a field that reads one of its columns: the field's name, the column
// it is bound to, and whether it still has the data set. TField is the one kind; a field attaches
// itself to its data set through this, so the data set needs nothing of TField but its name.
class FieldBinding {
public:
    virtual ~FieldBinding() = default;

    virtual TField* Field() = 0;
    virtual rtl::AnsiString BoundName() const = 0;
    // Binds the field to the column of the open data set (-1: none); a field of no type yet
    // takes `columnType`.
    virtual void BindColumn(int column, TFieldType columnType) = 0;
    // The data set goes: the field is left without one.
    virtual void ForgetDataSet() = 0;
};

// A field of the data set's own for one of its columns, made when it has no persistent fields
// (defined with TField).
std::unique_ptr<FieldBinding> MakeColumnField(TDataSet* dataSet, int column, const TFieldDef& def);

} // namespace db
