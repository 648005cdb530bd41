#!/usr/bin/env bash
# The FFT filter's freehand curve drawn by a user: a file of a 300 Hz and a
# 9 kHz tone is opened, Restoration > Effect section > Open mastering
# effects rack... shows the rack, EDIT of its sound-clone module opens "FFT
# Filter Realtime", and pen 1 draws the filter curve with the mouse from
# 0 dB above about 600 Hz down to the graph's floor and along it to the
# right (pen 5, the right button's, shows its own mark until a left click
# gives it both buttons). The curve shows where it was drawn, Ctrl+wheel zooms it with the
# slider following; OK, the rack's X and Process >
# Effects > Apply all real-time effects write the filter into the file:
# the 9 kHz tone falls by at least 40 dB while the 300 Hz tone keeps its
# level within 0.5 dB. Undo gives back the file's samples exactly.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/two-tones.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/low.wav" synth 6 sine 300 vol 0.3
sox -n -r 44100 -c 2 -b 16 "$J_FILES/high.wav" synth 6 sine 9000 vol 0.3
sox -m -v 1 "$J_FILES/low.wav" -v 1 "$J_FILES/high.wav" "$src"
j_start "$src"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file shows no waveform"

# Restoration > Effect section > Open mastering effects rack...
j_open_menu r
j_key t
j_key Down Return
j_wait_window '^Effect rack' || j_fail "the menu opened no rack (windows: $(j_windows))"
j_settle 0.2 1
read -r rx ry _ _ <<<"$(j_window_rect '^Effect rack')"
j_grab rack
# EDIT of the sound-clone module.
j_click $((rx + 90)) $((ry + 481))
j_wait_window '^FFT Filter Realtime' || j_fail "EDIT opened no FFT filter (windows: $(j_windows))"
j_settle 0.2 1
read -r fx fy _ _ <<<"$(j_window_rect '^FFT Filter Realtime')"
j_grab dialog
# Pen 1 draws with the left button, pen 5 with the right one: pen 5 shows
# the right button's mark, down on a light face, and no other pen does.
pen5="$((fx + 192)) $((fy + 85)) 30 14"
[ "$(j_count dialog $pen5 255,255,255)" -gt 250 ] || j_fail "pen 5 does not show the right button's mark"
for x in 24 66 108 150; do
  [ "$(j_count dialog $((fx + x)) $((fy + 85)) 30 14 255,255,255)" -lt 20 ] ||
    j_fail "the pen at $x shows the right button's mark"
done
# The plot of the curve window in the dialog (its zoom sliders lie right of
# and below it): 0 dB lies 41 rows below its top, the frequencies run
# logarithmically from left to right.
gx=$((fx + 16)) gy=$((fy + 114)) gw=522 gh=269
[ "$(j_count dialog $((gx + 20)) $((gy + 36)) 200 10 255,0,0)" -gt 150 ] ||
  j_fail "the flat filter curve does not show at 0 dB"
xdotool mousemove $((gx + gw * 55 / 100)) $((gy + 41)) mousedown 1
sleep 0.2
for p in 58 61 64 67 70; do
  xdotool mousemove $((gx + gw * p / 100)) $((gy + 41 + (gh - 50) * (p - 55) / 15))
  sleep 0.03
done
for p in $(seq 72 2 99); do xdotool mousemove $((gx + gw * p / 100)) $((gy + gh - 6)); sleep 0.03; done
xdotool mouseup 1
j_settle 0.15 0.5
j_grab drawn
# Left of the stroke the curve stays at 0 dB; right of it it lies along the
# floor, and nothing of it is left at 0 dB there.
[ "$(j_count drawn $((gx + 20)) $((gy + 36)) 200 10 255,0,0)" -gt 150 ] ||
  j_fail "left of the stroke the curve left 0 dB"
[ "$(j_count drawn $((gx + gw * 75 / 100)) $((gy + gh - 12)) $((gw * 20 / 100)) 12 255,0,0)" -gt 80 ] ||
  j_fail "the drawn curve does not show along the floor"
[ "$(j_count drawn $((gx + gw * 75 / 100)) $((gy + 36)) $((gw * 20 / 100)) 10 255,0,0)" -eq 0 ] ||
  j_fail "right of the stroke the curve still shows at 0 dB"
# Two Ctrl+wheel notches over the plot zoom the frequencies about the
# pointer: the picture changes and the slider below shows the narrower
# part; the filter stays as drawn.
xdotool mousemove $((gx + gw * 80 / 100)) $((gy + 100))
xdotool keydown ctrl click 4 click 4 keyup ctrl
sleep 0.8
j_grab zoomed
[ "$(j_differs drawn "$gx" "$gy" "$gw" "$gh" zoomed)" -gt 300 ] || j_fail "Ctrl+wheel did not zoom the graph"
[ "$(j_differs drawn "$gx" $((gy + gh + 1)) "$gw" 14 zoomed)" -gt 20 ] || j_fail "the frequency slider did not follow the zoom"
# A left click on pen 5 gives it both buttons: its mark is the left one's.
j_click $((fx + 207)) $((fy + 91))
j_settle 0.1 0.5
j_grab pen5
[ "$(j_count pen5 $pen5 255,255,255)" -lt 20 ] || j_fail "pen 5 on both buttons still shows the right button's mark"
j_click $((fx + 604)) $((fy + 462))  # OK
j_wait_no_window '^FFT Filter' || j_fail "OK did not close the FFT filter"
j_settle 0.1 0.5
j_grab after-ok
j_click $((rx + 613)) $((ry + 764))  # the rack's X
j_wait_no_window '^Effect rack' || j_fail "X did not close the rack"

# Process > Effects > Apply all real-time effects, answered Continue.
d_apply_realtime_effects
j_grab applied
out=$J_FILES/filtered.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
low=$(d_sub "$(d_rms_db "$out" 1 5 sinc 200-400)" "$(d_rms_db "$src" 1 5 sinc 200-400)")
high=$(d_sub "$(d_rms_db "$out" 1 5 sinc 8000-10000)" "$(d_rms_db "$src" 1 5 sinc 8000-10000)")
j_note "the 9 kHz tone changed by $high dB, the 300 Hz tone by $low dB"
d_ge "$(d_sub -40 "$high")" 0 || j_fail "the 9 kHz tone is down by only $high dB"
j_near "$low" 0 0.5 || j_fail "the 300 Hz tone changed by $low dB"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
