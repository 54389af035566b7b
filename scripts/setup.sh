#!/usr/bin/env bash
# Installs the Debian packages the program, its tests, its benchmarks and the reference-page generator need; does
# nothing when all are present.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
    libsqlcipher-dev libargon2-dev libicu-dev libcurl4-openssl-dev libssl-dev
    libminizip-dev libpugixml-dev libgsf-1-dev libxml2-dev libxlsxwriter-dev libzip-dev
    libglib2.0-dev
    qtkeychain-qt6-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-wqy-microhei xvfb xauth xdg-utils adwaita-icon-theme
    desktop-file-utils shared-mime-info libfile-mimeinfo-perl libglib2.0-bin dpkg-dev
    python3 python3-aiosmtpd openssl python3-openpyxl python3-xlrd
    libspreadsheet-parseexcel-perl libspreadsheet-writeexcel-perl
    poppler-utils
    clang libclang-rt-14-dev clang-format clang-tidy
    unicode-cldr-core python3-phonenumbers
)

# One query for all packages, so that a run with everything present costs a fraction of a second.
installed=" $(dpkg-query -W -f='${Package}:${db:Status-Status} ' "${packages[@]}" 2>/dev/null || true) "
missing=()
for p in "${packages[@]}"; do
    [[ "$installed" == *" $p:installed "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "安装缺少的软件包: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
