#!/usr/bin/env bash
# Plays level 1 to its start in a virtual display, saves the picture and holds it against the stored
# one (at most 1 % of the pixels differ by more than 8 of 255).
#   moment-test.sh XVFB_RUN PROGRAM COMPARER STORED.png OUT.png
# With SK_UPDATE_PICTURE=1 the picture taken becomes the stored one (scripts/screenshots --reference).
set -euo pipefail
xvfb_run="$1" program="$2" comparer="$3" stored="$4" out="$5"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The first moment of the screenshots' play-through, alone.
sed -n '1,/^screenshot /p' "$here/moments.play" | grep -v '^screenshot ' >"$work/start.play"
rm -f "$out"
"$xvfb_run" -a -s "-screen 0 1280x1024x24" "$program" --dev --seed 7 --mute --data-dir "$work/data" \
    --size 390x844 --script "$work/start.play" --screenshot "$out" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; exit 1; }
if [[ "${SK_UPDATE_PICTURE:-}" == 1 ]]; then
    cp "$out" "$stored"
    echo "stored $stored"
    exit 0
fi
"$comparer" "$stored" "$out"
