#!/usr/bin/env bash
# Escape and Enter in the FFT filter that the effect rack's sound-clone
# module opens belong to that dialog: a curve is drawn, Escape closes the
# dialog and the rack stays open with the program; EDIT opens it again,
# Enter is its OK and the rack still stays; only an Escape typed to the rack
# itself closes the rack, and the program exports the file whole after.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 4 sine 1000 vol 0.2
j_start "$src"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file shows no waveform"
alive() { kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended $1 ($(tail -2 "$J_GRABS/program.log" | tr '\n' ' '))"; }
d_fft_filter_realtime
read -r fx fy _ _ <<<"$(j_window_rect '^FFT Filter Realtime')"
gx=$((fx + 16)) gy=$((fy + 114)) gw=522 gh=269
# A stroke of pen 1 along the lower half of the plot.
xdotool mousemove $((gx + gw / 4)) $((gy + gh * 3 / 4)) mousedown 1
for p in $(seq 26 2 70); do xdotool mousemove $((gx + gw * p / 100)) $((gy + gh * 3 / 4)); sleep 0.02; done
xdotool mouseup 1
sleep 0.5
j_grab drawn
j_key Escape
sleep 1.5
alive "on Escape in the FFT filter"
j_wait_no_window '^FFT Filter' || j_fail "Escape did not close the FFT filter"
j_grab escaped
[ -n "$(j_window_id '^Effect rack')" ] || j_fail "Escape in the FFT filter closed the rack too (windows: $(j_windows))"
# EDIT again, then Enter: the dialog's OK.
j_click $((RACK_X + 90)) $((RACK_Y + 481))
j_wait_window '^FFT Filter Realtime' || j_fail "EDIT opened no FFT filter again (windows: $(j_windows))"
sleep 1
j_key Return
sleep 1.5
alive "on Enter in the FFT filter"
j_wait_no_window '^FFT Filter' || j_fail "Enter did not close the FFT filter"
[ -n "$(j_window_id '^Effect rack')" ] || j_fail "Enter in the FFT filter closed the rack (windows: $(j_windows))"
j_grab entered
# Escape typed to the rack itself still closes it.
j_click $((RACK_X + 300)) $((RACK_Y + 10))
j_key Escape
j_wait_no_window '^Effect rack' || j_fail "Escape to the rack did not close it"
alive "after closing the rack"
out=$J_FILES/out.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the export's length differs from the file's"
j_note "took ${SECONDS} s"
j_pass
