#!/usr/bin/env bash
# The analyser window follows what plays: a sox-made 1 kHz tone opened from
# the command line, Y (the "Analyzer window" command) opens the
# spectroscope, Space plays. While it plays the spectroscope's bands stand
# at the tone: its level colour fills the columns in the middle of the
# logarithmic axis from 20 Hz to 22 kHz, where 1 kHz lies, and not the top
# octave. Escape
# leaves the window open; after the stop a second Y closes it, and the next
# start opens it again where it was.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

LANE="8 128 740 230"  # the waveform of the file's window
LEVEL="0,255,0"       # the spectroscope's level colour
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 6 sine 1000 vol 0.7

j_start "$src"
j_wait_pixels opened $LANE $J_WAVE_RGB 20000 || j_fail "the file shows no waveform"
j_move 700 200  # keys go to the window under the pointer
j_key y
j_wait_window "^Spectroscope" || j_fail "Y opened no analyser window: $(j_windows)"
read -r wx wy ww wh <<<"$(j_window_rect "^Spectroscope")"
j_note "spectroscope at $wx $wy ${ww}x$wh"
[ "$ww" -ge 300 ] && [ "$wh" -ge 120 ] || j_fail "the analyser window is too small (${ww}x$wh)"
j_grab idle
n=$(j_count idle "$wx" "$wy" "$ww" "$wh" "$LEVEL")
[ "$n" -eq 0 ] || j_fail "the spectroscope shows levels before anything plays ($n pixels)"

j_move 700 200
j_key space
# The plot spans the client area less 4 pixels each side; its 20 bands
# stand in columns from 20 Hz to 22 kHz, 1 kHz in the band that begins at
# 942 Hz: the middle of the plot.
px=$((wx + 4)); pw=$((ww - 8))
mid=$((px + pw * 35 / 100))
j_wait_pixels playing "$mid" "$wy" $((pw * 30 / 100)) "$wh" "$LEVEL" 200 || {
  j_fail "no level near 1 kHz while playing ($(j_count playing "$mid" "$wy" $((pw * 30 / 100)) "$wh" "$LEVEL") pixels)"
}
top=$((px + pw * 9 / 10))
n=$(j_count playing "$top" "$wy" $((pw / 10)) "$wh" "$LEVEL")
[ "$n" -lt 20 ] || j_fail "the top octave shows a level for a 1 kHz tone ($n pixels)"
j_move $((wx + ww / 2)) $((wy + wh / 2))
j_key Escape
sleep 0.5
[ -n "$(j_window_id "^Spectroscope")" ] || j_fail "Escape closed the analyser window"
j_move 700 200
j_key space
sleep 0.5
j_key y
j_wait_no_window "^Spectroscope" || j_fail "a second Y left the analyser window open"
# File > Exit, and a new start opens the window Y closed again, in its place.
j_click 37 38
j_key Up Return
j_wait_exit || j_fail "File > Exit did not end the program"
j_start
j_wait_window "^Spectroscope" || j_fail "the analyser window did not open again at the next start: $(j_windows)"
again=$(j_window_rect "^Spectroscope")
[ "$again" = "$wx $wy $ww $wh" ] || j_fail "the analyser window came back at $again, not at $wx $wy $ww $wh"
j_grab restarted
j_pass
