#!/usr/bin/env bash
# Installs every Debian package that building, running and testing oculith needs.
# Packages already present are skipped, so the script is cheap to call before each build.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libwxgtk3.2-dev libgtk-3-dev liblcms2-dev
  libjpeg-dev libpng-dev libtiff-dev zlib1g-dev libminizip-dev
  gettext locales
  libgtest-dev xvfb xauth libx11-dev libxtst-dev openbox
  imagemagick libtiff-tools unzip liblcms2-utils libjpeg-turbo-progs poppler-utils
  python3 xdg-utils file
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
