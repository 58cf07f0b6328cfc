#!/usr/bin/env bash
# Installs what is missing, builds the game and its resources, and starts it
# in a window (arguments are passed to the game, e.g. --headless --frames 600).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
# The first configure leaves the benchmarks out for a quicker first build; a
# later choice (cmake -S . -B build -DQV_BENCH=ON) is kept.
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build
else
  cmake -S . -B build -G Ninja -DQV_BENCH=OFF
fi
cmake --build build -j "$(nproc)"
exec ./build/game "$@"
