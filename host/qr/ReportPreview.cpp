/*
 * Shows a report in a window while its run is still making it. The run fills a shared document on
 * its own thread; on the window's thread, a timer and the run's signals call refresh, which takes
 * up the number of pages made. Page moves, zoom, searches and row choices lead to renderPage,
 * which paints the current page into an image and skips the work when nothing it compares has
 * changed. Printing and the exports wait for the run's end and read the kept document, not the
 * database. The constructor builds the widgets before it starts the run, because its signals reach
 * them.
 */
#include "qr/ReportPreview.h"

#include "qr/CountText.h"
#include "qr/CsvWriter.h"
#include "qr/DrillRequest.h"
#include "qr/ExportFileDialog.h"
#include "qr/ExportFileName.h"
#include "qr/FilterHeader.h"
#include "qr/FreedMemory.h"
#include "qr/PageFinder.h"
#include "qr/PageLines.h"
#include "qr/PageRowSelection.h"
#include "qr/PdfFile.h"
#include "qr/PreviewDrill.h"
#include "qr/PreviewFindBar.h"
#include "qr/PreviewOutline.h"
#include "qr/PreviewPageView.h"
#include "qr/PreviewToolBar.h"
#include "qr/PreviewZoom.h"
#include "qr/ReportError.h"
#include "qr/ReportPageLayout.h"
#include "qr/ReportRenderer.h"
#include "qr/ReportRun.h"
#include "qr/TextMatches.h"
#include "qr/XlsxExport.h"

#include "vcl/MdiPlacement.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace qr {

namespace {

// The page count is polled because the document sends no signal when a page is made; refresh asks
// for it ten times a second.
constexpr int kPollMs = 100;
constexpr qreal kZoomStep = PreviewZoom::kStep;
constexpr qreal kMmPerInch = 25.4;
// The same as ReportPageLayout::kDotsPerInch, so one unit of the shared layout falls on one dot of
// the PDF.
constexpr int kPdfResolution = 300;

const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

void tell(const QString& text)
{
    if (vcl::TApplication* application = vcl::Application())
        application->Presenter().notify(vcl::MessagePresenter::Kind::Error,
                                        QStringLiteral("Relatório"), text);
}

// Climbs the parents from `widget` itself, so a null widget or one outside an MDI area gives null.
// closeWindow reads that as a window of its own.
QMdiSubWindow* subWindowOf(QWidget* widget)
{
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(at))
            return window;
    }
    return nullptr;
}

} // namespace

// What the preview holds: its run and document, the widgets it shows them in, and where it is.
class ReportPreview::Private {
public:
    Private(ReportPreview& owner, ReportRequest request);

    void buildWindow();
    void buildPageArea();
    void buildFindBar();
    void buildOutline();
    void connectTools();
    void connectExports();
    void addShortcuts();
    void startRun();
    void refresh();
    void runFinished();
    QString endingText() const;
    void renderPage();
    void paintHits(QPainter& painter);
    void paintChosenRows(QPainter& painter);
    // Zoom: a step or a fit, the choice kept for the operator.
    void zoomBy(qreal factor);
    void chooseFit(PreviewZoom::Fit fit);
    void applyFit();
    void keepZoomChoice() const;
    void restoreZoomChoice();
    // Rows chosen on the page for a copy, and the copy.
    void rowsOfPage();
    void pressOnPage(QPointF at, Qt::KeyboardModifiers modifiers);
    void dragOnPage(QPointF at);
    void chooseAllRows();
    QString textToCopy();
    const ReportPageLayout& layoutOfPages();
    void updateControls();
    // Find: the bar opened, a text sought, an occurrence shown.
    void openFind();
    void seek(const QString& text);
    void closeFind();
    void firstHit(int page);
    void stepHit(bool forward);
    void showHit(int page, int index);
    QString findCountText() const;
    QString askFile(const QString& extension, const QString& caption, const QString& filter);
    void exportTo(const QString& path, bool (ReportPreview::*write)(const QString&));
    QSizeF pageSizeMm() const;
    qreal screenDpi() const;

    ReportPreview& q;
    // Declared before `document` and `run`, since members are initialised in this order and both
    // are made from it.
    ReportRequest request;
    std::shared_ptr<ReportDocument> document;
    std::unique_ptr<ReportRun> run;
    // A QPointer, because the screen may be closed and destroyed while its preview stays open.
    QPointer<QMdiSubWindow> screenWindow;
    QTimer* poll = nullptr;
    std::unique_ptr<PreviewToolBar> tools;
    // The pages in the middle of the window; a side panel goes into this row beside them.
    QHBoxLayout* body = nullptr;
    QScrollArea* scroll = nullptr;
    PreviewPageView* pageView = nullptr;
    PreviewOutline* outline = nullptr;
    QPushButton* outlineButton = nullptr;
    PreviewDrill* drill = nullptr; // for a report with a drill
    QLabel* status = nullptr;
    PreviewFindBar* findBar = nullptr;
    std::unique_ptr<PageFinder> finder;
    std::unique_ptr<ReportPageLayout> pageLayout; // where a page's texts are, for its hits
    std::vector<QRectF> pageHits;                 // on the page shown, in reading order
    int hitPage = 0;                              // the occurrence shown: its page and place
    int hitIndex = -1;
    int hitsSerial = 0; // changes whenever what is highlighted (occurrences, rows) does
    int renderedHits = -1;
    QRectF hitOnImage; // the occurrence shown, on the page's image
    // The count at the last refresh, not the document's own, which the run's thread may already
    // have raised. Page limits and the page box go by this one.
    int pages = 0;
    // 0 until the first page is made, then from 1 to `pages`.
    int page = 0;
    // What the image on screen was painted with. renderPage compares these, and renderedHits, with
    // the present values; the -1 a total never takes makes the first painting go ahead.
    int renderedPage = 0;
    int renderedTotal = -1;
    qreal renderedZoom = 0.0;
    PreviewZoom zoom;
    QTransform pageTransform; // from the page's layout units to the image's pixels
    PageRowSelection chosen;
    int chosenPage = 0;  // the page whose rows `chosen` holds
    bool running = true; // until the run's end is heard
    qint64 rowsRead = 0;
    QString ending; // why the run is over, once it is
};

