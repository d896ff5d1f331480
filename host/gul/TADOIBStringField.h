#pragma once

#include "db/TDataSet.h"
#include "db/TField.h"

namespace gul {

// A text column of a TADOIBQuery, made by a definition: its DataSet is the query's data set
// ("qryEmpresa.Query"), and it meets its column by FieldName when the query opens.
class TADOIBStringField : public db::TField {
    Q_OBJECT

public:
    explicit TADOIBStringField(QObject* owner = nullptr);
};

} // namespace gul
