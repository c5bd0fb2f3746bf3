#!/usr/bin/env bash
# The main command: installs what is missing, builds, starts the stand-in web
# pages, game server and hall, and opens the game window at a table where the
# player plays against three bots.
#
#   scripts/run.sh [--scenario <name>] [--look-on] [--xvfb [--hands <n>]] [--no-build]
#
#   --scenario <name>  another room, tools/scenarios/<name>.ini: table (the
#                      default) or rich_table
#   --look-on          a second client, started by a second hall, looks on at the
#                      same table (the scenario's [LOOKON1] user, else one at seat 0)
#   --xvfb             runs under a private Xvfb display of 1600 x 900, takes a
#                      screenshot once the table is shown and stops after --hands
#                      hands (default 1) played by tools/e2e/play.py
#   --no-build         neither installs nor builds (the assets are still made
#                      anew when older than their recipes)
#
# The hall's root, with the game's program folder and its settings, is
# run/hall-root/ and stays between runs. Each run's logs (hall, server, web,
# client, screenshots) go to run/logs/<date-time>/, named at the end. Every
# process the run starts is stopped by its id when the client ends, on Ctrl-C
# and on any failure. The status the client ended with (as the hall logged
# it; 128 + n when signal n ended it; after a restart on a lost link, the
# restarted client's) is named at the end, and the run exits with it; under
# --xvfb the run itself ends the client after its hands (SIGTERM), says so,
# and exits 0 when that signal (or the client's own exit 0) ended it. A hall
# or client that ends before the table fails the run (status 1) with what the
# hall said.
#
# The scenarios of the tests (tools/scenarios/fixtures, tools/e2e/scenarios)
# are no rooms: their names, as any name of no room, are refused (status 2)
# before anything starts.
#
# For the end-to-end stage: MJ_RUN_DIR (instead of run/), MJ_RUN_BUILD_DIR
# (instead of build/), MJ_RUN_SCENARIOS (the folder of rooms the scenario
# names are looked up in, instead of tools/scenarios), MJ_RUN_BOT_DELAY_MS
# (the bots' pace, default 700), MJ_RUN_DRIVER_ARGS (more options for
# tools/e2e/play.py), MJ_RUN_SCREEN (the Xvfb screen, W x H, default
# 1600x900).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=run.sh
t_start=$(date +%s%N)

usage() {
    sed -n '6,16p' "$0" | sed 's/^# \{0,1\}//' >&2
}
die() {
    echo "$me: $*" >&2
    exit 2
}

scenario=table
scen_dir=${MJ_RUN_SCENARIOS:-$root/tools/scenarios}
bot_delay=${MJ_RUN_BOT_DELAY_MS:-700}
run_screen=${MJ_RUN_SCREEN:-1600x900}
read -r -a driver_args <<<"${MJ_RUN_DRIVER_ARGS:-}"
lookon=0
xvfb=0
hands=1
build=1
while (($#)); do
    case "$1" in
        --scenario)
            (($# >= 2)) || die "--scenario needs a name"
            scenario=$2
            shift 2
            ;;
        --hands)
            (($# >= 2)) || die "--hands needs a number"
            hands=$2
            shift 2
            ;;
        --look-on) lookon=1 && shift ;;
        --xvfb) xvfb=1 && shift ;;
        --no-build) build=0 && shift ;;
        -h | --help)
            usage
            exit 0
            ;;
        *)
            usage
            die "unknown option $1"
            ;;
    esac
done
# A room is a file of tools/scenarios itself, named without its folder.
[[ "$scenario" =~ ^[A-Za-z0-9_-]+$ ]] || die "--scenario takes a name of tools/scenarios, not a path: \"$scenario\""
if [[ ! -f "$scen_dir/$scenario.ini" ]]; then
    rooms=$(find "$scen_dir" -maxdepth 1 -name '*.ini' -printf '%f\n' 2>/dev/null | sed 's/\.ini$//' | LC_ALL=C sort |
        paste -sd, - | sed 's/,/, /g')
    for f in "$root/tools/scenarios/fixtures/$scenario.ini" "$root/tools/e2e/scenarios/$scenario.ini"; do
        [[ -f "$f" ]] && die "$scenario is a test fixture (${f#"$root"/}), not a room; the rooms: $rooms"
    done
    die "no room ${scen_dir#"$root"/}/$scenario.ini; the rooms: $rooms"
