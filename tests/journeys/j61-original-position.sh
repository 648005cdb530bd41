#!/usr/bin/env bash
# A new arrangement holding a sox-made tone of one second on its first
# track, the object selected by a click. Edit > Objects > Takes > "Set as
# the original recording position", half a second typed into the question
# that follows; Edit > Objects > "Move to
# a position..." with 2000 ms typed: the export holds the tone two seconds
# in. Ctrl+S saves the arrangement, File > Exit, and restorix started again
# on the saved file: the object clicked at two seconds, Edit > Objects >
# Takes > "To the original recording position", and the export holds the
# tone half a second in: the project file kept where it was recorded.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
vip=$J_FILES/positions.VIP
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 1 sine 1000 vol 0.5
j_start
d_arrangement_of "$tone"
j_click 300 250
j_settle 0.1 0.5
j_grab selected
d_takes_item 993 takes_set
j_wait_window '^Original recording position of "tone01"' || j_fail "no question for the original position (windows: $(j_windows))"
j_grab original_question
j_type "00:00:00.500"
j_key Return
j_wait_no_window '^Original recording position' || j_fail "Return did not close the original position question"
j_settle 0.1 0.3
# Edit > Objects > "Move to a position...": 2000 ms.
d_move_objects_to_ms 2000
j_grab moved
d_export "$J_FILES/moved.wav"
off "$J_FILES/moved.wav" 0 1.9 || j_fail "the moved tone still starts before two seconds ($(rms "$J_FILES/moved.wav" 0 1.9) dB)"
on "$J_FILES/moved.wav" 2.1 2.9 || j_fail "the moved tone does not play two seconds in"

d_save_exit_reopen "$vip" 'positions'
j_move 500 250
j_key a
j_settle 0.1 0.5
j_grab reopened
# The object comes back selected (red), A shows it whole.
[ "$(j_count reopened 530 200 170 90 255,0,0)" -gt 5000 ] || j_fail "the reopened object does not show selected"
j_click 530 250
j_settle 0.1 0.5
j_grab reopened_selected
d_takes_item 974 takes_back
j_grab back
d_export "$J_FILES/back.wav"
b=$J_FILES/back.wav
off "$b" 0 0.45 || j_fail "the tone plays before its original position ($(rms "$b" 0 0.45) dB)"
on "$b" 0.6 1.4 || j_fail "the tone is not back at half a second ($(rms "$b" 0.6 1.4) dB)"
off "$b" 1.6 3 || j_fail "the tone still plays at two seconds ($(rms "$b" 1.6 3) dB)"
j_note "took ${SECONDS} s"
j_pass
