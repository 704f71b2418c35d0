#!/usr/bin/env bash
# scripts/same-pages.sh REF_DIR [BIN_DIR]: checks that a change to the drawing code prints
# the same pages. With BIN_DIR's perlido-print (default build/) it prints every example job
# (examples/: the Gerber jobs, the composite parameter file, the shape sampler, the RS-274X
# files, the drill jobs with and without a Gerber file under them), the board packages of
# tests/fixtures/packages, the CAD-style and fuzz seed Gerber files of tests/fixtures, the
# aperture table list, the calibration page, and two benchmark boards at a small size
# (GerberGenerator's board, pours and plane mixes, DrillGenerator's drill file), each to PNG
# at 300 and 600 dpi and to one PDF (its creation date blanked). The messages and the exit
# status of every run are kept as well.
#
# The first run (REF_DIR missing or empty) writes the reference into REF_DIR; later runs
# print into a scratch folder and compare every file byte for byte with the reference,
# listing what differs. Exit 0 when everything is the same, 1 when something differs.
# The benchmark boards are generated once into REF_DIR/inputs with BIN_DIR's generators
# (built on demand), so that every comparison prints the same input files.
#
#   scripts/same-pages.sh /tmp/pages-ref            # reference, from the unchanged build
#   scripts/same-pages.sh /tmp/pages-ref            # after a change: compare
set -euo pipefail
ref=${1:?usage: scripts/same-pages.sh REF_DIR [BIN_DIR]}
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${2:-$top/build}" && pwd)
print="$bin/perlido-print"
[ -x "$print" ] || { echo "no $print: build perlido-print first" >&2; exit 2; }

mkdir -p "$ref"
ref=$(cd "$ref" && pwd)
if [ -n "$(ls -A "$ref" 2>/dev/null | grep -v '^inputs$' || true)" ]; then
    mode=compare
    out=$(mktemp -d)
    trap 'rm -rf "$out" "$work"' EXIT
else
    mode=reference
    out="$ref"
    trap 'rm -rf "$work"' EXIT
fi

# The benchmark boards: generated once, kept with the reference.
inputs="$ref/inputs"
if [ ! -f "$inputs/drill/big.drl" ]; then
    cmake --build "$bin" --target GerberGenerator DrillGenerator >/dev/null
    "$bin/bench/GerberGenerator" "$inputs/board" 2 >/dev/null
    "$bin/bench/GerberGenerator" --mix pours "$inputs/pours" 0.5 >/dev/null
    "$bin/bench/GerberGenerator" --mix plane "$inputs/plane" 0.5 >/dev/null
    "$bin/bench/DrillGenerator" "$inputs/drill" 20000 >/dev/null
fi

# Every job runs in a scratch folder with an empty Perlido.INI and the inputs under the
# same relative names, so that defaults do not depend on where this runs. Title lines show
# full paths: the folder is REF_DIR.work in both runs.
work="$ref.work"
rm -rf "$work"
mkdir -p "$work"
: > "$work/Perlido.INI"
ln -s "$top/examples" "$work/examples"
ln -s "$top/tests/fixtures" "$work/fixtures"
ln -s "$inputs" "$work/gen"

