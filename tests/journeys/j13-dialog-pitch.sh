#!/usr/bin/env bash
# Process > Resampling / Timestretching... on a marked range of a 440 Hz
# tone: 2 typed as the half steps of the pitch and OK raise the tone inside
# the range to 440 x 1.1225 Hz (within 1 %) at the same length, the audio
# outside the range stays at 440 Hz; Undo brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 440 vol 0.25
d_open "$src"
d_mark 0.2 0.8
d_menu p r
d_dialog '^Resampling / Time Stretching / Pitch Shifting'
j_grab dialog
d_field 130 99 2
j_grab typed
d_click 444 316
j_wait_no_window '^Resampling / Time' || j_fail "OK did not close the dialog"
out=$J_FILES/shifted.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed to $(j_frames "$out") frames"
inside=$(d_freq "$out" 3.5 6.5)
j_near "$inside" 493.9 4.9 || j_fail "inside the range the tone is at $inside Hz, not 493.9"
outside=$(d_freq "$out" 0.2 1.6)
j_near "$outside" 440 1 || j_fail "before the range the tone moved to $outside Hz"
outside=$(d_freq "$out" 8.4 9.8)
j_near "$outside" 440 1 || j_fail "after the range the tone moved to $outside Hz"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
