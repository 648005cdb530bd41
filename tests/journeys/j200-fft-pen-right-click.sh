#!/usr/bin/env bash
# A right click on a pen of "FFT Filter Realtime" makes it the pen of the
# right mouse button. A file of 3 kHz is opened and the mastering rack's
# sound-clone module opens the dialog: pen 1 is the left button's (pressed)
# and pen 5 the right button's (white, half checked). A right click on pen
# 2 marks it white instead and pen 5 loses its mark; a drag with the right
# button held through the graph then draws with pen 2, the straight line:
# the curve, flat at 0 dB before, falls from the drag's start to its end.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 6 sine 3000 vol 0.2
d_open "$src"
d_fft_filter_realtime
read -r fx fy _ _ <<<"$(j_window_rect '^FFT Filter Realtime')"
j_grab dialog
WHITE=255,255,255
# The inside of a pen button: pens 1 to 4 42 pixels apart from x 20 of the
# window, pen 5 4 pixels further.
pen() { echo $((fx + 20 + 42 * ($1 - 1) + ($1 == 5 ? 4 : 0))) $((fy + 83)) 32 17; }
white() { j_count "$1" $(pen "$2") "$WHITE"; }
j_note "white before: pen 2 $(white dialog 2), pen 5 $(white dialog 5)"
[ "$(white dialog 5)" -gt 300 ] || j_fail "pen 5 does not show the right button's mark at the start"
[ "$(white dialog 2)" -lt 50 ] || j_fail "pen 2 shows a mark at the start"
read -r px py _ _ <<<"$(pen 2)"
j_click $((px + 16)) $((py + 8)) 3
j_move $((fx + 400)) $((fy + 450))
# A loaded machine repaints late: the mark is waited for, not slept for.
j_wait_pixels right_clicked $(pen 2) "$WHITE" 301 ||
  j_fail "a right click on pen 2 did not mark it as the right button's pen ($(white right_clicked 2) white pixels)"
j_note "white after the right click: pen 2 $(white right_clicked 2), pen 5 $(white right_clicked 5)"
[ "$(white right_clicked 2)" -gt 300 ] || j_fail "a right click on pen 2 did not mark it as the right button's pen"
[ "$(white right_clicked 5)" -lt 50 ] || j_fail "pen 5 kept the right button's mark after the right click on pen 2"
# The graph: the curve lies at 0 dB, 41 rows below the plot's top.
gx=$((fx + 16)) gy=$((fy + 114)) gw=522 gh=269
RED=255,0,0
lower_right="$((gx + gw * 70 / 100)) $((gy + gh / 2)) $((gw * 25 / 100)) $((gh / 2 - 10))"
before=$(j_count right_clicked $lower_right "$RED")
# The flat curve keeps out of the lower right: a line found there after the
# drag is the one the drag drew.
[ "$before" -lt 10 ] || j_fail "the curve lies in the lower right of the graph before the drag ($before pixels)"
xdotool mousemove $((gx + gw * 40 / 100)) $((gy + 41)) mousedown 3
sleep 0.2
for p in $(seq 45 5 95); do
  xdotool mousemove $((gx + gw * p / 100)) $((gy + 41 + (gh - 60) * (p - 40) / 55))
  sleep 0.05
done
sleep 0.2
xdotool mouseup 3
j_move $((fx + 400)) $((fy + 450))
j_wait_pixels drawn $lower_right "$RED" 41 || true  # the count below says what was drawn
after=$(j_count drawn $lower_right "$RED")
j_note "curve pixels in the lower right of the graph: $before before the drag, $after after"
[ "$after" -gt 40 ] || j_fail "the right button's drag drew no line down through the graph ($after curve pixels below)"
j_note "took ${SECONDS} s"
j_pass
