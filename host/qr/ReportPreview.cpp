#include "qr/ReportPreview.h"

#include "qr/CountText.h"
#include "qr/CsvWriter.h"
#include "qr/ExportFileDialog.h"
#include "qr/ExportFileName.h"
#include "qr/FilterHeader.h"
#include "qr/FreedMemory.h"
#include "qr/ReportError.h"
#include "qr/ReportPageLayout.h"
#include "qr/ReportRenderer.h"
#include "qr/XlsxExport.h"

#include "vcl/MdiPlacement.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace qr {

namespace {

constexpr int kPollMs = 100;
constexpr qreal kZoomStep = 1.25;
constexpr qreal kLeastZoom = 0.1;
constexpr qreal kMostZoom = 8.0;
constexpr qreal kMmPerInch = 25.4;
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

QMdiSubWindow* subWindowOf(QWidget* widget)
{
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(at))
            return window;
    }
    return nullptr;
}

// The title fit to be a file name.
} // namespace

ReportPreview::ReportPreview(ReportRequest request, QWidget* parent)
    : QWidget(parent), request_(std::move(request)),
      document_(std::make_shared<ReportDocument>(
          request_.report, FilterHeader::entries(request_.report, request_.params))),
      run_(std::make_unique<ReportRun>(request_.report, request_.dialect, request_.connection,
                                       request_.params))
{
    setWindowTitle(QStringLiteral("Visualizar: %1").arg(request_.report.title));
    setObjectName(QStringLiteral("frmVisualizar"));
    buildWindow();
    addShortcuts();
    run_->addSink(std::make_unique<ReportDocumentSink>(document_));
    connect(run_.get(), &ReportRun::progress, this, [this](qint64 rows) {
        rowsRead_ = rows;
        refresh();
    });
    connect(run_.get(), &ReportRun::finished, this, &ReportPreview::runFinished);
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, &ReportPreview::refresh);
    poll_->start(kPollMs);
    run_->start();
    updateControls();
}

ReportPreview::~ReportPreview()
{
    // Cancels a run under way and waits for its thread, which lets the document go.
    run_.reset();
    // Once the preview's pages and spool are gone too.
    QTimer::singleShot(0, qApp, &ReleaseFreedMemory);
}

ReportPreview* ReportPreview::open(ReportRequest request, QWidget* screen)
{
    auto* preview = new ReportPreview(std::move(request));
    preview->screenWindow_ = subWindowOf(screen);
    vcl::TApplication* application = vcl::Application();
    QMdiArea* area = application ? application->MdiArea() : nullptr;
    if (!area) {
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->resize(900, 700);
        preview->show();
        preview->fitToWidth();
        return preview;
    }
    QMdiSubWindow* window = area->addSubWindow(preview);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(preview->windowTitle());
    // The whole of the frame's area: the pages get the room, and no preview opens past its edge.
    vcl::MdiPlacement::fill(*window);
    window->show();
    area->setActiveSubWindow(window);
    preview->scroll_->setFocus(Qt::OtherFocusReason);
    preview->fitToWidth();
    return preview;
}

bool ReportPreview::isRunning() const
{
    return running_;
}

QString ReportPreview::zoomText() const
{
    return brazil().toString(zoom_ * 100.0, 'f', 1) + QLatin1Char('%');
}

QString ReportPreview::statusText() const
{
    return status_->text();
}

