#!/usr/bin/env bash
# real-style.sh: perlido-print against gerbv over a set of generated layers in the style of
# real CAD output, with one table over the whole set.
#
# Usage: bench/real-style.sh [MIX:SIZE_MB ...]
#   Without arguments, the set: each of the mixes pours (copper pours of regions cut by
#   clear polarity), hatched (pours of short strokes), plane (a negative plane with thermal
#   reliefs) and silk (a silkscreen legend) at 3 MB and at 40 MB, and the board mix
#   (pads and tracks) at 3 MB and at 46 MB. Arguments name other files, e.g. pours:3.
# PERLIDO_PRINT=PATH measures another perlido-print binary instead of build-bench's.
# PERLIDO_BENCH_GERBV_LIMIT=SECONDS stops a gerbv run after so long (default 600): the
# table then gives that time with ">" and the ratio as a lower bound.
#
# Builds perlido-print and GerberGenerator in build-bench/ (Release), generates each file
# as bench/out/data-MIX-SIZE_MBmb/big-274x.gbr unless present, then prints it with
# perlido-print to PNG at 600 dpi and to PDF on A4 and exports it with gerbv
# (gerbv -x png -D 600, gerbv -x pdf), each once under /usr/bin/time -v. The empty job (a
# file of a format and M02 only) is timed too, as the least of 10 runs of each program, and the
# ratios are given on the whole time and on the time less the empty job's. The table gives
# wall time and peak memory of both programs, the ratio gerbv / perlido-print per file,
# and the least ratio and the geometric mean of the ratios over the set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/options.sh"
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
bench_options "${BASH_SOURCE[0]}" "$@"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PERLIDO_BENCH_BUILD:-$root/build-bench}"
set_list=("$@")
[[ ${#set_list[@]} -gt 0 ]] || set_list=(pours:3 hatched:3 plane:3 silk:3 board:3 pours:40 hatched:40 plane:40 silk:40 board:46)
for item in "${set_list[@]}"; do
    if ! [[ "$item" =~ ^(board|pours|hatched|plane|silk):[0-9]+([.][0-9]+)?$ ]]; then
        echo "real-style.sh: not MIX:SIZE_MB (MIX board, pours, hatched, plane or silk): $item" >&2
        exit 2
    fi
done
command -v gerbv >/dev/null || { echo "gerbv is missing (Debian package gerbv)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target GerberGenerator -- -j2 >/dev/null
print="${PERLIDO_PRINT:-$build/perlido-print}"
[[ -n "${PERLIDO_PRINT:-}" ]] || cmake --build "$build" --target perlido-print -- -j2 >/dev/null
runs="$root/bench/out/real-style"
rm -rf "$runs"
mkdir -p "$runs"

# The least wall time in seconds of 10 runs of a command (its output thrown away).
least_of_10() {
    local best="" t
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        t=$( { TIMEFORMAT=%R; time "$@" >/dev/null 2>&1; } 2>&1 ) || true
        best=$(awk -v a="$t" -v b="${best:-$t}" 'BEGIN { print (a < b ? a : b) }')
    done
    echo "$best"
}
printf 'G04 empty*\r\n%%FSLAX33Y33*%%\r\n%%MOMM*%%\r\nM02*\r\n' >"$runs/empty.gbr"
mkdir -p "$runs/empty-png"
empty_png=$(least_of_10 "$print" gerber --format rs274x "$runs/empty.gbr" --png "$runs/empty-png")
empty_pdf=$(least_of_10 "$print" gerber --format rs274x "$runs/empty.gbr" -o "$runs/empty.pdf")
gerbv_empty_png=$(least_of_10 gerbv -x png -D 600 -o "$runs/empty-gerbv.png" "$runs/empty.gbr")
gerbv_empty_pdf=$(least_of_10 gerbv -x pdf -o "$runs/empty-gerbv.pdf" "$runs/empty.gbr")

declare -A wall rss
rows=()
for item in "${set_list[@]}"; do
    mix="${item%%:*}"
    size_mb="${item#*:}"
    data="$root/bench/out/data-${mix}-${size_mb}mb"
    [[ -f "$data/big-274x.gbr" ]] || "$build/bench/GerberGenerator" --mix "$mix" "$data" "$size_mb" >/dev/null
    gerber="$data/big-274x.gbr"
    mkdir -p "$runs/$item/png"
    bench_measure "$item-perlido-png" "$print" gerber --format rs274x "$gerber" --png "$runs/$item/png"
    bench_limit="${PERLIDO_BENCH_GERBV_LIMIT:-600}" bench_measure "$item-gerbv-png" gerbv -x png -D 600 -o "$runs/$item/gerbv.png" "$gerber"
    bench_measure "$item-perlido-pdf" "$print" gerber --format rs274x "$gerber" -o "$runs/$item/perlido.pdf"
    bench_limit="${PERLIDO_BENCH_GERBV_LIMIT:-600}" bench_measure "$item-gerbv-pdf" gerbv -x pdf -o "$runs/$item/gerbv.pdf" "$gerber"
    rows+=("$item $(stat -c %s "$gerber")")
done

echo "== the set, A4, 600 dpi; times in s, peak memory in MB; ratio = gerbv / perlido-print"
echo "empty job: perlido-print PNG $empty_png s, PDF $empty_pdf s; gerbv PNG $gerbv_empty_png s, PDF $gerbv_empty_pdf s (least of 10)"
for kind in png pdf; do
    echo
    printf "%-11s %6s | %8s %6s | %8s %6s | %7s %7s\n" "${kind^^}" MB perlido MB gerbv MB ratio "-empty"
    for row in "${rows[@]}"; do
        read -r item bytes <<<"$row"
        # Whether gerbv was stopped, and whether its PDF is empty (a page of no drawing).
        stopped=0
        [[ ! -e "$runs/$item-gerbv-$kind.stopped" ]] || stopped=1
        blank=0
        if [[ $kind == pdf && $stopped == 0 && -f "$runs/$item/gerbv.pdf" ]] && (($(stat -c %s "$runs/$item/gerbv.pdf") < 4096)); then
            blank=1
        fi
        printf "%s %s %s %s %s %s %s %s\n" "$item" "$bytes" "${wall[$item-perlido-$kind]}" "${rss[$item-perlido-$kind]}" \
            "${wall[$item-gerbv-$kind]}" "${rss[$item-gerbv-$kind]}" "$stopped" "$blank"
    done | awk -v pe="$( [[ $kind == png ]] && echo "$empty_png" || echo "$empty_pdf")" \
               -v ge="$( [[ $kind == png ]] && echo "$gerbv_empty_png" || echo "$gerbv_empty_pdf")" '
        { r = ($3 > 0 ? $5 / $3 : 0); d = ($3 - pe > 0.005 ? ($5 - ge) / ($3 - pe) : 0)
          printf "%-11s %6.1f | %8.2f %6.0f | %s%7.2f %6.0f | %s%5.2fx %6.2fx%s%s\n", $1, $2 / 1e6, $3, $4,
                 ($7 ? ">" : " "), $5, $6, ($7 ? ">" : " "), r, d,
                 ($4 >= $6 ? "  (memory not below gerbv)" : ""), ($8 ? "  (gerbv wrote an empty page)" : "")
          n++; lr += log(r); if (d > 0) { ld += log(d); nd++ }
          if (n == 1 || r < min) { min = r; minName = $1 } }
        END { printf "least ratio %.2fx (%s); geometric mean %.2fx, less the empty job %.2fx\n",
                     min, minName, exp(lr / n), (nd ? exp(ld / nd) : 0) }'
done
echo "outputs: $runs"
