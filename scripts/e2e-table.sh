#!/usr/bin/env bash
# The table stage of the end-to-end run: the main command and whole hands of
# this game under Xvfb, played by tools/e2e/play.py with the mouse against
# three bots. Each scenario runs scripts/run.sh from a clean run folder of
# its own and prints one "ok" or "FAIL" line per check; the run folders
# (logs, screenshots) stay in <build>/e2e-artifacts/table.
#   scripts/e2e-table.sh [scenario ...]   (default: win drawn claims moves main)
#   main   scripts/run.sh --xvfb --hands 1: status 0, the table's and the
#          result window's screenshots, the logs named at the end, the
#          client's status as the hall logged it and the run's own display
#          named
#   drawn  a fixed wall nobody wins: the hand ends drawn, totals 0
#   win    a fixed deal: three drawn tiles discarded, the fourth completes
#          the hand, the hu button, the winner's row; continue, ready and
#          the second hand deals
#   claims a fixed deal: through the bar the player pengs a bot's discard,
#          chis one with the pair it names in the chi choice (two pairs
#          possible), gangs a discard (its replacement played), adds the
#          drawn fourth tile to the peng and passes an offer; the requests
#          in order, the melds at the end, each meld probed at its row
#          place, the screenshots
#   moves  a fixed deal of this game's own moves: a wild tile laid out by
#          the lay-out decision button, another discarded by the discard-it
#          button (each decision relayed to every seat), a red dragon laid
#          out, the gang of three riff-kind tiles, the server's hu offer
#          taken with the hu button, a wild tile left undecided until the
#          decision's clock lays it out and its buttons go; the own
#          board's multiplier logged x4 at each wild lay-out, x2 at the dragon's
#   rooms  every room of tools/scenarios (not a default): scripts/run.sh
#          --xvfb --scenario <room> --hands 1 ends with status 0 after a hand,
#          with the table's and the result window's screenshots
# MJ_TABLE_BUILD_DIR names the build folder (default build-san when its
# programs exist, else build); MJ_TABLE_SECONDS bounds the stage (300);
# MJ_TABLE_SCREEN is the Xvfb screen (W x H, default 1600x900; the
# screenshots are checked at that size), MJ_TABLE_OUT the artefacts' folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n "${MJ_TABLE_BUILD_DIR:-}" ]]; then
  build=$MJ_TABLE_BUILD_DIR
elif [[ -x "$root/build-san/game/pavu" && -x "$root/build-san/tools/server/mjserver" ]]; then
  build=$root/build-san
else
  build=$root/build
