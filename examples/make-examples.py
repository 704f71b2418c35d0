#!/usr/bin/env python3
# make-examples.py: writes the bundled example job (board.apt, board-top.gbr,
# board-bottom.gbr, board-mask.gbr, board-silk.gbr and the print parameter file board.prm).
#
# The Gerber files are RS-274D in the program's default input format: millimetres, leading
# zeros suppressed, absolute, 3 integer and 3 decimal digits (X10000 is 10.000 mm). Their
# apertures come from board.apt, a table file of 990 fixed records of 37 bytes:
#   length of the shape text (1 byte), shape text in code page 932 (15 bytes),
#   length of the size text (1 byte), size text (20 bytes); record k is D code k + 9.
# Run it from anywhere; it writes beside itself. The output is deterministic, so the
# committed files are exactly what this script writes.

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from aperture_table import table_file_bytes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# ------------------------------------------------------------------ aperture table

ROUND = "丸"
SQUARE = "正方形"

# D code -> (shape text, size text in mm, what it is used for)
APERTURES = {
    10: (ROUND, "0.254", "signal tracks"),
    11: (ROUND, "0.5", "power tracks"),
    12: (ROUND, "1.6", "round component pads"),
    13: (SQUARE, "1.8", "square pads (pin 1)"),
    14: (ROUND, "0.2", "board outline and scale bar"),
    15: (ROUND, "1", "vias"),
    16: (ROUND, "3.2", "mounting hole pads"),
    17: (ROUND, "2", "solder mask openings of round pads"),
    18: (SQUARE, "2.2", "solder mask openings of square pads"),
    19: (ROUND, "3.8", "solder mask openings of mounting holes"),
    20: (ROUND, "0.15", "silkscreen lines"),
}




# ------------------------------------------------------------------ Gerber writing

def coord(mm):
    """A length in mm as a 3.3 integer with leading zeros suppressed (10 mm -> 10000)."""
    units = round(mm * 1000)
    assert units > 0, "the example keeps every coordinate positive and non-zero"
    return str(units)


class Layer:
    def __init__(self, title):
        self.lines = []
        self.aperture = None
        self.comment(title)
        self.comment("RS-274D, mm, 3.3 digits, leading zeros suppressed, absolute")
        self.comment("Apertures: board.apt (D10 to D20)")
        self.lines.append("G01*")

    def comment(self, text):
        assert "*" not in text
        self.lines.append("G04 %s*" % text)

    def select(self, dcode):
        if self.aperture != dcode:
            self.lines.append("G54D%d*" % dcode)
            self.aperture = dcode

    def move(self, x, y):
        self.lines.append("X%sY%sD02*" % (coord(x), coord(y)))

    def draw(self, x, y):
        self.lines.append("X%sY%sD01*" % (coord(x), coord(y)))

    def flash(self, x, y):
        self.lines.append("X%sY%sD03*" % (coord(x), coord(y)))

    def polyline(self, dcode, points):
        self.select(dcode)
        self.move(*points[0])
        for p in points[1:]:
            self.draw(*p)

    def text(self):
        return "\n".join(self.lines + ["M02*"]) + "\n"


# ------------------------------------------------------------------ the board
#
# A 120 x 80 mm two-layer through-hole board, lower left corner at (10, 10) mm so that no
# coordinate is written as 0. Parts: a 6-pin header J1, a DIP-14 U1, a DIP-8 U2, four
# resistors, two capacitors, a 2-pin power connector J2, four mounting holes.

BOARD_X0, BOARD_Y0, BOARD_X1, BOARD_Y1 = 10.0, 10.0, 130.0, 90.0
PITCH = 2.54


def dip_pins(x0, y0, pins):
    """DIP pin centres, pin 1 at (x0, y0), pins counted anticlockwise; rows 7.62 mm apart."""
    half = pins // 2
    bottom = [(x0 + i * PITCH, y0) for i in range(half)]
    top = [(x0 + (half - 1 - i) * PITCH, y0 + 7.62) for i in range(half)]
    return bottom + top


