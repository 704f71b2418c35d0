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
expect no-fs 1 "FS パラメータがありません" gerber --format rs274x "$fx/no-fs.gbr"
expect no-params 1 "拡張ガーバー（RS274X）と思われないので" gerber --format rs274x "$fx/junk.gbr"
expect question-no 3 "アパーチャ(D10)がセットされていません。処理を続行しますか？ → いいえ" gerber --no "$fx/plain.gbr"
expect question-yes 0 "アパーチャ(D10)がセットされていません。処理を続行しますか？ → はい" gerber "$fx/plain.gbr"
expect bad-scale 2 "--scale" gerber --scale abc "$fx/plain.gbr"
expect too-many 2 "15 個まで" gerber $(for i in $(seq 16); do echo "$fx/plain.gbr"; done)

[ $fail = 0 ] && echo "bad_input: ok"
exit $fail
