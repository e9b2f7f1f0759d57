#!/usr/bin/env bash
# Takes a screenshot of the preview scene in a virtual display, then judges it.
#   screenshot-test.sh XVFB_RUN PROGRAM CHECKER OUT.png
set -euo pipefail
xvfb_run="$1" program="$2" checker="$3" out="$4"
rm -f "$out"
"$xvfb_run" -a -s "-screen 0 1280x1024x24" "$program" --preview --screenshot "$out" --after 2
"$checker" "$out"
