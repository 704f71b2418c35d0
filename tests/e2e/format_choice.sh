#!/usr/bin/env bash
# How perlido-print chooses each file's format: by content unless --format forces one; a
# given scale the page changes, and a tiny fitted scale, are told on standard error and in
# the end message.
set -uo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
. "$src/tests/e2e/lib/expect.sh"
cd "$src/examples"

title() { pdftotext -layout "$work/$1.pdf" - | grep -m1 "Scale:"; }

# A modern CAD file (%TF, %FSLAX46Y46, %MOMM) prints at its true size by default.
expect auto 0 "ガーバー印刷が終了しました！" gerber rs274x/mm-top.gbr
title auto | grep -qE "Scale: +1$" || { echo "auto: wrong scale: $(title auto)"; fail=1; }
! grep -q "警告" "$work/auto.err" || { echo "auto: unexpected warning"; cat "$work/auto.err"; fail=1; }
expect auto-named 0 "ガーバー印刷が終了しました！" gerber --format auto rs274x/inch-bottom.gbr
title auto-named | grep -qE "Scale: +1$" || { echo "auto-named: wrong scale: $(title auto-named)"; fail=1; }

# RS-274D files are still RS-274D: the example job prints as before.
expect plain 0 "ガーバー印刷が終了しました！" gerber --apt board.apt board-top.gbr board-bottom.gbr
title plain | grep -qE "Scale: +1$" || { echo "plain: wrong scale: $(title plain)"; fail=1; }

# Forced RS-274D reads the numbers as 3.3: a board tens of metres wide, with the likely cause.
expect forced 0 "用紙に合わせたスケールが 0.00551 と極端に小さくなりました（指定 1.00）" \
  gerber --format rs274d rs274x/mm-top.gbr
title forced | grep -q "Scale: *0.0055" || { echo "forced: wrong scale: $(title forced)"; fail=1; }
grep -q "RS-274X のファイルを RS-274D として読んだ可能性があります" "$work/forced.err" ||
  { echo "forced: cause not named"; cat "$work/forced.err"; fail=1; }

# A given scale that does not fit: a warning and the end message name the file.
expect big 0 "rs274x/mm-top.gbr: 用紙に収まらないため、スケール " gerber --scale 8 rs274x/mm-top.gbr
[ "$(grep -c "用紙に収まらないため、スケール 4.6833 で印刷しました（指定 8）" "$work/big.err")" = 2 ] ||
  { echo "big: expected the notice as a warning and in the end message"; cat "$work/big.err"; fail=1; }
expect big-fixed 0 "ガーバー印刷が終了しました！" gerber --scale 8 --fixed-scale rs274x/mm-top.gbr
! grep -q "用紙に収まらない" "$work/big-fixed.err" || { echo "big-fixed: told a fit"; fail=1; }

# A Gerber file composed under a drill print is chosen the same way: its own apertures.
expect drill 0 "ドリル印刷が終了しました！" drill drill/board.drl=rs274x/mm-top.gbr
! grep -q "警告\|アパーチャ" "$work/drill.err" || { echo "drill: read as RS-274D"; cat "$work/drill.err"; fail=1; }

set +e
"$exe" gerber --format rs274y rs274x/mm-top.gbr -o "$work/bad.pdf" 2>/dev/null
[ $? -eq 2 ] || { echo "a wrong --format must exit 2"; fail=1; }
[ $fail = 0 ] && echo "format_choice: ok"
exit $fail
