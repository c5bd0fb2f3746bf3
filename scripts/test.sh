#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh             regular build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-san/
#   scripts/test.sh --thread    ThreadSanitizer build in build-tsan/ of the tests labelled `thread`
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
dir=build
flags=()
targets=()
select=()
if [[ "${1:-}" == "--sanitize" ]]; then
  dir=build-san
  flags=(-DMJ_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [[ "${1:-}" == "--thread" ]]; then
  dir=build-tsan
  flags=(-DMJ_TSAN=ON)
  # The suites whose tests start threads carry the label `thread` (mj_tests THREAD_SUITES).
  targets=(--target mj_thread_tests)
  select=(-L '^thread$')
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$root/$dir" "${targets[@]}"
ctest --test-dir "$root/$dir" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "${select[@]}"
