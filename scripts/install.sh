#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks use.
# Idempotent: when every package is already there it returns at once.
set -euo pipefail
packages=(
  g++ cmake ninja-build ccache mold pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libfmt-dev libspdlog-dev libcli11-dev
  libtbb-dev libboost-dev libicu-dev zlib1g-dev libfast-float-dev
  python3-ezdxf
  libfreetype-dev libharfbuzz-dev fonts-dejavu-core
  libcairo2-dev libqpdf-dev libpugixml-dev poppler-utils
  libpng-dev libjpeg62-turbo-dev libtiff-dev libopenexr-dev libwebp-dev libcharls-dev libopenjp2-7-dev libstb-dev
  imagemagick
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
