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

# The drill job on files that hold no drill data: the empty page is named, and the file is
# said not to look like a drill file.
: >"$work/empty.drl"
head -c 4096 /dev/zero >"$work/zeros.drl"
for f in "$work/empty.drl" "$work/zeros.drl" "$src/examples/board-top.gbr"; do
  n=$(basename "$f")
  expect "drill-$n" 0 "$f には描画するデータがありませんでした" drill "$f"
  grep -qF "$f はドリルファイルではないようです" "$work/drill-$n.err" || { echo "drill-$n: not told"; fail=1; }
done
# A drill file whose tools draw nothing (no coordinates) is a drill file with an empty page.
printf 'M48\nMETRIC\nT01C0.8\n%%\nM30\n' >"$work/no-holes.drl"
expect drill-no-holes 0 "には描画するデータがありませんでした" drill "$work/no-holes.drl"
grep -qF "ドリルファイルではないようです" "$work/drill-no-holes.err" && { echo "drill-no-holes: told not a drill file"; fail=1; }

# Lines end at CR alone too: the error of line 3 is reported at line 3.
printf 'D10*\rX1000Y1000D02*\rX1.2.3Y5D01*\rM02*\r' >"$work/cr-only.gbr"
expect cr-only 1 "$work/cr-only.gbr, line 3: '1.2.3' は正しい浮動小数点値ではありません" gerber --apt "$src/examples/board.apt" "$work/cr-only.gbr"

# A folder given alone is read as a board package: one with nothing to print is named.
mkdir -p "$work/folder.gbr"
expect folder-gerber 1 "folder.gbr にガーバーファイルがありません" gerber "$work/folder.gbr"
expect folder-drill 1 "folder.gbr にドリルファイルがありません" drill "$work/folder.gbr"

# Settings and table files: a line beyond 64 KB is refused with its file and line; a FIFO
# named Perlido.INI holds up nothing; a file of NUL bytes is no runaway.
mkdir -p "$work/ini-fifo" "$work/ini-zeros"
mkfifo "$work/ini-fifo/Perlido.INI"
pushd "$work/ini-fifo" >/dev/null
expect ini-fifo 0 "通常のファイルではありません: $work/ini-fifo/Perlido.INI" gerber "$fx/empty.gbr"
popd >/dev/null
head -c 3000000 /dev/zero >"$work/ini-zeros/Perlido.INI"
pushd "$work/ini-zeros" >/dev/null
expect ini-zeros 0 "$work/ini-zeros/Perlido.INI, line 1: 行が長すぎます" gerber "$fx/empty.gbr"
popd >/dev/null
{ printf 'APERTURE LIST\r\n'; printf 'D10 ROUND 10\r\n'; head -c 100000 /dev/zero | tr '\0' x; printf '\r\n'; } >"$work/long.gap"
expect long-gap 1 "$work/long.gap, line 3: 行が長すぎます" gerber --gap "$work/long.gap" "$fx/empty.gbr"

expect bad-scale 2 "--scale" gerber --scale abc "$fx/plain.gbr"
expect too-many 2 "15 個まで" gerber $(for i in $(seq 16); do echo "$fx/plain.gbr"; done)

[ $fail = 0 ] && echo "bad_input: ok"
exit $fail
