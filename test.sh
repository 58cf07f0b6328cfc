#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test:
# a plain build (once in order, once shuffled), the fuzz smoke runs, then the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and under
# ThreadSanitizer together with a headless run of the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
JOBS=$(nproc)

# Every C++ file as .clang-format has it (scripts/check-format --fix formats).
./scripts/check-format

cmake -S . -B build -G Ninja -DQV_WERROR=ON
cmake --build build -j "$JOBS"
# Private and protected members of the game's folders are named name_
# (clang-tidy's naming check alone, over the build's compile_commands.json).
./scripts/check-naming build
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600

# --- Shuffled pass: no test may depend on another's leftovers. --------------
# The fast suites once more, each binary in random order three times over
# (the seed is printed in its log), the binaries side by side. The online
# transfer suites, which wait on time limits, are left out.
shuffled() {
  local name filter
  name=$(basename "$1")
  filter='*'
  [ "$name" = online_tests ] && filter='-Http.*:Replies/*'
  (cd build/tests && QV_TEST_ROOT="$(cd .. && pwd)" "./$name" --gtest_shuffle --gtest_repeat=3 \
    --gtest_filter="$filter" >"$name.shuffled.log" 2>&1) ||
    { grep -E 'seed of|FAILED|Failure' -A3 "$1.shuffled.log" | tail -60; return 1; }
}
shuffle_pids=()
for bin in build/tests/*_tests; do
  shuffled "$bin" &
  shuffle_pids+=($!)
done
shuffle_failed=0
for pid in "${shuffle_pids[@]}"; do wait "$pid" || shuffle_failed=1; done
[ "$shuffle_failed" = 0 ] || exit 1
echo "shuffled pass done"
# --- End of the shuffled pass. -----------------------------------------------

# The fuzz targets of every reader of outside input (clang + libFuzzer):
# built, then a short smoke run over each seed corpus. New inputs go to the
# build folder only. A sanitizer report (undefined behaviour included) stops
# the target and fails the run.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja >/dev/null
  cmake --build build-fuzz -j "$JOBS"
  for t in tmx plist fnt particle scene settings saves online gamemap startup script hostargs; do
    mkdir -p "build-fuzz/out/$t"
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1 \
      "build-fuzz/fuzz_$t" -runs=2000 "build-fuzz/out/$t" "fuzz/corpus/$t" >"build-fuzz/fuzz_$t.log" 2>&1 ||
      { tail -40 "build-fuzz/fuzz_$t.log"; exit 1; }
    grep -h '^Done' "build-fuzz/fuzz_$t.log" | sed "s/^/fuzz_$t: /" || true
  done
  echo "fuzz smoke runs done"
fi

cmake -S . -B build-asan -G Ninja -DQV_WERROR=ON -DQV_SANITIZE=ON -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 900

# --- ThreadSanitizer pass: the suite, then a headless run of the game with
# the mixer on SDL's disk driver (its own thread) into a battle. A report
# fails the run (TSan exits non-zero). The JVM tests skip themselves here.
cmake -S . -B build-tsan -G Ninja -DQV_WERROR=ON -DQV_TSAN=ON -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build build-tsan -j "$JOBS"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
ctest --test-dir build-tsan --output-on-failure -j "$JOBS" --timeout 900
tsan_data=$(mktemp -d)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  build-tsan/game --headless --frames 900 --level 3 --data-dir "$tsan_data" >build-tsan/game-run.log 2>&1 ||
  { tail -60 build-tsan/game-run.log; rm -rf "$tsan_data"; exit 1; }
rm -rf "$tsan_data"
unset TSAN_OPTIONS
echo "ThreadSanitizer pass done"
