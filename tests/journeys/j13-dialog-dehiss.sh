#!/usr/bin/env bash
# Restoration > Dehissing... (the menu's fourth row, which has no letter)
# on a marked range of a 1 kHz tone under white hiss: the absorption typed
# up to 100 and OK take the hiss band above 6 kHz down by at least 6 dB
# (to near the reduction's floor of 15 dB) while the tone keeps its level
# within 1 dB; outside the range the hiss stays; Undo brings back the
# file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/hissy.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/tone.wav" synth 10 sine 1000 vol 0.5
sox -R -n -r 44100 -c 2 -b 16 "$J_FILES/hiss.wav" synth 10 whitenoise vol 0.05
sox -m -v 1 "$J_FILES/tone.wav" -v 1 "$J_FILES/hiss.wav" "$src"
d_open "$src"
d_mark 0.2 0.8
j_open_menu r
j_grab menu
j_key Down Down Down Down Return  # Dehissing...
d_dialog '^Dehisser'
j_grab dialog
d_field 670 136 100  # the absorption, right of its fader
j_grab typed
d_click 539 463
j_wait_no_window '^Dehisser' || j_fail "OK did not close the dehisser"
j_grab result
out=$J_FILES/dehissed.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
hiss=$(d_sub "$(d_rms_db "$out" 3 7 sinc 6000-18000)" "$(d_rms_db "$src" 3 7 sinc 6000-18000)")
tone=$(d_sub "$(d_rms_db "$out" 3 7 sinc 900-1100)" "$(d_rms_db "$src" 3 7 sinc 900-1100)")
j_note "the hiss band changed by $hiss dB, the tone by $tone dB"
d_ge "$(d_sub -6 "$hiss")" 0 || j_fail "the hiss band is down by only $hiss dB"
j_near "$tone" 0 1 || j_fail "the tone changed by $tone dB"
outside=$(d_sub "$(d_rms_db "$out" 0 1.3 sinc 6000-18000)" "$(d_rms_db "$src" 0 1.3 sinc 6000-18000)")
j_near "$outside" 0 0.05 || j_fail "before the range the hiss changed by $outside dB"
outside=$(d_sub "$(d_rms_db "$out" 8.7 10 sinc 6000-18000)" "$(d_rms_db "$src" 8.7 10 sinc 6000-18000)")
j_near "$outside" 0 0.05 || j_fail "after the range the hiss changed by $outside dB"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
