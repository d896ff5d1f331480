#pragma once

#include <QSizeF>
#include <QString>

namespace qr {

// The preview's zoom: a step chosen (a fraction of the page's real size), or a fit the view's
// room decides, to its width ("Ajustar à largura") or to the whole page ("Página inteira"),
// made again whenever the room changes. kept()/restore() write and read the choice as one word,
// for the operator's settings.
class PreviewZoom {
public:
    enum class Fit { None, Width, Page };
    static constexpr qreal kStep = 1.25;
    static constexpr qreal kLeast = 0.1;
    static constexpr qreal kMost = 8.0;

    qreal zoom() const { return zoom_; }
    Fit fit() const { return fit_; }
    void setZoom(qreal zoom);
    void setFit(Fit fit) { fit_ = fit; }
    // The fit's zoom for a view with `room` (pixels) showing a page of `page` pixels at 100 %;
    // false, the zoom left as it was, when there is no fit or nothing to fit in.
    bool fitInto(QSizeF room, QSizeF page);

    // "largura", "pagina" or the zoom ("1.25"); restore takes any other word as a fit to width.
    QString kept() const;
    void restore(const QString& kept);

private:
    qreal zoom_ = 1.0;
    Fit fit_ = Fit::Width;
};

} // namespace qr
