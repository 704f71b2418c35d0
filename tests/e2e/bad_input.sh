#!/usr/bin/env bash
# perlido-print on broken input: every case ends with its message and the documented exit
# status, and none crashes or hangs.
set -uo pipefail
exe=$1
src=$2
fx="$src/tests/fixtures/bad"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# shellcheck source=lib/expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/expect.sh"

expect empty 0 "ガーバー印刷が終了しました！" gerber "$fx/empty.gbr"
expect junk 0 "" gerber "$fx/junk.gbr"
expect long-number 1 "は整数ではありません" gerber "$fx/long-number.gbr"
expect truncated 0 "ガーバー印刷が終了しました！" gerber "$fx/truncated.gbr"
expect missing 1 "ファイルが見つかりません" gerber "$fx/plain.gbr" "$fx/does-not-exist.gbr"
expect missing-apt 1 "ファイルが見つかりません" gerber --apt "$fx/none.apt" "$fx/plain.gbr"
expect not-274x 1 "拡張ガーバー（RS274X）と思われないので処理を中止します。" gerber --format rs274x "$fx/plain.gbr"
expect no-fs 0 "no-fs.gbr: %FS がないため、単位 mm、桁数 3.3（LZ）で読みます。" gerber --format rs274x "$fx/no-fs.gbr"
expect no-params 1 "拡張ガーバー（RS274X）と思われないので" gerber --format rs274x "$fx/junk.gbr"
expect question-no 3 "アパーチャ(D10)がセットされていません。処理を続行しますか？ → いいえ" gerber --no "$fx/plain.gbr"
expect question-yes 0 "アパーチャ(D10)がセットされていません。処理を続行しますか？ → はい" gerber "$fx/plain.gbr"
expect macro-variable-zero 0 "'\$0=1' は正しい変数番号ではありません" gerber --format rs274x "$fx/macro-variable-zero.gbr"

# Tiny files that ask for runaway work print, the too detailed one with its warning.
rw="$src/tests/fixtures/runaway"
expect moire-rings 0 "ガーバー印刷が終了しました！" gerber --format rs274x "$rw/moire-rings.gbr" --png "$work/moire-png"
expect dense-macro 0 "簡略化して印刷します: $rw/dense-macro.gbr" gerber --format rs274x "$rw/dense-macro.gbr"

# Digit counts from Perlido.INI that would fill a value with a billion zeros or overflow.
for ini in digits-999999999 digits-2147483647; do
  mkdir -p "$work/$ini" && cp "$src/tests/fixtures/settings/$ini.INI" "$work/$ini/Perlido.INI"
  pushd "$work/$ini" >/dev/null
  expect "$ini" 1 "0' は整数ではありません" gerber --format rs274d "$src/examples/board-top.gbr"
  popd >/dev/null
  if [ "$(wc -c <"$work/$ini.err")" -gt 2000 ]; then echo "$ini: runaway message"; fail=1; fi
done

expect bad-scale 2 "--scale" gerber --scale abc "$fx/plain.gbr"
expect too-many 2 "15 個まで" gerber $(for i in $(seq 16); do echo "$fx/plain.gbr"; done)

[ $fail = 0 ] && echo "bad_input: ok"
exit $fail