fi
out=${MJ_TABLE_OUT:-$build/e2e-artifacts/table}
screen=${MJ_TABLE_SCREEN:-1600x900}
export MJ_RUN_SCREEN=$screen
limit=${MJ_TABLE_SECONDS:-300}
start=$(date +%s)
scenarios=("$@")
((${#scenarios[@]})) || scenarios=(win drawn claims moves main)
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0

ok() { echo "ok   table $*"; }
bad() { echo "FAIL table $*"; failed=1; }
check() {  # <what> <command ...>
  local what=$1
  shift
  if "$@"; then ok "$what"; else bad "$what"; fi
}

# One run of the main command in a clean folder; its logs folder in $logs.
run_main() {  # <name> <seconds> <run.sh options ...>
  local name=$1 seconds=$2
  shift 2
  local dir=$out/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  local left=$((limit - ($(date +%s) - start)))
  ((left > 30)) || { bad "$name: no time left in the stage's $limit s"; return 1; }
  ((seconds < left)) || seconds=$left
  # In a session of its own: the whole group goes when it overruns.
  MJ_RUN_DIR=$dir/run MJ_RUN_BUILD_DIR=$build MJ_RUN_SCENARIOS=${scen_dir:-$root/tools/scenarios} \
    setsid "$root/scripts/run.sh" --xvfb --no-build "$@" >"$dir/run.out" 2>&1 &
  local pid=$! t0=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS - t0 >= seconds)); then
      bad "$name: the run took more than $seconds s; stopping it"
      kill -TERM -- "-$pid" 2>/dev/null
      sleep 8
      kill -KILL -- "-$pid" 2>/dev/null
      break
    fi
    sleep 1
  done
  wait "$pid"
  status=$?
  logs=$(sed -n 's/^run.sh: logs in //p' "$dir/run.out" | tail -1)
  sed 's/^/  | /' "$dir/run.out" | tail -12
  return 0
}

seat_log_has() { grep -q "$1" "$logs/seat.jsonl" 2>/dev/null; }
png() { [[ -s "$logs/$1" ]] && file "$logs/$1" | grep -q "PNG image data, ${screen/x/ x }"; }
no_refusals() { ! grep -q '"code":201162' "$logs/seat.jsonl"; }
no_missing_res() { ! grep -rqs 'does not exists!' "$logs/client"; }
result_line() { grep '"event":"result"' "$logs/seat.jsonl" | head -1; }
# run.sh names the status the hall logged for its client, and that the run
# itself ended the client after its hands.
names_client_status() {
  local logged
  logged=$(sed -n 's/.*"event":"client ended","status":\([0-9]*\).*/\1/p' "$logs/hall.jsonl" | tail -1)
  [[ -n "$logged" ]] && grep -q "^run.sh: the run ended the client after its hands (SIGTERM); the client ended with status $logged\b" "$out/main/run.out"
}
# run.sh names the display its own Xvfb took.
names_own_display() {
  grep -q "on this run's own Xvfb display :$(tr -dc '0-9' <"$logs/xvfb.display") " "$out/main/run.out"
}

for s in "${scenarios[@]}"; do
  case "$s" in
    main)
      scen_dir=$root/tools/scenarios
      MJ_RUN_BOT_DELAY_MS=300 run_main main 240 --hands 1
      check "main: scripts/run.sh --xvfb --hands 1 ends with status 0" test "$status" = 0
      check "main: the logs are named at the end" test -n "$logs" -a -d "${logs:-/nonexistent}"
      check "main: a screenshot of the table" png table.png
      check "main: a screenshot of the result window" png hand-1.png
      check "main: one hand ended" seat_log_has '"event":"result","hand":1'
      check "main: no refused notification" no_refusals
      check "main: no missing resource in the client's log" no_missing_res
      check "main: run.sh says it ended the client and names the status the hall logged" names_client_status
      check "main: run.sh names the display of its own Xvfb" names_own_display
      ;;
    drawn)
      scen_dir=$root/tools/e2e/scenarios
      MJ_RUN_BOT_DELAY_MS=300 run_main drawn 260 --scenario table_drawn --hands 1
      check "drawn: the run ends with status 0" test "$status" = 0
      check "drawn: the hand ends drawn, totals 0" bash -c '[[ "$0" == *"\"outcome\":2,"*"\"silver\":[0,0,0,0]"* ]]' "$(result_line)"
      check "drawn: the result window's screenshot" png hand-1.png
      check "drawn: no refused notification" no_refusals
      ;;
    win)
      scen_dir=$root/tools/e2e/scenarios
      MJ_RUN_BOT_DELAY_MS=200 MJ_RUN_DRIVER_ARGS="--win --next-deal" run_main win 150 --scenario table_win --hands 1
      check "win: the run ends with status 0" test "$status" = 0
      check "win: the player's hu request" seat_log_has '"seat":0,"looker":0,"dir":"in","code":229080'
      check "win: seat 0 wins the first hand" bash -c '[[ "$0" == *"\"winners\":[0]"* ]]' "$(result_line)"
      check "win: the ready after the result" bash -c "grep -A100000 '\"event\":\"result\"' '$logs/seat.jsonl' | grep -q '\"seat\":0,\"looker\":0,\"dir\":\"in\",\"code\":201160'"
      check "win: the second hand deals" seat_log_has '"event":"start","hand":2'
      check "win: screenshots of the hu and the result window" bash -c "[[ -s '$logs/hu.png' && -s '$logs/hand-1.png' && -s '$logs/dealt-2.png' ]]"
      check "win: no refused notification" no_refusals
      ;;
    claims)
      scen_dir=$root/tools/e2e/scenarios
      MJ_RUN_BOT_DELAY_MS=200 MJ_RUN_DRIVER_ARGS="--claims peng:9s:3m,chi:5p:6p:7p:6m,gang:8s,added:9s,pass:7z" \
        run_main claims 200 --scenario table_claims --hands 1
      check "claims: the run ends with status 0" test "$status" = 0
      check "claims: peng, chi, exposed gang, added gang and pass requested in order" \
        python3 "$root/tools/e2e/claims_check.py" requests "$logs/seat.jsonl"
      check "claims: the melds laid at the end of the hand (9s x4, 5p 6p 7p, 8s x4)" \
        python3 "$root/tools/e2e/claims_check.py" melds "$logs/seat.jsonl"
      check "claims: the hand ends drawn" bash -c '[[ "$0" == *"\"outcome\":2,"* ]]' "$(result_line)"
      check "claims: every meld probed at its row place" bash -c "[[ \$(grep -c '^play: probe ok' '$logs/driver.log') == 4 ]]"
      check "claims: screenshots of the four melds and the result window" bash -c \
        "[[ -s '$logs/meld-1-peng.png' && -s '$logs/meld-2-chi.png' && -s '$logs/meld-3-gang.png' && -s '$logs/meld-4-added.png' && -s '$logs/hand-1.png' ]]"
      check "claims: no refused notification" no_refusals
      ;;
    moves)
      scen_dir=$root/tools/e2e/scenarios
      MJ_RUN_BOT_DELAY_MS=200 MJ_RUN_DRIVER_ARGS="--moves lay:2m,keep:2m,flower:5z,hu,gang4:1m,clock:2m" \
        run_main moves 220 --scenario table_moves --hands 1
      # Not grep -q at the pipe's end: its early exit can end the first grep
      # by SIGPIPE, a failure under pipefail though the line is there.
      in0() { grep '"seat":0,"looker":0,"dir":"in"' "$logs/seat.jsonl" 2>/dev/null | grep "$1" >/dev/null; }
      check "moves: the run ends with status 0" test "$status" = 0
      check "moves: the wild tile announced three times (19840340)" \
        bash -c "[[ \$(grep '\"seat\":0,\"looker\":0,\"dir\":\"in\",\"code\":229510' '$logs/seat.jsonl' | grep -c '\"kind\":19840340') == 3 ]]"
      check "moves: the lay-out and the discard-it decisions relayed to every seat" \
        bash -c "[[ \$(grep -c '^play: relay ok: the lay-out\|^play: relay ok: the discard-it' '$logs/driver.log') == 2 ]]"
      # The first three lay-outs: the wild 2m, the red dragon, the clock's 2m (kinds 2, 35, 2).
      check "moves: the wild tile, the red dragon and the clock's wild tile laid out (229060)" bash -c \
        "grep '\"seat\":0,\"looker\":0,\"dir\":\"in\",\"code\":229060' '$logs/seat.jsonl' | head -3 |
         python3 -c 'import json,sys; t=[json.loads(l)[\"tile\"] for l in sys.stdin]; k=[x//36*10+x%9+1 if x<108 else 31+(x-108)%7 for x in t]; sys.exit(k!=[2,35,2])'"
      check "moves: the gang of three riff-kind tiles (229460)" in0 '"code":229460'
      check "moves: the offered hu taken (229080 way 4)" in0 '"code":229080,.*"way":4'
      check "moves: the clock's decision relayed to every seat" grep -q '^play: relay ok: the clock' "$logs/driver.log"
      check "moves: the own board's multiplier x4 at each wild tile's lay-out, x2 at the red dragon's" \
        bash -c "[[ \$(grep -c '^play: multiplier ok' '$logs/driver.log') == 3 ]]"
      check "moves: the decision buttons gone after the clock" \
        bash -c "[[ \$(grep -c '^play: probe ok: the .* button gone' '$logs/driver.log') == 2 ]]"
      check "moves: the hand ends drawn" bash -c '[[ "$0" == *"\"outcome\":2,"* ]]' "$(result_line)"
      check "moves: screenshots of the moves and the result window" bash -c \
        "[[ \$(ls '$logs'/move-*.png 2>/dev/null | wc -l) -ge 7 && -s '$logs/hand-1.png' ]]"
      check "moves: no refused notification" no_refusals
      ;;
    rooms)
      scen_dir=$root/tools/scenarios
      for f in "$scen_dir"/*.ini; do
        r=$(basename "$f" .ini)
        MJ_RUN_BOT_DELAY_MS=300 run_main "room-$r" 240 --scenario "$r" --hands 1
        check "room $r: scripts/run.sh --xvfb --scenario $r --hands 1 ends with status 0" test "$status" = 0
        check "room $r: a screenshot of the table" png table.png
        check "room $r: a screenshot of the result window" png hand-1.png
        check "room $r: one hand ended" seat_log_has '"event":"result","hand":1'
        check "room $r: no refused notification" no_refusals
      done
      ;;
    *) bad "unknown scenario $s" ;;
  esac
done
echo "table: artefacts in $out ($(($(date +%s) - start)) s, build ${build#"$root"/}, screen $screen)"
exit "$failed"
