#!/usr/bin/env bash
# The master equaliser of the mixer console. Two sox-made tones, 1 kHz on
# track 1 and 3 kHz on track 2 of a new arrangement, exported with K as
# they are. In Window > Mixer the master section's column right of its
# meters holds the master EQ: a right click on the mid-low band's gain knob
# (the third row of knobs) opens the parametric equaliser on the master
# bands; band 2 (a peak at 1 kHz) raised to +6 dB in its gain field and
# OK: the knob turns, the EQ switch lights, and the export holds the 1 kHz tone 6 dB louder,
# the 3 kHz tone less than 2 dB (the band's skirt). Ctrl+Z in the
# arrangement takes the dialog's step back: the knob stands at its centre,
# the switch is out and the export is as at first. Then the same knob dragged by the mouse
# from its centre up and to the right (0.65 of its travel, +6 dB): the
# export holds both tones as after the dialog, and Ctrl+Z takes that back
# too.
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
# The master group follows the head (40) and the strip columns (mstrips); its
# EQ column starts 120 pixels into it, the mid-low gain knob in its third
# row at 126, 326 there, its value box (the band's name at the centre, else
# the gain) under it. A click leaves the knob framed as the one selected:
# whether it stands where it stood is read from its value box.
master=$((mx + 3 + 40 + mstrips)) mtop=$((my + 23))
kx=$((master + 137)) ky=$((mtop + 337))
knob() { echo $((master + 122)) $((mtop + 322)) 30 40; }
value() { echo $((master + 122)) $((mtop + 350)) 30 11; }
# The EQ switch under the knobs lights once the EQ is in.
lamp() { echo $((master + 122)) $((mtop + 414)) 76 14; }
j_click "$kx" "$ky" 3
d_dialog '^Parametric Equalizer - Mixer Master$' || j_fail "a right click on the master EQ knob opened no equaliser (windows: $(j_windows))"
j_note "equaliser at $D_RECT"
j_grab eq
d_field 216 323 6
j_settle 0.1 0.5
j_grab eq_raised
d_click 523 484
j_wait_no_window '^Parametric Equalizer' || j_fail "OK did not close the master equaliser"
j_settle 0.1 0.5
j_grab raised
[ "$(j_differs console $(knob) raised)" -gt 10 ] || j_fail "the master's mid-low gain knob did not follow the dialog"
[ "$(j_differs console $(lamp) raised)" -gt 100 ] || j_fail "the master EQ switch did not light"
d_export_arrangement raised
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab undone
[ "$(j_differs console $(value) undone)" -eq 0 ] || j_fail "after Undo the master's mid-low knob is not back at its centre"
[ "$(j_differs console $(lamp) undone)" -eq 0 ] || j_fail "after Undo the flat master EQ's switch is still lit"
d_export_arrangement undone
d_knob_drag "$kx" "$ky" "0 -20" "10 -25" "20 -20" "40 -40" "80 -80"
j_grab turned
[ "$(j_differs console $(knob) turned)" -gt 10 ] || j_fail "the master's mid-low gain knob did not turn under the mouse"
d_export_arrangement turned
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
d_export_arrangement turned_undone
for f in plain raised undone turned turned_undone; do j_note "$f: 1k $(level $f 800-1250) 3k $(level $f 2500-3500)"; done
low=$(level plain 800-1250) high=$(level plain 2500-3500)
d_ge "$low" -30 && d_ge "$high" -30 || j_fail "the first export lacks a tone ($low, $high dB)"
j_near "$(d_sub "$(level raised 800-1250)" "$low")" 6 0.1 ||
  j_fail "the master band at +6 dB changed the 1 kHz tone by $(d_sub "$(level raised 800-1250)" "$low") dB"
d_ge 2 "$(d_sub "$(level raised 2500-3500)" "$high")" || j_fail "the master's 1 kHz band raised the 3 kHz tone by 2 dB or more"
j_near "$(d_sub "$(level undone 800-1250)" "$low")" 0 0.05 || j_fail "after Undo the 1 kHz tone is not as at first"
j_near "$(d_sub "$(level turned 800-1250)" "$low")" 6 0.1 ||
  j_fail "the dragged master knob changed the 1 kHz tone by $(d_sub "$(level turned 800-1250)" "$low") dB, not +6"
j_near "$(d_sub "$(level turned 2500-3500)" "$(level raised 2500-3500)")" 0 0.1 ||
  j_fail "the dragged knob and the dialog's +6 dB differ at 3 kHz: the knob set another band"
j_near "$(d_sub "$(level turned_undone 800-1250)" "$low")" 0 0.05 || j_fail "after the second Undo the 1 kHz tone is not as at first"
j_note "took ${SECONDS} s"
j_pass