# name|command and arguments (before the output options)
jobs=(
  "board|gerber --apt examples/board.apt examples/board-top.gbr examples/board-bottom.gbr examples/board-mask.gbr examples/board-silk.gbr"
  "composite|gerber --apt examples/board.apt --prm examples/board.prm"
  "composite-colour|gerber --apt examples/board.apt --prm examples/board.prm --colour"
  "board-hatch-ruler|gerber --apt examples/board.apt --hatch --ruler --offset 3,-2 examples/board-top.gbr"
  "board-tiled|gerber --apt examples/board.apt --scale 2.5 --tile examples/board-top.gbr"
  "shapes|gerber --apt examples/shapes.apt examples/shapes.gbr"
  "shapes-quarter|gerber --apt examples/shapes.apt --arcs quarter examples/shapes-quarter.gbr"
  "rs274x|gerber examples/rs274x/mm-top.gbr examples/rs274x/inch-bottom.gbr"
  "drill|drill --apt examples/board.apt examples/drill/board.drl=examples/board-top.gbr examples/drill/tools36.drl"
  "drill-header|drill --drill-format header examples/drill/board-inch.drl examples/drill/board-kicad.drl examples/drill/board-modern.drl"
  "pkg-kicad|gerber fixtures/packages/kicad-board"
  "pkg-kicad-drill|drill --compose fixtures/packages/kicad-board"
  "pkg-altium|gerber fixtures/packages/altium-board"
  "pkg-eagle|gerber fixtures/packages/eagle-board"
  "pkg-eagle-drill|drill fixtures/packages/eagle-board"
  "cad|gerber fixtures/cad/after-percent.gbr fixtures/cad/arcs.gbr fixtures/cad/block-aperture.gbr fixtures/cad/geda-step-origin.gbr fixtures/cad/image-mirror.gbr fixtures/cad/image-offset.gbr fixtures/cad/image-rotate.gbr fixtures/cad/image-scale.gbr fixtures/cad/knockout.gbr"
  "cad2|gerber fixtures/cad/load-mirror.gbr fixtures/cad/load-rotate.gbr fixtures/cad/load-scale.gbr fixtures/cad/logo.gbr fixtures/cad/macro-arith-inch.gbr fixtures/cad/mentor-macros.gbr fixtures/cad/no-format.gbr fixtures/cad/one-flash.gbr fixtures/cad/origin-move.gbr"
  "cad3|gerber fixtures/cad/pad-hole-track.gbr fixtures/cad/pads-oneline.gbr fixtures/cad/pads-rounded.gbr fixtures/cad/panel.gbr fixtures/cad/pour-clear.gbr fixtures/cad/quarter-arc-pads.gbr fixtures/cad/rotated-macro.gbr fixtures/cad/thermal-clear.gbr fixtures/cad/thermal-ring.gbr fixtures/cad/two-boxes.gbr"
  "cad-negative|gerber --negative pour-clear.gbr --mirror thermal-clear.gbr fixtures/cad/pour-clear.gbr fixtures/cad/thermal-clear.gbr"
  "cad-drill|drill fixtures/cad/easyeda-holes.drl=fixtures/cad/pad-hole-track.gbr"
  "fuzz-seed-274d|gerber --apt examples/board.apt fixtures/fuzz/seed-274d"
  "fuzz-seed-274x|gerber --apt examples/board.apt fixtures/fuzz/seed-274x"
  "fuzz-seed-linebreaks|gerber --apt examples/board.apt fixtures/fuzz/seed-linebreaks"
  "fuzz-seed-macros|gerber --apt examples/board.apt fixtures/fuzz/seed-macros"
  "fuzz-crash-arc-contour-overflow|gerber --apt examples/board.apt fixtures/fuzz/crash-arc-contour-overflow"
  "fuzz-crash-macro-variable-zero|gerber --apt examples/board.apt fixtures/fuzz/crash-macro-variable-zero"
  "table|table examples/shapes.apt"
  "calibrate|calibrate"
  "gen-board|gerber --apt gen/board/big.apt gen/board/big-274d.gbr gen/board/big-274x.gbr"
  "gen-pours|gerber gen/pours/big-274x.gbr gen/plane/big-274x.gbr"
  "gen-drill|drill --apt gen/board/big.apt gen/drill/big.drl=gen/board/big-274x.gbr"
)

run_job() {  # name, outputs folder (as the jobs name it), then the arguments
    local name=$1 dest=$2
    shift 2
    local status=0
    local log="$work/$dest/$name"
    (cd "$work" && "$print" "$@" --dpi 300 --png "$dest/$name-300" -q) >"$log-300.log" 2>&1 || status=$?
    echo "exit $status" >>"$log-300.log"
    status=0
    (cd "$work" && "$print" "$@" --dpi 600 --png "$dest/$name-600" -q) >"$log-600.log" 2>&1 || status=$?
    echo "exit $status" >>"$log-600.log"
    status=0
    (cd "$work" && "$print" "$@" -o "$dest/$name.pdf" -q) >"$log-pdf.log" 2>&1 || status=$?
    echo "exit $status" >>"$log-pdf.log"
    if [ -f "$work/$dest/$name.pdf" ]; then
        # The creation date is the one thing that differs from run to run.
        sed -i -E 's#/CreationDate \(D:[^)]*\)#/CreationDate (D:00000000000000)#' "$work/$dest/$name.pdf"
    fi
}

# Outputs are named out/... so that messages quoting them read the same in both runs.
ln -s "$out" "$work/out"
for entry in "${jobs[@]}"; do
    name=${entry%%|*}
    read -r -a args <<<"${entry#*|}"
    run_job "$name" out "${args[@]}"
done

if [ "$mode" = reference ]; then
    echo "reference written to $ref ($(find "$ref" -type f ! -path "$ref/inputs/*" | wc -l) files)"
    exit 0
fi

differ=0
while IFS= read -r f; do
    rel=${f#"$ref"/}
    if [ ! -f "$out/$rel" ]; then
        echo "missing: $rel"
        differ=1
    elif ! cmp -s "$f" "$out/$rel"; then
        echo "differs: $rel"
        differ=1
    fi
done < <(find "$ref" -type f ! -path "$ref/inputs/*" | sort)
while IFS= read -r f; do
    rel=${f#"$out"/}
    [ -f "$ref/$rel" ] || { echo "new: $rel"; differ=1; }
done < <(find "$out" -type f | sort)
if [ $differ = 0 ]; then
    echo "identical: $(find "$ref" -type f ! -path "$ref/inputs/*" | wc -l) files"
fi
exit $differ
