#pragma once

#include "qr/ReportRequest.h"

#include <QStringList>
#include <QTextStream>

namespace bench {

// Find in the preview of a whole run: for each text, `rounds` paired rounds of (a) the text
// typed into the find bar, key by key, from a page in the middle, timed from the last key to
// the first occurrence shown highlighted, and (b) the floor, that occurrence's page drawn
// without find from another page. Also the time until every page is counted and the longest
// the window's event loop went without a turn meanwhile. One line per text on `out`.
int runFind(const qr::ReportRequest& request, const QStringList& texts, int rounds,
            QTextStream& out);

} // namespace bench
