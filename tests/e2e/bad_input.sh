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

# expect NAME EXIT MESSAGE ARGS...
expect() {
  local name=$1 want=$2 message=$3
  shift 3
  timeout 60 "$exe" gerber -o "$work/$name.pdf" "$@" >"$work/$name.out" 2>"$work/$name.err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "$name: exit $got, expected $want"; cat "$work/$name.err"; fail=1
  elif ! grep -qF -- "$message" "$work/$name.err"; then
    echo "$name: message '$message' missing"; cat "$work/$name.err"; fail=1
  fi
}

expect empty 0 "ガーバー印刷が終了しました！" "$fx/empty.gbr"
expect junk 0 "" "$fx/junk.gbr"
expect long-number 1 "は整数ではありません" "$fx/long-number.gbr"
expect truncated 0 "ガーバー印刷が終了しました！" "$fx/truncated.gbr"
expect missing 1 "ファイルが見つかりません" "$fx/plain.gbr" "$fx/does-not-exist.gbr"
expect missing-apt 1 "ファイルが見つかりません" --apt "$fx/none.apt" "$fx/plain.gbr"
expect not-274x 1 "拡張ガーバー（RS274X）と思われないので処理を中止します。" --format rs274x "$fx/plain.gbr"
expect no-fs 1 "FS パラメータがありません" --format rs274x "$fx/no-fs.gbr"
expect no-params 1 "拡張ガーバー（RS274X）と思われないので" --format rs274x "$fx/junk.gbr"
expect question-no 0 "アパーチャ(D10)がセットされていません。処理を続行しますか？ → いいえ" --no "$fx/plain.gbr"
expect question-yes 0 "アパーチャ(D10)がセットされていません。処理を続行しますか？ → はい" "$fx/plain.gbr"
expect bad-scale 2 "--scale" --scale abc "$fx/plain.gbr"
expect too-many 2 "15 個まで" $(for i in $(seq 16); do echo "$fx/plain.gbr"; done)

[ $fail = 0 ] && echo "bad_input: ok"
exit $fail
