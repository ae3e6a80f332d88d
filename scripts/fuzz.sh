#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer: scripts/fuzz.sh <target> [seconds] [libFuzzer options...]
# Builds the fuzz preset first. New inputs collect in build-fuzz/corpus/<target>/; a crash is
# written to tests/fuzz/regressions/<target>/, where the normal tests replay it from then on.
# Targets: the wrap_fuzz lines of tests/fuzz/CMakeLists.txt (scripts/fuzz.sh --list).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-fuzz/CMakeCache.txt ]; then cmake --preset fuzz >/dev/null; fi
if [ "${1:-}" = "--list" ] || [ -z "${1:-}" ]; then
  sed -n 's/^wrap_fuzz(\([a-z_]*\).*/\1/p' tests/fuzz/CMakeLists.txt
  exit 0
fi
target="$1"; shift
seconds="${1:-600}"; [ $# -gt 0 ] && shift
cmake --build --preset fuzz --target "fuzz_${target}" -j "$(nproc)" >/dev/null
corpus="build-fuzz/corpus/${target}"
mkdir -p "$corpus" "tests/fuzz/regressions/${target}"
mapfile -t seeds < "build-fuzz/fuzz/${target}.seeds"
# libFuzzer takes a file argument as an input to run once and exit, so single seed files join the
# working corpus; folders are read as they are.
existing=()
for s in "${seeds[@]}"; do
  if [ -d "$s" ]; then existing+=("$s"); elif [ -f "$s" ]; then cp "$s" "$corpus/"; fi
done
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
status=0
"build-fuzz/tests/fuzz/fuzz_${target}" "$corpus" "${existing[@]}" \
  -max_total_time="$seconds" -artifact_prefix="tests/fuzz/regressions/${target}/" -print_final_stats=1 "$@" || status=$?
# Slow inputs are worth a look but are no crash: they go beside the corpus, not into the replays.
mkdir -p "build-fuzz/slow/${target}"
find "tests/fuzz/regressions/${target}" -name 'slow-unit-*' -exec mv {} "build-fuzz/slow/${target}/" \;
rmdir "tests/fuzz/regressions/${target}" 2>/dev/null || true
exit "$status"
