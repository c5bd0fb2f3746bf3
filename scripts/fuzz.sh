#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time on its saved inputs, as many at a time as there are cores.
# New inputs go to a scratch folder; crash inputs land in build-fuzz/artifacts/.
# Every target runs even when one fails; the failures are listed at the end.
# usage: scripts/fuzz.sh [seconds per target]
#        scripts/fuzz.sh --build-only [target...]
# --build-only configures and builds without fuzzing: the escaped headers and
# the targets named (every fuzz target when none is), so that a clang build
# that no longer compiles is caught cheaply (CI builds one small target).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-fuzz"

# One target: scripts/fuzz.sh --one <binary> <seconds>; its log in build-fuzz/logs.
if [[ "${1:-}" == "--one" ]]; then
  bin=$2
  secs=$3
  name=$(basename "$bin")
  scratch=$(mktemp -d)
  corpus=()
  [[ -d "$root/fuzz/corpus/$name" ]] && corpus=("$root/fuzz/corpus/$name")
  log="$dir/logs/$name.log"
  set +e
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" -max_total_time="$secs" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$name-" "$scratch" "${corpus[@]}" > "$log" 2>&1
  rc=$?
  set -e
  rm -rf "$scratch"
  if [[ $rc -ne 0 ]]; then
    echo "FAILED $name (exit $rc)"
    echo "$name" >> "$dir/logs/failed"
  else
    echo "ok $name $(grep -E '^stat::number_of_executed_units' "$log" | tr -s ' ')"
  fi
  exit 0
fi

configure() {
  "$root/scripts/deps.sh"
  # ccache, when it is there, makes a build of sources it has seen cheap.
  if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMJ_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
}

if [[ "${1:-}" == "--build-only" ]]; then
  shift
  configure
  targets=("$@")
  ((${#targets[@]})) || targets=(mj_fuzzers)
  cmake --build "$dir" --target mj_escape_all "${targets[@]}"
  exit 0
fi

secs=${1:-20}
configure
cmake --build "$dir" --target mj_fuzzers
mkdir -p "$dir/artifacts" "$dir/logs"
rm -f "$dir/logs/failed"
jobs=$(nproc)
targets=()
for bin in "$dir"/fuzz/*; do
  [[ -x "$bin" && -f "$bin" ]] && targets+=("$bin")
done
echo "== fuzz ${#targets[@]} targets for ${secs}s each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} "$0" --one {} "$secs"
if [[ -s "$dir/logs/failed" ]]; then
  while read -r name; do
    echo "==== $name"
    tail -n 80 "$dir/logs/$name.log"
  done < "$dir/logs/failed"
  echo "fuzz targets failed: $(tr '\n' ' ' < "$dir/logs/failed")(logs in $dir/logs)"
  exit 1
fi
echo "fuzzed ${#targets[@]} targets"