// The initialisers read the member `request`, not `made`, which has been moved from by then.
ReportPreview::Private::Private(ReportPreview& owner, ReportRequest made)
    : q(owner), request(std::move(made)),
      document(std::make_shared<ReportDocument>(
          request.report, FilterHeader::entries(request.report, request.params))),
      run(std::make_unique<ReportRun>(request.report, request.dialect, request.connection,
                                      request.params))
{
}

ReportPreview::ReportPreview(ReportRequest request, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(*this, std::move(request)))
{
    const ReportRequest& shown = d->request;
    setWindowTitle(
        shown.caption.isEmpty()
            ? QStringLiteral("Visualizar: %1").arg(shown.report.title)
            : QStringLiteral("Visualizar: %1 (%2)").arg(shown.report.title, shown.caption));
    setObjectName(QStringLiteral("frmVisualizar"));
    d->buildWindow();
    d->addShortcuts();
    d->startRun();
    // Fills the labels and buttons at once rather than at the first poll. The zoom is left to
    // `open`, since a fit needs the size the view has once shown.
    d->updateControls();
}

ReportPreview::~ReportPreview()
{
    // Cancels a run under way and waits for its thread, which lets the document go.
    d->run.reset();
    // Once the preview's pages and spool are gone too.
    QTimer::singleShot(0, qApp, &ReleaseFreedMemory);
}

ReportPreview* ReportPreview::open(ReportRequest request, QWidget* screen)
{
    auto* preview = new ReportPreview(std::move(request));
    preview->d->screenWindow = subWindowOf(screen);
    vcl::TApplication* application = vcl::Application();
    QMdiArea* area = application ? application->MdiArea() : nullptr;
    // WA_DeleteOnClose goes on whatever the user closes: the preview itself here, or the
    // sub-window below, which deletes the preview inside it.
    if (!area) {
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->resize(900, 700);
        preview->show();
        // Only after show, because the fit it restores measures the viewport.
        preview->d->restoreZoomChoice();
        return preview;
    }
    QMdiSubWindow* window = area->addSubWindow(preview);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(preview->windowTitle());
    // The whole of the frame's area: the pages get the room, and no preview opens past its edge.
    vcl::MdiPlacement::fill(*window);
    window->show();
    area->setActiveSubWindow(window);
    // The shortcuts work only while the focus is inside the preview, so the pages take it at once.
    preview->d->scroll->setFocus(Qt::OtherFocusReason);
    preview->d->restoreZoomChoice();
    return preview;
}

const ReportDocument& ReportPreview::document() const
{
    return *d->document;
}

bool ReportPreview::isRunning() const
{
    return d->running;
}

int ReportPreview::pageCount() const
{
    return d->pages;
}

int ReportPreview::currentPage() const
{
    return d->page;
}

qreal ReportPreview::zoom() const
{
    return d->zoom.zoom();
}

QString ReportPreview::zoomText() const
{
    // Written with the Brazilian decimal comma: a zoom of 1.25 reads "125,0%".
    return brazil().toString(d->zoom.zoom() * 100.0, 'f', 1) + QLatin1Char('%');
}

QString ReportPreview::statusText() const
{
    return d->status->text();
}

// The tools above, the pages and the run's state below.
void ReportPreview::Private::buildWindow()
{
    tools = std::make_unique<PreviewToolBar>(q);
    // Makes `body`, `scroll`, `pageView` and `status`, which the layouts and the drill below use,
    // so it comes before them.
    buildPageArea();
    auto* layout = new QVBoxLayout(&q);
    layout->addLayout(tools->row());
    layout->addLayout(body, 1);
    buildFindBar();
    layout->addWidget(findBar);
    layout->addWidget(status);
    buildOutline();
    connectTools();
    connectExports();
}

