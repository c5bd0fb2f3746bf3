#!/usr/bin/env bash
# The end-to-end run under Xvfb: the driver (build/tools/e2ehost/mje2e)
# starts the X server, the web stand-in, the stand-in server and hall and
# the test host, plays the scenarios and checks them; each check is one
# "ok" or "FAIL" line. Bounded to 3 minutes: after that, or when the run
# ends, every process it started is stopped by its id. Screenshots, the
# hall's and the server's logs and the host's reports stay in
# build/e2e-artifacts for CI. Then the game runs of MJ_E2E_GAME_RUNS
# (default: welfare share share404 shareftp sharerandom chat options sound
# lookon autoplay; "return" when named) and, without scenario arguments and unless
# MJ_E2E_TABLE=0, the table stage (scripts/e2e-table.sh) on the same build,
# bounded by MJ_TABLE_SECONDS (420), its claims and moves and the chat run at
# 1024 x 768 (scripts/e2e-1024.sh), and the hostile server's storm at the game
# client (tools/e2e/hostile.py, unless MJ_E2E_GAME_HOSTILE=0), bounded by
# MJ_HOSTILE_SECONDS (360).
#   scripts/e2e.sh [scenario ...]   (default: table lost_hall lost_server safebox match links hostile relaunch replay lost_x)
# "auto" names the auto-play stage (tools/e2e/auto_run.py, three runs of its
# own under their own bounds of 12, 7 and 7 minutes); it runs only when named.
# "measure" names the measurements at the table (tools/e2e/measure.py: start
# to table, discard round trip, idle CPU, memory over 20 hands), bounded by
# MJ_MEASURE_SECONDS (1800); it runs only when named.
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
# Auto-play in whole hands (tools/e2e/auto_run.py) is a stage of its own:
# run only when "auto" is named, never handed to the driver.
auto_stage=0
measure_stage=0
table_stage=0
(($# == 0)) && table_stage=1
args=()
for a in "$@"; do
  case "$a" in
    auto) auto_stage=1 ;;
    measure) measure_stage=1 ;;
    *) args+=("$a") ;;
  esac
done
only_auto=0
(($# > 0 && ${#args[@]} == 0)) && only_auto=1
set -- "${args[@]}"
export SDL_AUDIODRIVER=dummy
# In a session of its own, so that its whole group can be stopped by the
# group's id if it overruns.
start=$(date +%s)
status=
if ((only_auto)); then
  : >"$out/e2e.log"
  status=0
else
setsid "$driver" "$out" "$@" >"$out/e2e.log" 2>&1 &
pid=$!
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
fi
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
# ---- auto-play: four hands with the default weights, two with the
# scenario's other [AI] weights, two from the fixed hand whose draws are a
# red dragon, a wild tile and a riff tile; each run bounded, its processes
# stopped by their ids by the run itself.
if ((auto_stage)); then
  for run in "table 4 700" "e2e_auto_weights 2 400" "e2e_auto_wild 2 400"; do
    read -r scen hands bound <<<"$run"
    timeout -k 10 "$bound" python3 "$root/tools/e2e/auto_run.py" --build "$build" --out "$out/auto-$scen" \
      --scenario "$scen" --hands "$hands" >>"$out/e2e.log" 2>&1
    rc=$?
    ((rc == 0)) || { echo "FAIL: auto-play run $scen (status $rc; $out/auto-$scen)" >>"$out/e2e.log"; status=1; }
  done
fi
# ---- the measurements at the table: one line per figure with its goal.
if ((measure_stage)); then
  timeout -k 10 "${MJ_MEASURE_SECONDS:-1800}" python3 "$root/tools/e2e/measure.py" --build "$build" \
    --out "$out/measure" >>"$out/e2e.log" 2>&1
  rc=$?
  ((rc == 0)) || { echo "FAIL: measure: status $rc (a figure over its goal or not measured; $out/measure)" \
    >>"$out/e2e.log"; status=1; }
fi
# The game client's own runs (tools/e2e/welfare_run.py, share_run.py,
# chat_run.py, options_run.py, sound_run.py, lookon_run.py, return_run.py): the real program
# against the stand-ins, each under its own X server, bounded to 6 minutes;
# MJ_E2E_GAME_RUNS names them (default "welfare share share404 shareftp
# sharerandom chat options sound lookon autoplay", empty for none; "return"
# runs only when named: its screen before the drop sometimes lacks the own
# last discard in the river, which the rebuilt table shows;
# share404, shareftp and sharerandom are the share run with the image service
# answering 404, with an ftp share link, and with the image service's random
# answers; autoplay is the short form of the auto stage: auto_run.py, two
# hands with the scenario's other [AI] weights, bots at 400 ms, about 2.5
# minutes). Their lines join the log; each run stops what it started.
game_runs=${MJ_E2E_GAME_RUNS-welfare share share404 shareftp sharerandom chat options sound lookon autoplay}
((table_stage)) || game_runs=${MJ_E2E_GAME_RUNS-}  # named scenarios: only the runs asked for
for run in $game_runs; do
  case "$run" in
    welfare | share | chat | options | sound | lookon | return) cmd=("$root/tools/e2e/${run}_run.py") ;;
    share404) cmd=("$root/tools/e2e/share_run.py" --variant 404) ;;
    shareftp) cmd=("$root/tools/e2e/share_run.py" --variant ftp) ;;
    sharerandom) cmd=("$root/tools/e2e/share_run.py" --variant random) ;;
    autoplay) cmd=("$root/tools/e2e/auto_run.py" --scenario e2e_auto_weights --hands 2 --bot-delay 400) ;;
    *) echo "FAIL $run: no such game run" >>"$out/e2e.log"; status=1; continue ;;
  esac
  timeout -k 10 360 python3 "${cmd[@]}" --build "$build" --out "$out/$run" \
    >>"$out/e2e.log" 2>&1 || { [[ "$status" == 0 ]] && status=1; grep -q "^FAIL $run" "$out/e2e.log" ||
      echo "FAIL $run: the run ended with an error" >>"$out/e2e.log"; }
