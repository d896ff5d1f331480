#pragma once

namespace qrtest {

// Deletes every preview window still open, top-level ones and ones in their own windows alike;
// a preview's own windows (its tool bar's menu) go with it.
void deleteOpenPreviews();

} // namespace qrtest
