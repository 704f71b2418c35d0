#!/usr/bin/env python3
# make-drill-examples.py: writes the example drill files of this folder, in the styles
# that CAD tools write Excellon drill data. The holes of the first three files are the pads,
# vias and mounting holes of the example board (../make-examples.py), so they lie on the
# pads of ../board-top.gbr. tools36.drl is a test card with one row of holes per tool.
#
#   board.drl        mm, 3.2 digits, leading zeros suppressed: the program's built-in format
#   board-inch.drl   inch, 2.4 digits, trailing zeros suppressed, G81/G80 drilling cycles
#   board-kicad.drl  mm with decimal points, in the layout of KiCad's Excellon export
#   tools36.drl      mm, 3.3 digits, leading zeros suppressed, all 36 tools, feeds and speeds
#   board-modern.drl the example board as a current CAD export writes it: the format in the
#                    header (METRIC,TZ and ;FILE_FORMAT=3:3), tools with feed and speed before
#                    the size, ";" comments, rows of pins as repeat codes, a slot routed with
#                    G00/M15/G01/M16, and the mounting holes on tool T101
#
# Run it from anywhere; it writes beside itself. The output is deterministic.

import os
import runpy
import sys
from types import SimpleNamespace

HERE = os.path.dirname(os.path.abspath(__file__))

# The board's part positions, read from the script that writes its Gerber files.
board = SimpleNamespace(**runpy.run_path(os.path.join(HERE, "..", "make-examples.py")))

# Tool -> (diameter mm, holes)
HEADERS = [board.J1]
DIPS = [board.U1, board.U2, board.R1, board.R2, board.R3, board.R4, board.C1, board.C2]
TOOLS = [
    (0.4, list(board.VIAS)),
    (0.8, [p for part in DIPS for p in part]),
    (1.0, [p for part in HEADERS for p in part]),
    (1.2, list(board.J2)),
    (3.2, list(board.MOUNTING)),
]


def lines_text(lines):
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def lz_suppressed(mm, decimals):
    """Leading zeros suppressed: 16.0 mm with 2 decimals -> 1600; 0 -> 0."""
    units = round(mm * 10 ** decimals)
    return str(units)


def tz_suppressed(value, integers, decimals):
    """Trailing zeros suppressed, leading zeros kept: 0.63 in with 2.4 -> 0063."""
    units = round(value * 10 ** decimals)
    sign = "-" if units < 0 else ""
    text = str(abs(units)).rjust(integers + decimals, "0").rstrip("0")
    return sign + (text or "0")


def board_drl():
    lines = [
        "M48",
        ";Perlido example board, drill data, 120 x 80 mm",
        ";metric, 3.2 digits, leading zeros suppressed, absolute",
        "METRIC,TZ",
        "FMAT,2",
    ]
    for n, (dia, _) in enumerate(TOOLS, 1):
        lines.append("T%02dC%.2f" % (n, dia))
    lines += ["%", "G90", "G05"]
    for n, (_, holes) in enumerate(TOOLS, 1):
        lines.append("T%02d" % n)
        for x, y in holes:
            lines.append("X%sY%s" % (lz_suppressed(x, 2), lz_suppressed(y, 2)))
    lines += ["T00", "M30"]
    return lines_text(lines)


def board_inch_drl():
    def coord(x, y):
        return "X%sY%s" % (tz_suppressed(x / 25.4, 2, 4), tz_suppressed(y / 25.4, 2, 4))

    lines = [
        "%",
        "M48",
        "M72",
        "INCH,LZ",
        "ICI,OFF",
    ]
    for n, (dia, _) in enumerate(TOOLS, 1):
        lines.append("T%dC%.4fF060S30" % (n, dia / 25.4))
    lines += ["%", "G90"]
    park = board.MOUNTING[0]
    for n, (_, holes) in enumerate(TOOLS, 1):
        lines.append("T%d" % n)
        lines.append("G81")
        for x, y in holes:
            lines.append(coord(x, y))
        # The drilling cycle ends; the machine moves back to its first hole without drilling.
        lines.append("G80")
        lines.append(coord(*park))
    lines += ["M30"]
    return lines_text(lines)


