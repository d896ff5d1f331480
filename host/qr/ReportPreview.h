#pragma once

#include "qr/ReportDocument.h"
#include "qr/ReportRequest.h"
#include "qr/ReportRun.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QMdiSubWindow;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace qr {

// The report's preview, a window of its own ("Visualizar: <title>", an MDI child of the host's
// frame when there is one) that runs the report and shows its pages while they are made. The
// pages come from the run's ReportDocument: the rows are kept in its spool and only the page on
// screen is painted, so memory does not grow with the rows, and a repaint, a zoom or another page
// never reads the database again. Printing and exporting from it use the rows it holds, once the
// run is over. "Cancelar" (or Esc) stops the run and keeps the pages made, marked incomplete;
// closing the window during the run cancels it.
//
// Keys: PgUp/PgDn, Home/End, Ctrl++ and Ctrl+-, Ctrl+P; Esc cancels a run under way and closes
// the preview once nothing runs ("Fechar" does too; in the frame, Ctrl+F4 closes it).
//
// The preview owns its run and shares the run's document; the screen it was opened for is only
// watched (it may go first).
class ReportPreview : public QWidget {
    Q_OBJECT

public:
    ReportPreview(ReportRequest request, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // A preview of the report for `screen`, shown and running; owned by its window, which goes
    // when it is closed. Going back to the screen activates it again.
    static ReportPreview* open(ReportRequest request, QWidget* screen);

    const ReportDocument& document() const { return *document_; }
    // Until the run's end has been taken in (pages, status).
    bool isRunning() const;
    int pageCount() const { return pages_; }
    int currentPage() const { return page_; }
    // The zoom as a fraction of the page's real size on this screen.
    qreal zoom() const { return zoom_; }
    QString zoomText() const;
    QString statusText() const;

    void showPage(int number);
    void setZoom(qreal zoom);
    void fitToWidth();
    void cancel();
    // Closes the preview's window (its MDI child in the frame), which cancels a run under way.
    void closeWindow();
    void print();
    // The rows shown, to a file; false when it could not be written (the reason told).
    bool exportPdf(const QString& path);
    bool exportCsv(const QString& path);
    bool exportXlsx(const QString& path);

signals:
    void pagesChanged(int pages);
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    void addShortcuts();
    void refresh();
    void runFinished();
    void renderPage();
    void updateControls();
    QString askFile(const QString& extension, const QString& caption, const QString& filter);
    void exportTo(const QString& path, bool (ReportPreview::*write)(const QString&));
    QSizeF pageSizeMm() const;
    qreal screenDpi() const;

    ReportRequest request_;
    std::shared_ptr<ReportDocument> document_;
    std::unique_ptr<ReportRun> run_;
    QPointer<QMdiSubWindow> screenWindow_;
    QTimer* poll_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* csv_ = nullptr;
    QPushButton* xlsx_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int pages_ = 0;
    int page_ = 0;
    int renderedPage_ = 0;
    int renderedTotal_ = -1;
    qreal renderedZoom_ = 0.0;
    qreal zoom_ = 1.0;
    bool fitted_ = true;
    bool running_ = true; // until the run's end is heard
    qint64 rowsRead_ = 0;
    QString ending_; // why the run is over, once it is
};

} // namespace qr
