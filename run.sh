#!/usr/bin/env bash
# Installs what is missing, builds the game and its resources, and starts it
# in a window (arguments are passed to the game, e.g. --headless --frames 600).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build -G Ninja -DQV_BENCH=OFF
cmake --build build -j "$(nproc)"
exec ./build/game "$@"
