#!/usr/bin/env python3
"""Builds the editor's fonts at build time.

icons GLYPHS.json OUT.ttf
    The icon font: each glyph's SVG path data, on a square of the font's
    advance with y pointing down, becomes a TrueType outline at its
    private-use code point. Contours nested an odd number of times are holes.
truetype IN.otf OUT.ttf
    A text font with cubic (CFF) outlines rewritten with quadratic ones, so
    that the editor ships it as the TrueType file its look names.
"""
import json
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import parse_path
from fontTools.ttLib import TTFont, newTable

# Curves become quadratic within this many font units.
MAX_ERROR = 1.0


def split_contours(recording):
    """The recording's operations, one list per contour."""
    contours, current = [], []
    for operation, points in recording.value:
        current.append((operation, points))
        if operation in ("closePath", "endPath"):
            contours.append(current)
            current = []
    if current:
        contours.append(current)
    return contours


def outline_points(contour):
    return [point for _, points in contour for point in points]


def signed_area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2.0


def inside(point, polygon):
    x, y = point
    result = False
    for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            result = not result
    return result


def replay(contour, pen):
    for operation, points in contour:
        getattr(pen, operation)(*points)


def icon_glyph(path_data, advance):
    recording = RecordingPen()
    # SVG's y grows downwards, the font's upwards; the baseline sits at the
    # square's bottom, a fifth below the icon's centre line.
    flip = TransformPen(recording, (1, 0, 0, -1, 0, advance * 0.8))
    parse_path(path_data, flip)
    contours = split_contours(recording)
    polygons = [outline_points(c) for c in contours]
    pen = TTGlyphPen(None)
    quadratic = Cu2QuPen(pen, MAX_ERROR, reverse_direction=False)
    for index, contour in enumerate(contours):
        depth = sum(1 for other, polygon in enumerate(polygons)
                    if other != index and inside(polygons[index][0], polygon))
        hole = depth % 2 == 1
        # TrueType fills clockwise outer contours (negative area, y up) and
        # leaves counter-clockwise holes.
        clockwise = signed_area(polygons[index]) < 0
        target = ReverseContourPen(quadratic) if clockwise == hole else quadratic
        replay(contour, target)
    return pen.glyph()


def build_icons(source, output):
    with open(source, encoding="utf-8") as file:
        description = json.load(file)
    family = description["family"]
    advance = description["advance"]
    order = [".notdef", "space"]
    glyphs = {".notdef": TTGlyphPen(None).glyph(), "space": TTGlyphPen(None).glyph()}
    cmap = {0x20: "space"}
    metrics = {".notdef": (advance, 0), "space": (advance, 0)}
    for code, entry in sorted(description["glyphs"].items()):
        name = "uni" + code.upper()
        order.append(name)
        glyphs[name] = icon_glyph(entry["d"], advance)
        cmap[int(code, 16)] = name
        bounds = glyphs[name]
        metrics[name] = (advance, 0)
    builder = FontBuilder(advance, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    for name in order:
        glyph = glyphs[name]
        glyph.recalcBounds(builder.font["glyf"])
        metrics[name] = (advance, getattr(glyph, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=int(advance * 0.8), descent=-int(advance * 0.2))
    builder.setupNameTable({"familyName": family, "styleName": "Regular",
                            "copyright": "Icons drawn for Morv V; GPL-3.0 like the rest of the product"})
    builder.setupOS2(sTypoAscender=int(advance * 0.8), sTypoDescender=-int(advance * 0.2), sTypoLineGap=0,
                     usWinAscent=int(advance * 0.8), usWinDescent=int(advance * 0.2))
    builder.setupPost()
    builder.save(output)


def build_truetype(source, output):
    font = TTFont(source)
    if "CFF " not in font:
        font.save(output)
        return
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, MAX_ERROR, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    font["maxp"] = newTable("maxp")
    font["maxp"].tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(font["maxp"], field, 0)
    font["maxp"].maxZones = 1
    font["post"].formatType = 2.0
    font["post"].extraNames = []
    font["post"].mapping = {}
    font["post"].glyphOrder = order
    font.sfntVersion = "\x00\x01\x00\x00"
    font.save(output)


def main(arguments):
    if len(arguments) != 4 or arguments[1] not in ("icons", "truetype"):
        sys.stderr.write(__doc__)
        return 2
    if arguments[1] == "icons":
        build_icons(arguments[2], arguments[3])
    else:
        build_truetype(arguments[2], arguments[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
