#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time on its saved inputs.  New inputs go to a scratch folder; crash
# inputs land in build-fuzz/artifacts/.  usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-20}
"$root/scripts/deps.sh"
dir="$root/build-fuzz"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMJ_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$dir"
mkdir -p "$dir/artifacts" "$dir/logs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
shopt -s nullglob
ran=0
for bin in "$dir"/fuzz/*; do
  [[ -x "$bin" && -f "$bin" ]] || continue
  name=$(basename "$bin")
  scratch=$(mktemp -d)
  corpus=()
  [[ -d "$root/fuzz/corpus/$name" ]] && corpus=("$root/fuzz/corpus/$name")
  echo "== fuzz $name for ${secs}s"
  log="$dir/logs/$name.log"
  set +e
  "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$name-" "$scratch" "${corpus[@]}" > "$log" 2>&1
  rc=$?
  set -e
  rm -rf "$scratch"
  if [[ $rc -ne 0 ]]; then
    tail -n 80 "$log"
    echo "fuzz target $name failed (exit $rc); full log: $log"
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  ran=$((ran + 1))
done
echo "fuzzed $ran targets"
