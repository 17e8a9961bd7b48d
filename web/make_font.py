#!/usr/bin/python3
"""The page's font: the glyphs the program can show, from DejaVu Sans Mono.

Usage: make_font.py FONT CODEPOINTS OUT.woff2

CODEPOINTS holds one hexadecimal code point a line. The line and block
characters (U+2500-U+259F, the shades left alone) are drawn a little past the
top and the bottom of their cell: the terminal's rows are a rounded number of
pixels (of device pixels, on a phone's screen), the font's line is not, and
each row clips what it draws, so a glyph that reaches past both edges fills
its row whole instead of leaving a seam at one of them.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

OVERSHOOT = 260  # font units (of 2048) added above the top and below the bottom
TOP = 1880       # points at or above this lie on the cell's top edge
BOTTOM = -500    # points at or below this lie on its bottom edge


def main(font_path, codepoints_path, out_path):
    codepoints = [int(line, 16) for line in open(codepoints_path) if line.strip()]
    font = TTFont(font_path)
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = []
    options.hinting = False
    options.name_IDs = [0, 1, 2]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)

    cmap = font.getBestCmap()
    glyf = font["glyf"]
    for code, name in cmap.items():
        if not (0x2500 <= code <= 0x259F) or 0x2591 <= code <= 0x2593:
            continue
        glyph = glyf[name]
        if glyph.isComposite() or glyph.numberOfContours <= 0:
            continue
        coords = glyph.coordinates
        for i, (x, y) in enumerate(coords):
            if y >= TOP:
                coords[i] = (x, y + OVERSHOOT)
            elif y <= BOTTOM:
                coords[i] = (x, y - OVERSHOOT)
        glyph.recalcBounds(glyf)
    font["name"].setName("Ravudivu", 1, 3, 1, 0x409)
    font.save(out_path)


if __name__ == "__main__":
    main(*sys.argv[1:])
