#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh             AddressSanitizer + UndefinedBehaviorSanitizer build
#                               in build-san/, every test (the README's test command)
#   scripts/test.sh --regular   the plain build in build/ (the one scripts/run.sh
#                               plays), every test
#   scripts/test.sh --thread    ThreadSanitizer build in build-tsan/ of the tests
#                               labelled `thread`
# CTest runs each test binary as one test (or a few shards); run a single test
# with the binary itself: build-san/rules/rules_tests --gtest_filter=Suite.Name
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
dir=build-san
flags=(-DMJ_SANITIZE=ON)
targets=()
select=()
case "${1:-}" in
  "" | --sanitize) ;;
  --regular)
    dir=build
    flags=()
    ;;
  --thread)
    dir=build-tsan
    flags=(-DMJ_TSAN=ON)
    # The suites whose tests start threads carry the label `thread` (mj_tests THREAD_SUITES).
    targets=(--target mj_thread_tests)
    select=(-L '^thread$')
    ;;
  *)
    echo "usage: scripts/test.sh [--regular | --thread]" >&2
    exit 2
    ;;
esac
# ccache, when it is there, makes a build of sources it has seen cheap.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$root/$dir" "${targets[@]}"
# Each test sets its own environment (no display, no sound device, the
# sanitizers' options), so `ctest` in the build folder runs the same way.
# Two more at a time than there are cores: a few tests spend most of their
# time waiting (bots at their pace over a real link, X servers starting).
ctest --test-dir "$root/$dir" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(($(nproc) + 2))}" "${select[@]}"
