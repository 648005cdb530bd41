#!/usr/bin/env bash
# The FFT filter's curve drawn, zoomed and edited enlarged: a file of 300 Hz,
# 3 kHz and 9 kHz tones is opened, the mastering rack's sound-clone module
# opens "FFT Filter Realtime", pen 1 draws the filter curve down to the
# floor above about 6 kHz, a tip beside the pen telling the level while the
# button is held; a drag of the frequency slider's left handle and
# two Ctrl+wheel notches zoom the graph to the upper frequencies; Z opens
# the "Freehand Curve Editor", which shows the zoomed curve on its large
# plot, and a stroke there takes the band around 3 kHz down too; Close
# brings the small graph back with that dip. OK, the rack's X and Process >
# Effects > Apply all real-time effects write the filter into the file: the
# 9 kHz tone falls by at least 40 dB, the 3 kHz tone (drawn in the editor)
# by at least 20 dB, and the 300 Hz tone keeps its level within 0.5 dB.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/three-tones.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/low.wav" synth 6 sine 300 vol 0.2
sox -n -r 44100 -c 2 -b 16 "$J_FILES/mid.wav" synth 6 sine 3000 vol 0.2
sox -n -r 44100 -c 2 -b 16 "$J_FILES/high.wav" synth 6 sine 9000 vol 0.2
sox -m -v 1 "$J_FILES/low.wav" -v 1 "$J_FILES/mid.wav" -v 1 "$J_FILES/high.wav" "$src"
j_start "$src"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file shows no waveform"
d_fft_filter_realtime
read -r fx fy _ _ <<<"$(j_window_rect '^FFT Filter Realtime')"
j_grab dialog
# The plot (its zoom sliders lie right of and below it): 0 dB lies 41 rows
# below its top; the frequencies run logarithmically from about 5 Hz.
gx=$((fx + 16)) gy=$((fy + 114)) gw=522 gh=269
# Pen 1 from 0 dB at 82 % of the width down to the floor at 85 % and along
# it to the right edge.
xdotool mousemove $((gx + gw * 82 / 100)) $((gy + 41)) mousedown 1
sleep 0.2
for p in 83 84 85; do
  xdotool mousemove $((gx + gw * p / 100)) $((gy + 41 + (gh - 50) * (p - 82) / 3))
  sleep 0.03
done
for p in $(seq 86 1 99); do xdotool mousemove $((gx + gw * p / 100)) $((gy + gh - 6)); sleep 0.03; done
# While the button is held a tip beside the pen tells the level drawn; the
# release takes it away (the cut's slope, which the release smooths, lies left
# of the rectangle looked at).
sleep 0.5
j_grab tip
xdotool mouseup 1
j_settle 0.15 0.5
j_grab drawn
tx=$((gx + gw * 90 / 100)) ty=$((gy + gh - 66))
tip=$(j_differs tip "$tx" "$ty" 160 120 drawn)
j_note "the tip took $tip pixels"
[ "$tip" -gt 150 ] || j_fail "drawing showed no readout tip beside the pen"
# The frequency slider's left handle dragged to the middle of its track:
# the graph shows the upper half of the frequencies.
sy=$((gy + gh + 8))
j_drag $((gx + 5)) "$sy" $((gx + gw / 2)) "$sy"
j_grab slider-zoomed
[ "$(j_differs drawn "$gx" "$gy" "$gw" "$gh" slider-zoomed)" -gt 300 ] || j_fail "the slider did not zoom the graph"
# Two Ctrl+wheel notches in the middle of the plot narrow it further (to
# about 1.2-18 kHz); the slider follows.
xdotool mousemove $((gx + gw / 2)) $((gy + 100))
xdotool keydown ctrl click 4 click 4 keyup ctrl
sleep 0.8
j_grab wheel-zoomed
[ "$(j_differs slider-zoomed "$gx" "$gy" "$gw" "$gh" wheel-zoomed)" -gt 300 ] || j_fail "Ctrl+wheel did not zoom the graph"
[ "$(j_differs slider-zoomed "$gx" $((gy + gh + 1)) "$gw" 14 wheel-zoomed)" -gt 20 ] ||
  j_fail "the frequency slider did not follow the wheel"
