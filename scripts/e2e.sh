#!/usr/bin/env bash
# The end-to-end run under Xvfb: the driver (build/tools/e2edriver/mje2e)
# starts the X server, the web stand-in, the stand-in server and hall and
# the game, plays the scenarios and checks them; each check is one
# "ok" or "FAIL" line. Bounded to 3 minutes: after that, or when the run
# ends, every process it started is stopped by its id. Screenshots, the
# hall's and the server's logs and the game's reports stay in
# build/e2e-artifacts for CI. Then the game runs of MJ_E2E_GAME_RUNS
# (default: welfare share share404 shareftp sharerandom chat options sound
# lookon autoplay return quit; on the table stage's build) and, without scenario
# arguments and unless
# MJ_E2E_TABLE=0, the table stage (scripts/e2e-table.sh) on build-san when
# it holds the programs (the table check on), else on the same build,
# bounded by MJ_TABLE_SECONDS (420), its claims and moves and the chat run at
# 1024 x 768 (scripts/e2e-1024.sh), and the hostile server's storm at the game
# client (tools/e2e/hostile.py, unless MJ_E2E_GAME_HOSTILE=0), bounded by
# MJ_HOSTILE_SECONDS (360).
#   scripts/e2e.sh [scenario ...]   (default: table lost_hall lost_server safebox match links hostile relaunch replay lost_x)
# "auto" names the auto-play stage (tools/e2e/auto_run.py, three runs of its
# own under their own bounds of 12, 7 and 7 minutes); it runs only when named.
# "rooms" names the rooms of the main command (scripts/e2e-table.sh rooms:
# each room of tools/scenarios played for a hand through scripts/run.sh),
# bounded by MJ_ROOMS_SECONDS (600); it runs only when named.
# "measure" names the measurements at the table (tools/e2e/measure.py: start
# to table, discard round trip, idle CPU, memory over 20 hands), bounded by
# MJ_MEASURE_SECONDS (1800); it runs only when named, alone once the others
# have ended (its figures are timings).
# The parts after the driver run side by side, each under its own X server,
# ports and folders: at most MJ_E2E_JOBS at a time (default half the cores,
# 3 to 4, as the parts mostly wait on the game's and the bots' pace; 1 runs
# them one after another). The driver runs alone first (the
# table stage also reuses its folder e2e-artifacts/table; MJ_E2E_DRIVER=0
# leaves it out). Each part writes its own log; once all have
# ended the logs are printed in the order above. MJ_E2E_STAGE_SECONDS (3600)
# bounds the whole stage: each part's own bound is cut to the time left, and
# a part that would start with less than 30 s left fails unstarted.
# Run scripts/test.sh first (it builds the driver and the programs in
# build-san; MJ_BUILD_DIR names another build folder).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The build the README's test command made (build-san), else the regular one.
build=${MJ_BUILD_DIR:-}
if [[ -z "$build" ]]; then
  build=$root/build-san
  [[ -x "$build/tools/e2edriver/mje2e" ]] || build=$root/build
fi
out=$build/e2e-artifacts
driver=$build/tools/e2edriver/mje2e
limit=${MJ_E2E_SECONDS:-180}
stage_limit=${MJ_E2E_STAGE_SECONDS:-3600}
if [[ ! -x "$driver" ]]; then
  echo "e2e: FAIL: $driver is missing (build it: cmake --build build --target mje2e)"
  exit 1
fi
jobs=${MJ_E2E_JOBS:-}
if [[ -z "$jobs" ]]; then
  jobs=$(($(nproc 2>/dev/null || echo 2) / 2))
  ((jobs < 3)) && jobs=3
  ((jobs > 4)) && jobs=4
fi
[[ "$jobs" =~ ^[1-9][0-9]?$ ]] || { echo "e2e: FAIL: MJ_E2E_JOBS takes a number from 1 to 99, not \"$jobs\""; exit 2; }
rm -rf "$out"
mkdir -p "$out/pool"
# Auto-play in whole hands (tools/e2e/auto_run.py) is a stage of its own:
# run only when "auto" is named, never handed to the driver.
auto_stage=0
rooms_stage=0
measure_stage=0
table_stage=0
(($# == 0)) && table_stage=1
args=()
for a in "$@"; do
  case "$a" in
    auto) auto_stage=1 ;;
    rooms) rooms_stage=1 ;;
    measure) measure_stage=1 ;;
    *) args+=("$a") ;;
  esac