void ReportPreview::buildWindow()
{
    // A tool bar, which takes what does not fit into its extension's menu, so a narrow window
    // (tiled beside others) keeps every tool in reach; cancelling and closing stay in sight.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbrVisualizar"));
    bar->setAccessibleName(QStringLiteral("Ferramentas da visualização"));
    auto* ends = new QHBoxLayout;
    ends->addWidget(bar, 1);
    const auto button = [&](const QString& name, const QString& text, const QString& tip) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(name);
        made->setToolTip(tip);
        made->setFocusPolicy(Qt::TabFocus);
        bar->addWidget(made);
        return made;
    };
    print_ = button(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"),
                    QStringLiteral("Imprimir as páginas (Ctrl+P)"));
    pdf_ = button(QStringLiteral("btnPdf"), QStringLiteral("PDF"),
                  QStringLiteral("Gravar as páginas num arquivo PDF"));
    csv_ = button(QStringLiteral("btnCsv"), QStringLiteral("CSV"),
                  QStringLiteral("Gravar as linhas num arquivo CSV"));
    xlsx_ = button(QStringLiteral("btnXlsx"), QStringLiteral("XLSX"),
                   QStringLiteral("Gravar as linhas, os subtotais e o total numa planilha XLSX"));
    bar->addSeparator();
    QPushButton* smaller = button(QStringLiteral("btnMenosZoom"), QStringLiteral("−"),
                                  QStringLiteral("Diminuir (Ctrl+-)"));
    smaller->setAccessibleName(QStringLiteral("Diminuir o zoom"));
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("lblZoom"));
    bar->addWidget(zoomLabel_);
    QPushButton* larger = button(QStringLiteral("btnMaisZoom"), QStringLiteral("+"),
                                 QStringLiteral("Aumentar (Ctrl++)"));
    larger->setAccessibleName(QStringLiteral("Aumentar o zoom"));
    bar->addSeparator();
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("spnPagina"));
    pageBox_->setAccessibleName(QStringLiteral("Página"));
    pageBox_->setPrefix(QStringLiteral("Página "));
    // The page under way grouped as its count beside it ("Página 1.234", "de 25.001").
    pageBox_->setLocale(brazil());
    pageBox_->setGroupSeparatorShown(true);
    pageBox_->setRange(0, 0);
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    pageTotal_ = new QLabel(this);
    bar->addWidget(pageTotal_);
    const auto endButton = [&](const QString& name, const QString& text, const QString& tip) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(name);
        made->setToolTip(tip);
        made->setFocusPolicy(Qt::TabFocus);
        ends->addWidget(made);
        return made;
    };
    cancel_ = endButton(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"),
                        QStringLiteral("Parar o relatório e manter as páginas feitas (Esc)"));
    QPushButton* close = endButton(QStringLiteral("btnFechar"), QStringLiteral("Fechar"),
                                   QStringLiteral("Fechar a visualização (Esc, Ctrl+F4)"));

    scroll_ = new QScrollArea(this);
    scroll_->setAccessibleName(QStringLiteral("Página do relatório"));
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("lblPaginaVisualizada"));
    scroll_->setWidget(pageView_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblSituacao"));
    status_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ends);
    layout->addWidget(scroll_, 1);
    layout->addWidget(status_);

    connect(print_, &QPushButton::clicked, this, &ReportPreview::print);
    const auto exportsTo = [this](QPushButton* output, const QString& extension,
                                  const QString& kind, const QString& filter,
                                  bool (ReportPreview::*write)(const QString&)) {
        connect(output, &QPushButton::clicked, this, [=, this] {
            exportTo(askFile(extension, QStringLiteral("Exportar o relatório para %1").arg(kind),
                             filter),
                     write);
        });
    };
    exportsTo(pdf_, QStringLiteral("pdf"), QStringLiteral("PDF"),
              QStringLiteral("Arquivos PDF (*.pdf)"), &ReportPreview::exportPdf);
    exportsTo(csv_, QStringLiteral("csv"), QStringLiteral("CSV"),
              QStringLiteral("Arquivos CSV (*.csv)"), &ReportPreview::exportCsv);
    exportsTo(xlsx_, QStringLiteral("xlsx"), QStringLiteral("XLSX"),
              QStringLiteral("Planilhas do Excel (*.xlsx)"), &ReportPreview::exportXlsx);
    connect(smaller, &QPushButton::clicked, this, [this] { setZoom(zoom_ / kZoomStep); });
    connect(larger, &QPushButton::clicked, this, [this] { setZoom(zoom_ * kZoomStep); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int number) {
        if (number != page_)
            showPage(number);
    });
    connect(cancel_, &QPushButton::clicked, this, &ReportPreview::cancel);
    connect(close, &QPushButton::clicked, this, &ReportPreview::closeWindow);
}

