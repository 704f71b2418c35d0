#!/usr/bin/env bash
# perlido-print opens board packages in one step: a KiCad folder through its job file, an
# Altium folder without attributes and an Eagle folder, with the layers in stack order, each
# page named by its function in the title line, the PDF's outline and its page labels.
set -uo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pk="$src/tests/fixtures/packages"
fail=0
pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }

run() {  # run NAME EXPECTED-PAGES ARGS...: prints, then checks the exit status and the pages
  local name=$1 want=$2; shift 2
  if ! timeout 60 "$exe" "$@" -o "$work/$name.pdf" 2>"$work/$name.err"; then
    echo "$name: exit status"; cat "$work/$name.err"; fail=1; return
  fi
  [ "$(pages "$work/$name.pdf")" = "$want" ] || { echo "$name: $(pages "$work/$name.pdf") pages, not $want"; fail=1; }
}

run kicad 7 gerber "$pk/kicad-board/board-job.gbrjob" --mirror-bottom
grep -q "README.txt" "$work/kicad.err" || { echo "kicad: the ignored file is not named"; fail=1; }
pdftotext -layout "$work/kicad.pdf" "$work/kicad.txt"
# The first and fourth pages: paste on top, then the top copper.
grep -q "F.Paste (SolderPaste,Top) board-F_Paste.gtp" "$work/kicad.txt" || { echo "kicad: paste title"; fail=1; }
grep -q "F.Cu (Copper,L1,Top) board-F_Cu.gbr" "$work/kicad.txt" || { echo "kicad: copper title"; fail=1; }
[ "$(pdfinfo "$work/kicad.pdf" | awk '/^Title:/ { print $2 }')" = "board-job" ] || { echo "kicad: document title"; fail=1; }
grep -aq "/PageLabels" "$work/kicad.pdf" && grep -aq "/Outlines" "$work/kicad.pdf" ||
  { echo "kicad: no outline or page labels"; fail=1; }

run altium 6 gerber "$pk/altium-board"
pdftotext -f 3 -l 3 "$work/altium.pdf" - | grep -q "F.Cu (Copper,L1,Top) board.GTL" || { echo "altium: page 3 is not the top copper"; fail=1; }
run altium-drill 2 drill --compose "$pk/altium-board"

run eagle 5 gerber "$pk/eagle-board" --mirror B.Cu
pdftotext -f 4 -l 4 "$work/eagle.pdf" - | grep -q "B.Cu (Copper,L2,Bot) board.sol" || { echo "eagle: page 4 is not the bottom copper"; fail=1; }
run eagle-drill 2 drill "$pk/eagle-board"

# A package beside other files is a wrong command line; a truncated archive is refused.
"$exe" gerber -q "$pk/eagle-board" "$pk/eagle-board/board.cmp" -o "$work/x.pdf" 2>/dev/null
[ $? = 2 ] || { echo "package with other files: not refused"; fail=1; }
head -c 100 "$pk/kicad-board/board-F_Cu.gbr" >"$work/cut.zip"
"$exe" gerber -q "$work/cut.zip" -o "$work/cut.pdf" 2>"$work/cut.err"
[ $? = 1 ] && grep -q "アーカイブが壊れているか" "$work/cut.err" || { echo "cut archive:"; cat "$work/cut.err"; fail=1; }
[ ! -e "$work/cut.pdf" ] || { echo "cut archive: output written"; fail=1; }

[ "$fail" = 0 ] && echo "packages: ok"
exit "$fail"
