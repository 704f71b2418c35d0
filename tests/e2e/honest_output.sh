#!/usr/bin/env bash
# perlido-print's outputs are complete or absent and its exit status says what happened: a
# full disk, an output naming an input, a pipe as input, a reused PNG folder, an error in
# the second file, Ctrl+C.
set -uo pipefail
exe=$1
src=$2
ex="$src/examples"
apt="$ex/board.apt"
work=$(mktemp -d)
disk=""
writer=""
cleanup() {
    [ -n "$writer" ] && kill "$writer" 2>/dev/null
    [ -n "$disk" ] && umount "$disk" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail=0

# shellcheck source=lib/expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/expect.sh"

problem() { echo "$1"; [ -f "${2:-}" ] && cat "$2"; fail=1; }
sum() { md5sum <"$1" | cut -d' ' -f1; }

# An output that is one of the inputs is refused before anything is read.
cp "$ex/board-top.gbr" "$work/top.gbr"
before=$(sum "$work/top.gbr")
"$exe" gerber --apt "$apt" "$work/top.gbr" -o "$work/top.gbr" 2>"$work/same.err"
rc=$?
[ $rc = 2 ] || problem "same-file: exit $rc, expected 2" "$work/same.err"
grep -qF "出力先が入力ファイルと同じです: $work/top.gbr" "$work/same.err" || problem "same-file: message" "$work/same.err"
[ "$(sum "$work/top.gbr")" = "$before" ] || problem "same-file: the input was changed"
cp "$apt" "$work/t.apt"
"$exe" table "$work/t.apt" -o "$work/t.apt" 2>"$work/same-table.err"
[ $? = 2 ] || problem "same-file table: exit" "$work/same-table.err"

# A pipe is read once: the page is drawn, not blank.
expect pipe 0 "ガーバー印刷が終了しました！" gerber --apt "$apt" <(cat "$ex/board-top.gbr")
grep -qF "描画するデータがありませんでした" "$work/pipe.err" && problem "pipe: blank page" "$work/pipe.err"

# A reused PNG folder holds exactly this job's pages afterwards; other files stay.
mkdir "$work/png"
for f in page-001.png page-002.png page-003.png page-004.png keep.txt; do echo old >"$work/png/$f"; done
"$exe" gerber --apt "$apt" "$ex/board-top.gbr" "$ex/board-bottom.gbr" --dpi 72 --png "$work/png" 2>"$work/png.err"
rc=$?
[ $rc = 0 ] || problem "png: exit $rc" "$work/png.err"
[ "$(cd "$work/png" && echo *)" = "keep.txt page-001.png page-002.png" ] || problem "png: folder holds $(cd "$work/png" && echo *)"
grep -q old "$work/png/page-002.png" && problem "png: page 2 is the old one"

# An error in the second file names it and its line; nothing is written.
printf 'D10*\nX1000Y1000D02*\nX1.2.3Y5D01*\nM02*\n' >"$work/bad.gbr"
echo "old" >"$work/bad-job.pdf"
"$exe" gerber --apt "$apt" "$ex/board-top.gbr" "$work/bad.gbr" -o "$work/bad-job.pdf" 2>"$work/bad-job.err"
rc=$?
[ $rc = 1 ] || problem "second-file: exit $rc" "$work/bad-job.err"
grep -qF "$work/bad.gbr, line 3: '1.2.3' は正しい浮動小数点値ではありません" "$work/bad-job.err" ||
    problem "second-file: message" "$work/bad-job.err"
grep -qF "終了しました" "$work/bad-job.err" && problem "second-file: told finished" "$work/bad-job.err"
[ "$(cat "$work/bad-job.pdf")" = old ] || problem "second-file: the old output was replaced"
# The drill job prints file by file: the first file's pages stay, complete, in the PDF.
printf 'T1\nX100Y100\nT99999999999\n' >"$work/bad.drl"
"$exe" drill "$ex/drill/board.drl" "$work/bad.drl" -o "$work/drill.pdf" 2>"$work/drill.err"
rc=$?
[ $rc = 1 ] || problem "drill second-file: exit $rc" "$work/drill.err"
grep -qF "$work/bad.drl, line 3: '99999999999' は整数ではありません" "$work/drill.err" ||
    problem "drill second-file: message" "$work/drill.err"
pages=$(pdfinfo "$work/drill.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
[ "$pages" = 2 ] || problem "drill second-file: $pages pages, expected the first file's 2"

# Pages abandoned (an aperture question answered No) give exit 3 and are named.
expect abandoned 3 "中止したページ: 2（plain.gbr, board-top.gbr）" gerber --no "$src/tests/fixtures/bad/plain.gbr" "$ex/board-top.gbr"

# Ctrl+C while a pipe is read: exit 130, the old output untouched.
mkfifo "$work/fifo"
echo "old" >"$work/int.pdf"
"$exe" gerber --apt "$apt" "$work/fifo" -o "$work/int.pdf" 2>"$work/int.err" &
pid=$!
exec 3>"$work/fifo"
cat "$ex/board-top.gbr" >&3
sleep 1
kill -INT $pid
wait $pid
rc=$?
exec 3>&-
[ $rc = 130 ] || problem "interrupt: exit $rc, expected 130" "$work/int.err"
[ "$(cat "$work/int.pdf")" = old ] || problem "interrupt: the old output was replaced"
[ -z "$(find "$work" -maxdepth 1 -name '.int.pdf*')" ] || problem "interrupt: a temporary file was left"

# A full disk: the job fails, the old file stays, no temporary file is left. Needs a small
# file system of its own (root and tmpfs); elsewhere the unit tests inject the write errors.
mkdir "$work/full"
if mount -t tmpfs -o size=8k tmpfs "$work/full" 2>/dev/null; then
    disk="$work/full"
    echo "old" >"$disk/board.pdf"
    "$exe" gerber --apt "$apt" "$ex/board-top.gbr" "$ex/board-bottom.gbr" "$ex/board-mask.gbr" \
        -o "$disk/board.pdf" 2>"$work/full.err"
    rc=$?
    [ $rc = 1 ] || problem "full disk: exit $rc, expected 1" "$work/full.err"
    grep -qF "ディスクの空き領域が足りない" "$work/full.err" || problem "full disk: message" "$work/full.err"
    grep -qF "終了しました" "$work/full.err" && problem "full disk: told finished" "$work/full.err"
    [ "$(cat "$disk/board.pdf")" = old ] || problem "full disk: the old output was replaced"
    [ "$(ls -A "$disk")" = board.pdf ] || problem "full disk: left $(ls -A "$disk")"
else
    echo "full disk: skipped (no tmpfs can be mounted here)"
fi

[ $fail = 0 ] && echo "honest_output: ok"
exit $fail
