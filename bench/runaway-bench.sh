#!/usr/bin/env bash
# runaway-bench.sh: time and peak memory of perlido-print on the tiny files that ask for
# runaway work (tests/fixtures/runaway: a moiré of 100,000 rings; a macro of 200 polygons of
# 100,000 vertices and 200 such moirés) and on the settings files whose digit counts would
# fill a value with a billion zeros. Each runs to PDF and to PNG pages under /usr/bin/time;
# the targets are under 5 s and under 1 GB each. CPU time is shown beside the wall time, as
# the wall time of a shared machine says little.
#
# Usage: bench/runaway-bench.sh            (measures build/perlido-print)
# PERLIDO_PRINT=PATH measures another perlido-print binary.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
bench_options "${BASH_SOURCE[0]}" "$@"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
print="${PERLIDO_PRINT:-$root/build/perlido-print}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fx="$root/tests/fixtures"

measure() {  # NAME ARGS...
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$out/time" "$print" "$@" >/dev/null 2>"$out/err" || true
  read -r wall user sys kb < <(tail -1 "$out/time")
  printf '%-34s %7.2f s wall %7.2f s CPU %6d MB\n' "$name" "$wall" "$(echo "$user + $sys" | bc)" "$((kb / 1024))"
}

for f in moire-rings dense-macro; do
  measure "$f.gbr -> PDF" gerber --format rs274x "$fx/runaway/$f.gbr" -o "$out/$f.pdf"
  measure "$f.gbr -> PNG" gerber --format rs274x "$fx/runaway/$f.gbr" --png "$out/$f-png"
done
for ini in digits-999999999 digits-2147483647; do
  mkdir -p "$out/$ini" && cp "$fx/settings/$ini.INI" "$out/$ini/Perlido.INI"
  (cd "$out/$ini" && measure "$ini.INI -> PDF" gerber --format rs274d "$root/examples/board-top.gbr" -o "$out/$ini.pdf")
done
