/*
 * Builds a whole BMP file in memory: file header, info header, colour masks for 16 bits per pixel,
 * then the pixel rows. write() works out the sizes first because the headers that precede the
 * pixels hold them. Multi-byte header fields go through put16 and put32, which fix little-endian
 * order whatever the host's own order is.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QtEndian>

// Writes an image as a device-independent bitmap of the two kinds definitions hold: 16 bits per
// pixel with 5-5-5 bit-field masks, or 32 bits per pixel. Rows bottom-up, as BMP files store them.
namespace bmp {

inline void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline QByteArray write(const QImage& image, int bitsPerPixel)
{
    const bool bitFields = bitsPerPixel == 16;
    // Rows are padded to a multiple of four bytes: 3 pixels at 16 bits take 6 bytes, and (6 + 3) &
    // ~3 gives 8.
    const int stride = ((image.width() * bitsPerPixel / 8) + 3) & ~3;
    // The masks sit between headers and pixels, so they move the pixel offset from 54 to 66.
    const int headerSize = 14 + 40 + (bitFields ? 12 : 0);
    const int pixelBytes = stride * image.height();
    QByteArray out("BM");
    put32(out, quint32(headerSize + pixelBytes));
    put32(out, 0);
    put32(out, quint32(headerSize));
    put32(out, 40);
    put32(out, quint32(image.width()));
    put32(out, quint32(image.height()));
    put16(out, 1);
    put16(out, quint16(bitsPerPixel));
    put32(out, bitFields ? 3 : 0);
    put32(out, quint32(pixelBytes));
    put32(out, 3780);
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    if (bitFields) {
        put32(out, 0x7C00);
        put32(out, 0x03E0);
        put32(out, 0x001F);
    }
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Channels keep their top five bits: red 255 becomes 31, and 31 << 10 is 0x7C00, the
            // full red mask.
            if (bitFields)
                put16(row,
                      quint16(((c.red() >> 3) << 10) | ((c.green() >> 3) << 5) | (c.blue() >> 3)));
            else
                row.append(char(c.blue()))
                    .append(char(c.green()))
                    .append(char(c.red()))
                    .append('\0');
        }
        row.append(QByteArray(stride - row.size(), '\0'));
        out.append(row);
    }
    return out;
}

} // namespace bmp
