#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6svg6 qt6-translations-l10n
  libespeak-ng-dev espeak-ng espeak-ng-data
  libpulse-dev pulseaudio pulseaudio-utils
  libsndfile1-dev libmpg123-dev libsoxr-dev
  libopencc-dev libopencc-data opencc
  lame sox sqlite3 fonts-wqy-microhei dbus-daemon at-spi2-core
  libxcb1-dev libx11-dev libfontconfig-dev xvfb xauth xdotool openbox orca
  libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils appstream dpkg-dev man-db gzip
  libuchardet-dev libreoffice-writer-nogui antiword
  libtag1-dev libebur128-dev ffmpeg
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
