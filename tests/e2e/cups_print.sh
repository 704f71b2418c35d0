#!/usr/bin/env bash
# e2e: perlido-print sends a two-file Gerber job to a CUPS print queue as one two-page job.
# A private CUPS server of its own (tests/e2e/lib/cups-test-queue.sh) provides the queue
# qa_pdf, which writes each job's PDF to a file; the file must hold two A4 pages.
#
#   bash tests/e2e/cups_print.sh <path to perlido-print> <source dir>
#
# Skipped (exit 0 with a message) only when no CUPS server can be started: not root, or the
# CUPS packages cannot be installed or started. The server is stopped at the end.
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 <perlido-print> <source dir>" >&2
  exit 2
fi
PRINT=$1
SRC=$2
HERE=$(cd "$(dirname "$0")" && pwd)
QUEUE_TOOL="$HERE/lib/cups-test-queue.sh"
QUEUE=qa_pdf

skip() { echo "SKIP: $*"; exit 0; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "a private CUPS server needs root"
[ -x "$PRINT" ] || fail "no perlido-print at $PRINT"
for f in board.apt board-top.gbr board-bottom.gbr; do
  [ -f "$SRC/examples/$f" ] || fail "example file missing: $SRC/examples/$f"
done

# A server folder of this run only, so that no other server is reused or stopped. The print
# filters run as the lp user: the folder must be readable by it (not under /root).
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/perlido-cups-XXXXXX") || fail "no temporary folder"
chmod 755 "$ROOT"
export CUPS_TEST_ROOT="$ROOT"

stop_server() {
  if [ -f "$ROOT/cupsd.pid" ]; then
    pid=$(cat "$ROOT/cupsd.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
  fi
  rm -rf "$ROOT"
}
trap stop_server EXIT

if ! bash "$QUEUE_TOOL" >"$ROOT/queue-tool.log" 2>&1; then
  tail -n 20 "$ROOT/queue-tool.log"
  skip "the private CUPS server could not be started"
fi
# Every client must see both, or libcups may read a same-named system queue's description.
export CUPS_SERVER="$ROOT/cups.sock" CUPS_SERVERROOT="$ROOT/etc"
OUT="$ROOT/out/$QUEUE.pdf"

"$PRINT" gerber --apt "$SRC/examples/board.apt" --printer "$QUEUE" \
  "$SRC/examples/board-top.gbr" "$SRC/examples/board-bottom.gbr" >"$ROOT/print.log" 2>&1
status=$?
cat "$ROOT/print.log"
[ "$status" -eq 0 ] || fail "perlido-print exited with status $status"

# Wait until the job has completed and nothing is left in the queue.
completed=0
pending=0
for _ in $(seq 1 300); do
  completed=$(lpstat -W completed -o "$QUEUE" 2>/dev/null | wc -l)
  pending=$(lpstat -o "$QUEUE" 2>/dev/null | wc -l)
  [ "$completed" -ge 1 ] && [ "$pending" -eq 0 ] && break
  sleep 0.2
done
[ "$pending" -eq 0 ] || fail "the job did not complete ($pending still queued)"
[ "$completed" -eq 1 ] || fail "expected one print job on $QUEUE, found $completed"
[ -s "$OUT" ] || fail "the queue wrote no file"

pages=$(pdfinfo "$OUT" 2>/dev/null | awk '/^Pages:/ {print $2}')
[ "$pages" = 2 ] || fail "expected 2 pages, found '${pages:-none}'"
# Every page A4, either way round (points; the queue rounds A4 to 595 x 842).
if ! pdfinfo -f 1 -l "$pages" "$OUT" | awk '
    /^Page +[0-9]+ size:/ {
      w = $4; h = $6; lo = (w < h) ? w : h; hi = (w < h) ? h : w; n++
      if (lo < 594 || lo > 596.5 || hi < 841 || hi > 843) { print "page " $2 " is " w " x " h " pts"; bad = 1 }
    }
    END { exit (bad || n != 2) }'; then
  fail "pages are not A4"
fi
echo "PASS: one job of 2 A4 pages on $QUEUE"
