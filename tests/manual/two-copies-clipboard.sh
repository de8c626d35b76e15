#!/bin/bash
# Copies a small subtree in one running copy of the program and pastes it in a
# second one on the same display. Run: xvfb-run -a -s "-screen 0 2620x700x24" bash tests/manual/two-copies-clipboard.sh
# (needs openbox, xdotool and ImageMagick); the screenshot lands in ${SHOT:-two-copies.png}.
export XDG_CONFIG_HOME=$(mktemp -d)
rm -rf $XDG_CONFIG_HOME; mkdir -p $XDG_CONFIG_HOME/Talvero; printf '[StartUp]\nSHOWINTRO=0\n' > $XDG_CONFIG_HOME/Talvero/Talvero.ini
openbox & sleep 1
win() { for w in $(xdotool search --onlyvisible --name "Halvard"); do [ "$w" != "$1" ] && echo $w && return; done; }
at() { eval $(xdotool getwindowgeometry --shell $1); xdotool mousemove $((X-8+$2)) $((Y-20+$3)); }
clk() { at $1 $2 $3; xdotool click 1; sleep 0.5; }
${TALVERO:-build/bin/talvero} & B=$!
sleep 2; xdotool key Return; sleep 0.8
WB=$(win none); xdotool windowmove $WB 1700 60; sleep 0.5
${TALVERO:-build/bin/talvero} & A=$!
sleep 2; xdotool key Return; sleep 0.8
WA=$(win $WB); xdotool windowmove $WA 20 60; sleep 0.5
xdotool getwindowgeometry $WA; xdotool getwindowgeometry $WB
# File > New in A (relative to the client origin)
clk $WA 20 8; xdotool key n; sleep 1
at $WA 118 118; xdotool mousedown 1; sleep 0.2; at $WA 121 120; sleep 0.2; at $WA 103 269; sleep 0.3; xdotool mouseup 1; sleep 0.8
at $WA 125 136; xdotool mousedown 1; sleep 0.2; at $WA 128 138; sleep 0.2; at $WA 138 287; sleep 0.3; xdotool mouseup 1; sleep 0.8
clk $WA 138 287; clk $WA 352 38
clk $WB 20 8; xdotool key n; sleep 1
clk $WB 103 269; clk $WB 385 38; sleep 0.5
import -window root "${SHOT:-two-copies.png}"
kill $A $B
