#!/usr/bin/env bash
# perlido-print on the bundled example job: a PDF of two A4 pages, two PNG pages of the
# right pixel size, the end message, and the documented exit status.
set -euo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$src/examples"

"$exe" gerber --apt board.apt board-top.gbr board-bottom.gbr -o "$work/board.pdf" 2>"$work/pdf.log"
grep -q "ガーバー印刷が終了しました！" "$work/pdf.log"
pages=$(pdfinfo "$work/board.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 2 ] || { echo "expected 2 pages, got $pages"; exit 1; }
# A4 is 595.28 x 841.89 points.
pdfinfo "$work/board.pdf" | grep -Eq '^Page size: .*\(A4\)' ||
  { pdfinfo "$work/board.pdf"; echo "not A4"; exit 1; }

"$exe" gerber --apt board.apt board-top.gbr board-bottom.gbr --png "$work/png" --dpi 300 2>"$work/png.log"
ls "$work/png"
[ "$(ls "$work/png" | wc -l)" = 2 ] || { echo "expected 2 PNG pages"; exit 1; }
first=$(ls "$work/png" | sort | head -n 1)
# A4 at 300 dpi: 2480 x 3507 pixels.
file "$work/png/$first" 2>/dev/null | grep -q '2480 x 3507' ||
  python3 - "$work/png/$first" <<'PY'
import struct, sys
with open(sys.argv[1], 'rb') as f:
    head = f.read(24)
w, h = struct.unpack('>II', head[16:24])
assert (w, h) == (2480, 3507), (w, h)
PY

# The composite job of the parameter file: three pages (the mask row has none of its own).
"$exe" gerber --apt board.apt --prm board.prm --colour -o "$work/composite.pdf" 2>"$work/prm.log"
grep -q "board-mask.gbrを合成中です" "$work/prm.log"
pages=$(pdfinfo "$work/composite.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 3 ] || { echo "expected 3 composite pages, got $pages"; exit 1; }

# RS-274X files carry their own format and apertures.
for f in rs274x/*.gbr; do
  "$exe" gerber --format rs274x "$f" -o "$work/x.pdf" 2>"$work/x.log" || { cat "$work/x.log"; exit 1; }
  ! grep -q "警告\|エラー" "$work/x.log" || { cat "$work/x.log"; exit 1; }
done

"$exe" --help | grep -- "--apt" >/dev/null
set +e
"$exe" gerber --bogus x.gbr 2>/dev/null; [ $? -eq 2 ] || { echo "usage error must exit 2"; exit 1; }
"$exe" gerber 2>/dev/null; [ $? -eq 2 ] || { echo "no files must exit 2"; exit 1; }
echo "print_examples: ok"
