#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when they are missing.
# Safe to run again and again: it asks apt only for what dpkg does not already have.
set -euo pipefail

PACKAGES=(
  build-essential clang cmake ninja-build pkg-config git ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libglm-dev libstb-dev
  libbullet-dev libbullet-extras-dev librecast-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libgl-dev libgl1-mesa-dri
  fonts-wqy-microhei
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
