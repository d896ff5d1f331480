#pragma once

#include "qr/GroupEngine.h"
#include "qr/PageText.h"
#include "qr/ReportDefinition.h"
#include "qr/ReportPageLayout.h"
#include "qr/ShapedTextCache.h"

#include <QFont>
#include <QList>
#include <QStringList>

class QFontMetricsF;
class QPainter;

namespace qr {

// Lays the group events of a report out on pages of the shared layout, and paints the pages its
// target asks for. Each page starts with the title, "Página X de Y" ("de …" while Y is not
// known), the time of printing, the filter block, the column headings and the headers of the
// groups still open ("(continuação)"). A group header never stands alone at a page's foot.
//
// The report, the filter entries, the target and the engine are the caller's, held by reference,
// and must outlive the composer; each page's painter is the target's.
class PageComposer : public GroupEvents {
public:
    class Target {
    public:
        virtual ~Target() = default;
        // Page `number` begins: the painter to paint it with, its units the shared layout's, or
        // null to lay it out unpainted.
        virtual QPainter* startPage(int number) = 0;
        // For a page laid out unpainted: true when the target reads what the page would draw,
        // each text told to `text` in the order it is drawn.
        virtual bool readsTexts(int /*number*/) const { return false; }
        virtual void text(const PageText& /*drawn*/) {}
    };

    PageComposer(const ReportDefinition& report, const QStringList& filterEntries,
                 const QString& printedAt, Target& target);

    // The engine whose open groups a page repeats.
    void setEngine(const GroupEngine& engine) { engine_ = &engine; }
    // 0 while the count is not known.
    void setPageTotal(int total) { pageTotal_ = total; }
    // The text a page's header numbers it with: "Página 3 de 25.001", "de …" for a total of 0.
    // Every page tells it first, before its other texts.
    static QString pageNumberText(int page, int total);
    // Starts page `number` (1, or where a page index takes up the report again).
    void begin(int number = 1);
    int page() const { return page_; }
    // Starts page `number` with the page header alone (title, page number, time of printing,
    // filter block), for a page whose body is not the report's rows (a chart): the page's
    // painter, null when it is laid out unpainted. The body goes under bodyTop().
    QPainter* startHeaderPage(int number);
    qreal bodyTop() const { return y_; }
    const ReportPageLayout& layout() const { return layout_; }

private:
    using Face = ReportPageLayout::Face;

    // The engine's events, told to the composer as a GroupEvents receiver only.
    void groupStarted(qsizetype level, const QString& shown) override;
    void detail(const QVariantList& values) override;
    void groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums) override;
    void noRows() override;
    void grandTotal(const QList<Amount>& sums) override;

    void startPage(int number);
    void openPage(int number);
    void ensureRoom(qreal height);
    void drawPageHeader();
    void drawFilter();
    void drawColumnHeadings();
    void drawGroupHeader(qsizetype level, const QString& shown);
    void drawSums(const QString& label, const QStringList& fields, const QList<Amount>& sums,
                  qreal indent);
    void drawRule();
    void drawSumRule(qsizetype column);
    void scaleFonts(int deviceDpi);
    void use(Face face);
    void drawElided(const QRectF& box, Qt::Alignment alignment, const QString& text);
    void drawWhole(const QRectF& box, Qt::Alignment alignment, const QString& text);
    void drawPlain(const QRectF& box, Qt::Alignment alignment, const QString& text);
    // Whether the page under way is painted or its texts read.
    bool drawing() const { return painter_ || reading_; }
    bool told(const QRectF& box, Qt::Alignment alignment, const QString& text);
    bool drawShaped(const QRectF& box, Qt::Alignment alignment, const QString& text);

    const ReportDefinition& report_;
    const QStringList& filterEntries_;
    const QString printedAt_;
    Target& target_;
    const ReportPageLayout layout_;
    const ValueFormatter formatter_;
    const GroupEngine* engine_ = nullptr;
    QPainter* painter_ = nullptr; // of the page under way, when it is painted
    bool reading_ = false;        // the page under way's texts are told to the target
    int rowsOnPage_ = 0;          // the rows of data the page under way holds so far
    int row_ = -1;                // the row whose cells are drawn, -1 outside one
    const QFontMetricsF* metrics_ = nullptr;
    Face face_ = Face::Body; // the painter's
    ShapedTextCache shapes_;
    QList<QFont> paintFonts_; // by Face, for the painter's device
    int fontsDpi_ = 0;
    qreal y_ = 0.0;
    int page_ = 0;
    int pageTotal_ = 0;
};

} // namespace qr
