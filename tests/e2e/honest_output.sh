#!/usr/bin/env bash
# perlido-print's outputs are complete or absent and its exit status says what happened: a
# full disk, an output naming an input, a pipe as input, a reused PNG folder, an error in
# a later file, Ctrl+C, SIGTERM and SIGHUP, an endless input, and outputs that are read-only,
# private or symbolic links.
set -uo pipefail
exe=$1
src=$2
ex="$src/examples"
apt="$ex/board.apt"
work=$(mktemp -d)
disk=""
small=""
writer=""
cleanup() {
    [ -n "$writer" ] && kill "$writer" 2>/dev/null
    [ -n "$disk" ] && umount "$disk" 2>/dev/null
    [ -n "$small" ] && umount "$small" 2>/dev/null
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

# A job that fails on page 3 leaves the PNG folder of an earlier run as it was: its six
# pages, and no temporary page file.
mkdir "$work/png-fail"
for n in 1 2 3 4 5 6; do echo "old $n" >"$work/png-fail/page-00$n.png"; done
printf 'G04 panel*\nD10*\nX1000Y1000D02*\nX2000Y1000D01*\nX2000Y2000D01*\nX1000Y2000D01*\nX1.2.3Y5D01*\nM02*\n' >"$work/fail7.gbr"
"$exe" gerber --apt "$apt" "$ex/board-top.gbr" "$ex/board-bottom.gbr" "$work/fail7.gbr" --dpi 72 \
    --png "$work/png-fail" 2>"$work/png-fail.err"
rc=$?
[ $rc = 1 ] || problem "png failure: exit $rc, expected 1" "$work/png-fail.err"
grep -qF "$work/fail7.gbr, line 7:" "$work/png-fail.err" || problem "png failure: message" "$work/png-fail.err"
for n in 1 2 3 4 5 6; do
    [ "$(cat "$work/png-fail/page-00$n.png")" = "old $n" ] || problem "png failure: page $n was replaced or removed"
done
[ "$(ls -A "$work/png-fail" | wc -l)" = 6 ] || problem "png failure: folder holds $(ls -A "$work/png-fail")"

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
# The drill job too: the first file's pages are not written over the old PDF.
printf 'T1\nX100Y100\nT99999999999\n' >"$work/bad.drl"
echo "old" >"$work/drill.pdf"
"$exe" drill "$ex/drill/board.drl" "$work/bad.drl" -o "$work/drill.pdf" 2>"$work/drill.err"
rc=$?
[ $rc = 1 ] || problem "drill second-file: exit $rc" "$work/drill.err"
grep -qF "$work/bad.drl, line 3: '99999999999' は整数ではありません" "$work/drill.err" ||
    problem "drill second-file: message" "$work/drill.err"
[ "$(cat "$work/drill.pdf")" = old ] || problem "drill second-file: the old output was replaced"
[ -z "$(find "$work" -maxdepth 1 -name '.drill.pdf*')" ] || problem "drill second-file: a temporary file was left"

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

# SIGTERM and SIGHUP end the command as Ctrl+C does (exit 128 + the signal): while a pipe
# is spooled (the spool file goes) and while the PDF is written (its temporary file goes).
mkdir "$work/spool"
for sig in TERM:143 HUP:129; do
    name=${sig%%:*}
    want=${sig##*:}
    rm -f "$work/fifo" && mkfifo "$work/fifo"
    TMPDIR="$work/spool" "$exe" drill "$work/fifo" -o "$work/sig.pdf" 2>"$work/sig.err" &
    pid=$!
    exec 3>"$work/fifo"
    cat "$ex/drill/board.drl" >&3
    sleep 1
    kill -$name $pid
    wait $pid
    rc=$?
    exec 3>&-
    [ $rc = "$want" ] || problem "SIG$name while spooling: exit $rc, expected $want" "$work/sig.err"
    [ -z "$(ls -A "$work/spool")" ] || problem "SIG$name while spooling: left $(ls -A "$work/spool")"
done
# A board of many flashes, so that the PDF is still being written when the signal comes.
{
    printf 'G04 many flashes*\n%%FSLAX24Y24*%%\n%%MOIN*%%\n%%ADD10C,0.0100*%%\nD10*\n'
    awk 'BEGIN { for (y = 0; y < 400; y++) for (x = 0; x < 400; x++) printf "X%dY%dD03*\n", x * 100, y * 100 }'
    printf 'M02*\n'
} >"$work/many.gbr"
for sig in TERM:143 HUP:129; do
    name=${sig%%:*}
    want=${sig##*:}
    echo "old" >"$work/sig.pdf"
    "$exe" gerber "$work/many.gbr" "$work/many.gbr" "$work/many.gbr" "$work/many.gbr" -o "$work/sig.pdf" \
        2>"$work/sig.err" &
    pid=$!
    for _ in $(seq 600); do
        [ -n "$(find "$work" -maxdepth 1 -name '.sig.pdf.*.tmp')" ] && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.05
    done
    kill -$name $pid
    wait $pid
    rc=$?
    [ $rc = "$want" ] || problem "SIG$name while writing: exit $rc, expected $want" "$work/sig.err"
    [ "$(cat "$work/sig.pdf")" = old ] || problem "SIG$name while writing: the old output was replaced"
    [ -z "$(find "$work" -maxdepth 1 -name '.sig.pdf*')" ] || problem "SIG$name while writing: a temporary file was left"
done

# An output respects the file it replaces: a private file stays private, a read-only file
# is refused, a symbolic link is written through to its target. A temporary of ours that a
# killed write left long ago goes with the next write; a recent one may be a write going on.
echo "old" >"$work/private.pdf" && chmod 600 "$work/private.pdf"
touch -d '2 hours ago' "$work/.private.pdf.0123abcd.tmp"
touch "$work/.private.pdf.89abcdef.tmp"
expect private 0 "ガーバー印刷が終了しました！" gerber --apt "$apt" "$ex/board-top.gbr"
[ "$(stat -c %a "$work/private.pdf")" = 600 ] || problem "private: mode $(stat -c %a "$work/private.pdf")"
[ -e "$work/.private.pdf.0123abcd.tmp" ] && problem "private: the stale temporary stayed"
[ -e "$work/.private.pdf.89abcdef.tmp" ] || problem "private: a recent temporary was removed"
echo "old" >"$work/locked.pdf" && chmod 444 "$work/locked.pdf"
"$exe" gerber --apt "$apt" "$ex/board-top.gbr" -o "$work/locked.pdf" 2>"$work/locked.err"
rc=$?
[ $rc = 1 ] || problem "read-only: exit $rc, expected 1" "$work/locked.err"
grep -qF "ファイルへのアクセスが拒否されました: $work/locked.pdf" "$work/locked.err" || problem "read-only: message" "$work/locked.err"
[ "$(cat "$work/locked.pdf")" = old ] || problem "read-only: the file was replaced"
mkdir "$work/real"
echo "old" >"$work/real/target.pdf"
ln -s real/target.pdf "$work/link.pdf"
"$exe" gerber --apt "$apt" "$ex/board-top.gbr" -o "$work/link.pdf" 2>"$work/link.err" || problem "link: failed" "$work/link.err"
[ -L "$work/link.pdf" ] || problem "link: the link was replaced by a file"
[ "$(head -c 4 "$work/real/target.pdf")" = "%PDF" ] || problem "link: the target was not written"
[ -z "$(find "$work" "$work/real" -maxdepth 1 -name '.*.tmp' ! -name '.private.pdf.89abcdef.tmp')" ] ||
    problem "link: a temporary file was left"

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

# An endless input (/dev/zero) is not spooled without end: the spool stops short of filling
# the temporary folder's disk, says so, and leaves nothing behind.
mkdir "$work/small"
if mount -t tmpfs -o size=16m tmpfs "$work/small" 2>/dev/null; then
    small="$work/small"
    TMPDIR="$small" timeout 60 "$exe" drill /dev/zero -o "$work/zero.pdf" 2>"$work/zero.err"
    rc=$?
    [ $rc = 1 ] || problem "endless input: exit $rc, expected 1" "$work/zero.err"
    grep -qF "入力が大きすぎるため、読み込めません" "$work/zero.err" || problem "endless input: message" "$work/zero.err"
    grep -qF "/dev/zero" "$work/zero.err" || problem "endless input: the file is not named" "$work/zero.err"
    [ -z "$(ls -A "$small")" ] || problem "endless input: left $(ls -A "$small")"
else
    echo "endless input: skipped (no tmpfs can be mounted here)"
fi

[ $fail = 0 ] && echo "honest_output: ok"
exit $fail
