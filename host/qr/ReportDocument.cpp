/*
 * Keeps a report as a spool of its rows and an index of page starts, so a page can be laid out
 * again from where it began instead of from the first row. The run calls begin(), then row() for
 * the rows, then end(), or stop() if it breaks off; publish() makes finished work visible under
 * the mutex. Readers copy that published state, restore an engine at a page's start and feed it
 * from the spool, while a RenderTarget decides what is painted and when to stop. The chart's pages
 * follow the row pages and exist once end() has run.
 */
#include "qr/ReportDocument.h"

#include "qr/ChartDataCollector.h"
#include "qr/OutlineCollector.h"
#include "qr/PageComposer.h"
#include "qr/ReportChartPages.h"
#include "qr/ReportError.h"
#include "qr/ReportPageLayout.h"

#include <QMutexLocker>
#include <QPagedPaintDevice>
#include <QPainter>

namespace qr {

namespace {

// Layout is done in units of kDotsPerInch, whatever the device. A device with twice that density
// gets a scale of 2. One factor serves both axes, so proportions are kept.
QTransform sharedToDevice(const QPaintDevice& device)
{
    const qreal scale = static_cast<qreal>(device.logicalDpiY()) / ReportPageLayout::kDotsPerInch;
    return QTransform::fromScale(scale, scale);
}

// The box a chart page's chart takes: under the page's header, to the foot of the page.
QRectF chartBox(const PageComposer& composer)
{
    // Leaves 2 mm below the header. Painting and chartColumns() both take the box from here after
    // starting the header page, so the columns reported match those painted.
    const qreal top = composer.bodyTop() + composer.layout().mm(2.0);
    return {0.0, top, composer.layout().width(), composer.layout().height() - top};
}

// Pages laid out and nothing painted.
class NoPainting : public PageComposer::Target {
public:
    QPainter* startPage(int) override { return nullptr; }
};

} // namespace

// What a page painting asks of its pages: which to paint, and when enough is done.
class RenderTarget : public PageComposer::Target {
public:
    virtual bool done() const = 0;
    // Tells render() whether a ReportError came from a stop request, which must reach the caller,
    // or from the rows, where it marks the end of what can be shown.
    virtual bool cancelled() const { return false; }
};

// The run's side: the engine on the query's rows, the composer laying out without painting and
// noting each page's start, the groups noted in the outline and the chart's sums on the way.
class ReportDocument::Layout : public PageComposer::Target {
public:
    // The parts form a chain: the engine reports to the outline, which works with the chart
    // collector and the composer. The engine is built last and then handed back to the other three
    // through setEngine(). The members are declared in this same order, which is what fixes their
    // construction.
    Layout(ReportDocument& document, const QStringList& fields)
        : composer_(document.report_, document.filterEntries_, document.printedAt_, *this),
          chart_(document.report_, composer_),
          outline_(document.report_, chart_, composer_, document.outline_),
          engine_(document.report_, fields, outline_)
    {
        composer_.setEngine(engine_);
        chart_.setEngine(engine_);
        outline_.setEngine(engine_);
    }

    GroupEngine& engine() { return engine_; }
    const ChartData& chartData() const { return chart_.data(); }
    PageComposer& composer() { return composer_; }
    // Sets the position that startPage() will record, so it must be called before the engine gets
    // the row or is told to finish.
    void at(qint64 offset, bool finishing)
    {
        offset_ = offset;
        finishing_ = finishing;
    }
    bool hasStarted() const { return !started_.empty(); }
    // Leaves the list empty, so a page start is put into the index once.
    std::vector<PageStart> takeStarted() { return std::exchange(started_, {}); }

