#!/usr/bin/env bash
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement (imported as j37 does), exported with K before and after a
# change made by mouse in the mixer console (Window > Mixer): track 1's
# mid-low EQ gain knob, whose band peaks at 1 kHz, dragged from its centre
# (0 dB, the value box shows the band's name "ML") up and to the right
# (45 degrees: 0.65 of its travel, +6 dB) turns; the export holds the
# 1 kHz tone 6 dB louder, the band's gain at its own frequency, and the
# 3 kHz tone as it was. Ctrl+Z in the arrangement
# takes the knob's step back: the knob stands at its centre again and the
# export holds the 1 kHz tone as at first.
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
# The mid-low gain knob stands left of the fader, its value box under it.
knob() { echo "$ox" $((oy + 160)) 24 36; }
# A knob follows the pointer's angle round its centre: half its travel
# points up, 0.65 up and to the right (far out, so that a pixel off the
# centre moves the angle little).
d_knob_drag $((ox + 10)) $((oy + 170)) "0 -20" "10 -25" "20 -20" "40 -40" "80 -80"
j_grab turned
[ "$(j_differs console $(knob) turned)" -gt 10 ] || j_fail "track 1's mid-low EQ knob did not turn"
[ "$(j_differs console $((ox + 60)) $((oy + 160)) 24 36 turned)" -eq 0 ] || j_fail "track 2's EQ knob moved"
d_export_arrangement turned
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab undone
[ "$(j_differs console $(knob) undone)" -eq 0 ] || j_fail "after Undo track 1's EQ knob is not back at its centre"
d_export_arrangement undone
for f in plain turned undone; do j_note "$f: 1k $(level $f 800-1250) 3k $(level $f 2500-3500)"; done
low=$(level plain 800-1250) high=$(level plain 2500-3500)
d_ge "$low" -30 && d_ge "$high" -30 || j_fail "the first export lacks a tone ($low, $high dB)"
j_near "$(d_sub "$(level turned 800-1250)" "$low")" 6 0.1 ||
  j_fail "the EQ knob changed the 1 kHz tone by $(d_sub "$(level turned 800-1250)" "$low") dB, not +6"
j_near "$(d_sub "$(level turned 2500-3500)" "$high")" 0 0.05 || j_fail "the EQ knob of track 1 changed the 3 kHz tone"
j_near "$(d_sub "$(level undone 800-1250)" "$low")" 0 0.05 || j_fail "after Undo the 1 kHz tone is not as at first"
j_note "took ${SECONDS} s"
j_pass
