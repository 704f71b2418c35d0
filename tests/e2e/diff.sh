#!/usr/bin/env bash
# perlido-print diff as a script's check: two identical packages give status 0 and write
# nothing; the revision with four changes gives 4 and a PDF of its changed layers and the
# list of areas; PNG pages work alike; a wrong command line gives 2, a missing file 1.
set -uo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fx="$src/tests/fixtures/diff"
fail=0
pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
status() {  # status WANT ARGS...: runs perlido-print and checks its exit status
  local want=$1; shift
  timeout 60 "$exe" "$@" 2>"$work/err"
  local got=$?
  [ "$got" = "$want" ] || { echo "diff $*: status $got, not $want"; cat "$work/err"; fail=1; }
}

cp -r "$fx/old" "$work/same"
status 0 diff "$fx/old" "$work/same" -o "$work/same.pdf"
[ -e "$work/same.pdf" ] && { echo "identical packages wrote a PDF"; fail=1; }
grep -q "同じ" "$work/err" || { echo "identical packages: not told"; fail=1; }

status 4 diff "$fx/old" "$fx/new" -o "$work/rev.pdf"
[ "$(pages "$work/rev.pdf")" = 3 ] || { echo "revision: $(pages "$work/rev.pdf") pages, not 3"; fail=1; }
pdftotext -layout "$work/rev.pdf" "$work/rev.txt"
grep -q "F.Cu .*変更 3 か所" "$work/rev.txt" || { echo "revision: copper title"; fail=1; }
grep -q "F.Mask .*変更 1 か所" "$work/rev.txt" || { echo "revision: mask title"; fail=1; }
grep -q "Edge.Cuts .*同一" "$work/rev.txt" || { echo "revision: the outline is not listed as identical"; fail=1; }
grep -Eq "X +(29\.9|30\.0)[0-9]* +Y +(21\.9|22\.0)[0-9]* mm .*新のみ" "$work/rev.txt" ||
  { echo "revision: the new via's place is not listed"; fail=1; }

# Lists of files pair by function; PNG pages with the one-colour pages.
status 4 diff --old "$fx/old/board-F_Cu.gbr" --new "$fx/new/board-F_Cu.gbr" --diff-pages --png "$work/png" --dpi 200
[ "$(ls "$work/png" | wc -l)" = 4 ] || { echo "png: $(ls "$work/png" | wc -l) pages, not 4"; fail=1; }

status 2 diff "$fx/old"
status 2 diff "$fx/old" "$fx/new" --tolerance x
status 1 diff "$fx/old/missing.gbr" "$fx/new/board-F_Cu.gbr" -o "$work/missing.pdf"
[ -e "$work/missing.pdf" ] && { echo "a failed comparison wrote a PDF"; fail=1; }
"$exe" diff --help | grep -q -- "--tolerance" || { echo "help: no --tolerance"; fail=1; }
exit $fail
