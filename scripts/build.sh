#!/usr/bin/env bash
# Configures and builds one preset (default: "default") into build/ (or build-<preset>/).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
if [ ! -f "build${preset/#default/}/CMakeCache.txt" ] && [ ! -f "build-${preset}/CMakeCache.txt" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" -j "$(nproc)"
