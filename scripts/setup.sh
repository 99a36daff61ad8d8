#!/usr/bin/env bash
# Installs every Debian package Velorak needs to build, test and run. Safe to run again: only
# what is missing is installed. Works as root or through sudo.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config clang clang-format libclang-rt-14-dev git
  # libraries
  libbox2d-dev libjsoncpp-dev libcurl4-openssl-dev libssl-dev libplist-dev libsqlite3-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev
  libegl-dev libgles-dev libegl1-mesa libgles2-mesa libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  # loopback HTTP server of the request tests
  libcpp-httplib-dev
  # fonts for system-font labels (Latin and CJK)
  fonts-dejavu-core fonts-wqy-microhei
  # asset pipeline: SVG art, synthesised sounds, image checks
  librsvg2-bin sox libsox-fmt-mp3 lame python3 python3-pil
  # tests: sqlite shell for store checks, Xvfb and xdotool for the game in a real window
  sqlite3 xvfb xdotool
  # reference server: HTTP, PostgreSQL client library and server (its suite starts a throw-away
  # cluster), load runs
  libcpp-httplib-dev libpq-dev postgresql wrk
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then sudo=(sudo); else
    echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
