#!/usr/bin/env bash
# real-style.sh: perlido-print against gerbv on a generated layer in the style of real CAD
# output (by default the pour mix: copper pours with clear islands, as Altium and CAM350
# write them).
#
# Usage: bench/real-style.sh [SIZE_MB]      (default 3)
# PERLIDO_BENCH_MIX=pours|board|legacy chooses GerberGenerator's mix (default pours).
# PERLIDO_PRINT=PATH measures another perlido-print binary instead of build-bench's.
#
# Builds perlido-print and GerberGenerator in build-bench/ (Release), generates
# bench/out/data-MIX-SIZE_MBmb/big-274x.gbr unless present, then prints it with
# perlido-print to PNG at 600 dpi and to PDF on A4 and exports it with gerbv
# (gerbv -x png -D 600, gerbv -x pdf), each once under /usr/bin/time -v, and prints one
# table: wall time and peak memory of both, and the ratio gerbv / perlido-print.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
bench_options "${BASH_SOURCE[0]}" "$@"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"
size_mb="${1:-3}"
mix="${PERLIDO_BENCH_MIX:-pours}"
if ! [[ "$size_mb" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "real-style.sh: SIZE_MB must be a number: $size_mb" >&2
    exit 2
fi
command -v gerbv >/dev/null || { echo "gerbv is missing (Debian package gerbv)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target GerberGenerator -- -j2 >/dev/null
print="${PERLIDO_PRINT:-$build/perlido-print}"
[[ -n "${PERLIDO_PRINT:-}" ]] || cmake --build "$build" --target perlido-print -- -j2 >/dev/null
data="$root/bench/out/data-${mix}-${size_mb}mb"
[[ -f "$data/big-274x.gbr" ]] || "$build/bench/GerberGenerator" --mix "$mix" "$data" "$size_mb" >/dev/null
gerber="$data/big-274x.gbr"
runs="$root/bench/out/real-style"
rm -rf "$runs"
mkdir -p "$runs/png"

declare -A wall rss

bench_measure perlido-png "$print" gerber --format rs274x "$gerber" --png "$runs/png"
bench_measure gerbv-png gerbv -x png -D 600 -o "$runs/gerbv.png" "$gerber"
bench_measure perlido-pdf "$print" gerber --format rs274x "$gerber" -o "$runs/perlido.pdf"
bench_measure gerbv-pdf gerbv -x pdf -o "$runs/gerbv.pdf" "$gerber"

echo "== $gerber ($(stat -c %s "$gerber") bytes, mix $mix), A4, 600 dpi"
printf "%-6s %14s %16s %10s %14s %10s\n" output "perlido (s)" "perlido (MB)" "gerbv (s)" "gerbv (MB)" ratio
for kind in png pdf; do
    awk -v k="$kind" -v pw="${wall[perlido-$kind]}" -v pm="${rss[perlido-$kind]}" \
        -v gw="${wall[gerbv-$kind]}" -v gm="${rss[gerbv-$kind]}" \
        'BEGIN { printf "%-6s %14.2f %16.0f %10.2f %14.0f %9.2fx\n", toupper(k), pw, pm, gw, gm, (pw > 0 ? gw / pw : 0) }'
done
echo "outputs: $runs"
