#!/usr/bin/env bash
# drill-side-by-side.sh: perlido-print drill and gerbv on the same generated drill file.
#
# Usage: bench/drill-side-by-side.sh [HITS]      (default 200000)
#
# Builds DrillGenerator and perlido-print in build-bench/ (Release), generates
# bench/out/drill-HITS/big.drl (Excellon style, 36 tools) unless present, then prints it with
# perlido-print drill to PDF and to PNG at 600 dpi on A4 (a drawing page and a tool table
# page each) and exports the same file with gerbv (gerbv -x pdf, gerbv -x png --dpi=600),
# each under /usr/bin/time -v. Prints wall time and peak memory of each run, and the
# ratios: speed gerbv / perlido-print and peak memory perlido-print / gerbv.
# Exit status: 0 when every run succeeded and wrote its output.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
bench_options "${BASH_SOURCE[0]}" "$@"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"
hits="${1:-200000}"
[[ "$hits" =~ ^[0-9]+$ ]] || { echo "usage: $0 [HITS]" >&2; exit 2; }
command -v gerbv >/dev/null || { echo "gerbv is missing (Debian package gerbv)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target DrillGenerator perlido-print -- -j2 >/dev/null
data="$root/bench/out/drill-$hits"
[[ -f "$data/big.drl" ]] || "$build/bench/DrillGenerator" "$data" "$hits"
drill="$data/big.drl"
runs="$root/bench/out/drill-side-by-side"
rm -rf "$runs"
mkdir -p "$runs/png"

status=0
declare -A wall rss
# measure NAME OUTPUT COMMAND...: the run's wall time (s) and peak resident memory (MB).
measure() {
    local name="$1" output="$2"
    shift 2
    local log="$runs/$name.time" rc=0
    timeout 1800 /usr/bin/time -v -o "$log" "$@" >"$runs/$name.out" 2>"$runs/$name.err" || rc=$?
    wall[$name]=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0
                  for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$log")
    rss[$name]=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$log")
    if ((rc != 0)) || ! compgen -G "$output" >/dev/null; then
        echo "$name: FAILED (exit $rc, see $runs/$name.err)" >&2
        status=1
    fi
}

echo "== $drill ($(stat -c %s "$drill") bytes, $hits hits), A4, 600 dpi"
measure perlido-pdf "$runs/perlido.pdf" "$build/perlido-print" drill "$drill" -o "$runs/perlido.pdf"
measure perlido-png "$runs/png/*.png" "$build/perlido-print" drill "$drill" --png "$runs/png"
measure gerbv-pdf "$runs/gerbv.pdf" gerbv -x pdf -o "$runs/gerbv.pdf" "$drill"
measure gerbv-png "$runs/gerbv.png" gerbv -x png --dpi=600 -o "$runs/gerbv.png" "$drill"

printf "%-12s %10s %12s\n" run "wall (s)" "peak (MB)"
for n in perlido-pdf gerbv-pdf perlido-png gerbv-png; do
    printf "%-12s %10s %12s\n" "$n" "${wall[$n]}" "${rss[$n]}"
done
awk -v pp="${wall[perlido-pdf]}" -v gp="${wall[gerbv-pdf]}" -v pn="${wall[perlido-png]}" -v gn="${wall[gerbv-png]}" \
    -v mp="${rss[perlido-pdf]}" -v mgp="${rss[gerbv-pdf]}" -v mn="${rss[perlido-png]}" -v mgn="${rss[gerbv-png]}" \
    'function ratio(a, b) { return b > 0 ? sprintf("%.2fx", a / b) : "-" }
     BEGIN {
        printf "speed gerbv/perlido: PDF %s (target >= 15x), PNG %s (target >= 3x)\n", ratio(gp, pp), ratio(gn, pn)
        printf "peak memory perlido/gerbv: PDF %s, PNG %s (target < 1x)\n", ratio(mp, mgp), ratio(mn, mgn)
     }'
echo "outputs: $runs"
exit "$status"
