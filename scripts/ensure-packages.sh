#!/usr/bin/env bash
# Installs the Debian packages Perlido needs to build, run and test, when any is missing.
# Idempotent; uses sudo only when not root.
set -euo pipefail

PACKAGES=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev libcups2-dev
  libgtest-dev libbenchmark-dev libpolyclipping-dev libfontconfig-dev libzip-dev
  fonts-ipafont-gothic
  poppler-utils qpdf
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -q -o DPkg::Lock::Timeout=600 update >&2
$SUDO apt-get -q -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}" >&2
