#!/usr/bin/env bash
# perlido-print's true-size options without a print queue: --pages selects the pages of PNG
# and PDF outputs, --calibration stretches a page by a queue's kept factors (and says so in
# the title), a bad kept calibration is refused, the scale ruler, and the calibration page.
set -uo pipefail
exe=$1
src=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
source "$here/lib/expect.sh"
cd "$src/examples"
job=(--apt board.apt board-top.gbr board-bottom.gbr)

# --pages: the second page alone is the second page of the whole job, byte for byte.
"$exe" gerber -q "${job[@]}" --png "$work/all" --dpi 150 || fail=1
"$exe" gerber -q "${job[@]}" --png "$work/second" --dpi 150 --pages 2 || fail=1
[ "$(ls "$work/second")" = page-001.png ] || { echo "--pages 2: $(ls "$work/second")"; fail=1; }
cmp -s "$work/all/page-002.png" "$work/second/page-001.png" || { echo "--pages 2 is not page 2"; fail=1; }
"$exe" gerber -q "${job[@]}" -o "$work/first.pdf" --pages 1 || fail=1
[ "$(pdfinfo "$work/first.pdf" | awk '/^Pages:/ {print $2}')" = 1 ] || { echo "--pages 1: not one PDF page"; fail=1; }
# Drill pages count with their tool table pages: page 2 is the tool table.
"$exe" drill -q drill/board.drl -o "$work/table.pdf" --pages 2 || fail=1
pdftotext "$work/table.pdf" - | grep -q "ツール" || { echo "drill --pages 2: no tool table"; fail=1; }
expect pages-bad 2 "--pages" gerber "${job[@]}" --pages 3-1
expect copies-bad 2 "--copies" gerber "${job[@]}" --copies 0
expect sides-bad 2 "--sides" gerber "${job[@]}" --sides both

# Calibration of a queue as the settings file keeps it, used for PDF and PNG on request.
mkdir -p "$work/cal"
cp board.apt board-top.gbr board-bottom.gbr "$work/cal/"
cd "$work/cal"
printf '[Perlido Extras]\r\nCalibration.qa_test=1.00223,0.99681\r\nCalibration.qa_wild=1.2,1\r\n' >Perlido.INI
"$exe" gerber -q "${job[@]}" --no-title --png "$work/plain" --dpi 300 || fail=1
"$exe" gerber -q "${job[@]}" --no-title --png "$work/calibrated" --dpi 300 --calibration qa_test || fail=1
read -r ax0 ay0 ax1 ay1 < <(python3 "$here/lib/png_ink.py" "$work/plain/page-001.png")
read -r bx0 by0 bx1 by1 < <(python3 "$here/lib/png_ink.py" "$work/calibrated/page-001.png")
# Stretched about the page's top-left corner: every edge at its factor. The board's points
# are within a pixel of it; an ink edge also carries the rounding of the pen's own size.
python3 - "$ax0 $ay0 $ax1 $ay1" "$bx0 $by0 $bx1 $by1" <<'PY' || fail=1
import sys
a = [int(v) for v in sys.argv[1].split()]
b = [int(v) for v in sys.argv[2].split()]
fx, fy = 1.00223, 0.99681
want = [a[0] * fx, a[1] * fy, a[2] * fx, a[3] * fy]
bad = [(g, w) for g, w in zip(b, want) if abs(g - w) > 1.5]
print('plain', a, 'calibrated', b)
if bad or (b[2] - b[0]) <= (a[2] - a[0]):
    print('not stretched by the factors:', bad)
    sys.exit(1)
PY
"$exe" gerber -q "${job[@]}" -o "$work/cal.pdf" --calibration qa_test || fail=1
pdftotext "$work/cal.pdf" - | grep -qF "校正 X 1.0022 / Y 0.9968" || { echo "no calibration in the title"; fail=1; }
expect cal-missing 1 "qa_none の校正は保存されていません" gerber "${job[@]}" --calibration qa_none
expect cal-wild 1 "範囲外" gerber "${job[@]}" --calibration qa_wild

# The ruler: the labelled ruler is on the page, and the page is otherwise the same.
"$exe" gerber -q "${job[@]}" -o "$work/ruler.pdf" --ruler || fail=1
pdftotext "$work/ruler.pdf" - | grep -qE "100 mm +Scale: 1" || { echo "no ruler label"; fail=1; }
"$exe" drill -q "$src/examples/drill/board.drl" -o "$work/drill-ruler.pdf" --ruler || fail=1
pdftotext -f 1 -l 1 "$work/drill-ruler.pdf" - | grep -qF "Scale: 1" || { echo "no ruler on the drill page"; fail=1; }

# The calibration page, to a PDF file: one page with the frame's size in its text.
"$exe" calibrate -q -o "$work/calibration.pdf" 2>"$work/calibrate.err" || { cat "$work/calibrate.err"; fail=1; }
pdftotext "$work/calibration.pdf" - | grep -qF "枠の幅は 180 mm、高さは 250 mm" || { echo "calibration page text"; fail=1; }
expect calibrate-no-queue 2 "--measured には --printer が必要です" calibrate --measured 179.6x250.8

[ "$fail" = 0 ] && echo "PASS"
exit "$fail"
