#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Korvelin need, when missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ lld pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-multimedia-dev
    libsqlite3-dev libssl-dev libgif-dev libsane-dev sane-utils libxlsxwriter-dev zlib1g-dev
    xdg-utils fonts-liberation2
    wpolish
    googletest libgtest-dev libgmock-dev
    xvfb openbox libxcb1-dev libxcb-xtest0-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Instaluję brakujące pakiety: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