fi
[[ "$bot_delay" =~ ^[0-9]{1,5}$ ]] || die "MJ_RUN_BOT_DELAY_MS takes milliseconds, not \"$bot_delay\""
[[ "$run_screen" =~ ^[0-9]{3,4}x[0-9]{3,4}$ ]] || die "MJ_RUN_SCREEN takes W x H (as 1024x768), not \"$run_screen\""
[[ "$hands" =~ ^[1-9][0-9]{0,4}$ ]] || die "--hands takes a number from 1 to 99999, not \"$hands\""
if ((!xvfb)) && [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "$me: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); use scripts/run.sh --xvfb for a private Xvfb display" >&2
    exit 2
fi
scenario_file=$scen_dir/$scenario.ini
# The looker-on: the scenario's [LOOKON1] user, or one the run adds at seat 0.
lookon_id=
if ((lookon)); then
    lookon_id=$(awk -F= '/^\[/{s=toupper($0)} s=="[LOOKON1]" && $1~/^[ \t]*[Ii][Dd][ \t]*$/{gsub(/[ \t\r]/,"",$2); print $2; exit}' "$scenario_file")
fi

bdir=${MJ_RUN_BUILD_DIR:-$root/build}
prog_build=$bdir/game
run_dir=${MJ_RUN_DIR:-$root/run}
hall_root=$run_dir/hall-root
logs=$run_dir/logs/$(date +%Y%m%d-%H%M%S)
while [[ -e "$logs" ]]; do logs=$logs-1; done

# ---------------------------------------------------------------- stopping
pids=()   # what this run started, in order
names=()
client_status=
ended_by_run=0  # the run itself ended the client (after its hands under --xvfb)
stopped=0

# The clients are started by the halls; they are found as processes of this
# user that run this run's copies of the program.
client_pids() {
    local d
    for d in /proc/[0-9]*; do
        # -ef compares the files themselves (no process started per entry).
        if [[ "$d/exe" -ef "$hall_root/game/pavu" || "$d/exe" -ef "$hall_root/game-lookon/pavu" ]]; then
            echo "${d#/proc/}"
        fi
    done 2>/dev/null
}

stop_pid() {  # <pid> <name>: TERM, then KILL after 5 s
    local pid=$1 i
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "$me: $2 ($pid) did not stop; killing it" >&2
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
}

stop_all() {
    ((stopped)) && return
    stopped=1
    local i p
    # The halls first (they start the clients), then the clients they left.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        [[ "${names[i]}" == hall* ]] && stop_pid "${pids[i]}" "${names[i]}"
    done
    for p in $(client_pids); do stop_pid "$p" "client"; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        [[ "${names[i]}" == hall* ]] || stop_pid "${pids[i]}" "${names[i]}"
    done
    # The client writes its logs beside the program: they belong to this run.
    if [[ -d "$logs" ]]; then
        for p in "$hall_root"/game "$hall_root"/game-lookon; do
            [[ -d "$p" ]] || continue
            local sub=client
            [[ "$p" == *-lookon ]] && sub=client-lookon
            mkdir -p "$logs/$sub"
            find "$p" -maxdepth 1 -name '*.log' -exec mv -f {} "$logs/$sub/" \; 2>/dev/null
        done
        echo "$me: logs in $logs"
    fi
}

on_signal() {
    trap '' INT TERM HUP PIPE
    echo "$me: interrupted; stopping what the run started" >&2
    stop_all
    exit 130
}
trap on_signal INT TERM HUP PIPE
trap stop_all EXIT

fail() {
    echo "$me: $*" >&2
    stop_all
    exit 1
}

start() {  # <name> <output file> <command ...>: started in the background, its pid kept
    local name=$1 out=$2
    shift 2
    "$@" >"$out" 2>&1 </dev/null &
    pids+=($!)
    names+=("$name")
    echo "$name $!" >>"$logs/pids.txt"
}

running() {  # <name>: the pid of that process while it runs
    local i
    for ((i = 0; i < ${#pids[@]}; i++)); do
        if [[ "${names[i]}" == "$1" ]] && kill -0 "${pids[i]}" 2>/dev/null; then
            echo "${pids[i]}"
            return 0
        fi
    done
    return 1
}

trace() {  # with MJ_RUN_TRACE=1: the milliseconds since the start at each step
    [[ -n "${MJ_RUN_TRACE:-}" ]] && echo "$me: $((($(date +%s%N) - t_start) / 1000000)) ms: $*" >&2
    return 0
}

wait_for() {  # <seconds> <command ...>: polls every 0.05 s until the command succeeds
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# ---------------------------------------------------------------- 1, 2: install and build
if ((build)); then
    "$root/scripts/deps.sh" || fail "installing the packages failed"
    if [[ ! -f "$bdir/build.ninja" ]]; then
        if command -v ccache >/dev/null; then
            export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
            export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
        fi
        cmake -S "$root" -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || fail "configuring build/ failed"
    fi
    # The program, the stand-ins and the generated assets (which the build
    # makes anew only when older than their recipes).
    cmake --build "$bdir" --target pavu mjserver mjhall game_assets || fail "the build failed"
fi

# ---------------------------------------------------------------- 3: the assets
for f in "$prog_build/pavu" "$bdir/tools/server/mjserver" "$bdir/tools/hall/mjhall"; do
    [[ -x "$f" ]] || fail "${f#"$root"/} is missing; run scripts/run.sh without --no-build"
done
assets_stale() {
    local stamp=$bdir/tools/assetgen/assets.stamp
    [[ -f "$stamp" ]] || return 0
    [[ -n $(find "$root/tools/assetgen" -maxdepth 1 -name '*.txt' ! -name hashes.txt -newer "$stamp" -print -quit) ]] && return 0
    [[ -n $(find "$root/tools/assetgen/cursors" "$root/tools/assetgen/settings" -newer "$stamp" -print -quit 2>/dev/null) ]] && return 0
    [[ "$bdir/tools/assetgen/assetgen" -nt "$stamp" ]]
}
if assets_stale; then
    gen=$bdir/tools/assetgen/assetgen
    [[ -x "$gen" ]] || fail "the assets are missing and so is their generator; run scripts/run.sh without --no-build"
    echo "$me: making the pictures, sounds and voices anew"
    a=$root/tools/assetgen
    "$gen" generate "$prog_build" "$bdir/hallroot" "$a/images.txt" "$a/sounds.txt" "$a/voices.txt" "$a/files.txt" ||
        fail "generating the assets failed"
    touch "$bdir/tools/assetgen/assets.stamp"
fi

# ---------------------------------------------------------------- 4: start
mkdir -p "$logs" "$hall_root/system" || fail "cannot make $logs"
# The hall's root as the generator lays it out; what the game wrote there stays.
if [[ -d "$bdir/hallroot" ]]; then
    cp -a -u "$bdir/hallroot/." "$hall_root/" || fail "cannot fill $hall_root"
fi
export MJ_SYSTEM_DIR=$hall_root/system

# A program folder of the hall's root: the program, its link settings, its
# packs and resources, and its settings (kept: the player's own).
program_folder() {  # <folder>
    local d=$1 f
    mkdir -p "$d" || return 1
    # Replaced whole (a copy still running elsewhere keeps its own file).
    if ! cmp -s "$prog_build/pavu" "$d/pavu"; then
        cp -f "$prog_build/pavu" "$d/pavu.new" && mv -f "$d/pavu.new" "$d/pavu" || return 1
    fi
    cp -f "$prog_build/netlink.ini" "$d/netlink.ini" || return 1
    [[ -f "$d/pavu.ini" ]] || cp "$prog_build/pavu.ini" "$d/pavu.ini" || return 1
    for f in skins resources; do
        [[ -e "$prog_build/$f" ]] || continue
        [[ -L "$d/$f" ]] || [[ ! -e "$d/$f" ]] || rm -rf "${d:?}/$f"
        ln -sfn "$prog_build/$f" "$d/$f" || return 1
    done
}
trace "assets"
program_folder "$hall_root/game" || fail "cannot lay out $hall_root/game"
((lookon)) && { program_folder "$hall_root/game-lookon" || fail "cannot lay out $hall_root/game-lookon"; }

# A loopback port nothing listens on (the web stand-in fails on a port taken
# meanwhile, and the run then tries another).
free_port() {
    local p
    while :; do
        p=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || break
    done
    echo "$p"
}
listens() {  # <port> <name>: true once it listens, or once it ended
    running "$2" >/dev/null || return 0
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# The X server, the web stand-in and the game server start side by side.
if ((xvfb)); then
    # Xvfb picks a free display itself and writes its number to the file.
    start xvfb "$logs/xvfb.log" Xvfb -displayfd 3 -screen 0 "$run_screen"x24 -nolisten tcp -br 3>"$logs/xvfb.display"
fi
web_port=$(free_port)
start web1 "$logs/web.log" "$root/tools/web/serve.sh" "$web_port" "$root/tools/web/pages"

# The scenario with the web stand-in's host, and the table scripts beside it.
sed "s/@WEB@/127.0.0.1:$web_port/g" "$scenario_file" >"$logs/scenario.ini" || fail "cannot write the scenario"
cp "$scen_dir"/*.table "$logs/" 2>/dev/null
if ((lookon)) && [[ -z "$lookon_id" ]]; then
    lookon_id=8101
    printf '\n[LOOKON1]\nId=%s\nName=看客\nSeat=0\n' "$lookon_id" >>"$logs/scenario.ini"
fi
if ((lookon)); then
    # The same scenario, the hall starting its client for the looker-on.
    awk -v id="$lookon_id" '
        /^\[/ { if (hall) print "User=" id; hall = toupper($0) == "[HALL]"; seen = seen || hall }
        hall && /^[ \t]*[Uu][Ss][Ee][Rr][ \t]*=/ { next }
        { print }
        END { if (hall) print "User=" id; else if (!seen) print "\n[HALL]\nUser=" id }
    ' "$logs/scenario.ini" >"$logs/scenario-lookon.ini" || fail "cannot write the looker-on's scenario"
fi

# The server: any free port, the scenario, the per-seat log.
{
    sed -n '/^\[LINK\]/,/^\[/p' "$prog_build/netlink.ini" | sed '$!b;/^\[/d'
    printf '\n[SERVER]\nPort=0\nTables=4\nRoomId=1\nBots=3\nBotDelayMs=%s\nTurnSeconds=15\nClaimSeconds=4\n' \
        "$bot_delay"
    printf 'Seed=0\nVersionMajor=2\nVersionMinor=1\nScenario=%s\nSeatLog=%s\n' "$logs/scenario.ini" "$logs/seat.jsonl"
} >"$logs/server.ini"
start server "$logs/server.log" "$bdir/tools/server/mjserver" "$logs/server.ini"

if ((xvfb)); then
    has_display() { [[ -s "$logs/xvfb.display" ]] || ! running xvfb >/dev/null; }
    wait_for 20 has_display
    running xvfb >/dev/null && [[ -s "$logs/xvfb.display" ]] ||
        fail "the X server did not start: $(cat "$logs/xvfb.log")"
    export DISPLAY=:$(tr -dc '0-9' <"$logs/xvfb.display")
    unset WAYLAND_DISPLAY
    export SDL_VIDEODRIVER=x11
    # A display of its own has no sound card of its own either, unless the
    # caller names an audio driver (a disk file, say).
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    trace "X server"
fi
server_port() { grep -o 'listening on 127.0.0.1:[0-9]*' "$logs/server.log" 2>/dev/null | grep -o '[0-9]*$'; }
server_named() { [[ -n "$(server_port)" ]] || ! running server >/dev/null; }
wait_for 20 server_named
port=$(server_port)
[[ -n "$port" ]] || fail "the server did not start: $(cat "$logs/server.log")"
trace "server"
for attempt in 1 2 3; do
    wait_for 20 listens "$web_port" "web$attempt"
    running "web$attempt" >/dev/null && break
    # The port was taken meanwhile: another one, in the scenario too.
    ((attempt < 3)) || fail "the web stand-in did not start: $(cat "$logs/web.log")"
    old=$web_port
    web_port=$(free_port)
    sed -i "s/127.0.0.1:$old/127.0.0.1:$web_port/g" "$logs"/scenario*.ini
    start "web$((attempt + 1))" "$logs/web.log" "$root/tools/web/serve.sh" "$web_port" "$root/tools/web/pages"
done
trace "web stand-in"

start hall "$logs/hall.out" "$bdir/tools/hall/mjhall" --scenario "$logs/scenario.ini" \
    --client "$hall_root/game/pavu" --settings "$hall_root/game/netlink.ini" --root "$hall_root" \
    --server "127.0.0.1:$port" --log "$logs/hall.jsonl"
if ((lookon)); then
    start hall-lookon "$logs/hall-lookon.out" "$bdir/tools/hall/mjhall" --scenario "$logs/scenario-lookon.ini" \
        --client "$hall_root/game-lookon/pavu" --settings "$hall_root/game-lookon/netlink.ini" \
        --root "$hall_root" --server "127.0.0.1:$port" --log "$logs/hall-lookon.jsonl"
fi
if ((xvfb)); then
    where=", on this run's own Xvfb display $DISPLAY ($run_screen)"
else
    where=${DISPLAY:+, on display $DISPLAY}
fi
echo "$me: web on 127.0.0.1:$web_port, server on 127.0.0.1:$port, scenario $scenario$where"

# ---------------------------------------------------------------- 5: wait for the client
hall_pid=${pids[${#pids[@]} - 1 - lookon]}

# What the hall said as it ended: its own lines (a scenario it refused, a
# client it could not start), else the last records it logged.
hall_said() {
    local said
    said=$(grep '^mjhall: ' "$logs/hall.out" 2>/dev/null | tail -3)
    [[ -n "$said" ]] || said=$(tail -3 "$logs/hall.jsonl" 2>/dev/null)
    echo "${said:-the hall said nothing}"
}
# The hall logs each client's end: without one it ended before it started
# the client.
client_started() {  # <the hall's status>
    grep -q '"event":"client ended"' "$logs/hall.jsonl" 2>/dev/null ||
        fail "the hall ended with status $1 before it started the client: $(hall_said)"
}

screenshot() {  # <name>: the whole display as <name>.png in the logs
    xwd -root -silent -display "$DISPLAY" -out "$logs/$1.xwd" &&
        convert "xwd:$logs/$1.xwd" "$logs/$1.png" && rm -f "$logs/$1.xwd" &&
        echo "$me: screenshot $logs/$1.png"
}

if ((xvfb)); then
    # The table is shown once the server answered the entry (the bots sit
    # ready; the first hand deals once the player is ready too).
    alive() { kill -0 "$hall_pid" 2>/dev/null; }
    entered() { grep -q '"looker":0,"dir":"reply","code":2102[0-9]0,"request":200110' "$logs/seat.jsonl" 2>/dev/null; }
    table_or_gone() { entered || ! alive; }
    wait_for 60 table_or_gone
    if ! alive; then
        wait "$hall_pid" 2>/dev/null
        client_started $?
        fail "the client ended before the table was shown ($(hall_said))"
    fi
    entered || fail "the server did not answer the entry within 60 s"
    ms=$((($(date +%s%N) - t_start) / 1000000))
    echo "$me: at the table $ms ms after the start" | tee "$logs/timing.txt"
    sleep 2
    screenshot table || fail "the screenshot of the table failed"
    results() { grep -c '"event":"result"' "$logs/seat.jsonl" 2>/dev/null; }
    driver=$root/tools/e2e/play.py
    if [[ -f "$driver" ]]; then
        start driver "$logs/driver.log" python3 "$driver" --hands "$hands" --display "$DISPLAY" \
            --server-log "$logs/seat.jsonl" --client-log "$hall_root/game" --shots "$logs" \
            --timeout 300 "${driver_args[@]}"
        limit=$((120 + 300 * hands))
    else
        # Without the driver the run only presses the start button (where the
        # 1600 x 900 layout puts it), so that the first hand deals; the
        # server's clock plays the player's turns, slowly, and the run stops
        # after a time-out.
        limit=${MJ_RUN_XVFB_SECONDS:-30}
        echo "$me: no driver (tools/e2e/play.py): the run presses start only and stops after $limit s or $hands hand(s)"
        xdotool mousemove 654 756 click 1 || echo "$me: xdotool failed" >&2
        started() { grep -q '"event":"start"' "$logs/seat.jsonl" 2>/dev/null || ! alive; }
        if wait_for 20 started && alive; then
            sleep 3
            screenshot dealt || fail "the screenshot of the deal failed"
        else
            echo "$me: no hand was dealt after the start button" >&2
        fi
    fi
    # A screenshot after each hand (the result window), until the hands are played.
    shots=0
    deadline=$((SECONDS + limit))
    while alive && ((shots < hands && SECONDS < deadline)); do
        if (($(results) > shots)); then
            sleep 1.5
            shots=$((shots + 1))
            screenshot "hand$shots" || fail "the screenshot after hand $shots failed"
        fi
        running driver >/dev/null || [[ ! -f "$driver" ]] || break
        sleep 0.2
    done
    if [[ -f "$driver" ]]; then
        dpid=$(running driver) && wait_for 30 bash -c "! kill -0 $dpid 2>/dev/null"
        wait "${pids[${#pids[@]} - 1]}"
        driver_status=$?
        ((driver_status == 0)) || fail "the driver failed (status $driver_status; $logs/driver.log)"
    fi
    alive || fail "the client ended before its hands were played ($(hall_said))"
    ((shots == hands)) || echo "$me: $shots of $hands hand(s) ended within $limit s"
    # The player leaves: the run ends the client by its id.
    for p in $(client_pids); do
        stop_pid "$p" client
        ended_by_run=1
    done
fi
# The hall ends with its client and logs the status each client ended with:
# after a lost link the client starts itself again, and the one that ended
# last is the one that counts.
wait "$hall_pid" 2>/dev/null
hall_status=$?
client_started "$hall_status"
client_status=$(sed -n 's/.*"event":"client ended","status":\([0-9][0-9]*\).*/\1/p' "$logs/hall.jsonl" 2>/dev/null | tail -1)
run_status=$client_status
if ((ended_by_run)) && ((client_status == 128 + 15 || client_status == 0)); then
    run_status=0
fi
stop_all
said="status $client_status"
if ((client_status > 128 && client_status < 128 + 65)) && sig=$(kill -l $((client_status - 128)) 2>/dev/null); then
    said="$said (signal $((client_status - 128)), SIG$sig)"
fi
if ((ended_by_run)); then
    echo "$me: the run ended the client after its hands (SIGTERM); the client ended with $said"
else
    echo "$me: the client ended with $said"
fi
trap - EXIT
exit "$run_status"