done
cat "$out/e2e.log"
grep '^FAIL' "$out/e2e.log" | sed 's/^/e2e: /'
# The table stage (scripts/e2e-table.sh: whole hands of this game played with
# the mouse), on the build the other stages ran, within its own bound.
if [[ "${MJ_E2E_TABLE:-1}" != 0 ]] && ((table_stage)); then
  MJ_TABLE_BUILD_DIR=${MJ_TABLE_BUILD_DIR:-$build} MJ_TABLE_SECONDS=${MJ_TABLE_SECONDS:-420} \
    "$root/scripts/e2e-table.sh" | tee "$out/table.log"
  table_status=${PIPESTATUS[0]}
  grep '^FAIL' "$out/table.log" | sed 's/^/e2e: /'
  [[ "$status" == 0 && "$table_status" != 0 ]] && status=$table_status
fi
# The same screens at 1024 x 768 (scripts/e2e-1024.sh: the claims and moves
# of the table stage and the chat run, bounded by MJ_1024_SECONDS (240), then
# the options, welfare, share and look-on runs, by MJ_1024_GAME_SECONDS
# (480)), unless MJ_E2E_1024=0.
if [[ "${MJ_E2E_1024:-1}" != 0 ]] && ((table_stage)); then
  "$root/scripts/e2e-1024.sh" "${MJ_TABLE_BUILD_DIR:-$build}" "$out" >"$out/e2e-1024.log" 2>&1
  small_status=$?
  grep -E '^(FAIL|e2e-1024:)' "$out/e2e-1024.log" | sed 's/^/e2e: 1024x768: /'
  [[ "$status" == 0 && "$small_status" != 0 ]] && status=$small_status
fi
# The hostile server against this game's client: the sanitizer build's program
# (its table check on) when build-san/ holds one, else the regular build's.
# Without scenario arguments unless MJ_E2E_GAME_HOSTILE=0, and with them when
# MJ_E2E_GAME_HOSTILE=1; bounded by MJ_HOSTILE_SECONDS (360).
hostile=${MJ_E2E_GAME_HOSTILE:-$table_stage}
if [[ "$hostile" == 1 ]]; then
  client=${MJ_HOSTILE_CLIENT:-$root/build-san/game/pavu}
  [[ -x "$client" ]] || client=$build/game/pavu
  echo "e2e: game_hostile with $client"
  timeout -k 10 "${MJ_HOSTILE_SECONDS:-360}" python3 "$root/tools/e2e/hostile.py" --build "$build" \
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
