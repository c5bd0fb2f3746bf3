#!/usr/bin/env bash
# The same screens at 1024 x 768, the smallest screen of the usual table
# class: the table stage's claims and moves (the deal, the peng, the
# decision buttons, the result window) and the chat run (the voice box, the
# bubbles), then the options, welfare, share, look-on and return runs, each
# probed at that size (the return run's table compared before the drop and
# after the rebuild, melds and seat multipliers shown). One "ok" or "FAIL"
# line per check; the artefacts in <out>/table-1024, <out>/chat-1024 and
# <out>/<run>-1024.
#   scripts/e2e-1024.sh <build> <out>
# The table stage and the chat run are bounded by MJ_1024_SECONDS (240), the
# five runs after them by MJ_1024_GAME_SECONDS (600); on the sanitizer build,
# 2 to 3 times slower, by 360 and 900. Each part stops what it starts.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
out=${2:?artefacts folder}
sanitized=0
grep -qs '^MJ_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && sanitized=1
limit=${MJ_1024_SECONDS:-$((sanitized ? 360 : 240))}
start=$(date +%s)
status=0
MJ_TABLE_BUILD_DIR=$build MJ_TABLE_SCREEN=1024x768 MJ_TABLE_OUT=$out/table-1024 MJ_TABLE_SECONDS=$((limit - 45)) \
  "$root/scripts/e2e-table.sh" claims moves || status=1
left=$((limit - ($(date +%s) - start)))
if ((left > 30)); then
  SDL_AUDIODRIVER=dummy timeout -k 10 "$left" python3 "$root/tools/e2e/chat_run.py" --build "$build" \
    --out "$out/chat-1024" --screen 1024x768 || { status=1; echo "FAIL chat: the 1024 x 768 run ended with an error"; }
else
  echo "FAIL chat: no time left in the 1024 x 768 pass's $limit s"
  status=1
fi
# The options, welfare, share, look-on and return runs at the same size, one
# after the other within a bound of their own, MJ_1024_GAME_SECONDS (600, 900
# on the sanitizer build); each run at most 360 s.
games_limit=${MJ_1024_GAME_SECONDS:-$((sanitized ? 900 : 600))}
games_start=$(date +%s)
for run in options welfare share lookon return; do
  left=$((games_limit - ($(date +%s) - games_start)))
  if ((left > 30)); then
    SDL_AUDIODRIVER=dummy timeout -k 10 "$((left < 360 ? left : 360))" python3 "$root/tools/e2e/${run}_run.py" \
      --build "$build" --out "$out/$run-1024" --screen 1024x768 ||
      { status=1; echo "FAIL $run: the 1024 x 768 run ended with an error"; }
  else
    echo "FAIL $run: no time left in the 1024 x 768 runs' $games_limit s"
    status=1
  fi
done
echo "e2e-1024: $(($(date +%s) - start)) s, status $status"
exit "$status"
