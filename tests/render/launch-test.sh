#!/usr/bin/env bash
# Starts the game in a virtual display: its first shown frame is the loading screen, drawn before the
# rest of the scene is built, and the level then starts and takes taps through the play driver.
#   launch-test.sh XVFB_RUN PROGRAM WORKDIR
set -euo pipefail
xvfb_run="$1" program="$2" work="$3"
rm -rf "$work"
mkdir -p "$work"
printf 'wait 1\nstate\ntap stall 0\nwait 2\nstate\n' >"$work/script.txt"
SK_REPORT_FIRST_FRAME=1 "$xvfb_run" -a -s "-screen 0 1280x1024x24" "$program" --data-dir "$work/data" --mute \
    --seed 3 --script "$work/script.txt" >"$work/out.txt" 2>"$work/err.txt" || {
    cat "$work/err.txt" >&2
    exit 1
}
line() { grep -n -m1 -F "$1" "$work/err.txt" | cut -d: -f1 || true; }
loading=$(line "launch: loading screen built at") first=$(line "first frame at monotonic")
built=$(line "launch: scene built at") services=$(line "launch: services open at")
if [[ -z "$loading" || -z "$first" || -z "$built" || -z "$services" ]]; then
    echo "launch steps missing:" >&2
    grep -F "monotonic" "$work/err.txt" >&2 || true
    exit 1
fi
if ! ((loading < first && first < built)); then
    echo "the first frame was not shown between the loading screen and the rest of the scene:" >&2
    grep -F "monotonic" "$work/err.txt" >&2
    exit 1
fi
# The loading screen needs none of the services (store, settings, HTTP): they open once it shows.
if ! ((first < services && services < built)); then
    echo "the services were not opened between the first frame and the rest of the scene:" >&2
    grep -F "monotonic" "$work/err.txt" >&2
    exit 1
fi
if [[ $(grep -c -F "first frame at monotonic" "$work/err.txt") != 1 ]]; then
    echo "the first frame was reported more than once" >&2
    exit 1
fi
# The linked programs and the font's atlas are kept beside the log for the next start.
for kept in gl-programs.bin font-atlas.bin; do
    if [[ ! -s "$work/data/$kept" ]]; then
        echo "no $kept was written in the data folder" >&2
        exit 1
    fi
done
# Both states come after the loading screen: the level is played, and the second after a tap.
states=$(grep -c '"phase":"playing"' "$work/out.txt" || true)
if [[ "$states" != 2 ]]; then
    echo "the level did not play after the loading screen:" >&2
    cat "$work/out.txt" >&2
    exit 1
fi
# A second start takes them back; one over damaged files compiles and bakes and writes them whole
# again. Both play as the first did.
for round in again damaged; do
    if [[ "$round" == damaged ]]; then
        printf 'SKGLPRG1 and then rubbish' >"$work/data/gl-programs.bin"
        head -c 5000 "$work/data/font-atlas.bin" >"$work/data/font-atlas.part"
        mv "$work/data/font-atlas.part" "$work/data/font-atlas.bin"
    fi
    SK_REPORT_FIRST_FRAME=1 "$xvfb_run" -a -s "-screen 0 1280x1024x24" "$program" --data-dir "$work/data" \
        --mute --seed 3 --script "$work/script.txt" >"$work/out-$round.txt" 2>"$work/err-$round.txt" || {
        cat "$work/err-$round.txt" >&2
        exit 1
    }
    if [[ $(grep -c '"phase":"playing"' "$work/out-$round.txt" || true) != 2 ]]; then
        echo "the level did not play after the loading screen ($round):" >&2
        cat "$work/out-$round.txt" "$work/err-$round.txt" >&2
        exit 1
    fi
done
if [[ $(head -c 8 "$work/data/gl-programs.bin") != SKGLPRG1 || $(stat -c %s "$work/data/gl-programs.bin") -lt 1000 ]]; then
    echo "the damaged program cache was not written again" >&2
    exit 1
fi
if [[ $(head -c 8 "$work/data/font-atlas.bin") != SKFONT01 || $(stat -c %s "$work/data/font-atlas.bin") -lt 100000 ]]; then
    echo "the damaged font atlas was not written again" >&2
    exit 1
fi
