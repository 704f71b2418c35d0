#!/usr/bin/env bash
# scripts/fuzz-all.sh SECONDS [TARGET...]: builds every fuzz target with clang, libFuzzer and the
# address and undefined-behaviour sanitizers in build-fuzz/ (the core only, no Qt), gathers
# each target's seeds from examples/ and tests/fixtures/ into build-fuzz/corpus/TARGET (kept
# from run to run, so a campaign goes on where the last one stopped), and runs all targets
# at once for SECONDS of wall time each with their dictionaries (fuzz/dict/). A crash is
# written to build-fuzz/crashes/TARGET/; copy it into the target's fixture folder so that the
# regression test replays it (the folders are named in the table below). Prints per target the executions, the coverage and the CPU
# time it had, and exits 1 when a target found a crash. Given TARGETs, runs only those.
#
#   nice -n 19 scripts/fuzz-all.sh 600
set -euo pipefail
seconds=${1:?usage: scripts/fuzz-all.sh SECONDS [TARGET...]}
shift
only=" $* "
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$top" -B "$out" -DPERLIDO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null

# target  max_len  dictionary  fixture folder (the inputs the regression test replays)
targets=(
  "gerber_fuzz          8192  gerber     fuzz"
  "gerber_job_fuzz      16384 gerber     fuzz-job"
  "drill_compose_fuzz   8192  gerber     fuzz-compose"
  "drill_fuzz           8192  drill      fuzz-drill"
  "aperture_table_fuzz  65536 aperture   fuzz-apt"
  "gap_import_fuzz      8192  gap        fuzz-gap"
  "parameter_file_fuzz  8192  parameter  fuzz-prm"
  "settings_fuzz        4096  settings   settings"
)
names=()
for t in "${targets[@]}"; do
  read -r name _ <<<"$t"
  if [ "$only" = "  " ] || [[ "$only" == *" $name "* ]]; then names+=("$name"); fi
done
cmake --build "$out" -j"$(nproc)" --target "${names[@]}"

# seed NAME MODE FILE...: one seed per file, the mode bytes (printf escapes) before it.
seed() {
  local dir="$out/corpus/$1" mode=$2
  shift 2
  mkdir -p "$dir"
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    { printf "$mode"; cat "$f"; } >"$dir/seed-$(basename "$(dirname "$f")")-$(basename "$f")"
  done
}
ex="$top/examples"
fx="$top/tests/fixtures"
for t in "${targets[@]}"; do
  read -r name _ _ folder <<<"$t"
  mkdir -p "$out/corpus/$name"
  cp "$fx/$folder"/* "$out/corpus/$name/"
done
seed gerber_fuzz '\x00' "$ex"/*.gbr "$fx"/bad/*.gbr
seed gerber_fuzz '\x01' "$ex"/rs274x/*.gbr "$fx"/runaway/*.gbr
seed drill_fuzz '\x00\x09' "$ex"/drill/*.drl "$fx"/bad-drill/*.drl
seed gerber_job_fuzz '\x00\x00' "$ex"/*.gbr
seed gerber_job_fuzz '\x01\x0a' "$ex"/rs274x/*.gbr "$fx"/runaway/*.gbr
{ printf '\x00\x1e'; cat "$ex/board-top.gbr"; printf '\0'; cat "$ex/board-bottom.gbr"; printf '\0';
  cat "$ex/board-mask.gbr"; printf '\0'; cat "$ex/board-silk.gbr"; } >"$out/corpus/gerber_job_fuzz/seed-board-composite"
seed drill_compose_fuzz '\x00' "$ex"/*.gbr
seed drill_compose_fuzz '\x01' "$ex"/rs274x/*.gbr
mkdir -p "$out/corpus/aperture_table_fuzz"
for apt in "$ex"/*.apt; do
  # The mode byte, the table's length (two bytes, low first), the table, its library.
  lib="${apt%.apt}.lib"
  n=$(stat -c %s "$apt")
  { printf '\x00'; printf "$(printf '\\x%02x\\x%02x' $((n & 255)) $((n >> 8)))"; cat "$apt"
    if [ -f "$lib" ]; then cat "$lib"; fi; } \
    >"$out/corpus/aperture_table_fuzz/seed-$(basename "$apt")"
done
seed parameter_file_fuzz '' "$ex"/*.prm

# libFuzzer's time limit per input is wall time: the 120 s leave room for a campaign run
# under nice on a shared machine, where an input of a second's work can wait for minutes.
mkdir -p "$out/logs"
pids=()
for t in "${targets[@]}"; do
  read -r name maxlen dict _ <<<"$t"
  [[ " ${names[*]} " == *" $name "* ]] || continue
  mkdir -p "$out/crashes/$name"
  (
    cd "$out/crashes/$name"
    /usr/bin/time -f "cpu %U %S wall %e" -o "$out/logs/$name.time" \
      "$out/fuzz/$name" -max_total_time="$seconds" -max_len="$maxlen" -timeout=120 -rss_limit_mb=2048 \
      -dict="$top/fuzz/dict/$dict.dict" -artifact_prefix="$out/crashes/$name/" -print_final_stats=1 \
      "$out/corpus/$name" >"$out/logs/$name.log" 2>&1
  ) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do wait "${pids[$i]}" || status=1; done

printf '%-22s %12s %8s %8s %10s %6s  %s\n' target executions cov ft cpu-s share found
for name in "${names[@]}"; do
  log="$out/logs/$name.log"
  line=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  execs=$(grep -E 'stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  cov=$(echo "$line" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$line" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')
  read -r _ user sys _ wall < <(tail -1 "$out/logs/$name.time") || true
  cpu=$(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN{printf "%.0f", u+s}')
  share=$(awk -v c="$cpu" -v w="${wall:-1}" 'BEGIN{printf "%.0f%%", 100*c/w}')
  found=$(find "$out/crashes/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-22s %12s %8s %8s %10s %6s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$cpu" "$share" "$found"
done
exit $status
