#pragma once

#include "qr/ReportDocument.h"
#include "qr/ReportRequest.h"

#include <QWidget>

#include <memory>

namespace qr {

class PreviewDrill;
struct OutlineEntry;

// The report's preview, a window of its own ("Visualizar: <title>", an MDI child of the host's
// frame when there is one) that runs the report and shows its pages while they are made. The
// pages come from the run's ReportDocument: the rows are kept in its spool and only the page on
// screen is painted, so memory does not grow with the rows, and a repaint, a zoom or another page
// never reads the database again. Printing and exporting from it use the rows it holds, once the
// run is over. "Cancelar" (or Esc) stops the run and keeps the pages made, marked incomplete;
// closing the window during the run cancels it.
//
// Keys: PgUp/PgDn, Home/End, Ctrl++ and Ctrl+-, Ctrl+P; F9 shows or hides the map of the
// report's groups beside the pages (PreviewOutline), where Enter or a click goes to a group's
// page; Esc cancels a run under way and closes the preview once nothing runs ("Fechar" does too;
// in the frame, Ctrl+F4 closes it). Ctrl+F
// opens the find bar, which seeks a text over every page made, the run going on or not, and
// highlights its occurrences; F3 and Shift+F3 go to the next and the previous one. In the
// preview of a report with a drill (a summary), a double-click on one of the drill's groups, or
// Down/Up to mark one and Enter, opens its detail in a new preview (PreviewDrill, DrillRequest).
// Ctrl+0 and Ctrl+9 fit the page to the width or whole; the zoom chosen is kept for the
// operator (vcl::TApplication::PreviewZoom). A press on a row of data chooses it, a drag or
// Shift+press more, Ctrl+A every row of the page; Ctrl+C copies them (or the page's text).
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

    const ReportDocument& document() const;
    // Until the run's end has been taken in (pages, status).
    bool isRunning() const;
    int pageCount() const;
    int currentPage() const;
    // The zoom as a fraction of the page's real size on this screen.
    qreal zoom() const;
    QString zoomText() const;
    QString statusText() const;

    void showPage(int number);
    // The page of a group's header, scrolled to the header (`top` down the page's body, in the
    // shared layout's units).
    void showGroup(int page, double top);
    bool isOutlineShown() const;
    void setOutlineShown(bool shown);
    // The detail of one of the drill's groups, in a new preview titled with the group that goes
    // back to this one when it closes; null, the refusal told, when the drill would not narrow
    // the filter (DrillRequest).
    ReportPreview* drill(const OutlineEntry& group);
    // The drill's targets on the pages; null when the report has no drill.
    PreviewDrill* drillControl() const;
    void setZoom(qreal zoom);
    // "Ajustar à largura", "Página inteira": the zoom follows the view's room from then on.
    void fitToWidth();
    void fitWholePage();
    // Ctrl+C: the rows chosen on the page shown as tab-separated lines, their cells as the CSV
    // writes them; with no row chosen, the page's text.
    void copy();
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
    // The page on screen holds the occurrence of the text sought that the preview went to.
    void hitShown(int page);
    void drillOpened(qr::ReportPreview* detail);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace qr
