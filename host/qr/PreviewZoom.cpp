/*
 * Holds the zoom factor and the fit that may drive it, limits the factor to its bounds, and turns
 * the choice into a word and back.
 */
#include "qr/PreviewZoom.h"

#include <algorithm>

namespace qr {

namespace {

const QString kWidth = QStringLiteral("largura");
const QString kPage = QStringLiteral("pagina");

} // namespace

void PreviewZoom::setZoom(qreal zoom)
{
    zoom_ = std::clamp(zoom, kLeast, kMost);
    fit_ = Fit::None;
}

bool PreviewZoom::fitInto(QSizeF room, QSizeF page)
{
    if (fit_ == Fit::None || room.width() <= 0 || page.width() <= 0 || page.height() <= 0)
        return false;
    qreal fitted = room.width() / page.width();
    if (fit_ == Fit::Page) {
        if (room.height() <= 0)
            return false;
        // The tighter side decides: room 800 x 600 for a page of 1000 x 1500 gives 0.8 and 0.4, so
        // 0.4.
        fitted = std::min(fitted, room.height() / page.height());
    }
    zoom_ = std::clamp(fitted, kLeast, kMost);
    return true;
}

QString PreviewZoom::kept() const
{
    switch (fit_) {
    case Fit::Width:
        return kWidth;
    case Fit::Page:
        return kPage;
    case Fit::None:
        break;
    }
    return QString::number(zoom_, 'f', 4);
}

void PreviewZoom::restore(const QString& kept)
{
    bool number = false;
    const qreal zoom = kept.toDouble(&number);
    if (number && zoom > 0)
        return setZoom(zoom);
    // Zero and negative numbers end here too; the factor itself changes at the next fitInto.
    fit_ = kept == kPage ? Fit::Page : Fit::Width;
}

} // namespace qr
