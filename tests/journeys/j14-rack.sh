#!/usr/bin/env bash
# The cleaning rack is a tool window of the main window: opened with
# Shift+E in the Cleaning step, it stays above the main window when the
# user clicks into the main window's lane beside it, and its modules stay
# on the screen where they were.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/music.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 6 sine 440 vol 0.3
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

# The Cleaning step, then Shift+E over the main window.
read -r mx my mw mh <<<"$(j_window_rect '^restorix')"
j_click $((mx + mw * 78 / 100)) $((my + 14))
j_move 400 300
j_key shift+e
j_wait_window '^Effect rack' || j_fail "Shift+E in the Cleaning step opened no rack (windows: $(j_windows))"
read -r rx ry rw rh <<<"$(j_window_rect '^Effect rack')"
j_settle 0.1 0.5
j_grab rack

# A click into the main window right of the rack: the rack stays on top.
lx=$((rx + rw + 40))
[ "$lx" -lt $((mx + mw - 20)) ] || j_fail "the rack leaves no part of the main window to click"
j_click "$lx" 200
j_settle 0.1 0.5
j_grab clicked
top=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "\([^"]*\)".*/\2/p' | grep -E '^(Effect rack|restorix - )' | head -n 1)
[ "$top" = "Effect rack" ] || j_fail "after a click into the main window the rack lies below it (top: $top)"
d=$(j_differs rack "$rx" "$ry" "$rw" "$rh" clicked)
[ "$d" -lt $((rw * rh / 20)) ] || j_fail "the rack's picture changed after the click ($d pixels)"
j_note "took ${SECONDS} s"
j_pass
