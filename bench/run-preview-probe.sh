#!/usr/bin/env bash
# run-preview-probe.sh: the preview's first page of the example job, and a large RS-274D
# file previewed whole and cancelled part way (bench/PreviewProbe.cpp). Reports; asserts
# nothing.
#
# Usage: bench/run-preview-probe.sh [SIZE_MB]      (default 45)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
bench_options "${BASH_SOURCE[0]}" "$@"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"
size_mb="${1:-45}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target GerberGenerator PreviewProbe -- -j2 >/dev/null
data="$root/bench/out/data-${size_mb}mb"
[[ -f "$data/big-274d.gbr" && -f "$data/big.apt" ]] || "$build/bench/GerberGenerator" "$data" "$size_mb"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$build/bench/PreviewProbe" "$root/examples"
"$build/bench/PreviewProbe" "$data/big-274d.gbr" "$data/big.apt"
"$build/bench/PreviewProbe" "$data/big-274d.gbr" "$data/big.apt" --cancel 30
