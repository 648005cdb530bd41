#!/usr/bin/env bash
# The record window's analyser shows what is recorded: a sox-made 1 kHz
# tone at -6 dBFS is the file input's sound ("record-input.wav" of the
# settings folder). Record > Record... with the file input, the window's
# "Visualisation" button opens the record group's analyser, captioned
# "(Record)"; its menu turns it into a peak meter. While Record runs, both
# bars stand at the tone's level: -6 dB on the meter's -60..0 dB scale,
# nine tenths of the plot, and the take holds the tone (sox). The button
# closes the analyser again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"

j_start_x
j_fresh_home
input=$RESTORIX_HOME/record-input.wav
sox -R -n -r 44100 -c 2 -b 16 "$input" synth 20 sine 1000 vol 0.5
takes=$J_FILES/takes
d_record_folder "$takes"
j_start

d_record_window_file_input "00:00:08.000"
read -r rx ry rw rh <<<"$D_RECT"
j_grab ready
# "Visualisation", below the level meters' row of buttons.
j_click $((rx + 55)) $((ry + 402))
j_wait_window "\(Record\)$" || j_fail "Visualisation opened no record analyser: $(j_windows)"
read -r wx wy ww wh <<<"$(j_window_rect "\(Record\)$")"
j_note "record analyser at $wx $wy ${ww}x$wh: $(j_windows)"
j_grab analyser
# Its menu by a right click: the third entry is "Peak meter".
j_click $((wx + ww / 2)) $((wy + wh / 2)) 3
j_wait_popup || j_fail "a right click opened no menu in the record analyser"
j_key Down Down Down Return
j_wait_window "^Peak meter \(Record\)$" || j_fail "the menu's Peak meter did not change the window: $(j_windows)"
read -r wx wy ww wh <<<"$(j_window_rect "^Peak meter \(Record\)$")"
j_note "peak meter at $wx $wy ${ww}x$wh"

# Record: while the take grows, both bars stand at -6 dB. The bars' rows
# lie between the value texts at either side.
d_record_take "$takes"
sleep 2
for bar in 95 140; do
  level=none
  for i in $(seq 10); do
    j_grab "recording-$bar"
    level=$(d_meter_db "recording-$bar" $((wx + 46)) $((wy + bar)) 305)
    [ "$level" != none ] && j_near "$level" -6 1.5 && break
    sleep 0.3
  done
  j_note "bar at row $bar stands at $level dB"
  [ "$level" != none ] && j_near "$level" -6 1.5 || j_fail "the record meter's bar stands at $level dB, not at the tone's -6 dB"
done
sleep 7
j_wait_file "$take" || j_fail "the take never settled"
duration=$(j_duration "$take")
j_near "$duration" 8 0.1 || j_fail "the take lasts $duration s, not 8 s"
peak=$(j_peak_db "$take")
j_near "$peak" -6 0.2 || j_fail "the take peaks at $peak dB, not at the tone's -6 dB"
j_grab recorded

# Visualisation again: the record analyser closes.
j_click $((rx + 55)) $((ry + 402))
j_wait_no_window "\(Record\)$" || j_fail "a second Visualisation left the record analyser open: $(j_windows)"
j_grab closed
j_pass
