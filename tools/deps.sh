#!/usr/bin/env bash
# Installs what the suite needs to build and test on Debian 12. Idempotent and
# quiet when everything is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev fonts-dejavu-core
  portaudio19-dev libcdio-paranoia-dev libcdio-dev libfftw3-dev libmp3lame-dev libvorbis-dev libogg-dev zlib1g-dev libzip-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-numpy ffmpeg sox libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libx11-dev xvfb xauth imagemagick xdotool x11-utils
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
