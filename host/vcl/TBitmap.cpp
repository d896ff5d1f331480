/*
 * Decodes BMP bytes into an image and keeps both; the bytes are stored only after decoding
 * succeeds, so a bitmap never holds bytes without their image.
 */
#include "vcl/TBitmap.h"

#include "rtl/Exception.h"

namespace vcl {

TBitmap TBitmap::fromBmp(const QByteArray& bytes)
{
    TBitmap bitmap;
    if (bytes.isEmpty())
        return bitmap;
    if (!bitmap.image_.loadFromData(bytes, "BMP"))
        throw rtl::Exception(QStringLiteral("Imagem inválida: não é um bitmap reconhecido."));
    bitmap.bytes_ = bytes;
    return bitmap;
}

QImage TBitmap::transparentImage() const
{
    if (image_.isNull())
        return {};
    QImage result = image_.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque here and in the comparison below, so pixels match by colour alone.
    const QRgb key = result.pixel(0, result.height() - 1) | 0xFF000000u;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
        }
    }
    return result;
}

} // namespace vcl
