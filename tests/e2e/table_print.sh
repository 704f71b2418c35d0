#!/usr/bin/env bash
# perlido-print table: the table list of a table file and of a GAP file as PDF pages,
# the warning for D codes without a row, and the exit status of failures.
set -uo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }

timeout 60 "$exe" table "$src/examples/shapes.apt" -o "$work/shapes.pdf" 2>"$work/shapes.log" ||
  { echo "shapes.apt: failed"; cat "$work/shapes.log"; fail=1; }
[ "$(pages "$work/shapes.pdf")" = 1 ] || { echo "shapes.apt: expected 1 page"; fail=1; }
pdftotext "$work/shapes.pdf" "$work/shapes.txt"
grep -q "アパーチャテーブルファイル: .*shapes.apt" "$work/shapes.txt" || { echo "shapes.apt: file line"; fail=1; }
grep -q "アパーチャテーブルの印刷" "$work/shapes.txt" || { echo "shapes.apt: banner"; fail=1; }
# The size column lines up: the size after "丸" starts where the size after "正方形" does.
size_x() {  # the left edge of the word after the first word "$2" on a line of the PDF
  pdftotext -bbox "$1" - | awk -v shape="$2" '
    /<word / { match($0, /xMin="[0-9.]+"/); x = substr($0, RSTART + 6, RLENGTH - 7)
               match($0, /yMin="[0-9.]+"/); y = substr($0, RSTART + 6, RLENGTH - 7)
               w = $0; sub(/.*">/, "", w); sub(/<\/word>.*/, "", w)
               if (take && y == line) { print x; exit }
               take = (w == shape); line = y }'
}
round_x=$(size_x "$work/shapes.pdf" "丸")
square_x=$(size_x "$work/shapes.pdf" "正方形")
[ -n "$round_x" ] && [ "$round_x" = "$square_x" ] ||
  { echo "shapes.apt: size column at $round_x after 丸, at $square_x after 正方形"; fail=1; }

gap="$src/tests/fixtures/gap/job.gap"
timeout 60 "$exe" table "$gap" --png "$work/png" --dpi 100 2>"$work/gap.log" ||
  { echo "job.gap: failed"; cat "$work/gap.log"; fail=1; }
[ "$(ls "$work/png" | wc -l)" = 1 ] || { echo "job.gap: expected 1 page"; fail=1; }
grep -q "D10～D999の範囲外のDコードの行は取り込みませんでした： D5 D1000" "$work/gap.log" ||
  { echo "job.gap: skipped codes"; cat "$work/gap.log"; fail=1; }

# The Gerber command takes the GAP file's apertures as its table.
timeout 60 "$exe" gerber "$src/examples/board-top.gbr" --gap "$gap" -o "$work/g.pdf" 2>"$work/g.log"
[ $? -le 1 ] || { echo "gerber --gap: bad exit"; cat "$work/g.log"; fail=1; }

# So does the drill command for its composed Gerber file.
timeout 60 "$exe" drill "$src/examples/drill/board.drl=$src/examples/board-top.gbr" --gap "$gap" \
  -o "$work/d.pdf" 2>"$work/d.log"
[ $? -le 1 ] || { echo "drill --gap: bad exit"; cat "$work/d.log"; fail=1; }
grep -q "D10～D999の範囲外" "$work/d.log" || { echo "drill --gap: skipped codes"; fail=1; }

timeout 60 "$exe" table "$work/missing.apt" -o "$work/m.pdf" 2>"$work/m.log"
[ $? = 1 ] || { echo "missing file: expected exit 1"; fail=1; }
grep -q "ファイルが見つかりません" "$work/m.log" || { echo "missing file: message"; fail=1; }
timeout 60 "$exe" table -o "$work/n.pdf" 2>/dev/null
[ $? = 2 ] || { echo "no file: expected exit 2"; fail=1; }

exit $fail
