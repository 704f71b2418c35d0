#!/usr/bin/env bash
# perlido-print's PDF files of the bundled examples are valid (qpdf --check), embed their
# fonts as subsets with a Unicode table (pdffonts), and give their text back (pdftotext),
# a Japanese file name in the title included.
set -euo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ex="$src/examples"
command -v qpdf >/dev/null || { echo "qpdf is missing (Debian package qpdf)"; exit 1; }

check() {  # check NAME.pdf: valid, every font embedded as a subset with a Unicode table
  local pdf=$1
  qpdf --check "$pdf" >"$work/qpdf.log" 2>&1 || { cat "$work/qpdf.log"; echo "qpdf --check failed: $pdf"; exit 1; }
  grep -q "No syntax or stream encoding errors" "$work/qpdf.log" || { cat "$work/qpdf.log"; exit 1; }
  # pdffonts: two heading lines, then name type... encoding emb sub uni object ID
  pdffonts "$pdf" | awk -v f="$pdf" 'NR > 2 {
      n++
      if ($(NF-4) != "yes" || $(NF-3) != "yes" || $(NF-2) != "yes" || $1 !~ /^[A-Z][A-Z][A-Z][A-Z][A-Z][A-Z]\+/) {
        print f ": font not embedded as a subset with a Unicode table: " $0; bad = 1 }
    } END { exit bad }'
}

cp "$ex/board-top.gbr" "$work/基板上面.gbr"
"$exe" gerber -q --apt "$ex/board.apt" "$work/基板上面.gbr" "$ex/board-bottom.gbr" -o "$work/board.pdf"
check "$work/board.pdf"
text=$(pdftotext -enc UTF-8 "$work/board.pdf" -)
grep -q "基板上面.gbr" <<<"$text" || { echo "the Japanese file name did not come back: $text"; exit 1; }
grep -q "board-bottom.gbr" <<<"$text" || { echo "the second title did not come back"; exit 1; }

(cd "$ex" && "$exe" gerber -q --apt board.apt --prm board.prm --colour --hatch -o "$work/composite.pdf")
check "$work/composite.pdf"
"$exe" gerber -q --apt "$ex/shapes.apt" --hatch "$ex/shapes.gbr" -o "$work/shapes.pdf"
check "$work/shapes.pdf"
for f in "$ex"/rs274x/*.gbr; do
  "$exe" gerber -q --format rs274x "$f" -o "$work/x.pdf"
  check "$work/x.pdf"
done

"$exe" drill -q "$ex/drill/board.drl=$ex/board-top.gbr" "$ex/drill/tools36.drl" --apt "$ex/board.apt" -o "$work/drill.pdf"
check "$work/drill.pdf"
pdftotext -enc UTF-8 "$work/drill.pdf" - | grep -q "ツール" || { echo "the tool table's text did not come back"; exit 1; }

"$exe" table -q "$ex/board.apt" -o "$work/table.pdf"
check "$work/table.pdf"
pdftotext -enc UTF-8 "$work/table.pdf" - | grep -q "board.apt" || { echo "the table list's text did not come back"; exit 1; }
echo "pdf_check: ok"
