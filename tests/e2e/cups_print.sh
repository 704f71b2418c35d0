#!/usr/bin/env bash
# e2e: perlido-print sends a two-file Gerber job to a CUPS print queue as one two-page job.
# A private CUPS server of its own (tests/e2e/lib/cups-test-queue.sh) provides the queue
# qa_pdf, which writes each job's PDF to a file; the file must hold two A4 pages. Then the
# queue is calibrated (calibrate --measured), and a job with copies, sides and a page list
# must carry them, with no scaling and the paper, as its attributes, and print calibrated.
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

# The attributes a job was created with, as the server keeps them (one "name (type) = value"
# line each).
job_attributes() {  # job_attributes <job number>
  local sock
  sock=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$CUPS_SERVER")
  ipptool -tv "ipp://$sock/jobs/$1" get-job-attributes.test 2>&1
}
wait_idle() {
  for _ in $(seq 1 300); do
    [ "$(lpstat -o "$QUEUE" 2>/dev/null | wc -l)" -eq 0 ] && return 0
    sleep 0.2
  done
  return 1
}
command -v ipptool >/dev/null || fail "ipptool is missing (cups-ipp-utils)"

# Calibration of the queue, kept in Perlido.INI of the current folder; a wild measure is
# refused and changes nothing.
CAL="$ROOT/cal"
mkdir -p "$CAL"
( cd "$CAL" && "$PRINT" calibrate --printer "$QUEUE" --measured 179.6x250.8 ) >"$ROOT/cal.log" 2>&1 ||
  { cat "$ROOT/cal.log"; fail "calibrate --measured failed"; }
grep -aq "^Calibration.$QUEUE=1.00223,0.99681" "$CAL/Perlido.INI" || { cat "$CAL/Perlido.INI"; fail "factors not kept"; }
cp "$CAL/Perlido.INI" "$ROOT/kept.INI"
( cd "$CAL" && "$PRINT" calibrate --printer "$QUEUE" --measured 170x250.8 ) >"$ROOT/wild.log" 2>&1
[ $? -eq 1 ] && grep -q "範囲外" "$ROOT/wild.log" || { cat "$ROOT/wild.log"; fail "a wild measure was not refused"; }
cmp -s "$CAL/Perlido.INI" "$ROOT/kept.INI" || fail "a refused measure changed the settings"

# The calibration page goes to the queue as one page.
( cd "$CAL" && "$PRINT" calibrate -q --printer "$QUEUE" ) >"$ROOT/page.log" 2>&1 || { cat "$ROOT/page.log"; fail "calibration page"; }
wait_idle || fail "the calibration page did not complete"
pdftotext "$OUT" - | grep -q "枠の幅は 180 mm" || fail "the queue's page is not the calibration page"

# A job with the options: its attributes, and its pages calibrated.
( cd "$CAL" && "$PRINT" gerber -q --apt "$SRC/examples/board.apt" --printer "$QUEUE" --copies 2 --sides long \
    --pages 2 "$SRC/examples/board-top.gbr" "$SRC/examples/board-bottom.gbr" ) >"$ROOT/options.log" 2>&1 ||
  { cat "$ROOT/options.log"; fail "the job with options failed"; }
wait_idle || fail "the job with options did not complete"
last=$(lpstat -W completed -o "$QUEUE" | awk '{print $1}' | sed 's/.*-//' | sort -n | tail -n 1)
attrs=$(job_attributes "$last")
for want in "copies (integer) = 2" "sides (keyword) = two-sided-long-edge" "print-scaling (keyword) = none" \
            "media (keyword) = iso_a4_210x297mm" "page-ranges (rangeOfInteger) = 2-2" \
            "multiple-document-handling (keyword) = separate-documents-collated-copies" \
            "orientation-requested (enum) = portrait"; do
  grep -qF "$want" <<<"$attrs" || { echo "$attrs"; fail "job attribute missing: $want"; }
done
pdftotext "$OUT" - | grep -qF "校正 X 1.0022 / Y 0.9968" || fail "the queue's job is not calibrated"
echo "PASS: the job's options and the queue's calibration reached $QUEUE"
