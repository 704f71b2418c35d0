#!/usr/bin/env python3
# make-shapes.py: writes the shape sampler (shapes.apt, shapes.gbr, shapes-quarter.gbr).
#
# shapes.gbr shows every standard aperture shape as a flash, straight strokes of round and
# square apertures, full-circle arcs and regions (filled or hatched, with arcs, several
# contours, a contour that starts with D01). shapes-quarter.gbr holds arcs and a region for
# the quarter-circle arc setting. Both are RS-274D in the program's default input format:
# millimetres, leading zeros suppressed, absolute, 3.3 digits (X10000 is 10.000 mm), with
# their apertures in shapes.apt, a table file of 990 fixed records of 37 bytes:
#   length of the shape text (1 byte), shape text in code page 932 (15 bytes),
#   length of the size text (1 byte), size text (20 bytes); record k is D code k + 9.
# Run it from anywhere; it writes beside itself. The output is deterministic.

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from aperture_table import table_file_bytes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# D code -> (shape text, size text in mm, what it shows)
APERTURES = {
    10: ("丸", "3", "round flash"),
    11: ("正方形", "3", "square flash"),
    12: ("長方形", "5-2.5", "rectangle flash"),
    13: ("楕円形", "5-2.5", "oblong flash, lying"),
    14: ("楕円形", "2.5-5", "oblong flash, standing"),
    15: ("キリ穴", "3-1.5", "drill hole: two rings"),
    16: ("トンボ", "0", "register mark (fixed size)"),
    17: ("ザグリ", "0", "counterbore (fixed size)"),
    18: ("サーマル×", "6-4-0.6", "thermal, diagonal gaps"),
    19: ("サーマル＋", "6-4", "thermal, gaps on the axes, default gap 0.5"),
    20: ("サーマル×", "12-11.6-0.4", "thin thermal: lengthened gaps"),
    21: ("丸ドーナツ", "6-3", "round donut, round hole"),
    22: ("丸ドーナツ", "6-3-1.5", "round donut, rectangular hole"),
    23: ("角ドーナツ", "6-4-3", "square donut, round hole"),
    24: ("角ドーナツ", "6-4-3-1.5", "square donut, rectangular hole"),
    25: ("楕円ドーナツ", "8-4-2", "oblong donut"),
    26: ("丸", "0.5", "round strokes"),
    27: ("正方形", "1", "square strokes"),
    28: ("正方形", "0", "square of side 0: a hairline"),
    29: ("丸", "0.3", "arcs"),
}




def num(mm):
    """A length in mm as a 3.3 integer with leading zeros suppressed (10 mm -> 10000)."""
    return str(round(mm * 1000))


# Every position is shifted by this much, so that no coordinate is written as 0 (a zero
# does not count towards the extents of a file).
ORIGIN = 5.0


def pos(v):
    return num(v + ORIGIN)


class Gerber:
    def __init__(self, title):
        self.lines = []
        self.comment(title)
        self.comment("RS-274D, mm, 3.3 digits, leading zeros suppressed, absolute")
        self.comment("Apertures: shapes.apt")

    def comment(self, text):
        assert "*" not in text
        self.lines.append("G04 %s*" % text)

    def add(self, text):
        self.lines.append(text + "*")

    def select(self, dcode):
        self.add("G54D%d" % dcode)

    def move(self, x, y):
        self.add("X%sY%sD02" % (pos(x), pos(y)))

    def line(self, x, y):
        self.add("G01X%sY%sD01" % (pos(x), pos(y)))

    def flash(self, x, y):
        self.add("X%sY%sD03" % (pos(x), pos(y)))

    def arc(self, g, x, y, i, j):
        """G02 (clockwise) or G03 to (x, y); i, j the centre's offset from the start."""
        words = "G%02dX%sY%s" % (g, pos(x), pos(y))
        if i is not None:
            words += "I%s" % num(i)
        if j is not None:
            words += "J%s" % num(j)
        self.add(words + "D01")

    def text(self):
        return "\n".join(self.lines + ["M02*"]) + "\n"


def flashes(f):
    f.comment("Flashes of every standard shape: top row, then the donuts")
    row1 = [(10, 10), (11, 22), (12, 34), (13, 48), (14, 60), (15, 72), (16, 88), (17, 108),
            (18, 126), (19, 142), (20, 162)]
    for d, x in row1:
        f.select(d)
        f.flash(x, 190)
    for d, x in [(21, 10), (22, 24), (23, 38), (24, 52), (25, 68)]:
        f.select(d)
        f.flash(x, 172)


def strokes(f):
    f.comment("Round strokes: a zigzag and a stroke of length 0, a dot")
    f.select(26)
    f.move(10, 145)
    for x, y in [(30, 160), (50, 145), (70, 160)]:
        f.line(x, y)
    f.move(80, 152)
    f.line(80, 152)
    f.comment("Square strokes: along X and Y they are boxes, slanted and of length 0")
    f.select(27)
    f.move(90, 145)
    f.line(120, 145)
    f.move(126, 140)
    f.line(126, 160)
    f.move(132, 140)
    f.line(150, 160)
    f.move(160, 150)
    f.line(160, 150)
    f.comment("A square of side 0 draws a hairline")
    f.select(28)
    f.move(90, 158)
    f.line(120, 158)


