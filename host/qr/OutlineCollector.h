#pragma once

#include "qr/GroupEngine.h"
#include "qr/GroupEventLink.h"
#include "qr/ReportDefinition.h"
#include "qr/ValueFormatter.h"

#include <QList>

namespace qr {

class PageComposer;
class ReportOutline;

// Passes a report's group events on unchanged and notes each group in the outline: its code and
// name as it opens, the page and place its header went to (the composer's, once it has laid the
// header out), and its subtotals as it closes. The next receiver, the composer, the engine and
// the outline are the caller's and must outlive the collector.
class OutlineCollector : public GroupEventLink {
public:
    OutlineCollector(const ReportDefinition& report, GroupEvents& next,
                     const PageComposer& composer, ReportOutline& outline);

    // The engine whose open groups give the codes.
    void setEngine(const GroupEngine& engine) { engine_ = &engine; }

    void groupStarted(qsizetype level, const QString& shown) override;
    void detail(const QVariantList& values) override;
    void groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums) override;

private:
    // A group is in the engine's open groups only once its start has been told: its code is
    // taken at the next event.
    void takeCodes();
    QString subtotalText(qsizetype level, const QList<Amount>& sums) const;

    const ReportDefinition& report_;
    const PageComposer& composer_;
    ReportOutline& outline_;
    const GroupEngine* engine_ = nullptr;
    const ValueFormatter formatter_;
    QList<qsizetype> open_;     // the outline's index of each open group, outermost first
    qsizetype withoutCode_ = 0; // how many of the last opened still wait for their codes
};

} // namespace qr