void ReportPreview::addShortcuts()
{
    const auto key = [this](const QKeySequence& sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_PageDown), [this] { showPage(page_ + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { showPage(page_ - 1); });
    key(QKeySequence(Qt::Key_Home), [this] { showPage(1); });
    key(QKeySequence(Qt::Key_End), [this] { showPage(pages_); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { setZoom(zoom_ * kZoomStep); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { setZoom(zoom_ * kZoomStep); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { setZoom(zoom_ / kZoomStep); });
    key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    // Esc stops a run under way, and closes the preview once nothing runs.
    key(QKeySequence(Qt::Key_Escape), [this] {
        if (isRunning())
            cancel();
        else
            closeWindow();
    });
}

void ReportPreview::showPage(int number)
{
    const int shown = std::clamp(number, pages_ > 0 ? 1 : 0, pages_);
    if (shown == page_)
        return;
    page_ = shown;
    const QSignalBlocker quiet(pageBox_);
    pageBox_->setValue(page_);
    renderPage();
}

void ReportPreview::setZoom(qreal zoom)
{
    fitted_ = false;
    zoom_ = std::clamp(zoom, kLeastZoom, kMostZoom);
    updateControls();
    renderPage();
}

void ReportPreview::fitToWidth()
{
    const qreal across = scroll_->viewport()->width() - 2 * scroll_->frameWidth() - 8;
    const qreal pageDots = pageSizeMm().width() / kMmPerInch * screenDpi();
    if (across <= 0 || pageDots <= 0)
        return;
    zoom_ = std::clamp(across / pageDots, kLeastZoom, kMostZoom);
    fitted_ = true;
    updateControls();
    renderPage();
}

void ReportPreview::closeWindow()
{
    if (QMdiSubWindow* window = subWindowOf(this))
        window->close();
    else
        close();
}

void ReportPreview::cancel()
{
    if (!isRunning())
        return;
    run_->cancel();
    cancel_->setEnabled(false);
    status_->setText(QStringLiteral("Cancelando..."));
}

void ReportPreview::print()
{
    if (isRunning())
        return;
    QPrinter printer(QPrinter::HighResolution);
    ReportRenderer::preparePage(printer, request_.report.orientation);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir: %1").arg(request_.report.title));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        document_->paintAll(printer);
    } catch (const rtl::Exception& failure) {
        tell(failure.message());
    }
}

bool ReportPreview::exportPdf(const QString& path)
{
    if (isRunning())
        return false;
    QSaveFile file(path);
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
        {
            QPdfWriter writer(&file);
            writer.setResolution(kPdfResolution);
            writer.setTitle(request_.report.title);
            writer.setCreator(QStringLiteral("KSV"));
            ReportRenderer::preparePage(writer, request_.report.orientation);
            document_->paintAll(writer);
        }
        if (!file.commit())
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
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
        CsvWriter csv(request_.report, path);
        document_->replay(csv);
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
        XlsxExport xlsx(request_.report, FilterHeader::entries(request_.report, request_.params),
                        path);
        document_->replay(xlsx);
    } catch (const rtl::Exception& failure) {
        tell(failure.message());
        return false;
    }
    return true;
}

// The frame says where the file went, or that the export was cancelled (no file chosen); a
// failure has told its reason.
void ReportPreview::exportTo(const QString& path, bool (ReportPreview::*write)(const QString&))
{
    vcl::TApplication* application = vcl::Application();
    if (path.isEmpty()) {
        if (application)
            application->TellExportCancelled();
        return;
    }
    if (application)
        application->TellRunStarted();
    if ((this->*write)(path) && application)
        application->TellFileWritten(path);
}

void ReportPreview::closeEvent(QCloseEvent* event)
{
    if (isRunning())
        run_->cancel();
    // Back to the screen the report came from, which then reads what it shows again.
    QPointer<QMdiSubWindow> screen = screenWindow_;
    if (screen && screen->mdiArea()) {
        QPointer<QMdiArea> area = screen->mdiArea();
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
    if (fitted_)
        fitToWidth();
}

void ReportPreview::refresh()
{
    const int made = document_->pagesMade();
    if (made != pages_) {
        pages_ = made;
        pageBox_->setRange(pages_ > 0 ? 1 : 0, pages_);
        emit pagesChanged(pages_);
        if (page_ == 0 && pages_ > 0)
            showPage(1);
    }
    updateControls();
}

void ReportPreview::runFinished()
{
    running_ = false;
    poll_->stop();
    rowsRead_ = std::max(rowsRead_, run_->rowCount());
    const QString rows =
        CountText(rowsRead_, QStringLiteral("registro"), QStringLiteral("registros"));
    refresh();
    const QString made =
        CountText(pages_, QStringLiteral("página feita"), QStringLiteral("páginas feitas"));
    switch (run_->outcome()) {
    case ReportRun::Outcome::Succeeded:
        ending_ =
            QStringLiteral("Concluído: %1, %2.")
                .arg(rows, CountText(pages_, QStringLiteral("página"), QStringLiteral("páginas")));
        break;
    case ReportRun::Outcome::Cancelled:
        ending_ =
            QStringLiteral("Cancelado após %1: relatório incompleto, %2 até aqui.").arg(rows, made);
        break;
    default:
        ending_ = QStringLiteral("O relatório parou após %1: %2 Relatório incompleto, %3 até aqui.")
                      .arg(rows, run_->errorMessage(), made);
        tell(run_->errorMessage());
        break;
    }
    updateControls();
    renderPage();
    emit runEnded();
}

void ReportPreview::renderPage()
{
    if (page_ < 1)
        return;
    const int total = document_->isWhole() ? pages_ : 0;
    if (page_ == renderedPage_ && qFuzzyCompare(zoom_, renderedZoom_) && total == renderedTotal_)
        return;
    const qreal dpi = screenDpi() * zoom_;
    const QSizeF mm = pageSizeMm();
    QImage image(qRound(mm.width() / kMmPerInch * dpi), qRound(mm.height() / kMmPerInch * dpi),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / kMmPerInch * 1000.0));
    image.setDotsPerMeterY(qRound(dpi / kMmPerInch * 1000.0));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const qreal margin = ReportPageLayout::kMarginMm / kMmPerInch * dpi;
        painter.translate(margin, margin);
        document_->paintPage(page_, painter);
    }
    pageView_->setPixmap(QPixmap::fromImage(image));
    pageView_->resize(image.size());
    renderedPage_ = page_;
    renderedZoom_ = zoom_;
    renderedTotal_ = total;
}

void ReportPreview::updateControls()
{
    const bool running = isRunning();
    zoomLabel_->setText(zoomText());
    pageTotal_->setText(
        running || !document_->isWhole()
            ? QStringLiteral("de %1%2").arg(brazil().toString(pages_),
                                            running ? QStringLiteral("…") : QString())
            : QStringLiteral("de %1").arg(brazil().toString(pages_)));
    for (QPushButton* output : {print_, pdf_, csv_, xlsx_})
        output->setEnabled(!running && pages_ > 0);
    cancel_->setEnabled(running);
    if (running && !status_->text().startsWith(QStringLiteral("Cancelando")))
        status_->setText(
            QStringLiteral("Gerando o relatório... %1, %2.")
                .arg(CountText(rowsRead_, QStringLiteral("registro lido"),
                               QStringLiteral("registros lidos")),
                     CountText(pages_, QStringLiteral("página"), QStringLiteral("páginas"))));
    else if (!running)
        status_->setText(ending_);
}

QString ReportPreview::askFile(const QString& extension, const QString& caption,
                               const QString& filter)
{
    ExportFileDialog dialog(this, caption, ExportStartPath(request_.report.title, extension),
                            filter);
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString path = dialog.selectedFiles().value(0);
    if (!path.isEmpty())
        RememberExportFolder(path);
    return path;
}

QSizeF ReportPreview::pageSizeMm() const
{
    const bool landscape = request_.report.orientation == PageOrientation::Landscape;
    return landscape ? QSizeF(297.0, 210.0) : QSizeF(210.0, 297.0);
}

qreal ReportPreview::screenDpi() const
{
    return logicalDpiX() > 0 ? logicalDpiX() : 96.0;
}

} // namespace qr
