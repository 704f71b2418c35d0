#!/usr/bin/env bash
# scripts/fuzz-all.sh SECONDS [TARGET...]: builds every fuzz target with clang, libFuzzer and the
# address and undefined-behaviour sanitizers in build-fuzz/ (the core only, no Qt), gathers
# each target's seeds from examples/, tests/fixtures/ and fuzz/corpus/TARGET (the inputs an
# earlier campaign grew) into build-fuzz/corpus/TARGET (kept from run to run, so a campaign
# goes on where the last one stopped), and runs all targets at once for SECONDS of wall time
# each with their dictionaries (fuzz/dict/). Afterwards the grown corpus is merged
# (-merge=1: the fewest inputs that keep its coverage) and what it adds to the fixtures'
# coverage is kept in fuzz/corpus/TARGET, to be committed as seeds. A crash is written to
# build-fuzz/crashes/TARGET/; copy it into the target's fixture folder so that the
# regression test replays it (the folders are named in the table below). Prints per target
# the executions (and per second), the coverage and the CPU time it had (user and system),
# and exits 1 when a target found a crash. Given TARGETs, runs only those. PARALLEL=1 runs
# the targets one after another instead of all at once. CPU=1 makes SECONDS the processor time
# (user and system) each target gets instead of its wall time: on a shared machine under nice
# a target then runs until it has had its share, however long that takes.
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
  local dir="$out/seeds/$1" mode=$2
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
  rm -rf "$out/seeds/$name" && mkdir -p "$out/seeds/$name" "$out/corpus/$name"
  cp "$fx/$folder"/* "$out/seeds/$name/"
done
seed gerber_fuzz '\x00' "$ex"/*.gbr "$fx"/bad/*.gbr
seed gerber_fuzz '\x01' "$ex"/rs274x/*.gbr "$fx"/runaway/*.gbr
seed drill_fuzz '\x00\x09' "$ex"/drill/*.drl "$fx"/bad-drill/*.drl
seed gerber_job_fuzz '\x00\x00' "$ex"/*.gbr
seed gerber_job_fuzz '\x01\x0a' "$ex"/rs274x/*.gbr "$fx"/runaway/*.gbr
{ printf '\x00\x1e'; cat "$ex/board-top.gbr"; printf '\0'; cat "$ex/board-bottom.gbr"; printf '\0';
  cat "$ex/board-mask.gbr"; printf '\0'; cat "$ex/board-silk.gbr"; } >"$out/seeds/gerber_job_fuzz/seed-board-composite"
seed drill_compose_fuzz '\x00' "$ex"/*.gbr
seed drill_compose_fuzz '\x01' "$ex"/rs274x/*.gbr
mkdir -p "$out/seeds/aperture_table_fuzz"
for apt in "$ex"/*.apt; do
  # The mode byte, the table's length (two bytes, low first), the table, its library.
  lib="${apt%.apt}.lib"
  n=$(stat -c %s "$apt")
  { printf '\x00'; printf "$(printf '\\x%02x\\x%02x' $((n & 255)) $((n >> 8)))"; cat "$apt"
    if [ -f "$lib" ]; then cat "$lib"; fi; } \
    >"$out/seeds/aperture_table_fuzz/seed-$(basename "$apt")"
done
seed parameter_file_fuzz '' "$ex"/*.prm
# The seeds (what the kept corpus is measured against) and the inputs grown before go into
# the working corpus.
for name in "${names[@]}"; do
  cp "$out/seeds/$name"/* "$out/corpus/$name/" 2>/dev/null || true
  if [ -d "$top/fuzz/corpus/$name" ]; then cp "$top/fuzz/corpus/$name"/* "$out/corpus/$name/" 2>/dev/null || true; fi
done

# The targets write each input into files of a scratch folder: on a memory file system
# (/dev/shm), where the flush of every file saved costs nothing. The folders go when the
# run ends, however it ends (a crash ends a target without its own clean-up).
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
scratch=$(mktemp -d "$shm/perlido-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

# libFuzzer's time limit per input is wall time: the 1200 s leave room for a campaign run
# under nice on a shared machine, where an input of a second's work can wait for many minutes
# while builds run (a timeout ends that target's campaign).
mkdir -p "$out/logs"
wall=$seconds
# stop_at_cpu PID SECONDS BINARY: interrupts the fuzzer BINARY started under PID (libFuzzer ends
# cleanly on SIGINT, its corpus already written) once it has had SECONDS of processor time.
stop_at_cpu() {
  local ticks limit p fuzzer
  ticks=$(getconf CLK_TCK)
  limit=$(($2 * ticks))
  while kill -0 "$1" 2>/dev/null; do
    sleep 5
    fuzzer=""
    for p in $(pgrep -P "$1") $(pgrep -P "$(pgrep -P "$1" | tr '\n' ',' | sed 's/,$//')" 2>/dev/null); do
      [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$3" ] && fuzzer=$p
    done
    [ -n "$fuzzer" ] && [ -r "/proc/$fuzzer/stat" ] || continue
    if [ "$(awk '{print $14 + $15}' "/proc/$fuzzer/stat")" -ge "$limit" ]; then kill -INT "$fuzzer"; return; fi
  done
}
if [ "${CPU:-0}" = 1 ]; then wall=$((seconds * 50)); fi
pids=()
for t in "${targets[@]}"; do
  read -r name maxlen dict _ <<<"$t"
  [[ " ${names[*]} " == *" $name "* ]] || continue
  mkdir -p "$out/crashes/$name"
  (
    cd "$out/crashes/$name"
    /usr/bin/time -f "cpu %U %S wall %e" -o "$out/logs/$name.time" \
      "$out/fuzz/$name" -max_total_time="$wall" -max_len="$maxlen" -timeout=1200 -rss_limit_mb=2048 -interrupt_exit_code=0 \
      -dict="$top/fuzz/dict/$dict.dict" -artifact_prefix="$out/crashes/$name/" -print_final_stats=1 \
      "$out/corpus/$name" >"$out/logs/$name.log" 2>&1
  ) &
  pids+=($!)
  if [ "${CPU:-0}" = 1 ]; then stop_at_cpu "$!" "$seconds" "$out/fuzz/$name" & fi
  if [ "${PARALLEL:-0}" = 1 ]; then wait "${pids[-1]}" || true; fi
done
status=0
for i in "${!pids[@]}"; do wait "${pids[$i]}" || status=1; done

# Keeps what the grown corpus adds to the seeds' coverage, merged to its fewest inputs, in
# fuzz/corpus/TARGET: the seeds of the next campaign, small enough to commit (the merge
# counts new edges only, not new hit counts of an edge, which keeps a few times fewer). The inputs
# the merge adds to the seeds are kept; the seeds' own copies are left out again.
for t in "${targets[@]}"; do
  read -r name maxlen _ <<<"$t"
  [[ " ${names[*]} " == *" $name "* ]] || continue
  merged="$out/merged/$name"
  rm -rf "$merged" && mkdir -p "$merged"
  cp "$out/seeds/$name"/* "$merged/" 2>/dev/null || true
  if "$out/fuzz/$name" -merge=1 -use_counters=0 -max_len="$maxlen" -timeout=120 -rss_limit_mb=2048 "$merged" "$out/corpus/$name" \
      >"$out/logs/$name.merge.log" 2>&1; then
    rm -rf "$top/fuzz/corpus/$name" && mkdir -p "$top/fuzz/corpus/$name"
    for f in "$merged"/*; do
      [ -e "$out/seeds/$name/$(basename "$f")" ] || cp "$f" "$top/fuzz/corpus/$name/"
    done
  else
    echo "$name: merge failed, fuzz/corpus/$name left as it was (see $out/logs/$name.merge.log)"
  fi
done

printf '%-22s %12s %8s %8s %8s %8s %8s %6s %6s  %s\n' target executions exec/s cov ft user-s sys-s share kept found
for name in "${names[@]}"; do
  log="$out/logs/$name.log"
  line=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  execs=$(grep -E 'stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  cov=$(echo "$line" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$line" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')
  read -r _ user sys _ wall < <(tail -1 "$out/logs/$name.time") || true
  cpu=$(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN{printf "%.0f", u+s}')
  share=$(awk -v c="$cpu" -v w="${wall:-1}" 'BEGIN{printf "%.0f%%", 100*c/w}')
  rate=$(awk -v e="${execs:-0}" -v w="${wall:-1}" 'BEGIN{printf "%.0f", e/(w>0?w:1)}')
  kept=$(find "$top/fuzz/corpus/$name" -type f 2>/dev/null | wc -l)
  found=$(find "$out/crashes/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-22s %12s %8s %8s %8s %8.0f %8.0f %6s %6s  %s\n' "$name" "${execs:-?}" "$rate" "${cov:-?}" "${ft:-?}" \
    "${user:-0}" "${sys:-0}" "$share" "$kept" "$found"
done
exit $status