    QPainter* startPage(int) override
    {
        // The offset is that of the row being fed, so a resumed page reads that same row again,
        // with the engine in the state it had at this moment.
        started_.push_back({offset_, finishing_, engine_.state()});
        return nullptr;
    }

private:
    PageComposer composer_;
    ChartDataCollector chart_;
    OutlineCollector outline_;
    GroupEngine engine_;
    qint64 offset_ = 0;
    bool finishing_ = false;
    std::vector<PageStart> started_;
};

ReportDocument::ReportDocument(ReportDefinition report, QStringList filterEntries,
                               QDateTime printedAt)
    : report_(std::move(report)), filterEntries_(std::move(filterEntries)),
      printedAt_(printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
{
}

// Defined here because destroying layout_ needs the complete Layout type.
ReportDocument::~ReportDocument() = default;

void ReportDocument::begin(const QStringList& fields)
{
    layout_ = std::make_unique<Layout>(*this, fields);
    // The spool holds just the columns the engine reads. keptFields_ names them in the same order,
    // so an engine built from it later matches the spooled rows.
    const QList<qsizetype> kept = layout_->engine().fieldsRead();
    for (const qsizetype index : kept)
        keptFields_ << fields[index];
    spool_ = std::make_unique<ReportSpool>(kept);
    spool_->open();
    pages_.open();
    // The position is set before the composer begins, because a page started from here on records
    // it.
    layout_->at(0, false);
    layout_->composer().begin();
    publish();
}

void ReportDocument::row(const QVariantList& values)
{
    // The row goes into the spool before the engine sees it, which gives the offset a page
    // starting within this row has to point to.
    layout_->at(spool_->append(values), false);
    layout_->engine().row(values);
    // Publishing flushes files and takes the lock, so it is done when a page has started and not
    // for each row. Between page starts, rowCount() therefore lags behind the run.
    if (layout_->hasStarted())
        publish();
}

void ReportDocument::end()
{
    spool_->flush();
    // Pages started while finishing have no row of their own. The flag says so, and their offset
    // of 0 must not be read as a spool position.
    layout_->at(0, true);
    layout_->engine().finish();
    publish();
    auto chart = std::make_shared<const ChartData>(layout_->chartData());
    // Counted before the lock is taken, so readers do not wait for the chart's layout. The fields
    // below then change together: whoever sees the report as whole also sees its chart pages.
    const int chartPages = ReportChartPages(report_, chart).pageCount();
    const QMutexLocker lock(&mutex_);
    published_.chart = std::move(chart);
    published_.chartPages = chartPages;
    published_.over = true;
    published_.whole = true;
}

qint64 ReportDocument::rowCount() const
{
    const QMutexLocker lock(&mutex_);
    return published_.rows;
}

void ReportDocument::stop()
{
    // An empty spool_ means begin() did not get that far and there is nothing to publish. The
    // report becomes over but not whole, so painting does not add the closing totals and no page
    // total is given.
    if (spool_) {
        try {
            publish();
        } catch (const rtl::Exception&) {
            // The pages published before stay.
        }
    }
    const QMutexLocker lock(&mutex_);
    published_.over = true;
}

// The order matters: page starts and rows are flushed first, and the new counts are shown under
// the lock afterwards. The other way round, a reader could be told of a page whose rows are not
// yet in the file.
void ReportDocument::publish()
{
    for (const PageStart& page : layout_->takeStarted())
        pages_.append(page);
    spool_->flush();
    pages_.flush();
    const QMutexLocker lock(&mutex_);
    pages_.publish();
    published_.bytes = spool_->written();
    published_.rows = layout_->engine().state().rows;
}

int ReportDocument::pagesMade() const
{
    const QMutexLocker lock(&mutex_);
    const int started = pages_.size();
    // While the run goes on, the last page started may still get rows and is not counted: 3
    // started give 2. Once it is over all count, so 3 row pages and 2 chart pages give 5.
    return published_.over ? started + published_.chartPages : std::max(0, started - 1);
}

// Includes the page still being filled, unlike pagesMade().
int ReportDocument::rowPageCount() const
{
    const QMutexLocker lock(&mutex_);
    return pages_.size();
}

QList<ChartColumn> ReportDocument::chartColumns(int page) const
{
    std::shared_ptr<const ChartData> data;
    int rowPages = 0;
    {
        // The lock covers just the copying; the shared pointer keeps the chart data alive for the
        // layout below.
        const QMutexLocker lock(&mutex_);
        data = published_.chart;
        rowPages = pages_.size();
    }
    // Before end() there is no chart data, so the list is empty. With 5 row pages, page 6 is the
    // chart's page 1.
    if (!data || page <= rowPages)
        return {};
    NoPainting target;
    PageComposer composer(report_, filterEntries_, printedAt_, target);
    composer.startHeaderPage(page);
    return ReportChartPages(report_, data).columns(page - rowPages, chartBox(composer));
}

bool ReportDocument::isOver() const
{
    const QMutexLocker lock(&mutex_);
    return published_.over;
}

bool ReportDocument::isWhole() const
{
    const QMutexLocker lock(&mutex_);
    return published_.whole;
}

ReportDocument::Resumption ReportDocument::resumption(int page) const
{
    Resumption taken;
    {
        // Everything is taken under one lock so that the values belong to the same moment. The
        // page total stays 0 until the report is whole, because it is not known before.
        const QMutexLocker lock(&mutex_);
        taken.rowPages = pages_.size();
        taken.bytes = published_.bytes;
        taken.whole = published_.whole;
        taken.pageTotal = taken.whole ? taken.rowPages + published_.chartPages : 0;
        taken.chart = published_.chart;
    }
    // A chart page has no start of its own, so it gets that of the last row page: with 5 row
    // pages, page 7 gives the start of page 5.
    taken.start = pages_.at(std::min(page, taken.rowPages));
    return taken;
}

// Builds its own engine and composer, so painting does not disturb the run's layout. Row pages
// come first, then chart pages. With 5 row pages, starting at 4 paints rows and then the chart
// from page 6; starting at 7 skips the rows.
void ReportDocument::render(int first, RenderTarget& target) const
{
    const Resumption state = resumption(first);
    PageComposer composer(report_, filterEntries_, printedAt_, target);
    GroupEngine engine(report_, keptFields_, composer);
    composer.setEngine(engine);
    composer.setPageTotal(state.pageTotal);
    try {
        if (first <= state.rowPages)
            renderRows(first, state, engine, composer, target);
        renderChart(std::max(first, state.rowPages + 1), state, composer, target);
    } catch (const ReportError&) {
        // The row the run stopped at: the page ends where the run did; a cancelled painting
        // of every page is told.
        if (target.cancelled())
            throw;
    }
}

void ReportDocument::renderRows(int first, const Resumption& state, GroupEngine& engine,
                                PageComposer& composer, RenderTarget& target) const
{
    const PageStart& start = state.start;
    // The engine has to stand where it stood when the page started before any row is fed, or
    // groups and sums would begin afresh.
    engine.restore(start.state);
    composer.begin(first);
    if (!start.finishing) {
        ReportSpool::Reader reader(spool_->path());
        reader.seek(start.offset);
        QVariantList values(keptFields_.size());
        // state.bytes limits reading to the rows published when the painting began, since the run
        // may still be appending to the file.
        while (!target.done() && reader.next(values, state.bytes))
            engine.row(values);
    }
    // The closing part is laid out for a whole report alone; for one still running or broken off,
    // the rows end where the published ones do.
    if (!target.done() && state.whole)
        engine.finish();
}

// The chart's pages from `first` on, each under the page header, until the target has enough.
void ReportDocument::renderChart(int first, const Resumption& state, PageComposer& composer,
                                 RenderTarget& target) const
{
    if (!state.chart)
        return;
    const ReportChartPages chart(report_, state.chart);
    for (int page = first; page <= state.rowPages + chart.pageCount() && !target.done(); ++page) {
        QPainter* painter = composer.startHeaderPage(page);
        // No painter means the target does not want this page painted; the loop condition then
        // decides whether to go on.
        if (!painter)
            continue;
        chart.paint(page - state.rowPages, *painter, chartBox(composer));
    }
}

namespace {

// One page onto a painter already begun.
class OnePage : public RenderTarget {
public:
    OnePage(int number, QPainter& painter) : number_(number), painter_(painter) {}

    QPainter* startPage(int number) override
    {
        // The start of a later page is the sign that the wanted one is complete. Until then other
        // pages are laid out unpainted.
        if (number != number_) {
            done_ = number > number_;
            return nullptr;
        }
        painter_.setTransform(sharedToDevice(*painter_.device()));
        return &painter_;
    }
    bool done() const override { return done_; }

private:
    const int number_;
    QPainter& painter_;
    bool done_ = false;
};

// The texts of pages `first` to `last`, laid out and not painted, each page's given to `take`
// once the next one starts (the last's when the painting ends); `take` returns false to stop.
class PageRangeTexts : public RenderTarget {
public:
    PageRangeTexts(int first, int last, const ReportDocument::PageTextsTaker& take)
        : first_(first), last_(last), take_(take)
    {
    }

    QPainter* startPage(int number) override
    {
        // The previous page is handed over before the number changes. For pages 2 to 3, the start
        // of page 4 delivers page 3 and then sets done_.
        finish();
        current_ = number;
        done_ = done_ || number > last_;
        return nullptr;
    }
    bool readsTexts(int number) const override { return number >= first_ && number <= last_; }
    void text(const PageText& drawn) override { texts_.push_back(drawn); }
    bool done() const override { return done_; }

    // The page under way is whole.
    void finish()
    {
        // After a refusal or past the last page nothing more is handed over. Setting current_ to 0
        // puts it outside the range, so a second call does not deliver the same page again.
        if (!done_ && readsTexts(current_) && !take_(current_, std::move(texts_)))
            done_ = true;
        texts_.clear();
        current_ = 0;
    }

private:
    const int first_;
    const int last_;
    const ReportDocument::PageTextsTaker& take_;
    int current_ = 0;
    bool done_ = false;
    std::vector<PageText> texts_;
};

// Pages `first` to `last` in turn onto a paged device, each counted in `painted` once done.
class PageRange : public RenderTarget {
public:
    PageRange(QPagedPaintDevice& device, int first, int last, const std::function<bool()>& stop,
              std::atomic<int>* painted)
        : device_(device), first_(first), last_(last), stop_(stop), painted_(painted)
    {
        if (!painter_.begin(&device_))
            throw ReportError(QStringLiteral("Não foi possível começar a imprimir o relatório."));
    }

    QPainter* startPage(int number) override
    {
        // A new page starting means the one before it is done, so it is counted now.
        if (number > first_)
            count(1);
        if (number > last_) {
            done_ = true;
            return nullptr;
        }
        // Asked once per page, before the device gets a new one. cancelled_ must be set before the
        // throw, because render() reads it to decide whether to pass the error on.
        if (stop_ && stop_()) {
            cancelled_ = true;
            throw ReportError(QStringLiteral("O relatório foi cancelado."));
        }
        // The device already has its first page once the painter has begun, so a new one is asked
        // for from the second on.
        if (number > first_ && !device_.newPage())
            throw ReportError(
                QStringLiteral("Não foi possível começar a página %1 do relatório.").arg(number));
        painter_.setTransform(sharedToDevice(device_));
        return &painter_;
    }
    bool done() const override { return done_; }
    bool cancelled() const override { return cancelled_; }

    void finish()
    {
        if (!painter_.end())
            throw ReportError(
                QStringLiteral("Não foi possível concluir a impressão do relatório."));
        // Counts what no following page start has counted. For pages 1 to 5 with no sixth started,
        // 4 are counted so far and this adds 1; an empty range adds 0.
        count(last_ - first_ + 1 - counted_);
    }

private:
    void count(int pages)
    {
        counted_ += pages;
        // Relaxed order is enough for a progress figure, as no other data is passed along with it.
        if (painted_)
            painted_->fetch_add(pages, std::memory_order_relaxed);
    }

    QPagedPaintDevice& device_;
    const int first_;
    const int last_;
    const std::function<bool()>& stop_;
    std::atomic<int>* painted_;
    int counted_ = 0;
    bool cancelled_ = false;
    QPainter painter_;
    bool done_ = false;
};

} // namespace

bool ReportDocument::paintPage(int number, QPainter& painter) const
{
    // While the report runs, the page still being filled is refused as well, because pagesMade()
    // leaves it out.
    if (number < 1 || number > pagesMade())
        return false;
    OnePage target(number, painter);
    render(number, target);
    return true;
}

std::vector<PageText> ReportDocument::pageTexts(int number) const
{
    // Stays empty when the page is not made yet, since readTexts() then returns without calling
    // the lambda.
    std::vector<PageText> texts;
    readTexts(number, number, [&texts](int, std::vector<PageText>&& page) {
        texts = std::move(page);
        return true;
    });
    return texts;
}

void ReportDocument::readTexts(int first, int last, const PageTextsTaker& take) const
{
    last = std::min(last, pagesMade());
    if (first < 1 || first > last)
        return;
    PageRangeTexts target(first, last, take);
    render(first, target);
    // The last page has no successor to trigger its delivery when the report ends with it, so it
    // is handed over here.
    target.finish();
}

std::vector<QVariantList> ReportDocument::pageRows(int number) const
{
    if (number < 1 || number > pagesMade())
        return {};
    const Resumption state = resumption(number);
    // Chart pages and pages started while finishing have no rows of their own to read.
    if (number > state.rowPages || state.start.finishing)
        return {};
    qint64 end = state.bytes;
    if (number < state.rowPages) {
        const PageIndex::Start next = pages_.at(number + 1);
        // A page begins at its first row's offset, so the next page's offset ends this one: with
        // starts at 0 and 400, page 1 stops at 400. A finishing page's 0 is no such limit, and
        // reading then goes to the end of the published rows.
        if (!next.finishing)
            end = next.offset;
    }
    std::vector<QVariantList> rows;
    ReportSpool::Reader reader(spool_->path());
    reader.seek(state.start.offset);
    QVariantList values(keptFields_.size());
    while (reader.next(values, end))
        rows.push_back(values);
    return rows;
}

QStringList ReportDocument::keptFields() const
{
    const QMutexLocker lock(&mutex_);
    return keptFields_;
}

void ReportDocument::paintAll(QPagedPaintDevice& device, const std::atomic<bool>* cancel,
                              PageProgress* progress) const
{
    // Taken once, so the progress total and the range painted agree even if the run makes more
    // pages meanwhile.
    const int pages = pagesMade();
    if (progress) {
        progress->painted.store(0, std::memory_order_relaxed);
        progress->toPaint.store(pages, std::memory_order_relaxed);
    }
    paintPages(
        1, pages, device, [cancel] { return cancel && cancel->load(); },
        progress ? &progress->painted : nullptr);
}

void ReportDocument::paintPages(int first, int last, QPagedPaintDevice& device,
                                const std::function<bool()>& stop, std::atomic<int>* painted) const
{
    PageRange target(device, first, last, stop, painted);
    // An empty range paints nothing, yet the target still begins and ends the device's painter.
    if (first <= last)
        render(first, target);
    target.finish();
}

// Gives the sink the published rows with the kept fields only. If no page is made yet, the sink
// gets neither begin() nor end().
void ReportDocument::replay(RowSink& sink) const
{
    if (pagesMade() == 0)
        return;
    const Resumption state = resumption(1);
    ReportSpool::Reader reader(spool_->path());
    sink.begin(keptFields_);
    QVariantList values(keptFields_.size());
    while (reader.next(values, state.bytes))
        sink.row(values);
    sink.end();
}

ReportDocumentSink::ReportDocumentSink(std::shared_ptr<ReportDocument> document)
    : document_(std::move(document))
{
}

// Covers a run left by an exception or given up before end(): the document is marked as over, so
// its readers do not take it for one still running.
ReportDocumentSink::~ReportDocumentSink()
{
    if (!ended_)
        document_->stop();
}

void ReportDocumentSink::end()
{
    document_->end();
    // Set after end() returns, so if that throws, the destructor still calls stop().
    ended_ = true;
}

} // namespace qr
