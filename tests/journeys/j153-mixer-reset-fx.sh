#!/usr/bin/env bash
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement (imported as j37 does), exported as they are. In the mixer
# console (Window > Mixer) track 1's mid-low EQ gain knob is turned up by
# the mouse as j82 does (+6 dB at 1 kHz); the export says so. The tail's
# "Reset FX" button, clicked, asks whether all mixer settings are to be
# reset; its "Continue" button, clicked, answers yes: the knob stands at its
# centre again and the export equals the first one. Ctrl+Z in the
# arrangement takes the reset back: the 1 kHz tone is 6 dB up again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
level() { d_rms_db "$J_FILES/$1.wav" 3 9 sinc "$2"; }
d_export_arrangement plain
d_mixer_strips
knob() { echo "$ox" $((oy + 160)) 24 36; }
d_knob_drag $((ox + 10)) $((oy + 170)) "0 -20" "10 -25" "20 -20" "40 -40" "80 -80"
j_grab turned
[ "$(j_differs console $(knob) turned)" -gt 10 ] || j_fail "track 1's mid-low EQ knob did not turn"
d_export_arrangement turned
# The tail follows the the strip columns (mstrips) and the master (200); its
# buttons stand one under the other, 16 pixels apart, "Reset FX" the 28th.
j_click $((ox + mstrips + 200 + 34)) $((oy + 4 + 27 * 16 + 7))
d_dialog '^restorix$'
j_note "question at $D_RECT"
j_grab question
d_click 73 109
j_wait_no_window '^restorix$' || j_fail "the reset question stayed"
j_settle 0.2 0.8
j_grab reset
[ "$(j_differs console $(knob) reset)" -eq 0 ] || j_fail "after Reset FX track 1's EQ knob is not at its centre"
d_export_arrangement reset
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
d_export_arrangement undone
for f in plain turned reset undone; do j_note "$f: 1k $(level $f 800-1250) 3k $(level $f 2500-3500)"; done
low=$(level plain 800-1250) high=$(level plain 2500-3500)
d_ge "$low" -30 && d_ge "$high" -30 || j_fail "the first export lacks a tone ($low, $high dB)"
j_near "$(d_sub "$(level turned 800-1250)" "$low")" 6 0.1 || j_fail "the EQ knob did not raise the 1 kHz tone by 6 dB"
for band in 800-1250 2500-3500; do
  j_near "$(d_sub "$(level reset $band)" "$(level plain $band)")" 0 0.05 ||
    j_fail "after Reset FX the export around $band Hz is not the plain one"
done
j_near "$(d_sub "$(level undone 800-1250)" "$low")" 6 0.1 || j_fail "Undo did not bring the EQ boost back"
j_note "took ${SECONDS} s"
j_pass
