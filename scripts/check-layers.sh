#!/usr/bin/env bash
# Checks the include layering of src/: platform < aperture < gerber < render < job < drill
# < app < cli. A file includes only headers of its own folder and of folders to its left;
# the Qt parts of a layer (its ui/ folder, platform/qt) may also include platform/qt, and
# no other file includes Qt. Prints every include that breaks the rule; fails if any does.
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/../src}" && pwd)
declare -A rank=([platform]=0 [aperture]=1 [gerber]=2 [render]=3 [job]=4 [drill]=5 [app]=6 [cli]=7)
bad=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  own=${rel%%/*}
  ownRank=${rank[$own]:--1}
  if [ "$ownRank" -lt 0 ]; then echo "$rel: not in a known layer"; bad=1; continue; fi
  qtPart=0
  case "$rel" in */ui/*|platform/qt/*|cli/*) qtPart=1;; esac
  while IFS= read -r line; do
    inc=${line#*\"}; inc=${inc%\"*}
    [ -e "${file%/*}/$inc" ] && [ ! -e "$src/$inc" ] && continue  # a file beside it
    top=${inc%%/*}
    if [ "$inc" = "$top" ]; then continue; fi  # generated or local headers without a folder
    case "$inc" in
      platform/qt/*)
        [ $qtPart = 1 ] || { echo "$rel: $inc (Qt outside a Qt part)"; bad=1; }
        continue;;
      */ui/*)
        [ $qtPart = 1 ] || { echo "$rel: $inc (a window outside a Qt part)"; bad=1; };;
    esac
    r=${rank[$top]:--1}
    if [ "$r" -lt 0 ] || [ "$r" -gt "$ownRank" ]; then echo "$rel: $inc"; bad=1; fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  if [ $qtPart = 0 ] && grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
    echo "$rel: includes Qt"; bad=1
  fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
[ $bad = 0 ] && echo "layers: ok"
exit $bad
