#!/usr/bin/env bash
# run-event-gap.sh: the longest time the desktop program handles no window events while it
# prints a large Gerber file to PDF (the print button's job, its printing window, the PDF
# printer). Reports the gap and the phase it ended in; asserts nothing.
#
# Usage: bench/run-event-gap.sh [SIZE_MB]      (default 45)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
bench_options "${BASH_SOURCE[0]}" "$@"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"
size_mb="${1:-45}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target GerberGenerator EventGapProbe -- -j2 >/dev/null
data="$root/bench/out/data-${size_mb}mb"
[[ -f "$data/big-274d.gbr" && -f "$data/big.apt" ]] || "$build/bench/GerberGenerator" "$data" "$size_mb"
mkdir -p "$root/bench/out/runs"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
    "$build/bench/EventGapProbe" "$data/big-274d.gbr" "$data/big.apt" "$root/bench/out/runs/event-gap.pdf"
