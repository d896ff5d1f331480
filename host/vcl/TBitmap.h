#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>

namespace vcl {

// A device-independent bitmap as a definition stores it: the bytes of a BMP file (16-bit with
// bit-field masks and 32-bit among them). Value type; the empty bitmap is valid.
class TBitmap {
public:
    TBitmap() = default;
    // Throws rtl::Exception when the bytes are not a bitmap this reader understands.
    static TBitmap fromBmp(const QByteArray& bytes);

    bool isEmpty() const { return bytes_.isEmpty(); }
    const QByteArray& bytes() const { return bytes_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    // The pixels as stored.
    const QImage& image() const { return image_; }
    // The pixels with every pixel of the bottom-left pixel's colour made transparent.
    QImage transparentImage() const;

    friend bool operator==(const TBitmap& a, const TBitmap& b) { return a.bytes_ == b.bytes_; }

private:
    QByteArray bytes_;
    QImage image_;
};

} // namespace vcl

Q_DECLARE_METATYPE(vcl::TBitmap)
