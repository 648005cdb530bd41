#!/usr/bin/env bash
# Process > Resampling / Timestretching... on a marked range of a 440 Hz
# tone: 0.8 typed as the time factor and OK make the range 80 % as long
# (the file shorter by a fifth of the range, within 1 %), the tone keeps
# its pitch, the audio after the range follows it; Undo brings back the
# file's samples and length.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/a.wav" synth 8 sine 440 vol 0.25
sox -n -r 44100 -c 2 -b 16 "$J_FILES/b.wav" synth 2 sine 880 vol 0.25
sox "$J_FILES/a.wav" "$J_FILES/b.wav" "$src"
d_open "$src"
d_mark 0.2 0.7
d_menu p r
d_dialog '^Resampling / Time Stretching / Pitch Shifting'
j_grab dialog
d_field 130 70 0.8
j_grab typed
d_click 444 316
j_wait_no_window '^Resampling / Time' || j_fail "OK did not close the dialog"
j_grab stretched
out=$J_FILES/stretched.wav
d_export "$out"
frames=$(j_frames "$out")
# The range as the drag marked it: from 20 % to 70 % of the lane.
range=$(awk 'BEGIN {printf "%d", 441000 * 0.5}')
expected=$((441000 - range / 5))
j_note "$frames frames, $expected expected"
j_near "$frames" "$expected" $((expected / 100)) || j_fail "the stretched file has $frames frames, not $expected"
inside=$(d_freq "$out" 3 4)
j_near "$inside" 440 4.4 || j_fail "inside the range the tone is at $inside Hz"
# The 880 Hz tail begins a tenth of the file earlier.
tail=$(d_freq "$out" 7.3 8.5)
j_near "$tail" 880 8.8 || j_fail "the end of the file does not follow the range ($tail Hz at 7.3-8.5 s)"
d_undo_check "$src"
[ "$(j_frames "$J_FILES/undone.wav")" = 441000 ] || j_fail "after Undo the length is $(j_frames "$J_FILES/undone.wav")"
j_note "took ${SECONDS} s"
j_pass
