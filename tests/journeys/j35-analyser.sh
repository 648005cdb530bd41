#!/usr/bin/env bash
# The analyser window follows what plays: a sox-made 1 kHz tone opened from
# the command line, Y (the "Analyzer window" command) opens the
# spectroscope, Space plays. While it plays the spectroscope's bands stand
# at the tone: the columns in the middle of its logarithmic axis from 40 Hz
# to 22 kHz change, the top octave does not. Escape leaves the window open.
# A right click opens the window's menu; "Spectrogramme" turns it into a
# spectrogramme, whose columns show the tone low down and nothing far above
# it (the von Hann window keeps the tone to its own bins). View > Analyzer
# > FFT parameters... opens the set-up of that window; the window function
# changed to "Rectangle" and OK lets the tone leak into every bin: the
# upper rows light up while it plays. After the stop a second Y closes the
# window, and the next start opens it again where it was, as the
# spectrogramme with its rectangular window; the space bar plays and stops
# while the analyser has the keys.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home

LANE="8 128 740 230"  # the waveform of the file's window
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 40 sine 1000 vol 0.7

# Pixels in a rectangle of a grab that are neither black nor the plot's
# background (59,66,81): drawn levels of any colour.
coloured() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fill white -opaque "rgb(0,0,0)" -opaque "rgb(59,66,81)" \
    -fill black +opaque white -negate -format "%[fx:int(w*h*mean)]" info:
}
# Grabs until `coloured` in the rectangle reaches a minimum.
wait_coloured() {
  local grab=$1 x=$2 y=$3 w=$4 h=$5 least=$6 i
  for i in $(seq $((J_WAIT * 2))); do
    j_grab "$grab"
    [ "$(coloured "$grab" "$x" "$y" "$w" "$h")" -ge "$least" ] && return 0
    sleep 0.5
  done
  return 1
}

j_start "$src"
j_wait_pixels opened $LANE $J_WAVE_RGB 20000 || j_fail "the file shows no waveform"
j_move 700 200  # keys go to the window under the pointer
j_key y
j_wait_window "^Spectroscope" || j_fail "Y opened no analyser window: $(j_windows)"
read -r wx wy ww wh <<<"$(j_window_rect "^Spectroscope")"
j_note "spectroscope at $wx $wy ${ww}x$wh"
[ "$ww" -ge 300 ] && [ "$wh" -ge 120 ] || j_fail "the analyser window is too small (${ww}x$wh)"
sleep 1
j_grab idle

# The plot: the dialog's client below its caption less 19 + 4 pixels on
# the left, 16 + 22 on the right, 37 + 4 at the top and 21 + 12 below.
cy=$((wy + 22))
px=$((wx + 23)); pw=$((ww - 23 - 38)); py=$((cy + 41)); ph=$((wh - 22 - 41 - 33))
j_move 700 200
j_key space
# 20 bands from 40 Hz to 22 kHz: 1 kHz stands in the middle.
mid=$((px + pw * 40 / 100))
n=$(j_wait_differs idle "$mid" "$py" $((pw * 25 / 100)) "$ph" playing more 150) ||
  j_fail "no level near 1 kHz while playing ($n pixels changed)"
top=$((px + pw * 9 / 10))
n=$(j_differs idle "$top" "$py" $((pw / 10)) "$ph" playing)
[ "$n" -lt 20 ] || j_fail "the top octave shows a level for a 1 kHz tone ($n pixels)"
j_move $((wx + ww / 2)) $((wy + wh / 2))
j_key Escape
sleep 0.5
[ -n "$(j_window_id "^Spectroscope")" ] || j_fail "Escape closed the analyser window"

# The window's menu by a right click: its fifth entry is "Spectrogramme".
j_click $((wx + ww / 2)) $((wy + wh / 2)) 3
j_wait_popup || j_fail "a right click opened no menu in the analyser window"
j_grab menu
j_key Down Down Down Down Down Return
j_wait_window "^Spectrogramme" || j_fail "the menu's Spectrogramme did not change the window: $(j_windows)"
read -r sx sy sw sh <<<"$(j_window_rect "^Spectrogramme")"
[ "$sx $sy $sw $sh" = "$wx $wy $ww $wh" ] || j_fail "the spectrogramme moved to $sx $sy $sw $sh"
# Its plot: 4 pixels in on the left, top and bottom; 25 + 11 on the right
# for the frequency axis; rows run from 0 Hz at the bottom to 22 kHz.
gx=$((px)); gw=$((ww - 23 - 16 - 36 - 30)); gy=$((py)); gh=$((wh - 22 - 41 - 25))
upper_h=$((gh * 40 / 100))
sleep 3
j_grab hann
n=$(coloured hann "$gx" "$gy" "$gw" "$upper_h")
j_note "von Hann: $n pixels lit far above the tone"
[ "$n" -lt $((upper_h * 3)) ] || j_fail "with the von Hann window the rows far above the tone light up ($n pixels)"
low=$(coloured hann "$gx" $((gy + gh - 10)) "$gw" 10)
[ "$low" -gt 40 ] || j_fail "the spectrogramme shows no tone near the bottom ($low pixels)"

# View > Analyzer > FFT parameters...: the window list's first entry
# "Rectangle", OK.
d_fft_rectangle
wait_coloured rectangle "$gx" "$gy" "$gw" "$upper_h" $((upper_h * 12)) ||
  j_fail "with the rectangular window the upper rows stay dark ($(coloured rectangle "$gx" "$gy" "$gw" "$upper_h") pixels)"
j_move 700 200
j_key space
sleep 0.5
j_key y
j_wait_no_window "^Spectrogramme" || j_fail "a second Y left the analyser window open"
# File > Exit, and a new start opens the window Y closed again, in its
# place, as it was set.
j_click 37 38
j_key Up Return
j_wait_exit || j_fail "File > Exit did not end the program"
j_start "$src"
j_wait_window "^Spectrogramme" || j_fail "the analyser window did not open again at the next start: $(j_windows)"
again=$(j_window_rect "^Spectrogramme")
[ "$again" = "$wx $wy $ww $wh" ] || j_fail "the analyser window came back at $again, not at $wx $wy $ww $wh"
j_wait_pixels reopened $LANE $J_WAVE_RGB 20000 || j_fail "the file shows no waveform after the restart"
# The space bar plays while the analyser has the keys, too.
j_move $((wx + ww / 2)) $((wy + wh / 2))
j_key space
wait_coloured restarted "$gx" "$gy" "$gw" "$upper_h" $((upper_h * 12)) ||
  j_fail "after the restart the window lost its rectangular FFT window ($(coloured restarted "$gx" "$gy" "$gw" "$upper_h") pixels)"
j_key space
sleep 1
j_grab stopped
sleep 1
j_grab still
n=$(j_differs stopped "$gx" "$gy" "$gw" "$gh" still)
[ "$n" -lt 10 ] || j_fail "the space bar in the analyser did not stop the playback ($n pixels still change)"
j_pass
