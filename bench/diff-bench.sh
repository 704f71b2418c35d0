#!/usr/bin/env bash
# diff-bench.sh: what comparing two revisions of the benchmark board costs against printing
# both of them.
#
# Usage: bench/diff-bench.sh [SIZE_MB]      (default 46)
#
# Generates the board mix of GerberGenerator (RS-274X, SIZE_MB) into
# bench/out/data-board-SIZE_MBmb/ unless it is there, makes a revision of it with three pads
# taken out in the middle of the file (on so dense a board they may lie under other copper)
# and a 0.8 mm track added 2 mm below the board's drawing, then runs under /usr/bin/time -v,
# at 600 dpi on A4:
# printing the old and the new board to a PDF, then each to PNG pages, and
# `perlido-print diff` of the two to a PDF. It reports each wall time and peak memory and
# the comparison's time against the two prints together, to PDF and to PNG (the aim: at
# most 1.25); the exit status is 0 when the PDF figure meets it.
# PERLIDO_PRINT=PATH measures that perlido-print (default: build-bench/perlido-print, built
# in Release); PERLIDO_GENERATOR=PATH uses that GerberGenerator.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
bench_options "${BASH_SOURCE[0]}" "$@"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"
size_mb="${1:-46}"
if [[ ! -x /usr/bin/time ]]; then
    echo "diff-bench.sh: /usr/bin/time is missing (Debian package 'time')" >&2
    exit 2
fi
if [[ -z "${PERLIDO_PRINT:-}" || -z "${PERLIDO_GENERATOR:-}" ]]; then
    echo "== build (Release) in $build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target GerberGenerator perlido-print -- -j2 >/dev/null
fi
print="${PERLIDO_PRINT:-$build/perlido-print}"
generator="${PERLIDO_GENERATOR:-$build/bench/GerberGenerator}"

data="$root/bench/out/data-board-${size_mb}mb"
if [[ ! -f "$data/big-274x.gbr" ]]; then
    echo "== generate $size_mb MB into $data"
    "$generator" --mix board "$data" "$size_mb"
fi
pair="$root/bench/out/diff-pair-${size_mb}mb"
mkdir -p "$pair/old" "$pair/new"
cp "$data/big-274x.gbr" "$pair/old/board.gbr"
# The revision: the first three flashes after the middle of the file are taken out, a track
# is added before the end.
lines=$(wc -l <"$pair/old/board.gbr")
awk -v from=$((lines / 2)) 'NR > from && taken < 3 && /D03\*\r?$/ { taken++; next }
    /^M02\*/ { printf "G54D18*\r\nX20000Y8000D02*\r\nX60000Y8000D01*\r\n" } { print }' \
    "$pair/old/board.gbr" >"$pair/new/board.gbr"

runs="$root/bench/out/diff-runs"
rm -rf "$runs"
mkdir -p "$runs"
declare -A wall rss
source "$root/bench/timing.sh"
bench_measure old "$print" gerber -q "$pair/old/board.gbr" -o "$runs/old.pdf"
bench_measure new "$print" gerber -q "$pair/new/board.gbr" -o "$runs/new.pdf"
bench_measure old-png "$print" gerber -q "$pair/old/board.gbr" --png "$runs/old-png"
bench_measure new-png "$print" gerber -q "$pair/new/board.gbr" --png "$runs/new-png"
set +e
bench_measure diff "$print" diff -q "$pair/old" "$pair/new" -o "$runs/diff.pdf"
set -e
for name in old new old-png new-png diff; do
    printf '%-8s %8.2f s  %8.1f MB peak\n' "$name" "${wall[$name]}" "${rss[$name]}"
done
ratio() { awk -v d="${wall[diff]}" -v o="${wall[$1]}" -v n="${wall[$2]}" 'BEGIN { printf "%.2f", d / (o + n) }'; }
pdf_ratio=$(ratio old new)
png_ratio=$(ratio old-png new-png)
echo "diff / (old + new), printed to PDF:      $pdf_ratio (aim: at most 1.25)"
echo "diff / (old + new), printed to PNG pages: $png_ratio"
grep -h "変更" "$runs/diff.err" | head -3 || true
# A PDF page holds the board's drawing as it is; the comparison draws both revisions' pixels
# (as the PNG pages and a print queue's pages are drawn), so the PDF figure is the strict one.
awk -v r="$pdf_ratio" 'BEGIN { exit !(r <= 1.25) }'
