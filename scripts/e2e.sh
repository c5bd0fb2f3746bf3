#!/usr/bin/env bash
# The end-to-end run under Xvfb: the driver (build/tools/e2ehost/mje2e)
# starts the X server, the web stand-in, the stand-in server and hall and
# the test host, plays the scenarios and checks them; each check is one
# "ok" or "FAIL" line. Bounded to 3 minutes: after that, or when the run
# ends, every process it started is stopped by its id. Screenshots, the
# hall's and the server's logs and the host's reports stay in
# build/e2e-artifacts for CI.
#   scripts/e2e.sh [scenario ...]   (default: table lost_hall lost_server safebox match links hostile relaunch replay lost_x)
# Run scripts/test.sh first (it builds the driver and the programs).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MJ_BUILD_DIR:-$root/build}
out=$build/e2e-artifacts
driver=$build/tools/e2ehost/mje2e
limit=${MJ_E2E_SECONDS:-180}
if [[ ! -x "$driver" ]]; then
  echo "e2e: FAIL: $driver is missing (build it: cmake --build build --target mje2e)"
  exit 1
fi
rm -rf "$out"
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
# In a session of its own, so that its whole group can be stopped by the
# group's id if it overruns.
setsid "$driver" "$out" "$@" >"$out/e2e.log" 2>&1 &
pid=$!
start=$(date +%s)
status=
while kill -0 "$pid" 2>/dev/null; do
  if (($(date +%s) - start >= limit)); then
    echo "e2e: FAIL: the run took more than $limit s; stopping it"
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null
    sleep 3
    kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null
    status=124
    break
  fi
  sleep 1
done
wait "$pid" 2>/dev/null
rc=$?
[[ -n "$status" ]] || status=$rc
# Anything still running from this run's folders (a host the hall started in
# a session of its own) is stopped by its id.
for exe in /proc/[0-9]*/exe; do
  target=$(readlink "$exe" 2>/dev/null) || continue
  if [[ "$target" == "$out"/* ]]; then
    p=${exe#/proc/}
    p=${p%/exe}
    echo "e2e: stopping leftover process $p ($target)"
    kill -KILL "$p" 2>/dev/null
    [[ "$status" == 0 ]] && status=1
  fi
done
cat "$out/e2e.log"
grep '^FAIL' "$out/e2e.log" | sed 's/^/e2e: /'
# The hostile server against this game's client: the sanitizer build's program
# (its table check on) when build-san/ holds one, else the regular build's.
# With scenarios named, only when MJ_E2E_GAME_HOSTILE=1.
if (($# == 0)) || [[ "${MJ_E2E_GAME_HOSTILE:-}" == 1 ]]; then
  client=${MJ_HOSTILE_CLIENT:-$root/build-san/game/pavu}
  [[ -x "$client" ]] || client=$build/game/pavu
  echo "e2e: game_hostile with $client"
  timeout -k 10 "${MJ_HOSTILE_SECONDS:-240}" python3 "$root/tools/e2e/hostile.py" --build "$build" \
    --client "$client" --out "$out/game_hostile" >"$out/game_hostile.log" 2>&1
  hrc=$?
  cat "$out/game_hostile.log"
  grep '^FAIL' "$out/game_hostile.log" | sed 's/^/e2e: /'
  ((hrc == 0)) || { [[ "$status" == 0 ]] && status=1; }
fi
echo "e2e: artefacts in $out"
if [[ "$status" == 0 ]]; then
  echo "e2e: passed in $(($(date +%s) - start)) s"
else
  echo "e2e: FAILED (status $status) in $(($(date +%s) - start)) s"
fi
exit "$status"
