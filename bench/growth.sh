#!/usr/bin/env bash
# growth.sh: how perlido-print's time and peak memory grow with the size of the file.
#
# Usage: bench/growth.sh [MIX ...]      (default: board pours)
# PERLIDO_PRINT=PATH measures another perlido-print binary instead of build-bench's.
#
# Builds perlido-print and GerberGenerator in build-bench/ (Release), generates each mix at
# 1, 4, 16 and 46 MB of RS-274X (bench/out/data-MIX-SIZEmb, unless present), prints each
# to PNG at 600 dpi and to PDF on A4 once under /usr/bin/time -v, and prints per size the
# wall time, the time per MB, the peak memory, and the growth of time and memory against
# the size before it (4x the size, 2.9x from 16 to 46 MB: a linear cost grows as much).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
bench_options "${BASH_SOURCE[0]}" "$@"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"
mixes=("$@")
[[ ${#mixes[@]} -gt 0 ]] || mixes=(board pours)
for mix in "${mixes[@]}"; do
    [[ "$mix" =~ ^(board|pours|hatched|plane|silk)$ ]] || { echo "growth.sh: unknown mix $mix" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 2; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target GerberGenerator -- -j2 >/dev/null
print="${PERLIDO_PRINT:-$build/perlido-print}"
[[ -n "${PERLIDO_PRINT:-}" ]] || cmake --build "$build" --target perlido-print -- -j2 >/dev/null
runs="$root/bench/out/growth"
rm -rf "$runs"
mkdir -p "$runs"
declare -A wall rss

for mix in "${mixes[@]}"; do
    for size in 1 4 16 46; do
        data="$root/bench/out/data-$mix-${size}mb"
        [[ -f "$data/big-274x.gbr" ]] || "$build/bench/GerberGenerator" --mix "$mix" "$data" "$size" >/dev/null
        mkdir -p "$runs/$mix-$size/png"
        bench_measure "$mix-$size-png" "$print" gerber --format rs274x "$data/big-274x.gbr" --png "$runs/$mix-$size/png"
        bench_measure "$mix-$size-pdf" "$print" gerber --format rs274x "$data/big-274x.gbr" -o "$runs/$mix-$size/out.pdf"
        rm -rf "$runs/$mix-$size"
    done
done

echo "== growth with the file's size, A4, 600 dpi; time in s, memory in MB; growth: against the size before"
for kind in png pdf; do
    printf "\n%-6s %5s | %8s %8s %7s | %8s %7s\n" "${kind^^}" MB time "s/MB" growth memory growth
    for mix in "${mixes[@]}"; do
        for size in 1 4 16 46; do
            echo "$mix $size ${wall[$mix-$size-$kind]} ${rss[$mix-$size-$kind]}"
        done
    done | awk '{ g = (prev_mix == $1 && pt > 0 ? sprintf("%6.2fx", $3 / pt) : "      -");
                  m = (prev_mix == $1 && pm > 0 ? sprintf("%6.2fx", $4 / pm) : "      -");
                  printf "%-6s %5d | %8.2f %8.3f %s | %8.0f %s\n", $1, $2, $3, $3 / $2, g, $4, m
                  prev_mix = $1; pt = $3; pm = $4 }'
done