J1 = [(16.0, 40.0 + i * PITCH) for i in range(6)]
U1 = dip_pins(40.0, 44.0, 14)
U2 = dip_pins(75.0, 44.0, 8)
R1 = [(40.0, 66.0), (50.16, 66.0)]
R2 = [(40.0, 72.0), (50.16, 72.0)]
R3 = [(75.0, 66.0), (85.16, 66.0)]
R4 = [(75.0, 72.0), (85.16, 72.0)]
C1 = [(100.0, 44.0), (100.0, 49.08)]
C2 = [(108.0, 44.0), (108.0, 49.08)]
J2 = [(122.0, 60.0), (122.0, 65.08)]
PARTS = [J1, U1, U2, R1, R2, R3, R4, C1, C2, J2]
MOUNTING = [(14.5, 14.5), (125.5, 14.5), (14.5, 85.5), (125.5, 85.5)]
VIAS = [(65.0, 60.0), (92.0, 40.0), (30.0, 62.0), (110.0, 66.0)]


def outline(layer):
    layer.comment("Board outline 120 x 80 mm")
    layer.polyline(14, [(BOARD_X0, BOARD_Y0), (BOARD_X1, BOARD_Y0), (BOARD_X1, BOARD_Y1),
                        (BOARD_X0, BOARD_Y1), (BOARD_X0, BOARD_Y0)])


def pads(layer):
    layer.comment("Component pads: pin 1 square, the others round")
    layer.select(13)
    for part in PARTS:
        layer.flash(*part[0])
    layer.select(12)
    for part in PARTS:
        for p in part[1:]:
            layer.flash(*p)
    layer.comment("Vias")
    layer.select(15)
    for p in VIAS:
        layer.flash(*p)
    layer.comment("Mounting holes")
    layer.select(16)
    for p in MOUNTING:
        layer.flash(*p)


def scale_bar(layer):
    # The line runs from X20.000 to X120.000: exactly 100 mm between the centres of its
    # end ticks. Ticks every 10 mm, longer at 0, 50 and 100 mm.
    layer.comment("Scale bar: 100.000 mm from X20 to X120 at Y20, ticks every 10 mm")
    layer.polyline(14, [(20.0, 20.0), (120.0, 20.0)])
    for k in range(11):
        x = 20.0 + 10.0 * k
        height = 3.0 if k % 5 == 0 else 1.5
        layer.move(x, 20.0)
        layer.draw(x, 20.0 + height)


def top_tracks(layer):
    layer.comment("Signal tracks")
    signal = [
        [J1[1], (26.0, J1[1][1]), (30.0, 38.54), (42.54, 38.54), U1[1]],  # J1-2 to U1-2
        [J1[2], (29.0, J1[2][1]), (30.08, 44.0), U1[0]],                 # J1-3 to U1-1
        [J1[3], (22.0, J1[3][1]), (22.0, 56.0), (26.0, 60.0), (30.0, 60.0), VIAS[2]],
        [U1[7], (62.0, 51.62), (69.62, 44.0), U2[0]],                    # U1-8 to U2-1
        [U1[9], (50.16, 56.0), (56.0, 61.84), (56.0, 64.0), (54.0, 66.0), R1[1]],
        [U1[11], (45.08, 58.0), (40.0, 63.08), R1[0]],
        [U2[7], (75.0, 56.0), (71.0, 60.0), VIAS[0]],                    # U2-8 to via
        [U2[5], (80.08, 57.0), (75.0, 62.08), R3[0]],
        [R3[1], (90.0, 66.0), (92.0, 64.0), (92.0, 48.0), (96.0, 44.0), C1[0]],
        [U2[3], (86.0, 44.0), (90.0, 40.0), VIAS[1]],
    ]
    for path in signal:
        layer.polyline(10, path)
    layer.comment("Power tracks")
    power = [
        [J2[0], (104.0, 60.0), (100.0, 56.0), C1[1]],                    # J2-1 to C1-2
        [C1[1], C2[1]],
        [(104.0, 60.0), (104.0, 80.0), (34.0, 80.0), (34.0, 57.62), U1[13]],  # to U1-14
    ]
    for path in power:
        layer.polyline(11, path)


