#!/usr/bin/env bash
# The window program's log: on a healthy start standard error stays empty while the log file in the
# data folder (--data-dir) or the state folder ($XDG_STATE_HOME) holds the game's lines; --verbose
# puts them on standard error too.
#   desktop-log-test.sh XVFB_RUN PROGRAM
set -uo pipefail
xvfb_run="$1" program="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
line='oğlum kayıtlı level yokmuşşşş ya la' # the game's line for a level started afresh

fail() {
    echo "desktop log test failed: $1"
    for f in "$work"/*.err; do
        [[ -s "$f" ]] && { echo "--- $f"; head -20 "$f"; }
    done
    exit 1
}

# Runs the window for a few frames: NAME, then the program's arguments. Reports go nowhere (--server "").
run() {
    local name="$1"
    shift
    "$xvfb_run" -a -s "-screen 0 1280x1024x24" env XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" \
        XDG_CONFIG_HOME="$work/config" "$program" --server "" --frames 30 "$@" >"$work/$name.out" 2>"$work/$name.err" ||
        fail "$name: the program exited with $?"
}

run quiet --data-dir "$work/d1"
[[ -s "$work/quiet.err" ]] && fail "a healthy start wrote to standard error"
grep -qF "$line" "$work/d1/stallkeeper.log" || fail "the log file in --data-dir holds no game line"

run state
[[ -s "$work/state.err" ]] && fail "a healthy start on the state folder wrote to standard error"
grep -qF "$line" "$work/state/stallkeeper/stallkeeper.log" || fail "the log file in \$XDG_STATE_HOME holds no game line"
[[ -e "$work/data/stallkeeper/stallkeeper.log" ]] && fail "the log went to the data folder"

run verbose --data-dir "$work/d2" --verbose
grep -qF "$line" "$work/verbose.err" || fail "--verbose did not put the game's lines on standard error"
grep -qF "$line" "$work/d2/stallkeeper.log" || fail "with --verbose the log file holds no game line"
echo "desktop log test passed"