// The map of the groups, left of the pages, hidden until F9 or "Mapa" shows it.
void ReportPreview::Private::buildOutline()
{
    outline = new PreviewOutline(document->outline(), &q);
    outline->setVisible(false);
    body->insertWidget(0, outline);
    tools->addSection();
    outlineButton =
        tools->addButton(QStringLiteral("btnMapa"), QStringLiteral("Mapa"),
                         QStringLiteral("Mostrar ou ocultar o mapa dos grupos do relatório (F9)"));
    outlineButton->setCheckable(true);
    outlineButton->setAccessibleName(QStringLiteral("Mapa do relatório"));
    // setOutlineShown blocks this signal when it sets the button itself, so the two do not call
    // each other in turn.
    connect(outlineButton, &QPushButton::toggled, &q, [this](bool on) { q.setOutlineShown(on); });
    connect(outline, &PreviewOutline::jump, &q,
            [this](int number, double top) { q.showGroup(number, top); });
    // For other reports `drill` stays null, and renderPage tests it before use.
    if (PreviewDrill::isDrillable(request))
        drill = new PreviewDrill(q, *document, request, *scroll, *pageView,
                                 [this](const OutlineEntry& group) { q.drill(group); });
}

void ReportPreview::Private::buildPageArea()
{
    scroll = new QScrollArea(&q);
    scroll->setAccessibleName(QStringLiteral("Página do relatório"));
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pageView = new PreviewPageView;
    // Gives the page view, made without a parent, to the scroll area, which deletes it with
    // itself.
    scroll->setWidget(pageView);
    body = new QHBoxLayout;
    body->addWidget(scroll, 1);

    status = new QLabel(&q);
    status->setObjectName(QStringLiteral("lblSituacao"));
    status->setWordWrap(true);
}

void ReportPreview::Private::buildFindBar()
{
    findBar = new PreviewFindBar(&q);
    finder = std::make_unique<PageFinder>(document);
    connect(findBar, &PreviewFindBar::textChanged, &q, [this](const QString& text) { seek(text); });
    connect(findBar, &PreviewFindBar::next, &q, [this] { stepHit(true); });
    connect(findBar, &PreviewFindBar::previous, &q, [this] { stepHit(false); });
    connect(findBar, &PreviewFindBar::closed, &q, [this] { closeFind(); });
    connect(finder.get(), &PageFinder::firstHit, &q, [this](int found) { firstHit(found); });
    connect(finder.get(), &PageFinder::counted, &q,
            [this] { findBar->setCountText(findCountText()); });
}

void ReportPreview::Private::connectTools()
{
    ReportPreview* preview = &q;
    connect(tools->print, &QPushButton::clicked, preview, &ReportPreview::print);
    connect(tools->smaller, &QPushButton::clicked, preview, [this] { zoomBy(1.0 / kZoomStep); });
    connect(tools->larger, &QPushButton::clicked, preview, [this] { zoomBy(kZoomStep); });
    connect(tools->fitWidth, &QPushButton::clicked, preview,
            [this] { chooseFit(PreviewZoom::Fit::Width); });
    connect(tools->fitPage, &QPushButton::clicked, preview,
            [this] { chooseFit(PreviewZoom::Fit::Page); });
    connect(pageView, &PreviewPageView::pressed, preview,
            [this](QPointF at, Qt::KeyboardModifiers modifiers) { pressOnPage(at, modifiers); });
    connect(pageView, &PreviewPageView::dragged, preview, [this](QPointF at) { dragOnPage(at); });
    connect(tools->pageBox, &QSpinBox::valueChanged, preview, [this](int number) {
        if (number != page)
            q.showPage(number);
    });
    connect(tools->cancel, &QPushButton::clicked, preview, &ReportPreview::cancel);
    connect(tools->close, &QPushButton::clicked, preview, &ReportPreview::closeWindow);
}

void ReportPreview::Private::connectExports()
{
    // Connects one export button. The lambda captures by copy, since the texts passed to exportsTo
    // are gone when a click comes. askFile runs first, and its path, empty when the user gave up,
    // goes to exportTo.
    const auto exportsTo = [this](QPushButton* output, const QString& extension,
                                  const QString& kind, const QString& filter,
                                  bool (ReportPreview::*write)(const QString&)) {
        connect(output, &QPushButton::clicked, &q, [=, this] {
            exportTo(askFile(extension, QStringLiteral("Exportar o relatório para %1").arg(kind),
                             filter),
                     write);
        });
    };
    exportsTo(tools->pdf, QStringLiteral("pdf"), QStringLiteral("PDF"),
              QStringLiteral("Arquivos PDF (*.pdf)"), &ReportPreview::exportPdf);
    exportsTo(tools->csv, QStringLiteral("csv"), QStringLiteral("CSV"),
              QStringLiteral("Arquivos CSV (*.csv)"), &ReportPreview::exportCsv);
    exportsTo(tools->xlsx, QStringLiteral("xlsx"), QStringLiteral("XLSX"),
              QStringLiteral("Planilhas do Excel (*.xlsx)"), &ReportPreview::exportXlsx);
}

