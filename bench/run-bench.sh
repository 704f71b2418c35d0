#!/usr/bin/env bash
# run-bench.sh: speed and peak memory of perlido-print on a large RS-274D job.
#
# Usage: bench/run-bench.sh [SIZE_MB]      (default 45)
# PERLIDO_BENCH_MIX=board|legacy chooses GerberGenerator's mix (default board; SIZE_MB is
# the RS-274X size for board, the RS-274D size for legacy).
#
# Builds the project in build-bench/ (Release), generates the benchmark job with GerberGenerator
# into bench/out/data-SIZE_MBmb/ unless it is there already, then prints the job twice at
# the default 600 dpi on A4, once to a PDF file and once to PNG pages, each under
# /usr/bin/time -v. For each run it reports the input size, wall time, throughput, peak
# resident memory, and whether the peak stays below 3 x the input size plus one page
# raster (A4 at 600 dpi, 32-bit RGB: 4960 x 7016 x 4 bytes). MB here is 1,000,000 bytes.
# Exit status: 0 when every run succeeded and stayed within that memory bound.
# PERLIDO_PRINT=PATH measures another perlido-print binary instead of build/perlido-print.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
bench_options "${BASH_SOURCE[0]}" "$@"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"  # its own Release build
size_mb="${1:-45}"
mix="${PERLIDO_BENCH_MIX:-board}"
if ! [[ "$size_mb" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "usage: $0 [SIZE_MB]" >&2
    exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
    echo "run-bench.sh: /usr/bin/time is missing (Debian package 'time')" >&2
    exit 2
fi

echo "== build (Release) in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target GerberGenerator -- -j2 >/dev/null
print="${PERLIDO_PRINT:-$build/perlido-print}"
if [[ -z "${PERLIDO_PRINT:-}" ]] && ! cmake --build "$build" --target perlido-print -- -j2 >/dev/null; then
    echo "run-bench.sh: perlido-print does not build" >&2
    exit 1
fi
generator="$build/bench/GerberGenerator"

data="$root/bench/out/data-${mix}-${size_mb}mb"
apt="$data/big.apt"
gerber="$data/big-274d.gbr"
if [[ -f "$apt" && -f "$gerber" && -f "$data/big-274x.gbr" ]]; then
    echo "== input: $data (present, not regenerated)"
else
    echo "== generate $size_mb MB into $data"
    "$generator" --mix "$mix" "$data" "$size_mb"
fi

runs="$root/bench/out/runs"
rm -rf "$runs"
mkdir -p "$runs/png"

gerber_bytes=$(stat -c %s "$gerber")
# One A4 page at 600 dpi as a 32-bit raster.
page_bytes=$((4960 * 7016 * 4))
limit_bytes=$((3 * gerber_bytes + page_bytes))
status=0

# measure NAME OUTPUT_CHECK ARGS...: runs perlido-print under /usr/bin/time -v and reports.
measure() {
    local name="$1" check="$2"
    shift 2
    local log="$runs/$name.time"
    local rc=0
    /usr/bin/time -v -o "$log" "$print" "$@" >"$runs/$name.out" 2>"$runs/$name.err" || rc=$?

    local wall rss_kb
    # "Elapsed (wall clock) time (h:mm:ss or m:ss): 1:02.03" -> seconds
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
               n = split($2, p, ":"); s = 0
               for (i = 1; i <= n; i++) s = s * 60 + p[i]
               print s }' "$log")
    rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
    [[ -n "$wall" ]] || wall=0
    [[ -n "$rss_kb" ]] || rss_kb=0

    local outcome="ok"
    if ((rc != 0)); then
        outcome="FAILED (exit $rc, see $runs/$name.err)"
    elif ! eval "$check"; then
        outcome="FAILED (no output written)"
    fi
    local rss_bytes=$((rss_kb * 1024))
    local within="yes"
    if ((rss_bytes >= limit_bytes)); then
        within="NO"
    fi
    if [[ "$outcome" != "ok" || "$within" != "yes" ]]; then
        status=1
    fi

    awk -v name="$name" -v bytes="$gerber_bytes" -v wall="$wall" -v rss="$rss_bytes" \
        -v limit="$limit_bytes" -v within="$within" -v outcome="$outcome" 'BEGIN {
        mb = bytes / 1e6
        printf "%-4s  input %.1f MB  wall %.2f s  %s MB/s  peak RSS %.1f MB  " \
               "(bound %.1f MB: %s)  %s\n",
               name, mb, wall, (wall > 0 ? sprintf("%.2f", mb / wall) : "-"),
               rss / 1e6, limit / 1e6, (within == "yes" ? "below" : "EXCEEDED"), outcome
    }'
}

echo "== perlido-print, A4, 600 dpi: $gerber ($gerber_bytes bytes)"
measure pdf '[[ -s "$runs/out.pdf" ]]' \
    gerber --apt "$apt" "$gerber" -o "$runs/out.pdf"
measure png 'compgen -G "$runs/png/*.png" >/dev/null' \
    gerber --apt "$apt" "$gerber" --png "$runs/png"
echo "outputs and /usr/bin/time logs: $runs"
exit "$status"
