/*
 * Forwards the open and close signals of the current data set, and reports when that data set is
 * replaced or destroyed.
 */
#include "db/TDataSource.h"

#include "db/TDataSet.h"

namespace db {

TDataSource::TDataSource(QObject* owner) : QObject(owner)
{
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    // Dropped first, or the former data set's signals would still be passed on.
    disconnect(activeConnection_);
    disconnect(destroyedConnection_);
    dataSet_ = dataSet;
    if (dataSet_) {
        activeConnection_ =
            connect(dataSet_, &TDataSet::activeChanged, this, &TDataSource::stateChanged);
        destroyedConnection_ =
            connect(dataSet_, &QObject::destroyed, this, [this] { emit dataSetChanged(nullptr); });
    }
    emit dataSetChanged(dataSet_);
}

} // namespace db