def bottom_tracks(layer):
    layer.comment("Ground tracks")
    ground = [
        [J2[1], (116.0, 65.08), (116.0, 36.0), (108.0, 36.0), C2[0]],   # J2-2 to C2-1
        [(108.0, 36.0), (57.0, 36.0), (55.24, 37.76), U1[6]],            # to U1-7
        [(57.0, 36.0), (20.0, 36.0), J1[0]],                              # to J1-1
        [U2[3], (82.62, 36.0)],                                           # U2-4
    ]
    for path in ground:
        layer.polyline(11, path)
    layer.comment("Signal tracks")
    signal = [
        [VIAS[0], (65.0, 66.0), (69.0, 70.0), (73.0, 70.0), R4[0]],     # via to R4-1
        [VIAS[2], (30.0, 68.0), (34.0, 72.0), R2[0]],                     # via to R2-1
        [VIAS[1], (96.0, 40.0), C1[0]],                                   # via to C1-1
        [R4[1], (104.0, 72.0), VIAS[3]],
        [R2[1], (54.16, 76.0), (106.0, 76.0), (110.0, 72.0), VIAS[3]],
        [J1[4], (24.0, J1[4][1]), (28.0, 54.16), (60.0, 54.16), (63.0, 51.16), (72.0, 51.16),
         (72.46, 51.62), U2[7]],
    ]
    for path in signal:
        layer.polyline(10, path)


def mask(layer):
    layer.comment("Solder mask openings, 0.2 mm larger than the pads on every side")
    layer.select(18)
    for part in PARTS:
        layer.flash(*part[0])
    layer.select(17)
    for part in PARTS:
        for p in part[1:]:
            layer.flash(*p)
    layer.select(19)
    for p in MOUNTING:
        layer.flash(*p)


def box(layer, x0, y0, x1, y1):
    layer.polyline(20, [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)])


def silk(layer):
    layer.comment("Silkscreen: component outlines")
    box(layer, 14.0, 38.0, 18.0, 54.7)                      # J1
    box(layer, 38.0, 46.0, 58.5, 49.62)                     # U1 body
    box(layer, 73.0, 46.0, 84.62, 49.62)                    # U2 body
    for part in (R1, R2, R3, R4):
        (x0, y), (x1, _) = part
        box(layer, x0 + 2.0, y - 1.0, x1 - 2.0, y + 1.0)
    for part in (C1, C2):
        (x, y0), (_, y1) = part
        box(layer, x - 2.0, y0 - 1.8, x + 2.0, y1 + 1.8)
    box(layer, 119.5, 57.5, 124.5, 67.6)                    # J2
    layer.comment("Pin 1 marks")
    for part in (U1, U2):
        x, y = part[0]
        layer.polyline(20, [(x - 1.5, y - 1.5), (x - 1.0, y - 1.5)])


# The print parameter file: 180 lines, the grid's columns 1 ... 12 for rows 1 ... 15.
#   row 1: top copper, the solder mask subtracted ("－" row 3), the silkscreen added ("＋" row 4)
#   row 2: bottom copper, mirrored
#   row 3: the solder mask alone: not printed on its own page ("不要")
#   row 4: the silkscreen on a negative page ("○")
GRID = {
    1: {1: "board-top.gbr", 5: "－", 6: " 3", 7: "＋", 8: " 4"},
    2: {1: "board-bottom.gbr", 3: " 要"},
    3: {1: "board-mask.gbr", 2: "不要"},
    4: {1: "board-silk.gbr", 4: "○"},
}


def parameter_file_bytes():
    lines = []
    for column in range(1, 13):
        for row in range(1, 16):
            lines.append(GRID.get(row, {}).get(column, ""))
    assert len(lines) == 180
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def main():
    top = Layer("Perlido example board, top copper, 120 x 80 mm")
    outline(top)
    pads(top)
    top_tracks(top)
    scale_bar(top)

    bottom = Layer("Perlido example board, bottom copper, 120 x 80 mm, seen from the top")
    outline(bottom)
    pads(bottom)
    bottom_tracks(bottom)

    solder_mask = Layer("Perlido example board, top solder mask openings")
    mask(solder_mask)

    silkscreen = Layer("Perlido example board, top silkscreen")
    silk(silkscreen)

    outputs = {
        "board.apt": table_file_bytes(APERTURES),
        "board-top.gbr": top.text().encode("ascii"),
        "board-bottom.gbr": bottom.text().encode("ascii"),
        "board-mask.gbr": solder_mask.text().encode("ascii"),
        "board-silk.gbr": silkscreen.text().encode("ascii"),
        "board.prm": parameter_file_bytes(),
    }
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        print("%-17s %6d bytes" % (name, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
