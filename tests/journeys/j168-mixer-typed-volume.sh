#!/usr/bin/env bash
# A volume typed into a fader of the mixer console, in dB as its value box
# shows them. Two sox-made tones, 1 kHz and 3 kHz, on two tracks of a new
# arrangement (as j37 makes it), exported with K. Window > Mixer; a click
# on track 1's handle gives the fader the keys, Return opens its edit over
# the value box, and "-6" with Return sets the track: the handle moves down
# and the export holds the 1 kHz tone 6 dB lower, the 3 kHz tone as it was.
# Ctrl+Z in the arrangement takes the typed volume back.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
before=$J_FILES/before.wav
j_click 500 480
d_export "$before"
d_open_mixer
j_grab mixer
GREY=224,224,224
handle() { j_box "$1" $((mx + $2)) "$my" 60 "$mh" "$3"; }
read -r h1x h1y _ _ <<<"$(handle mixer 40 $GREY)"
[ -n "$h1x" ] || j_fail "the mixer shows no grey 0 dB handle on track 1"
j_click $((h1x + 8)) $((h1y + 12))
j_key Return
j_settle 0.1 0.3
j_grab editing
xdotool key --delay 60 ctrl+a
j_type "-6"
j_key Return
j_settle 0.1 0.5
j_grab typed
[ "$(j_differs mixer $((mx + 40)) "$my" 60 "$mh" typed)" -gt 100 ] || j_fail "track 1's strip did not change for the typed -6"
after=$J_FILES/after.wav
j_click 500 480
d_export "$after"
low_before=$(d_rms_db "$before" 3 9 sinc 800-1250)
low_after=$(d_rms_db "$after" 3 9 sinc 800-1250)
high_before=$(d_rms_db "$before" 3 9 sinc 2500-3500)
high_after=$(d_rms_db "$after" 3 9 sinc 2500-3500)
j_note "1 kHz $low_before -> $low_after dB, 3 kHz $high_before -> $high_after dB"
d_ge "$low_before" -30 && d_ge "$high_before" -30 || j_fail "the first export lacks a tone ($low_before, $high_before dB)"
j_near "$(d_sub "$low_after" "$low_before")" -6 0.1 || j_fail "track 1's tone changed by $(d_sub "$low_after" "$low_before") dB, not -6"
j_near "$(d_sub "$high_after" "$high_before")" 0 0.05 || j_fail "track 2's tone changed by $(d_sub "$high_after" "$high_before") dB"
j_key ctrl+z
j_settle 0.2 1
j_grab undone
undone=$J_FILES/undone.wav
d_export "$undone"
j_near "$(d_sub "$(d_rms_db "$undone" 3 9 sinc 800-1250)" "$low_before")" 0 0.05 || j_fail "after Undo track 1's tone is not as before"
j_note "took ${SECONDS} s"
j_pass
