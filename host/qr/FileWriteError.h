#pragma once

#include <QString>

class QFileDevice;

namespace qr {

// Why a file could not be written, in Portuguese: from the system's error number of the call that
// failed (a full disk, a quota, a read-only disk...), else from the free space where the file
// goes, else Qt's own words. Qt says "Unknown error" for a full disk met while the buffer is
// flushed at commit. Read errno before anything else can change it.
QString FileWriteReason(const QFileDevice& file, int systemError);

} // namespace qr
