#!/usr/bin/env bash
# The kill-while-saving test at length: the headless bot run killed at random moments ROUNDS times
# (default 500), the profile checked after each kill. ./test runs a dozen rounds of the same test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh default >/dev/null
WRAP_KILL_ROUNDS="${1:-500}" ./build/tests/test_game_play --gtest_filter='HostileRun.KilledAtAnyMoment*'
