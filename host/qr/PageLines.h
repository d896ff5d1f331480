#pragma once

#include "qr/PageText.h"

#include <QString>

#include <vector>

namespace qr {

// A page's texts as lines of plain text, top to bottom (CRLF after each), the texts of one line
// left to right as they are drawn (measured in `layout`), a tab between them, so a spreadsheet
// takes them as cells.
QString PageLines(const std::vector<PageText>& texts, const ReportPageLayout& layout);

} // namespace qr