# Z: the enlarged editor shows the zoomed curve, at 0 dB on the left and
# on the floor on the right.
j_key z
j_wait_window '^Freehand Curve Editor' || j_fail "Z opened no curve editor (windows: $(j_windows))"
# Its place once two looks agree (under load it was read before the window
# had it).
d_dialog '^Freehand Curve Editor'
j_settle 0.2 1
j_grab editor
j_note "editor at $D_RECT"
read -r ex ey _ _ <<<"$D_RECT"
px=$((ex + 8)) pt=$((ey + 30)) pw=413 ph=249
zero=$((pt + 35)) floor=$((pt + ph - 5))
[ "$(j_count editor $((px + 10)) $((zero - 5)) 150 10 255,0,0)" -gt 100 ] ||
  j_fail "the editor does not show the curve at 0 dB left of the cut"
[ "$(j_count editor $((px + pw * 70 / 100)) $((floor - 8)) $((pw * 25 / 100)) 12 255,0,0)" -gt 50 ] ||
  j_fail "the editor does not show the cut along the floor"
# A stroke in the editor: down to the floor from 24 % to 44 % of its
# width (about 2.1-4.3 kHz) and back up to 0 dB.
xdotool mousemove $((px + pw * 20 / 100)) "$zero" mousedown 1
sleep 0.2
for p in 21 22 23 24; do
  xdotool mousemove $((px + pw * p / 100)) $((zero + (floor - zero) * (p - 20) / 4))
  sleep 0.03
done
for p in $(seq 25 1 44); do xdotool mousemove $((px + pw * p / 100)) "$floor"; sleep 0.03; done
for p in 45 46 47 48; do
  xdotool mousemove $((px + pw * p / 100)) $((floor - (floor - zero) * (p - 44) / 4))
  sleep 0.03
done
xdotool mouseup 1
j_settle 0.15 0.5
j_grab editor-drawn
[ "$(j_count editor-drawn $((px + pw * 28 / 100)) $((floor - 8)) $((pw * 12 / 100)) 12 255,0,0)" -gt 30 ] ||
  j_fail "the stroke in the editor does not show along the floor"
# Close: the small graph shows the dip drawn in the editor.
j_click $((ex + 389)) $((ey + 295))
j_wait_no_window '^Freehand Curve Editor' || j_fail "Close did not close the editor"
j_settle 0.2 1
j_grab closed
[ "$(j_count closed $((gx + gw * 28 / 100)) $((gy + gh - 14)) $((gw * 12 / 100)) 14 255,0,0)" -gt 30 ] ||
  j_fail "the small graph does not show the dip drawn in the editor"
[ "$(j_count closed $((gx + 10)) $((gy + 36)) $((gw * 15 / 100)) 10 255,0,0)" -gt 40 ] ||
  j_fail "left of the dip the small graph's curve left 0 dB"
j_click $((fx + 604)) $((fy + 462))  # OK
j_wait_no_window '^FFT Filter' || j_fail "OK did not close the FFT filter"
j_settle 0.1 0.5
j_click $((RACK_X + 613)) $((RACK_Y + 764))  # the rack's X
j_wait_no_window '^Effect rack' || j_fail "X did not close the rack"

# Process > Effects > Apply all real-time effects, answered Continue.
d_apply_realtime_effects
out=$J_FILES/filtered.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
low=$(d_sub "$(d_rms_db "$out" 1 5 sinc 200-400)" "$(d_rms_db "$src" 1 5 sinc 200-400)")
mid=$(d_sub "$(d_rms_db "$out" 1 5 sinc 2700-3300)" "$(d_rms_db "$src" 1 5 sinc 2700-3300)")
high=$(d_sub "$(d_rms_db "$out" 1 5 sinc 8000-10000)" "$(d_rms_db "$src" 1 5 sinc 8000-10000)")
j_note "the 9 kHz tone changed by $high dB, the 3 kHz tone by $mid dB, the 300 Hz tone by $low dB"
d_ge "$(d_sub -40 "$high")" 0 || j_fail "the 9 kHz tone is down by only $high dB"
d_ge "$(d_sub -20 "$mid")" 0 || j_fail "the 3 kHz tone (drawn in the editor) is down by only $mid dB"
j_near "$low" 0 0.5 || j_fail "the 300 Hz tone changed by $low dB"
j_note "took ${SECONDS} s"
j_pass