void ReportPreview::Private::addShortcuts()
{
    const auto key = [this](const QKeySequence& sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, &q);
        // The key acts only while the focus is in this preview or a widget inside it, so another
        // open preview does not answer it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, &q, action);
    };
    // No bounds are checked here: showPage brings 0 or a number past the end back into the pages
    // made.
    key(QKeySequence(Qt::Key_PageDown), [this] { q.showPage(page + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { q.showPage(page - 1); });
    key(QKeySequence(Qt::Key_Home), [this] { q.showPage(1); });
    key(QKeySequence(Qt::Key_End), [this] { q.showPage(pages); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomBy(kZoomStep); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomBy(kZoomStep); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomBy(1.0 / kZoomStep); });
    key(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { chooseFit(PreviewZoom::Fit::Width); });
    key(QKeySequence(Qt::CTRL | Qt::Key_9), [this] { chooseFit(PreviewZoom::Fit::Page); });
    key(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { chooseAllRows(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { q.copy(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { q.print(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openFind(); });
    key(QKeySequence(Qt::Key_F3), [this] { stepHit(true); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { stepHit(false); });
    key(QKeySequence(Qt::Key_F9), [this] { q.setOutlineShown(!q.isOutlineShown()); });
    // Esc stops a run under way, and closes the preview once nothing runs.
    key(QKeySequence(Qt::Key_Escape), [this] {
        if (q.isRunning())
            q.cancel();
        else
            q.closeWindow();
    });
}

// The run fills the document on its own thread; the preview hears its progress and its end, and
// looks at the pages made every kPollMs.
void ReportPreview::Private::startRun()
{
    // The sink holds its own share of the document, so the document lasts until both the run and
    // the preview have let it go.
    run->addSink(std::make_unique<ReportDocumentSink>(document));
    // With `q` as the context object, Qt calls these in the window's thread even when the run
    // emits from its own, so they may touch the widgets. They are connected before the run starts,
    // so no signal is missed.
    connect(run.get(), &ReportRun::progress, &q, [this](qint64 rows) {
        rowsRead = rows;
        refresh();
    });
    connect(run.get(), &ReportRun::finished, &q, [this] { runFinished(); });
    poll = new QTimer(&q);
    connect(poll, &QTimer::timeout, &q, [this] { refresh(); });
    poll->start(kPollMs);
    run->start();
}

void ReportPreview::showPage(int number)
{
    // With no pages both limits are 0, so the result is 0. With 5 pages, 0 gives 1 and 12 gives 5.
    const int shown = std::clamp(number, d->pages > 0 ? 1 : 0, d->pages);
    if (shown == d->page)
        return;
    d->page = shown;
    // Without the block, setting the box would send valueChanged back to the handler that calls
    // this method.
    const QSignalBlocker quiet(d->tools->pageBox);
    d->tools->pageBox->setValue(d->page);
    d->renderPage();
}

void ReportPreview::showGroup(int number, double top)
{
    showPage(number);
    // A page not made yet was clamped to another one, where `top` would mean nothing, so the
    // scroll bar is left alone.
    if (number != d->page)
        return;
    // Turns `top`, in layout units from the body's top, into image pixels, adding the page's
    // margin. At 96 dpi and zoom 1, a top of 600 is 2 inches and the margin 0.394 inch, so the bar
    // goes to about 230.
    const qreal dpi = d->screenDpi() * d->zoom.zoom();
    const qreal y =
        (ReportPageLayout::kMarginMm / kMmPerInch + top / ReportPageLayout::kDotsPerInch) * dpi;
    d->scroll->verticalScrollBar()->setValue(qRound(y));
}

ReportPreview* ReportPreview::drill(const OutlineEntry& group)
{
    ReportPreview* detail = nullptr;
    try {
        // This preview is passed as the detail's screen, so closing the detail brings this window
        // back. If the request is refused, the message is shown, the result is null and
        // drillOpened is not sent.
        detail = open(DrillRequest::make(d->request, group), this);
    } catch (const rtl::Exception& refused) {
        tell(refused.message());
        return nullptr;
    }
    emit drillOpened(detail);
    return detail;
}

PreviewDrill* ReportPreview::drillControl() const
{
    return d->drill;
}

bool ReportPreview::isOutlineShown() const
{
    // isHidden tells the map's own state; isVisible would be false also while the whole preview is
    // not shown.
    return !d->outline->isHidden();
}

// Shown, the map takes the focus, so the keys go on in it; hidden, the pages take it back.
void ReportPreview::setOutlineShown(bool shown)
{
    if (shown == isOutlineShown())
        return;
    d->outline->setVisible(shown);
    const QSignalBlocker quiet(d->outlineButton);
    d->outlineButton->setChecked(shown);
    if (shown)
        d->outline->setFocus(Qt::ShortcutFocusReason);
    else
        d->scroll->setFocus(Qt::ShortcutFocusReason);
    // The pages' room changed: a fit is made again once the layout has it.
    if (d->zoom.fit() != PreviewZoom::Fit::None)
        QTimer::singleShot(0, this, [this] {
            // Asked again because the operator may have picked a fixed zoom before this queued
            // call runs.
            if (d->zoom.fit() != PreviewZoom::Fit::None)
                d->applyFit();
        });
}

void ReportPreview::setZoom(qreal zoom)
{
    d->zoom.setZoom(zoom);
    d->keepZoomChoice();
    d->updateControls();
    d->renderPage();
}

void ReportPreview::fitToWidth()
{
    d->chooseFit(PreviewZoom::Fit::Width);
}

void ReportPreview::fitWholePage()
{
    d->chooseFit(PreviewZoom::Fit::Page);
}

void ReportPreview::copy()
{
    const QString text = d->textToCopy();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void ReportPreview::Private::zoomBy(qreal factor)
{
    q.setZoom(zoom.zoom() * factor);
}

void ReportPreview::Private::chooseFit(PreviewZoom::Fit fit)
{
    zoom.setFit(fit);
    // Stored here and not in applyFit, which also runs when the window is resized, the map toggled
    // or the choice restored; none of those is a new choice.
    keepZoomChoice();
    applyFit();
}

// The fit chosen, for the room the view has now.
void ReportPreview::Private::applyFit()
{
    // Dots per millimetre at zoom 1: 96 / 25.4 is about 3.78, so an upright A4 page wants 794 by
    // 1123 pixels. `room` is the viewport less twice the frame width and 8 pixels more, and
    // fitInto works from the two sizes.
    const qreal dots = screenDpi() / kMmPerInch;
    const QSizeF room(scroll->viewport()->width() - 2 * scroll->frameWidth() - 8,
                      scroll->viewport()->height() - 2 * scroll->frameWidth() - 8);
    if (zoom.fitInto(room, pageSizeMm() * dots))
        updateControls();
    renderPage();
}

// The operator's last choice (a fit to width when there is none).
void ReportPreview::Private::restoreZoomChoice()
{
    if (vcl::TApplication* application = vcl::Application())
        zoom.restore(application->PreviewZoom());
    // applyFit updates the controls only when fitInto returns true, so a restored fixed zoom needs
    // this call to reach the label.
    updateControls();
    applyFit();
}

// The operator's choice, for the next preview (the application keeps it beyond this run).
void ReportPreview::Private::keepZoomChoice() const
{
    if (vcl::TApplication* application = vcl::Application())
        application->SetPreviewZoom(zoom.kept());
}

void ReportPreview::closeWindow()
{
    // In an MDI area the sub-window is what carries WA_DeleteOnClose, so it is the one to close.
    if (QMdiSubWindow* window = subWindowOf(this))
        window->close();
    else
        close();
}

void ReportPreview::cancel()
{
    if (!isRunning())
        return;
    // Only asks: the run ends later, and until runFinished hears of it isRunning stays true and
    // the exports stay refused.
    d->run->cancel();
    d->tools->cancel->setEnabled(false);
    d->status->setText(QStringLiteral("Cancelando..."));
}

void ReportPreview::print()
{
    if (isRunning())
        return;
    QPrinter printer(QPrinter::HighResolution);
    ReportRenderer::preparePage(printer, d->request.report.orientation);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir: %1").arg(d->request.report.title));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Paints from the kept pages, so a cancelled or failed run prints what it made, and no
        // query is run again.
        d->document->paintAll(printer);
    } catch (const rtl::Exception& failure) {
        tell(failure.message());
    }
}

bool ReportPreview::exportPdf(const QString& path)
{
    if (isRunning())
        return false;
    try {
        PdfFile file(path);
        {
            // Lives in a block of its own, so the writer is gone before `commit` finishes the file
            // it writes to. A failure in paintAll jumps past the commit.
            QPdfWriter writer(&file.device());
            writer.setResolution(kPdfResolution);
            writer.setTitle(d->request.report.title);
            writer.setCreator(QStringLiteral("KSV"));
            ReportRenderer::preparePage(writer, d->request.report.orientation);
            d->document->paintAll(writer);
        }
        file.commit(d->document->outline().entries());
    } catch (const rtl::Exception& failure) {
        tell(failure.message());
        return false;
    }
    return true;
}

bool ReportPreview::exportCsv(const QString& path)
{
    if (isRunning())
        return false;
    try {
        CsvWriter csv(d->request.report, path);
        // The spool plays the run's part here, so the same CsvWriter serves a direct export and a
        // preview.
        d->document->replay(csv);
    } catch (const rtl::Exception& failure) {
        tell(failure.message());
        return false;
    }
    return true;
}

bool ReportPreview::exportXlsx(const QString& path)
{
    if (isRunning())
        return false;
    try {
        XlsxExport xlsx(d->request.report,
                        FilterHeader::entries(d->request.report, d->request.params), path);
        d->document->replay(xlsx);
    } catch (const rtl::Exception& failure) {
        tell(failure.message());
        return false;
    }
    return true;
}

// The frame says where the file went, or that the export was cancelled (no file chosen); a
// failure has told its reason.
void ReportPreview::Private::exportTo(const QString& path,
                                      bool (ReportPreview::*write)(const QString&))
{
    vcl::TApplication* application = vcl::Application();
    if (path.isEmpty()) {
        if (application)
            application->TellExportCancelled();
        return;
    }
    if (application)
        application->TellRunStarted();
    // The write stands first in the test, so the file is made even when there is no application to
    // tell.
    if ((q.*write)(path) && application)
        application->TellFileWritten(path);
}

void ReportPreview::closeEvent(QCloseEvent* event)
{
    // Only asks the run to stop; the wait for its thread comes in the destructor.
    if (isRunning())
        d->run->cancel();
    // Back to the screen the report came from, which then reads what it shows again.
    QPointer<QMdiSubWindow> screen = d->screenWindow;
    if (screen && screen->mdiArea()) {
        QPointer<QMdiArea> area = screen->mdiArea();
        // Put off until control is back in the event loop. The screen or the area may be destroyed
        // by then, hence the QPointers and the second test; a screen hidden meanwhile is not
        // brought up.
        QTimer::singleShot(0, area, [area, screen] {
            if (area && screen && screen->isVisible())
                area->setActiveSubWindow(screen);
        });
    }
    event->accept();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a fit depends on the window's size; a fixed zoom keeps its value and the page its
    // image.
    if (d->zoom.fit() != PreviewZoom::Fit::None)
        d->applyFit();
}

// Called by the timer, by progress signals and at the run's end, so a call that finds nothing new
// should cost little: the page work is skipped unless the count has changed.
void ReportPreview::Private::refresh()
{
    outline->refresh(document->pagesMade(), !running);
    const int made = document->pagesMade();
    if (made != pages) {
        // Updated before setRange, because a range that moves the box's value sends valueChanged
        // at once, and showPage clamps to `pages`.
        pages = made;
        tools->pageBox->setRange(pages > 0 ? 1 : 0, pages);
        finder->pagesMade(pages);
        emit q.pagesChanged(pages);
        // The first page is shown as soon as it exists; later pages leave the reader where they
        // are.
        if (page == 0 && pages > 0)
            q.showPage(1);
    }
    updateControls();
}

void ReportPreview::Private::runFinished()
{
    // Cleared first, since refresh passes it to the outline and updateControls reads it.
    running = false;
    poll->stop();
    // The last progress signal may have come before the last rows, so the run's own count is taken
    // when it is larger.
    rowsRead = std::max(rowsRead, run->rowCount());
    // Takes in the pages made since the last poll. endingText must come after it, as it quotes
    // `pages`.
    refresh();
    ending = endingText();
    if (run->outcome() == ReportRun::Outcome::Failed)
        tell(run->errorMessage());
    updateControls();
    // If the run was whole its total is known now, so the page on screen is painted again with it.
    renderPage();
    emit q.runEnded();
}

QString ReportPreview::Private::endingText() const
{
    const QString rows =
        CountText(rowsRead, QStringLiteral("registro"), QStringLiteral("registros"));
    const QString made =
        CountText(pages, QStringLiteral("página feita"), QStringLiteral("páginas feitas"));
    switch (run->outcome()) {
    case ReportRun::Outcome::Succeeded:
        return QStringLiteral("Concluído: %1, %2.")
            .arg(rows, CountText(pages, QStringLiteral("página"), QStringLiteral("páginas")));
    case ReportRun::Outcome::Cancelled:
        return QStringLiteral("Cancelado após %1: relatório incompleto, %2 até aqui.")
            .arg(rows, made);
    default:
        // The three texts go into one `arg` call, which fills the places in a single pass, so a
        // percent sign with a digit in the error message is not taken for a place.
        return QStringLiteral("O relatório parou após %1: %2 Relatório incompleto, %3 até aqui.")
            .arg(rows, run->errorMessage(), made);
    }
}

void ReportPreview::Private::renderPage()
{
    if (page < 1)
        return;
    // 0 stands for a total not known yet. When a whole run ends it becomes the page count, say 12,
    // which differs from renderedTotal and forces a new painting.
    const int total = document->isWhole() ? pages : 0;
    // Whatever changes the image must show in this test. Occurrences and chosen rows are not
    // compared one by one: whoever changes them raises hitsSerial first, and without that the page
    // keeps its old image.
    if (page == renderedPage && qFuzzyCompare(zoom.zoom(), renderedZoom) &&
        total == renderedTotal && hitsSerial == renderedHits)
        return;
    const qreal dpi = screenDpi() * zoom.zoom();
    const QSizeF mm = pageSizeMm();
    // At 96 dpi and zoom 1.5, dpi is 144 and an upright A4 page becomes 1191 by 1684 pixels.
    QImage image(qRound(mm.width() / kMmPerInch * dpi), qRound(mm.height() / kMmPerInch * dpi),
                 QImage::Format_RGB32);
    // paintPage goes by the device's resolution, so the image must carry it: 144 dpi is 5669 dots
    // a metre. Otherwise the page and its image would differ in scale.
    image.setDotsPerMeterX(qRound(dpi / kMmPerInch * 1000.0));
    image.setDotsPerMeterY(qRound(dpi / kMmPerInch * 1000.0));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const qreal margin = ReportPageLayout::kMarginMm / kMmPerInch * dpi;
        // The image includes the page's margins, while paintPage draws from the corner of the
        // body.
        painter.translate(margin, margin);
        document->paintPage(page, painter);
        // Read after paintPage, which leaves the painter in layout units; the mouse methods invert
        // it to find the row under a point. The two calls below paint in the same units, so they
        // depend on this state too.
        pageTransform = painter.transform();
        paintChosenRows(painter);
        paintHits(painter);
    }
    pageView->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget, so the view takes the image's size here, before
    // ensureVisible works out how far to scroll.
    pageView->resize(image.size());
    renderedPage = page;
    renderedZoom = zoom.zoom();
    renderedTotal = total;
    if (drill)
        drill->pageShown(page, dpi);
    renderedHits = hitsSerial;
    if (hitPage == page && hitIndex >= 0 && hitIndex < static_cast<int>(pageHits.size())) {
        const QRect shown = hitOnImage.toAlignedRect();
        // The margins count from the occurrence's centre: half its size plus 40 pixels. One of 100
        // by 20 pixels gets 90 and 50, so it comes into view whole, with space about it, where the
        // view has room.
        scroll->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + 40,
                              shown.height() / 2 + 40);
    }
    if (hitPage == page)
        emit q.hitShown(page);
}

// The occurrences of the text sought on the page, over what the page drew (the painter still
// in the page's own units), the one shown stronger.
void ReportPreview::Private::paintHits(QPainter& painter)
{
    // Emptied before the early return, so stepHit finds no boxes from an earlier search or page.
    pageHits.clear();
    if (!finder->isActive())
        return;
    pageHits = MatchBoxes(document->pageTexts(page), finder->folded(), layoutOfPages());
    // The index may come from the finder's count, while the boxes are worked out here, so it is
    // held inside them. With 3 boxes an index of 4 becomes 2, and with none it becomes -1.
    if (hitPage == page)
        hitIndex = std::clamp(hitIndex, -1, static_cast<int>(pageHits.size()) - 1);
    // Multiplying leaves black text black and turns white paper into the colour, so the marks do
    // not cover the text.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (int index = 0; index < static_cast<int>(pageHits.size()); ++index) {
        const bool shown = hitPage == page && index == hitIndex;
        painter.fillRect(pageHits[static_cast<std::size_t>(index)],
                         shown ? QColor(255, 150, 40) : QColor(255, 235, 90));
        if (shown)
            hitOnImage = painter.transform().mapRect(pageHits[static_cast<std::size_t>(index)]);
    }
}

void ReportPreview::Private::paintChosenRows(QPainter& painter)
{
    // The choice belongs to one page. Other pages show no mark, and coming back shows it again
    // unless a choice was begun elsewhere meanwhile.
    if (chosenPage != page || chosen.isEmpty())
        return;
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const QRectF& row : chosen.chosenBoxes())
        painter.fillRect(row, QColor(170, 200, 255));
}

// The rows of the page shown, where they are, once a choice of them begins there.
void ReportPreview::Private::rowsOfPage()
{
    // On the same page the choice under way is kept. With no page shown both numbers are 0, so
    // nothing is read.
    if (chosenPage == page)
        return;
    chosen.setPage(document->pageTexts(page));
    chosenPage = page;
}

void ReportPreview::Private::pressOnPage(QPointF at, Qt::KeyboardModifiers modifiers)
{
    scroll->setFocus(Qt::MouseFocusReason);
    rowsOfPage();
    // The mouse gives image pixels, rowAt takes layout units. At 96 dpi and zoom 1, pixel 133.8
    // less the margin of 37.8 is 96 pixels, one inch, which is 300 units.
    chosen.press(chosen.rowAt(pageTransform.inverted().map(at)),
                 modifiers.testFlag(Qt::ShiftModifier));
    // Page, zoom and total are unchanged, so only this makes renderPage paint the new choice.
    ++hitsSerial;
    renderPage();
}

void ReportPreview::Private::dragOnPage(QPointF at)
{
    rowsOfPage();
    const int before = chosen.last() - chosen.first();
    const int first = chosen.first();
    chosen.dragTo(chosen.rowAt(pageTransform.inverted().map(at)));
    // A drag may send many moves inside one row. If the first row and the span are both as before,
    // so is the last, and nothing is painted again: rows 2 to 5 still have first 2 and span 3.
    if (chosen.first() == first && chosen.last() - chosen.first() == before)
        return;
    ++hitsSerial;
    renderPage();
}

void ReportPreview::Private::chooseAllRows()
{
    rowsOfPage();
    chosen.chooseAll();
    ++hitsSerial;
    renderPage();
}

// The rows chosen as the CSV's cells, tab-separated; with none chosen, the page's text, a line
// for each of its lines, the texts of a line apart by tabs.
QString ReportPreview::Private::textToCopy()
{
    if (page < 1)
        return {};
    if (chosenPage == page && !chosen.isEmpty()) {
        std::vector<QVariantList> rows = document->pageRows(page);
        // `last` is included, hence the 1 added below. Both ends are held to the rows read: rows 3
        // to 6 chosen, with 5 read, give the range 3 to 5, that is rows 3 and 4.
        const auto from = rows.begin() + std::min<qsizetype>(chosen.first(), rows.size());
        const auto to = rows.begin() + std::min<qsizetype>(chosen.last() + 1, rows.size());
        return CsvWriter::rowsAsText(request.report, document->keptFields(), {from, to});
    }
    return PageLines(document->pageTexts(page), layoutOfPages());
}

// Where a page's texts are drawn, measured once.
const ReportPageLayout& ReportPreview::Private::layoutOfPages()
{
    // The shared layout is measured at a fixed resolution from the report alone, so a change of
    // zoom or page does not make it stale.
    if (!pageLayout)
        pageLayout = std::make_unique<ReportPageLayout>(ReportPageLayout::shared(request.report));
    return *pageLayout;
}

void ReportPreview::Private::openFind()
{
    findBar->open();
    // Text still in the bar from an earlier search is sought again when the finder is not active.
    if (!finder->isActive() && !findBar->text().isEmpty())
        seek(findBar->text());
}

void ReportPreview::Private::seek(const QString& text)
{
    // Cleared before the finder starts, because firstHit shows its page only while hitPage is 0; a
    // leftover value would hold it back.
    hitPage = 0;
    hitIndex = -1;
    finder->find(text, page, pages);
    findBar->setCountText(findCountText());
    ++hitsSerial;
    renderPage();
}

void ReportPreview::Private::closeFind()
{
    finder->stop();
    hitPage = 0;
    hitIndex = -1;
    findBar->setCountText({});
    ++hitsSerial;
    renderPage();
    scroll->setFocus(Qt::OtherFocusReason);
}

// The first page found with an occurrence, from the page the reader was on: shown, unless the
// reader has gone to one already.
void ReportPreview::Private::firstHit(int found)
{
    if (hitPage == 0)
        showHit(found, 0);
}

// The next (or previous) occurrence after the one shown, or from the page on screen when none
// of its occurrences is shown; past the last page's, the first page's.
void ReportPreview::Private::stepHit(bool forward)
{
    if (!finder->isActive()) {
        openFind();
        return;
    }
    if (hitPage == page) {
        const int next = hitIndex + (forward ? 1 : -1);
        // With 3 occurrences the last index is 2: stepping on gives 3, stepping back from 0 gives
        // -1, and both fall through to the search for another page.
        if (next >= 0 && next < static_cast<int>(pageHits.size()))
            return showHit(page, next);
    } else if (!pageHits.empty()) {
        // The page has occurrences, but the one last shown is not on it, so the step begins here:
        // at the first going forward, at the last (-1) going back.
        return showHit(page, forward ? 0 : -1);
    }
    // A result of 0 or less leaves the view as it is.
    const int found = finder->nextPageWithHits(page, forward);
    if (found > 0)
        showHit(found, forward ? 0 : -1);
}

// Occurrence `index` of `found` (the last one for -1), on screen.
void ReportPreview::Private::showHit(int found, int index)
{
    hitPage = found;
    // For -1, a page with 3 occurrences gives index 2. The floor of 0 covers a page whose count is
    // 0, and paintHits holds the index again to the boxes it finds.
    hitIndex = index < 0 ? std::max(0, finder->hitsOn(found) - 1) : index;
    ++hitsSerial;
    // showPage does nothing for the page already shown, so that case must paint for itself. The
    // index and the serial are set before either call, because the painting reads them.
    if (found != page)
        q.showPage(found);
    else
        renderPage();
}

QString ReportPreview::Private::findCountText() const
{
    if (!finder->isActive())
        return {};
    // A failure comes first, in place of any count. While the run goes on, even a finished count
    // is only "até aqui", as more pages may come.
    if (!finder->failure().isEmpty())
        return QStringLiteral("A procura parou: %1").arg(finder->failure());
    const qint64 total = finder->total();
    const QString found =
        total == 0 ? QStringLiteral("Nenhuma ocorrência")
                   : CountText(total, QStringLiteral("ocorrência"), QStringLiteral("ocorrências"));
    if (finder->isCounting())
        return QStringLiteral("%1 até aqui, procurando…").arg(found);
    if (running)
        return QStringLiteral("%1 até aqui").arg(found);
    return found;
}

void ReportPreview::Private::updateControls()
{
    tools->zoomLabel->setText(q.zoomText());
    tools->pageTotal->setText(
        running || !document->isWhole()
            ? QStringLiteral("de %1%2").arg(brazil().toString(pages),
                                            running ? QStringLiteral("…") : QString())
            : QStringLiteral("de %1").arg(brazil().toString(pages)));
    // print and the exports refuse a running report themselves; the buttons also ask for at least
    // one page.
    for (QPushButton* output : {tools->print, tools->pdf, tools->csv, tools->xlsx})
        output->setEnabled(!running && pages > 0);
    tools->cancel->setEnabled(running);
    // The status text itself records that a cancel was asked. cancel() writes a text with this
    // beginning, and without the test the next refresh would put the reading count over it; change
    // both texts together.
    const bool cancelling = status->text().startsWith(QStringLiteral("Cancelando"));
    if (running && !cancelling && run && run->waitingForConnection())
        status->setText(QStringLiteral("Aguardando conexão livre no servidor do banco de dados "
                                       "(todas estão em uso)…"));
    else if (running && !cancelling)
        status->setText(
            QStringLiteral("Gerando o relatório... %1, %2.")
                .arg(CountText(rowsRead, QStringLiteral("registro lido"),
                               QStringLiteral("registros lidos")),
                     CountText(pages, QStringLiteral("página"), QStringLiteral("páginas"))));
    else if (!running)
        status->setText(ending);
}

QString ReportPreview::Private::askFile(const QString& extension, const QString& caption,
                                        const QString& filter)
{
    ExportFileDialog dialog(&q, caption, ExportStartPath(request.report.title, extension), filter);
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // `value` gives an empty string for an empty list, and exportTo treats an empty path as a
    // cancelled export.
    const QString path = dialog.selectedFiles().value(0);
    if (!path.isEmpty())
        RememberExportFolder(path);
    return path;
}

QSizeF ReportPreview::Private::pageSizeMm() const
{
    // A4 in millimetres, the page the shared layout is measured for; an image of another shape
    // would not match the body painted on it.
    const bool landscape = request.report.orientation == PageOrientation::Landscape;
    return landscape ? QSizeF(297.0, 210.0) : QSizeF(210.0, 297.0);
}

qreal ReportPreview::Private::screenDpi() const
{
    // 96 serves when the screen reports no resolution, since image sizes are worked out from this
    // value and 0 would give an empty image.
    return q.logicalDpiX() > 0 ? q.logicalDpiX() : 96.0;
}

} // namespace qr
