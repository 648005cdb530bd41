#!/usr/bin/env bash
# Process > Normalize... on a marked range: the dialog shows the range's
# peak, -1 typed into its dB field and OK raise the range's peak to -1 dBFS
# while the audio outside the range stays as it was; Undo brings back the
# file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 440 vol 0.25
d_open "$src"
d_mark 0.2 0.8
d_menu p n
d_dialog '^Normalization'
j_grab dialog
d_field 262 57 -1
j_grab typed
d_click 340 243
j_wait_no_window '^Normalization' || j_fail "OK did not close the normalise dialog"
d_export "$J_FILES/normalised.wav"
peak=$(d_peak_db "$J_FILES/normalised.wav" 3 7)
j_near "$peak" -1 0.05 || j_fail "the range peaks at $peak dBFS, not -1"
outside=$(d_peak_db "$J_FILES/normalised.wav" 0 1.5)
j_near "$outside" -12.04 0.05 || j_fail "before the range the peak moved to $outside dBFS"
outside=$(d_peak_db "$J_FILES/normalised.wav" 8.5 10)
j_near "$outside" -12.04 0.05 || j_fail "after the range the peak moved to $outside dBFS"
[ "$(j_frames "$J_FILES/normalised.wav")" = "$(j_frames "$src")" ] || j_fail "the length changed"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
