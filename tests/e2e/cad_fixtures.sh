#!/usr/bin/env bash
# perlido-print reads every CAD-style fixture as RS-274X to its end: exit status 0 and the
# end message, whatever warnings a file gives.
set -uo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for f in "$src"/tests/fixtures/cad/*.gbr; do
  name=$(basename "$f" .gbr)
  if ! timeout 60 "$exe" gerber --format rs274x "$f" -o "$work/$name.pdf" 2>"$work/$name.err"; then
    echo "$name: exit $?"; cat "$work/$name.err"; fail=1
  elif ! grep -q "ガーバー印刷が終了しました！" "$work/$name.err"; then
    echo "$name: no end message"; cat "$work/$name.err"; fail=1
  fi
done
[ "$fail" = 0 ] && echo "cad_fixtures: ok"
exit "$fail"
