#!/usr/bin/env python3
"""Draws the screen's two images and writes them as device-independent bitmaps.

calendar.bmp: 16 x 16, 16 bits per pixel, 5-5-5 with bit-field masks. A white calendar page with a
dark grey frame in the upper right showing "12" in dark red, a black arrow pointing down at the
lower left over the page's corner, on light grey.

lookup.bmp: 32 x 16, 32 bits per pixel, two 16 x 16 images side by side: a hand in yellow and white
with a cyan cuff, outlined in black, pointing right at a column of short black bars, the bar at the
fingertip red; then the same drawing in grey and white for the disabled state. The background is
olive, the colour of the bottom-left pixel, which the lookup button draws transparent.

Run: tools/images/draw_images.py screen/images
"""
import struct
import sys
from pathlib import Path

CALENDAR = [
    "....DDDDDDDDDDDD",
    "....DRRRRRRRRRRD",
    "....DDDDDDDDDDDD",
    "....DWWWWWWWWWWD",
    "....DWWMWWMMMWWD",
    "....DWMMWWWWMWWD",
    "....DWWMWWMMMWWD",
    "....DWWMWWMWWWWD",
    "....DWMMMWMMMWWD",
    "....DWWWWWWWWWWD",
    "KKKKKKKWWWWWWWWD",
    ".KKKKKDDDDDDDDDD",
    "..KKK...........",
    "...K............",
    "................",
    "................",
]
CALENDAR_COLOURS = {
    ".": (192, 192, 192),  # light grey background
    "D": (128, 128, 128),  # dark grey frame
    "W": (255, 255, 255),  # the page
    "M": (128, 0, 0),      # the number, dark red
    "R": (128, 0, 0),      # the page's top band
    "K": (0, 0, 0),        # the arrow
}

HAND = [
    "................",
    "..............KK",
    "................",
    "..............KK",
    "................",
    "..............KK",
    ".KKK.KKKKKKK....",
    "KCCKKYYYYYYYK.RR",
    "KCCKYWKKKKKK....",
    "KCCKYYYWK.....KK",
    "KCCKYWKKK.......",
    "KCCKYYYWK.....KK",
    "KCCKYWKKK.......",
    "KCCKYYYK......KK",
    ".KKKKKK.........",
    "................",
]
OLIVE = (128, 128, 0)
HAND_COLOURS = {
    ".": OLIVE, "K": (0, 0, 0), "Y": (255, 255, 0), "W": (255, 255, 255),
    "C": (0, 255, 255), "R": (255, 0, 0),
}
HAND_DISABLED = {
    ".": OLIVE, "K": (128, 128, 128), "Y": (192, 192, 192), "W": (255, 255, 255),
    "C": (255, 255, 255), "R": (128, 128, 128),
}


def file_header(pixel_offset, size):
    return b"BM" + struct.pack("<IHHI", size, 0, 0, pixel_offset)


def info_header(width, height, bits, compression, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image_size,
                       3780, 3780, 0, 0)


def bmp16(rows, colours):
    width, height = len(rows[0]), len(rows)
    stride = (width * 2 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for ch in row:
            r, g, b = colours[ch]
            line += struct.pack("<H", ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
        pixels += line + b"\0" * (stride - len(line))
    masks = struct.pack("<III", 0x7C00, 0x03E0, 0x001F)
    offset = 14 + 40 + len(masks)
    return (file_header(offset, offset + len(pixels)) +
            info_header(width, height, 16, 3, len(pixels)) + masks + bytes(pixels))


def bmp32(rows, colour_of):
    width, height = len(rows[0]), len(rows)
    pixels = bytearray()
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b = colour_of(x, y)
            pixels += bytes((b, g, r, 0))
    offset = 14 + 40
    return (file_header(offset, offset + len(pixels)) +
            info_header(width, height, 32, 0, len(pixels)) + bytes(pixels))


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    (out / "calendar.bmp").write_bytes(bmp16(CALENDAR, CALENDAR_COLOURS))
    lookup_rows = [row + row for row in HAND]

    def colour_of(x, y):
        palette = HAND_COLOURS if x < 16 else HAND_DISABLED
        return palette[HAND[y][x % 16]]

    (out / "lookup.bmp").write_bytes(bmp32(lookup_rows, colour_of))


if __name__ == "__main__":
    main()
