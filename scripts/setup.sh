#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need; does nothing when all are present.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
    libsqlcipher-dev libargon2-dev libicu-dev libcurl4-openssl-dev
    libfreexl-dev libminizip-dev libpugixml-dev libgsf-1-dev libxlsxwriter-dev
    qtkeychain-qt6-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-wqy-microhei xvfb xauth xdg-utils
    python3 python3-aiosmtpd python3-openpyxl python3-xlrd
    libspreadsheet-parseexcel-perl libspreadsheet-writeexcel-perl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "安装缺少的软件包: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
