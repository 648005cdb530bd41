#!/usr/bin/env bash
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement (imported as j37 does), exported with K before and after a
# change made by mouse in the mixer console (Window > Mixer): track 1's
# distortion knob, left of its fader under the EQ knobs, dragged from its
# centre (off) round to point right (0.8 of its travel, amount 60) turns
# and switches the track's distortion on; the export then holds the 1 kHz
# tone's fifth harmonic (5 kHz), which the clean tones have not. Ctrl+Z in the arrangement takes the
# knob's step back: the knob stands at its centre again and the export is
# clean again. Then track 1's plug-in slot, right of its fader: the menu
# button below it offers "No effect", then "VST FX" with the test gain
# plug-in of the user's VST folder (its default bank sets the gain to 2),
# which Enter chooses; the slot shows the plug-in and the export holds the
# 1 kHz tone 6.02 dB louder, the 3 kHz tone of track 2 as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
d_mixer_strips
knob() { echo "$ox" $((oy + 320)) 24 36; }
# A knob follows the pointer's angle round its centre: its centre points
# up, 0.8 of its travel to the right (far out, so that a pixel off the
# centre moves the angle little).
d_knob_drag $((ox + 10)) $((oy + 330)) "0 -20" "0 -30" "14 -14" "40 0" "80 0"
j_grab turned
[ "$(j_differs console $(knob) turned)" -gt 10 ] || j_fail "track 1's distortion knob did not turn"
[ "$(j_differs console $((ox + 60)) $((oy + 320)) 24 36 turned)" -eq 0 ] || j_fail "track 2's distortion knob moved"
d_export_arrangement turned
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab undone
[ "$(j_differs console $(knob) undone)" -eq 0 ] || j_fail "after Undo track 1's distortion knob is not back at its centre"
d_export_arrangement undone
for f in plain turned undone; do
  j_note "$f: 1k $(d_tone_level $f 800-1250) 3k $(d_tone_level $f 2500-3500) 5k $(d_tone_level $f 4500-5500)"
done
fifth=$(d_tone_level plain 4500-5500)
d_ge -70 "$fifth" || j_fail "the clean export already holds a 5 kHz tone ($fifth dB)"
d_ge "$(d_tone_level turned 4500-5500)" -50 || j_fail "the distortion knob gave the 1 kHz tone no 5 kHz harmonic"
d_ge -70 "$(d_tone_level undone 4500-5500)" || j_fail "after Undo the export still holds the 5 kHz harmonic"
j_near "$(d_sub "$(d_tone_level undone 800-1250)" "$low")" 0 0.05 || j_fail "after Undo the 1 kHz tone is not as at first"
# Track 1's plug-in slot and its menu button below it.
slot() { echo $((ox + 38)) $((oy + 270)) 22 14; }
j_grab before_plugin
j_click $((ox + 49)) $((oy + 292))
j_wait_popup || j_fail "the strip slot's menu button opened no menu"
j_settle 0.1 0.3
j_key Down Down Right
j_settle 0.1 0.3
j_grab submenu
j_key Return
j_wait_no_popup 2>/dev/null || sleep 1
j_settle 0.1 0.5
j_grab plugin
[ "$(j_differs before_plugin $(slot) plugin)" -gt 20 ] || j_fail "track 1's slot shows no plug-in after the insert"
[ "$(j_differs before_plugin $((ox + 98)) $((oy + 270)) 22 14 plugin)" -eq 0 ] || j_fail "track 2's slot changed"
d_export_arrangement plugin
j_note "plugin: 1k $(d_tone_level plugin 800-1250) 3k $(d_tone_level plugin 2500-3500)"
j_near "$(d_sub "$(d_tone_level plugin 800-1250)" "$low")" 6.02 0.05 ||
  j_fail "the plug-in on track 1 changed its tone by $(d_sub "$(d_tone_level plugin 800-1250)" "$low") dB, not +6.02"
j_near "$(d_sub "$(d_tone_level plugin 2500-3500)" "$high")" 0 0.05 || j_fail "the plug-in on track 1 changed track 2's tone"
j_note "took ${SECONDS} s"
j_pass
