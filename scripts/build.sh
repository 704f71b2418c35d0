#!/usr/bin/env bash
# Configures and builds Perlido in build/: the Release build, optimised across source files
# (link-time optimisation), the very build the benchmarks measure. Uses ccache when the
# machine has it, so that rebuilds after a small change stay quick.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$top/build" -j"$(nproc)"
