#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh             regular build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-san/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
dir=build
flags=()
if [[ "${1:-}" == "--sanitize" ]]; then
  dir=build-san
  flags=(-DMJ_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$root/$dir"
ctest --test-dir "$root/$dir" --output-on-failure -j "$(nproc)"
