#pragma once

#include "qr/ChartData.h"
#include "qr/GroupEngine.h"
#include "qr/PageIndex.h"
#include "qr/PageText.h"
#include "qr/ReportDefinition.h"
#include "qr/ReportOutline.h"
#include "qr/ReportSpool.h"
#include "qr/RowSink.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace qr {

class PageComposer;

// A report as its run makes it, kept for its pages. On the run's thread it takes the rows (as a
// RowSink does), keeps them in a spool file and lays them out without painting, noting where each
// page starts: the spool's place of the row under way and the group engine's state. Any thread
// may then paint any page made so far, or all of them, by taking up the rows again from the
// page's start; the database is not read again and nothing in memory grows with the rows but
// one place in the page index's file (8 bytes a page).
//
// A page is made once the next one has started, or the run is over; a run that stopped before
// its end keeps the pages it made, the last one as far as it went. Its groups are noted as they
// open in an outline (code, name, first page, subtotal once closed). A report with a chart gets
// its chart pages after the last page of rows once the run has ended well (never after a cancel
// or a failure, whose sums are not whole), from the group sums noted during the run.
//
// The document owns its spool file and its page index; it is shared (a std::shared_ptr) by the
// run's ReportDocumentSink and by whoever shows or prints its pages.
class ReportDocument {
public:
    ReportDocument(ReportDefinition report, QStringList filterEntries,
                   QDateTime printedAt = QDateTime::currentDateTime());
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // The run's side, on one thread: as RowSink's. Each raises ReportError when it cannot go on.
    void begin(const QStringList& fields);
    void row(const QVariantList& values);
    void end();
    // The run stopped before its end (cancelled or failed): the pages made stay.
    void stop();

    // Any thread.
    const ReportDefinition& report() const { return report_; }
    int pagesMade() const;
    bool isOver() const;
    bool isWhole() const;
    qint64 rowCount() const;
    // The pages of rows made so far; the chart's pages, once the run is whole, come after them.
    int rowPageCount() const;
    // The chart's categories on page `number` with the column each takes (in the shared
    // layout's units, from the top left of the page's body); none on a page of rows.
    QList<ChartColumn> chartColumns(int number) const;
    // The report's groups as the run has made them so far, each with its first page.
    const ReportOutline& outline() const { return outline_; }
    // Paints page `number` (1 to pagesMade) with `painter`, begun on its device, in the device's
    // resolution. False when there is no such page.
    bool paintPage(int number, QPainter& painter) const;
    // What page `number` draws, text by text, laid out as paintPage paints it (a chart's own
    // labels aside); empty when there is no such page.
    std::vector<PageText> pageTexts(int number) const;
    // The same for pages `first` to `last` (of those made) in one pass, each page's texts to
    // `take` in turn, until it returns false.
    using PageTextsTaker = std::function<bool(int page, std::vector<PageText>&& texts)>;
    void readTexts(int first, int last, const PageTextsTaker& take) const;
    // The rows of data page `number` shows, in order (PageText::row counts them), as the spool
    // keeps them: values of keptFields(), the fields the report reads.
    std::vector<QVariantList> pageRows(int number) const;
    QStringList keptFields() const;
    // Every page made, onto a paged device set up as ReportRenderer::preparePage does.
    // A cancel request stops it between two pages (ReportError).
    void paintAll(QPagedPaintDevice& device, const std::atomic<bool>* cancel = nullptr,
                  PageProgress* progress = nullptr) const;
    // Pages `first` to `last` (of those made) onto a paged device of their own, set up as
    // paintAll's, from any thread: several ranges may be painted at once. Each page done adds
    // one to `painted`. `stop`, asked before each page, stops it there when true (ReportError,
    // as a cancel).
    void paintPages(int first, int last, QPagedPaintDevice& device,
                    const std::function<bool()>& stop, std::atomic<int>* painted) const;
    // The rows kept, once more, to a sink (a CSV file), ended whether the run was whole or not:
    // the rows shown.
    void replay(RowSink& sink) const;

private:
    using PageStart = PageIndex::Start;
    struct Published {
        std::shared_ptr<const ChartData> chart;
        int chartPages = 0;
        qint64 bytes = 0; // of the spool, readable
        qint64 rows = 0;
        bool over = false;
        bool whole = false;
    };
    // What a painting starting at one page needs, taken at once.
    struct Resumption {
        PageStart start;
        qint64 bytes = 0;
        bool whole = false;
        int pageTotal = 0; // known once the run is whole
        int rowPages = 0;
        std::shared_ptr<const ChartData> chart;
    };
    class Layout;

    void publish();
    Resumption resumption(int page) const;
    // Takes the rows up again from the start of page `first`, until `target` has had enough.
    void render(int first, class RenderTarget& target) const;
    void renderRows(int first, const Resumption& state, GroupEngine& engine, PageComposer& composer,
                    RenderTarget& target) const;
    void renderChart(int first, const Resumption& state, PageComposer& composer,
                     RenderTarget& target) const;

    const ReportDefinition report_;
    const QStringList filterEntries_;
    const QString printedAt_;
    // The run's side.
    std::unique_ptr<ReportSpool> spool_;
    // Of the rows' pages; the chart's come after them.
    PageIndex pages_;
    std::unique_ptr<Layout> layout_;
    QStringList keptFields_;
    // Shared.
    ReportOutline outline_;
    mutable QMutex mutex_;
    Published published_;
};

// A RowSink feeding a document that outlives the run (a preview's): a run that ends without
// `end` stops the document, which keeps its pages.
// A run's sink into a document it shares: `end` marks the document over, and a sink destroyed
// before `end` stops it (the pages made stay).
class ReportDocumentSink : public RowSink {
public:
    explicit ReportDocumentSink(std::shared_ptr<ReportDocument> document);
    ~ReportDocumentSink() override;

    void begin(const QStringList& fields) override { document_->begin(fields); }
    void row(const QVariantList& values) override { document_->row(values); }
    void end() override;

private:
    std::shared_ptr<ReportDocument> document_;
    bool ended_ = false;
};

} // namespace qr
