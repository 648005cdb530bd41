#!/usr/bin/env bash
# A click on a strip's send button is an undo step of its own. Two sox-made
# tones, 1 kHz on track 1 and 3 kHz on track 2 of a new arrangement, track
# 2 made the AUX bus (Window > Surround > AUX Bus, as j44). In Window >
# Mixer track 1's first AUX knob turned round to its top (unity) lights the
# send button and adds the whole 1 kHz tone to the bus (+6 dB in the
# export); a click on the send button puts it out and the tone is as at
# first. Ctrl+Z in the arrangement takes back the click alone: the button
# is lit again and the export is the one with the send. Undo took back the
# knob's turn instead, the click taking no step, and the send was gone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported ""
d_second_track_aux_bus
level() { d_rms_db "$J_FILES/$1.wav" 3 9 remix 1 sinc "$2"; }
d_mixer_strips
GREY=72,72,72 BLUE=70,130,240
send1() { echo $((ox + 33)) $((oy + 541)) 20 12; }
[ "$(j_count console $(send1) $GREY)" -gt 100 ] || j_fail "track 1's send button is not dark at first"
# Track 1's first AUX knob from its bottom over the left to the top.
d_knob_drag $((ox + 4 + 10)) $((oy + 536 + 10)) "-15 15" "-20 0" "-14 -14" "0 -20" "0 -30"
j_grab sent
[ "$(j_count sent $(send1) $BLUE)" -gt 100 ] || j_fail "track 1's send button did not light when the send found the bus"
d_export_arrangement sent
j_click $((ox + 33 + 10)) $((oy + 541 + 6))
j_settle 0.1 0.5
j_grab switched_off
[ "$(j_count switched_off $(send1) $GREY)" -gt 100 ] || j_fail "a click on the lit send button did not put it out"
d_export_arrangement switched_off
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab undone
[ "$(j_count undone $(send1) $BLUE)" -gt 100 ] || j_fail "after Undo track 1's send button is not lit again"
d_export_arrangement undone
for f in plain sent switched_off undone; do j_note "$f: 1k $(level $f 800-1250) 3k $(level $f 2500-3500)"; done
rel() { d_sub "$(level "$1" "$2")" "$(level plain "$2")"; }
j_near "$(rel sent 800-1250)" 6.02 0.1 || j_fail "the send did not double the 1 kHz tone ($(rel sent 800-1250) dB)"
j_near "$(rel switched_off 800-1250)" 0 0.05 || j_fail "the send switched off still sounds ($(rel switched_off 800-1250) dB)"
j_near "$(rel undone 800-1250)" 6.02 0.1 ||
  j_fail "after Undo the 1 kHz tone is $(rel undone 800-1250) dB, not the send's +6: Undo did not take back the click alone"
for f in sent switched_off undone; do
  j_near "$(rel $f 2500-3500)" 0 0.05 || j_fail "the 3 kHz tone changed in $f ($(rel $f 2500-3500) dB)"
done
j_note "took ${SECONDS} s"
j_pass
