#pragma once

#include "db/TDataSet.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

Q_MOC_INCLUDE("db/TDataSet.h")

namespace db {

class TDataSet;

// Links data-aware parts (a lookup list, a report) to a data set, so they name the source and
// follow whichever data set it is given.
class TDataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(db::TDataSet* DataSet READ DataSet WRITE SetDataSet NOTIFY dataSetChanged)

public:
    explicit TDataSource(QObject* owner = nullptr);

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

signals:
    // Another data set, or none once the data set is destroyed.
    void dataSetChanged(db::TDataSet* dataSet);
    // The data set opened or closed.
    void stateChanged(bool active);

private:
    QPointer<TDataSet> dataSet_;
    QMetaObject::Connection activeConnection_;
    QMetaObject::Connection destroyedConnection_;
};

} // namespace db
