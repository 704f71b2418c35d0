#!/usr/bin/env bash
# side-by-side.sh: perlido-print and gerbv on the same generated RS-274X file.
#
# Usage: bench/side-by-side.sh [SIZE_MB]      (default 46: the RS-274X file of the board mix)
# PERLIDO_BENCH_MIX=legacy uses the earlier, lighter mix (SIZE_MB is then the RS-274D size).
#
# Generates the benchmark job (see run-bench.sh) unless present, then prints
# big-274x.gbr with perlido-print to PDF and to PNG at 600 dpi on A4, exports the same file
# with gerbv (gerbv -x pdf, gerbv -x png --dpi=600), each under /usr/bin/time -v, and
# prints wall time, peak memory and the ratios gerbv / perlido-print.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
bench_options "${BASH_SOURCE[0]}" "$@"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"
size_mb="${1:-46}"
mix="${PERLIDO_BENCH_MIX:-board}"
command -v gerbv >/dev/null || { echo "gerbv is missing (Debian package gerbv)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target GerberGenerator perlido-print -- -j2 >/dev/null
data="$root/bench/out/data-${mix}-${size_mb}mb"
[[ -f "$data/big-274x.gbr" ]] || "$build/bench/GerberGenerator" --mix "$mix" "$data" "$size_mb"
gerber="$data/big-274x.gbr"
runs="$root/bench/out/side-by-side"
rm -rf "$runs"
mkdir -p "$runs/png"

declare -A wall rss

echo "== $gerber ($(stat -c %s "$gerber") bytes), A4, 600 dpi"
bench_measure perlido-pdf "$build/perlido-print" gerber --format rs274x "$gerber" -o "$runs/perlido.pdf"
bench_measure perlido-png "$build/perlido-print" gerber --format rs274x "$gerber" --png "$runs/png"
bench_measure gerbv-pdf gerbv -x pdf -o "$runs/gerbv.pdf" "$gerber"
bench_measure gerbv-png gerbv -x png --dpi=600 -o "$runs/gerbv.png" "$gerber"

printf "%-12s %10s %12s\n" run "wall (s)" "peak (MB)"
for n in perlido-pdf gerbv-pdf perlido-png gerbv-png; do
    printf "%-12s %10s %12s\n" "$n" "${wall[$n]}" "${rss[$n]}"
done
awk -v pp="${wall[perlido-pdf]}" -v gp="${wall[gerbv-pdf]}" -v pn="${wall[perlido-png]}" -v gn="${wall[gerbv-png]}" \
    'BEGIN { printf "speed gerbv/perlido: PDF %.2fx, PNG %.2fx\n", gp / pp, gn / pn }'
echo "outputs: $runs"