def board_kicad_drl():
    lines = [
        "M48",
        "; DRILL file {KiCad 7.0.10} date 2024-05-01T10:00:00+0900",
        "; FORMAT={-:-/ absolute / metric / decimal}",
        "; #@! TF.CreationDate,2024-05-01T10:00:00+09:00",
        "; #@! TF.GenerationSoftware,Kicad,Pcbnew,7.0.10",
        "; #@! TF.FileFunction,MixedPlating,1,2",
        "FMAT,2",
        "METRIC",
    ]
    functions = ["ViaDrill", "ComponentDrill", "ComponentDrill", "ComponentDrill", "MechanicalDrill"]
    for n, (dia, _) in enumerate(TOOLS, 1):
        plated = "NonPlated,NPTH" if functions[n - 1] == "MechanicalDrill" else "Plated,PTH"
        lines.append("; #@! TA.AperFunction,%s,%s" % (plated, functions[n - 1]))
        lines.append("T%dC%.3f" % (n, dia))
    lines += ["%", "G90", "G05"]

    def num(v):
        text = ("%.3f" % v).rstrip("0")
        return text + "0" if text.endswith(".") else text

    for n, (_, holes) in enumerate(TOOLS, 1):
        lines.append("T%d" % n)
        for x, y in holes:
            lines.append("X%sY%s" % (num(x), num(y)))
    lines += ["T0", "M30"]
    return lines_text(lines)


def tools36_drl():
    # Tool n: diameter 0.2 + 0.1 n mm; its holes in row n, three per tool, 6 mm apart; the
    # rows are 4 mm apart, tools 1 to 18 on the left, 19 to 36 on the right.
    lines = ["M48", ";Perlido drill test card: one row of three holes per tool", "METRIC,TZ", "VER,1", "FMAT,2"]
    for n in range(1, 37):
        lines.append("T%02dC%.3fF%dS%d" % (n, 0.2 + 0.1 * n, 200 - 4 * n, 60 - n))
    lines.append("%")
    for n in range(1, 37):
        lines.append("T%02d" % n)
        column = 0 if n <= 18 else 1
        row = (n - 1) % 18
        for k in range(3):
            x = 10.0 + 40.0 * column + 6.0 * k
            y = 80.0 - 4.0 * row
            lines.append("X%sY%s" % (lz_suppressed(x, 3), lz_suppressed(y, 3)))
    lines += ["T00", "M30"]
    return lines_text(lines)


# The routed slot of board-modern.drl: a 2 mm wide cut-out from (60, 20) to (80, 20) mm.
SLOT = ((60.0, 20.0), (80.0, 20.0))


def board_modern_drl():
    def mm(v):
        # 3.3 digits, trailing zeros written and leading ones left out (Excellon's TZ).
        units = round(v * 1000)
        sign = "-" if units < 0 else ""
        return sign + str(abs(units))

    def at(x, y):
        return "X%sY%s" % (mm(x), mm(y))

    def row(points, lines):
        # A run of evenly spaced holes: the first one, then a repeat code for the others.
        lines.append(at(*points[0]))
        if len(points) > 1:
            dx = points[1][0] - points[0][0]
            dy = points[1][1] - points[0][1]
            step = ("X%s" % mm(dx) if dx else "") + ("Y%s" % mm(dy) if dy else "")
            lines.append("R%02d%s" % (len(points) - 1, step))

    lines = [
        "M48",
        ";Layer_Color=9474304",
        ";FILE_FORMAT=3:3",
        "METRIC,TZ",
        ";TYPE=PLATED",
    ]
    for n, (dia, _) in enumerate(TOOLS[:4], 1):
        lines.append("T%dF00S00C%.3f" % (n, dia))
    lines += [";TYPE=NON_PLATED", "T5F00S00C2.000", "T101F00S00C%.3f" % TOOLS[4][0], "%",
              ";Job : D:\\Projects\\F200_X200\\Perlido-X200.PcbDoc  (Y120 X0.5)",
              "G90", "G05"]
    lines += ["T01"] + [at(x, y) for x, y in TOOLS[0][1]]
    lines.append("T02")
    for part in DIPS:
        half = len(part) // 2
        if len(part) > 2:
            row(part[:half], lines)   # pins along the bottom row
            row(part[half:], lines)   # and back along the top row
        else:
            lines += [at(x, y) for x, y in part]
    lines.append("T03")
    for part in HEADERS:
        row(part, lines)
    lines += ["T04"] + [at(x, y) for x, y in TOOLS[3][1]]
    lines += ["T05", ";Routed slot", "G00" + at(*SLOT[0]), "M15", "G01" + at(*SLOT[1]), "M16", "G05"]
    lines += ["T101"] + [at(x, y) for x, y in TOOLS[4][1]]
    lines += ["M30"]
    return lines_text(lines)


def main():
    outputs = {
        "board.drl": board_drl(),
        "board-inch.drl": board_inch_drl(),
        "board-kicad.drl": board_kicad_drl(),
        "tools36.drl": tools36_drl(),
        "board-modern.drl": board_modern_drl(),
    }
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        print("%-16s %6d bytes" % (name, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