done
only_auto=0
(($# > 0 && ${#args[@]} == 0)) && only_auto=1
set -- "${args[@]}"
export SDL_AUDIODRIVER=dummy
start=$(date +%s)

# <seconds>, cut to what is left of the stage's bound.
bound() {
  local left=$((stage_limit - ($(date +%s) - start)))
  ((left < $1)) && echo "$left" || echo "$1"
}

# ---- the parts; each prints its console lines to its own file in pool/
# and exits with the status it adds to the stage's.

# The driver, in a session of its own, so that its whole group can be
# stopped by the group's id if it overruns.
part_driver() {
  local status='' lim t0
  lim=$(bound "$limit")
  t0=$(date +%s)
  # The sanitizer build's game, started by the driver's hall, leaves at its
  # exit the libraries' state that tools/e2e/lsan.supp names (whole stacks,
  # so that the entries can name our calls), as in the game runs.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0} \
    LSAN_OPTIONS=${LSAN_OPTIONS:-print_suppressions=0:suppressions=$root/tools/e2e/lsan.supp} \
    setsid "$driver" "$out" "$@" >"$out/e2e.log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    if (($(date +%s) - t0 >= lim)); then
      echo "e2e: FAIL: the run took more than $lim s; stopping it"
      kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null
      sleep 3
      kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null
      status=124
      break
    fi
    sleep 1
  done
  wait "$pid" 2>/dev/null
  local rc=$?
  [[ -n "$status" ]] || status=$rc
  # Anything still running from the driver's folders (a game the hall
  # started in a session of its own) is stopped by its id; the folders of
  # the parts running beside it are theirs.
  local exe target p top
  for exe in /proc/[0-9]*/exe; do
    target=$(readlink "$exe" 2>/dev/null) || continue
    [[ "$target" == "$out"/* ]] || continue
    top=${target#"$out"/}
    top=${top%%/*}
    [[ " ${others[*]} " == *" $top "* ]] && continue
    p=${exe#/proc/}
    p=${p%/exe}
    echo "e2e: stopping leftover process $p ($target)"
    kill -KILL "$p" 2>/dev/null
    [[ "$status" == 0 ]] && status=1
  done
  return "$status"
}

# Auto-play: four hands with the default weights, two with the scenario's
# other [AI] weights, two from the fixed hand whose draws are a red dragon,
# a wild tile and a riff tile; each run bounded, its processes stopped by
# their ids by the run itself.
part_auto() {
  local status=0 run scen hands lim rc
  for run in "table 4 700" "e2e_auto_weights 2 400" "e2e_auto_wild 2 400"; do
    read -r scen hands lim <<<"$run"
    timeout -k 10 "$(bound "$lim")" python3 "$root/tools/e2e/auto_run.py" --build "$build" --out "$out/auto-$scen" \
      --scenario "$scen" --hands "$hands" >>"$out/auto.log" 2>&1
    rc=$?
    ((rc == 0)) || { echo "FAIL: auto-play run $scen (status $rc; $out/auto-$scen)" >>"$out/auto.log"; status=1; }
  done
  return "$status"
}

# The measurements at the table: one line per figure with its goal.
part_measure() {
  timeout -k 10 "$(bound "${MJ_MEASURE_SECONDS:-1800}")" python3 "$root/tools/e2e/measure.py" --build "$build" \
    --out "$out/measure" >>"$out/measure.log" 2>&1
  local rc=$?
  ((rc == 0)) || { echo "FAIL: measure: status $rc (a figure over its goal or not measured; $out/measure)" \
    >>"$out/measure.log"; return 1; }
}

# One game run (tools/e2e/<run>_run.py ...), bounded to 6 minutes, on the
# build the table stage plays at (the sanitizer build's client, its table
# check on, when build-san holds the programs); a sanitizer report or a failed
# table check in its outputs fails it.
part_game() {
  local run=$1 cmd
  case "$run" in
    welfare | share | chat | options | sound | lookon | return | quit) cmd=("$root/tools/e2e/${run}_run.py") ;;
    share404) cmd=("$root/tools/e2e/share_run.py" --variant 404) ;;
    shareftp) cmd=("$root/tools/e2e/share_run.py" --variant ftp) ;;
    sharerandom) cmd=("$root/tools/e2e/share_run.py" --variant random) ;;
    autoplay) cmd=("$root/tools/e2e/auto_run.py" --scenario e2e_auto_weights --hands 2 --bot-delay 400) ;;
    *) echo "FAIL $run: no such game run" >"$out/$run.log"; return 1 ;;
  esac
  timeout -k 10 "$(bound 360)" python3 "${cmd[@]}" --build "$game_build" --out "$out/$run" >"$out/$run.log" 2>&1 &&
    return 0
  grep -q "^FAIL $run" "$out/$run.log" || echo "FAIL $run: the run ended with an error" >>"$out/$run.log"
  return 1
}

# The table stage (scripts/e2e-table.sh: whole hands of this game played with
# the mouse), within its own bound, on the sanitizer build (its table check
# on) when build-san/ holds its programs, else on the build the other stages
# ran; its artefacts in <out>/table either way.
table_build=$build
[[ -x "$root/build-san/game/pavu" && -x "$root/build-san/tools/server/mjserver" ]] && table_build=$root/build-san
# The game runs and the 1024 x 768 pass play at the same build.
game_build=${MJ_TABLE_BUILD_DIR:-$table_build}
part_table() {
  MJ_TABLE_BUILD_DIR=${MJ_TABLE_BUILD_DIR:-$table_build} MJ_TABLE_OUT=${MJ_TABLE_OUT:-$out/table} \
    MJ_TABLE_SECONDS=$(bound "${MJ_TABLE_SECONDS:-420}") "$root/scripts/e2e-table.sh" >"$out/table.log" 2>&1
}

# The rooms of the main command, a hand each (scripts/e2e-table.sh rooms),
# on the table stage's build; its artefacts in <out>/rooms.
part_rooms() {
  MJ_TABLE_BUILD_DIR=${MJ_TABLE_BUILD_DIR:-$table_build} MJ_TABLE_OUT=$out/rooms \
    MJ_TABLE_SECONDS=$(bound "${MJ_ROOMS_SECONDS:-600}") "$root/scripts/e2e-table.sh" rooms >"$out/rooms.log" 2>&1
}

# The same screens at 1024 x 768 (scripts/e2e-1024.sh: the claims and moves
# of the table stage and the chat run, bounded by MJ_1024_SECONDS (240, 360
# on the sanitizer build), then the options, welfare, share, look-on and
# return runs, by MJ_1024_GAME_SECONDS (600, 900 on the sanitizer build)),
# unless MJ_E2E_1024=0.
part_1024() {
  local lim=240
  grep -qs '^MJ_SANITIZE:BOOL=ON' "$game_build/CMakeCache.txt" && lim=360
  MJ_1024_SECONDS=$(bound "${MJ_1024_SECONDS:-$lim}") \
    "$root/scripts/e2e-1024.sh" "$game_build" "$out" >"$out/e2e-1024.log" 2>&1
}

# The hostile server against this game's client: the sanitizer build's program
# (its table check on) when build-san/ holds one, else the regular build's.
part_hostile() {
  timeout -k 10 "$(bound "${MJ_HOSTILE_SECONDS:-360}")" python3 "$root/tools/e2e/hostile.py" --build "$build" \
    --client "$hostile_client" --out "$out/game_hostile" >"$out/game_hostile.log" 2>&1
}

# ---- which parts, in the order their logs are printed.
# The game client's own runs (tools/e2e/welfare_run.py, share_run.py,
# chat_run.py, options_run.py, sound_run.py, lookon_run.py, return_run.py): the real program
# against the stand-ins, each under its own X server, bounded to 6 minutes;
# MJ_E2E_GAME_RUNS names them (default "welfare share share404 shareftp
# sharerandom chat options sound lookon autoplay return quit", empty for none;
# share404, shareftp and sharerandom are the share run with the image service
# answering 404, with an ftp share link, and with the image service's random
# answers; autoplay is the short form of the auto stage: auto_run.py, two
# hands with the scenario's other [AI] weights, bots at 400 ms, about 2.5
# minutes). Their lines join the log; each run stops what it started.
game_runs=${MJ_E2E_GAME_RUNS-welfare share share404 shareftp sharerandom chat options sound lookon autoplay return quit}
((table_stage)) || game_runs=${MJ_E2E_GAME_RUNS-}  # named scenarios: only the runs asked for
# The hostile part: without scenario arguments unless MJ_E2E_GAME_HOSTILE=0,
# and with them when MJ_E2E_GAME_HOSTILE=1; bounded by MJ_HOSTILE_SECONDS (360).
hostile=${MJ_E2E_GAME_HOSTILE:-$table_stage}
hostile_client=${MJ_HOSTILE_CLIENT:-$root/build-san/game/pavu}
[[ -x "$hostile_client" ]] || hostile_client=$build/game/pavu

parts=()   # name, in print order
others=()  # the artefact folders of the parts beside the driver
((only_auto)) || parts+=(driver)
((auto_stage)) && { parts+=(auto); others+=(auto-table auto-e2e_auto_weights auto-e2e_auto_wild); }
((measure_stage)) && parts+=(measure)
((rooms_stage)) && { parts+=(rooms); others+=(rooms); }
for run in $game_runs; do
  [[ " ${parts[*]} " == *" game:$run "* ]] && continue
  parts+=("game:$run")
  others+=("$run")
done
if [[ "${MJ_E2E_TABLE:-1}" != 0 ]] && ((table_stage)); then parts+=(table); fi
if [[ "${MJ_E2E_1024:-1}" != 0 ]] && ((table_stage)); then parts+=(1024); others+=(table-1024 chat-1024 options-1024 welfare-1024 share-1024 lookon-1024 return-1024); fi
[[ "$hostile" == 1 ]] && { parts+=(hostile); others+=(game_hostile); }
# MJ_E2E_DRIVER=0 leaves the driver out: the other parts alone (as the game
# runs by themselves on two cores).
if [[ "${MJ_E2E_DRIVER:-1}" == 0 ]]; then
  kept=()
  for p in "${parts[@]}"; do [[ "$p" == driver ]] || kept+=("$p"); done
  parts=("${kept[@]}")
fi
log_of() {
  case "$1" in
    driver) echo "$out/e2e.log" ;;
    game:*) echo "$out/${1#game:}.log" ;;
    1024) echo "$out/e2e-1024.log" ;;
    hostile) echo "$out/game_hostile.log" ;;
    *) echo "$out/$1.log" ;;
  esac
}

# The order they start in: the driver alone first (its checks wait on the
# game's reports with fixed bounds, and it measures the idle game), then the
# longest first; the measurements alone after the others.
order=()
for p in driver table 1024 rooms auto game:autoplay hostile "${parts[@]}"; do
  [[ "$p" != measure && " ${parts[*]} " == *" $p "* && " ${order[*]} " != *" $p "* ]] && order+=("$p")
done
declare -A pid_of=() rc_of=()
ready() {
  [[ "$1" == driver || " ${parts[*]} " != *" driver "* || -n "${rc_of[driver]:-}" ]]
}
start_part() {  # <part> [driver's scenarios ...]
  local p=$1
  shift
  if (($(bound 30) < 30)); then
    echo "FAIL ${p#game:}: not started, no time left in the stage's $stage_limit s" >>"$(log_of "$p")"
    rc_of[$p]=1
    return
  fi
  case "$p" in
    driver) part_driver "$@" ;;
    game:*) part_game "${p#game:}" ;;
    *) "part_$p" ;;
  esac >"$out/pool/${p/:/-}.txt" 2>&1 &
  pid_of[$p]=$!
}
pending=("${order[@]}")
while ((${#pending[@]} || ${#pid_of[@]})); do
  rest=()
  for p in "${pending[@]}"; do
    if ((${#pid_of[@]} < jobs)) && ready "$p"; then
      start_part "$p" "$@"
    else
      rest+=("$p")
    fi
  done
  pending=("${rest[@]}")
  sleep 1
  for p in "${!pid_of[@]}"; do
    kill -0 "${pid_of[$p]}" 2>/dev/null && continue
    wait "${pid_of[$p]}"
    rc_of[$p]=$?
    unset "pid_of[$p]"
  done
done
[[ " ${parts[*]} " == *" measure "* ]] && { start_part measure; [[ -n "${pid_of[measure]:-}" ]] && { wait "${pid_of[measure]}"; rc_of[measure]=$?; }; }

# ---- the logs in their fixed order: the driver's, the auto-play's, the
# measurements' and the game runs' in e2e.log (as one), then the table
# stage's, the 1024 x 768 pass's and the hostile run's. The stage's status
# is that of the first part in this order that failed.
status=0
fail() { [[ "$status" == 0 && "$1" != 0 ]] && status=$1; }
[[ -e "$out/e2e.log" ]] || : >"$out/e2e.log"
for p in "${parts[@]}"; do
  [[ -e "$out/pool/${p/:/-}.txt" ]] && cat "$out/pool/${p/:/-}.txt"
  case "$p" in
    auto | measure | game:*) cat "$(log_of "$p")" >>"$out/e2e.log" 2>/dev/null ;;
  esac
done
cat "$out/e2e.log"
grep '^FAIL' "$out/e2e.log" | sed 's/^/e2e: /'
for p in "${parts[@]}"; do
  case "$p" in
    driver) fail "${rc_of[driver]}" ;;
    auto | measure | game:*) [[ "${rc_of[$p]}" == 0 ]] || fail 1 ;;
    table | rooms)
      cat "$out/$p.log"
      grep '^FAIL' "$out/$p.log" | sed 's/^/e2e: /'
      fail "${rc_of[$p]}"
      ;;
    1024)
      grep -E '^(FAIL|e2e-1024:)' "$out/e2e-1024.log" | sed 's/^/e2e: 1024x768: /'
      fail "${rc_of[1024]}"
      ;;
    hostile)
      echo "e2e: game_hostile with $hostile_client"
      cat "$out/game_hostile.log"
      grep '^FAIL' "$out/game_hostile.log" | sed 's/^/e2e: /'
      [[ "${rc_of[hostile]}" == 0 ]] || fail 1
      ;;
  esac
done
echo "e2e: artefacts in $out ($jobs at a time)"
if [[ "$status" == 0 ]]; then
  echo "e2e: passed in $(($(date +%s) - start)) s"
else
  echo "e2e: FAILED (status $status) in $(($(date +%s) - start)) s"
fi
exit "$status"
