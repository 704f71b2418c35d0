#!/usr/bin/env bash
# perlido-print drill on the example drill files and on broken ones: two pages per drill
# file, one end message per file, the documented exit status, no crash and no hang.
set -uo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
cd "$src/examples/drill"

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
# shellcheck source=lib/expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/expect.sh"

# Four files in four styles, each read with its own format: one PDF with two pages each.
for entry in "board.drl|" "board-inch.drl|--drill-unit inch --drill-zeros tz --drill-digits 2.4" \
            "board-kicad.drl|" "tools36.drl|--drill-digits 3.3"; do
  file=${entry%%|*}
  opts=${entry#*|}
  # shellcheck disable=SC2086
  if ! timeout 60 "$exe" drill $opts "$file" -o "$work/$file.pdf" 2>"$work/$file.log"; then
    echo "$file: failed"; cat "$work/$file.log"; fail=1; continue
  fi
  [ "$(pages "$work/$file.pdf")" = 2 ] || { echo "$file: expected 2 pages"; fail=1; }
  [ "$(grep -c "ドリル印刷が終了しました！" "$work/$file.log")" = 1 ] || { echo "$file: end message"; fail=1; }
done

# Several files in one command, as PNG pages.
timeout 60 "$exe" drill board.drl board-kicad.drl --png "$work/png" --dpi 150 2>"$work/png.log" ||
  { echo "png: failed"; cat "$work/png.log"; fail=1; }
[ "$(ls "$work/png" | wc -l)" = 4 ] || { echo "png: expected 4 pages"; fail=1; }
[ "$(grep -c "ドリル印刷が終了しました！" "$work/png.log")" = 2 ] || { echo "png: end messages"; fail=1; }

# A composed Gerber file: the drill file prints, the composition says what it did.
timeout 60 "$exe" drill "board.drl=../board-top.gbr" --apt ../board.apt -o "$work/c.pdf" 2>"$work/c.log" ||
  { echo "composition: failed"; cat "$work/c.log"; fail=1; }
[ "$(pages "$work/c.pdf")" = 2 ] || { echo "composition: expected 2 pages"; fail=1; }

# The export of a current CAD tool: its header says 3.3 digits. With --drill-format header
# every hole prints: the table page lists each tool with its holes, the routed slot in the
# type column, and T101 on a page of its own. Without it, the built-in 3.2 digits are used
# and one warning names both formats.
if timeout 60 "$exe" drill --drill-format header board-modern.drl -o "$work/modern.pdf" 2>"$work/modern.log"; then
  [ "$(pages "$work/modern.pdf")" = 3 ] || { echo "modern: expected 3 pages"; fail=1; }
  ! grep -q "警告" "$work/modern.log" || { echo "modern: unexpected warning"; cat "$work/modern.log"; fail=1; }
  table=$(pdftotext -layout -f 2 -l 3 "$work/modern.pdf" - | tr -s ' ')
  for row in "T01 0.400 4" "T02 0.800 34" "T03 1.000 6" "T04 1.200 2" "T05 2.000 ルート 1 0" "T101 3.200 4"; do
    grep -qF -- "$row" <<<"$table" || { echo "modern: table row '$row' missing"; echo "$table"; fail=1; }
  done
else
  echo "modern: failed"; cat "$work/modern.log"; fail=1
fi
expect modern-settings 0 "board-modern.drl: ファイルのヘッダがドリル入力フォーマットの設定と違います（桁数はヘッダ「;FILE_FORMAT=3:3」が3.3、設定が3.2）" \
  drill board-modern.drl
[ "$(grep -c "警告" "$work/modern-settings.err")" = 1 ] || { echo "modern-settings: one warning expected"; fail=1; }

bad="$src/tests/fixtures/bad-drill"
expect empty 0 "ドリル印刷が終了しました！" drill "$bad/empty.drl"
expect junk 0 "ドリル印刷が終了しました！" drill "$bad/junk.drl"
expect one-point 0 "ドリル印刷が終了しました！" drill --auto-scale "$bad/one-point.drl"
expect out-of-range 0 "ドリル印刷が終了しました！" drill "$bad/tools-out-of-range.drl"
expect malformed 1 "'-' は整数ではありません" drill "$bad/malformed.drl"
expect huge-tool 1 "は整数ではありません" drill "$bad/huge-tool.drl"
expect missing 1 "ファイルが見つかりません" drill board.drl "$work/none.drl"
expect bad-digits 2 "--drill-digits" drill --drill-digits 3.6 board.drl
expect no-files 2 "ドリルファイルを指定して下さい" drill
"$exe" drill --help | grep -- "--drill-digits" >/dev/null || { echo "help"; fail=1; }
"$exe" drill --help | grep -- "--drill-format header" >/dev/null || { echo "help: --drill-format"; fail=1; }

[ $fail = 0 ] && echo "drill_examples: ok"
exit $fail