def arcs(f):
    f.comment("Full-circle arcs, radius 10: G02 with I only, G03 with J only, G02 with I and J")
    f.select(29)
    f.move(10, 110)
    f.arc(2, 20, 120, 10, 0)          # 9 o'clock to 12 o'clock, clockwise
    f.move(45, 120)
    f.arc(3, 35, 110, 0, -10)         # 12 o'clock to 9 o'clock, counterclockwise
    f.move(59, 118)
    f.arc(2, 73, 116, 6, -8)          # across the top, clockwise
    f.comment("A half circle G03 under its chord, a whole circle G02 back to its start")
    f.move(80, 110)
    f.arc(3, 100, 110, 10, 0)
    f.move(107, 110)
    f.arc(2, 107, 110, 8, 0)
    f.comment("An S of two half circles")
    f.move(130, 100)
    f.arc(3, 130, 110, 0, 5)
    f.arc(2, 130, 120, 0, 5)


def regions(f):
    f.comment("Regions: a rectangle")
    f.add("G36")
    f.move(10, 70)
    for x, y in [(40, 70), (40, 90), (10, 90), (10, 70)]:
        f.line(x, y)
    f.add("G37")

    f.comment("A disc: one G02 back to its start, radius 10")
    f.add("G36")
    f.move(70, 80)
    f.arc(2, 70, 80, -10, 0)
    f.add("G37")

    f.comment("A square whose top edge is an arc bulging into it")
    f.add("G36")
    f.move(80, 70)
    f.line(100, 70)
    f.line(100, 90)
    f.arc(2, 80, 90, -10, 10)
    f.line(80, 70)
    f.add("G37")

    f.comment("Two contours in one region: a D02 inside the region starts the second")
    f.add("G36")
    f.move(110, 70)
    for x, y in [(130, 70), (120, 90), (110, 70)]:
        f.line(x, y)
    f.move(135, 70)
    for x, y in [(155, 70), (145, 90), (135, 70)]:
        f.line(x, y)
    f.add("G37")

    f.comment("A region whose contour starts with D01 at the point where the pen stands")
    f.move(10, 30)
    f.add("G36")
    for x, y in [(40, 30), (40, 50), (10, 50), (10, 30)]:
        f.line(x, y)
    f.add("G37")

    f.comment("A rounded rectangle: four corner arcs of radius 5")
    f.add("G36")
    f.move(55, 25)
    f.line(85, 25)
    f.arc(3, 90, 30, 0, 5)
    f.line(90, 50)
    f.arc(3, 85, 55, -5, 0)
    f.line(55, 55)
    f.arc(3, 50, 50, 0, -5)
    f.line(50, 30)
    f.arc(3, 55, 25, 5, 0)
    f.add("G37")

    f.comment("A quarter ring: outer arc of radius 30, inner arc of radius 20 curving into it")
    f.add("G36")
    f.move(155, 15)
    f.arc(3, 125, 45, -30, 0)
    f.line(125, 35)
    f.arc(2, 145, 15, 0, -20)
    f.line(155, 15)
    f.add("G37")


def quarter():
    f = Gerber("Perlido shape sampler: quarter-circle arcs (print with the quarter-circle arc setting)")
    f.comment("I and J are magnitudes; the quadrant comes from the direction of the move")
    f.select(29)
    f.comment("A circle of four quarter arcs G02 with I or J 0, radius 10; the same with G03")
    f.move(10, 30)
    f.arc(2, 20, 40, 10, 0)
    f.arc(2, 30, 30, 0, 10)
    f.arc(2, 20, 20, 10, 0)
    f.arc(2, 10, 30, 0, 10)
    f.move(50, 30)
    f.arc(3, 60, 20, 10, 0)
    f.arc(3, 70, 30, 0, 10)
    f.arc(3, 60, 40, 10, 0)
    f.arc(3, 50, 30, 0, 10)
    f.comment("A circle of four quarter arcs G02 with I and J, one per quadrant, radius 10")
    cx, cy = 95, 30
    ring = [(6, 8), (8, -6), (-6, -8), (-8, 6), (6, 8)]
    f.move(cx + ring[0][0], cy + ring[0][1])
    for (sx, sy), (ex, ey) in zip(ring, ring[1:]):
        f.arc(2, cx + ex, cy + ey, abs(sx), abs(sy))
    f.comment("A circle of four quarter arcs G03 with I and J")
    # The quadrant is taken from the direction of the move, so each arc starts where that
    # direction puts the centre the right way for a counterclockwise arc.
    cx = 120
    ring = [(8, 6), (-6, 8), (-8, -6), (6, -8), (8, 6)]
    f.move(cx + ring[0][0], cy + ring[0][1])
    for (sx, sy), (ex, ey) in zip(ring, ring[1:]):
        f.arc(3, cx + ex, cy + ey, abs(sx), abs(sy))
    f.comment("A disc region of four quarter arcs, radius 10")
    f.add("G36")
    f.move(140, 30)
    f.arc(2, 150, 40, 10, 0)
    f.arc(2, 160, 30, 0, 10)
    f.arc(2, 150, 20, 10, 0)
    f.arc(2, 140, 30, 0, 10)
    f.add("G37")
    f.comment("A frame to show the extents")
    f.select(26)
    f.move(0, 0)
    for x, y in [(170, 0), (170, 60), (0, 60), (0, 0)]:
        f.line(x, y)
    return f


def main():
    f = Gerber("Perlido shape sampler: every standard flash, strokes, full-circle arcs, regions")
    flashes(f)
    strokes(f)
    arcs(f)
    regions(f)
    f.comment("A frame to show the extents")
    f.select(26)
    f.move(0, 0)
    for x, y in [(172, 0), (172, 200), (0, 200), (0, 0)]:
        f.line(x, y)

    outputs = {
        "shapes.apt": table_file_bytes(APERTURES),
        "shapes.gbr": f.text().encode("ascii"),
        "shapes-quarter.gbr": quarter().text().encode("ascii"),
    }
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
        print("%-19s %6d bytes" % (name, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
