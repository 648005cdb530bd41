#!/usr/bin/env bash
# Process > Filter... on a marked range of a 500 Hz + 10 kHz mix: the low
# pass at 2 kHz made active and OK take the 10 kHz tone down by the 14 dB
# that the program's one-pole low pass gives there, while the 500 Hz tone
# keeps its level within 1 dB (the filter's +0.7 dB); the audio outside the
# range stays as it was; Undo brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/two.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/low.wav" synth 10 sine 500 vol 0.4
sox -n -r 44100 -c 2 -b 16 "$J_FILES/high.wav" synth 10 sine 10000 vol 0.4
sox -m "$J_FILES/low.wav" "$J_FILES/high.wav" "$src"
d_open "$src"
d_mark 0.2 0.8
d_menu p i
d_dialog '^Filter'
j_grab dialog
d_field 297 77 2000
d_click 273 172  # the low pass's "active"
j_grab typed
d_click 408 46
j_wait_no_window '^Filter' || j_fail "OK did not close the filter dialog"
d_export "$J_FILES/filtered.wav"
out=$J_FILES/filtered.wav
low=$(d_sub "$(d_rms_db "$out" 4 6 sinc 300-700)" "$(d_rms_db "$src" 4 6 sinc 300-700)")
high=$(d_sub "$(d_rms_db "$out" 4 6 sinc 8000-12000)" "$(d_rms_db "$src" 4 6 sinc 8000-12000)")
j_note "500 Hz changed by $low dB, 10 kHz by $high dB"
j_near "$low" 0.7 0.3 || j_fail "the 500 Hz tone changed by $low dB"
j_near "$high" -14.3 0.5 || j_fail "the 10 kHz tone changed by $high dB, not the low pass's -14.3 dB"
d_ge "$(d_sub -13 "$high")" 0 || j_fail "the 10 kHz tone is down by only $high dB"
before=$(d_sub "$(d_rms_db "$out" 0 1.2 sinc 8000-12000)" "$(d_rms_db "$src" 0 1.2 sinc 8000-12000)")
after=$(d_sub "$(d_rms_db "$out" 8.8 10 sinc 8000-12000)" "$(d_rms_db "$src" 8.8 10 sinc 8000-12000)")
j_near "$before" 0 0.05 && j_near "$after" 0 0.05 || j_fail "outside the range the 10 kHz tone changed ($before, $after dB)"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
