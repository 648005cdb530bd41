#!/usr/bin/env bash
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement, track 2 made the AUX bus (Window > Surround > AUX Bus, as
# j44). In Window > Mixer track 1's first AUX knob turned round to its top
# (unity) adds the whole 1 kHz tone to the bus (+6 dB on both sides of the
# export); then the left master fader, unlinked from the right by the
# master's Link button, dragged 112 pixels down takes the left side 8 dB
# down. Each move is an undo step of its own: Ctrl+Z in the
# arrangement takes back the master fader alone (its handle back at 0 dB,
# the export as it was with the send), a second Ctrl+Z the send (its button
# dark, the export as it was at first). The 3 kHz tone keeps its level
# throughout on the right side, where the master fader was left alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
d_second_track_aux_bus
level() { d_rms_db "$J_FILES/$1.wav" 3 9 remix "$2" sinc "$3"; }
d_export_arrangement plain
d_mixer_strips
GREY=72,72,72 BLUE=70,130,240
send1() { echo $((ox + 33)) $((oy + 541)) 20 12; }
[ "$(j_count console $(send1) $GREY)" -gt 100 ] || j_fail "track 1's send button is not dark at first"
# The master's Link (right of "Norm") clicked off first: the stereo
# arrangement starts with the master faders linked.
j_click $((mx + 3 + 40 + mstrips + 36 + 13)) $((my + 23 + 616 + 7))
j_settle 0.1 0.5
# The master group follows the head (40) and the strip columns (mstrips); its
# left fader's handle is grey at 0 dB, amber once moved.
master=$((mx + 40 + mstrips))
handle() { j_box "$1" $((master + 5)) "$my" 30 500 "$2"; }
read -r h1x h1y _ _ <<<"$(handle console 224,224,224)"
[ -n "$h1x" ] || j_fail "the master group shows no grey 0 dB handle on its left fader"
# Track 1's first AUX knob from its bottom over the left to the top.
d_knob_drag $((ox + 4 + 10)) $((oy + 536 + 10)) "-15 15" "-20 0" "-14 -14" "0 -20" "0 -30"
j_grab sent
[ "$(j_count sent $(send1) $BLUE)" -gt 100 ] || j_fail "track 1's send button did not light when the send found the bus"
d_export_arrangement sent
# The left master fader 112 pixels down (-8 dB).
j_drag $((h1x + 8)) $((h1y + 12)) $((h1x + 8)) $((h1y + 12 + 112))
j_settle 0.1 0.5
j_grab mastered
read -r _ d1y _ _ <<<"$(handle mastered 240,160,40)"
[ "$d1y" = "$((h1y + 112))" ] || j_fail "the left master handle stands at '$d1y', not $((h1y + 112))"
d_export_arrangement mastered
# Ctrl+Z in the arrangement: the master fader's move alone.
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab undone_master
read -r _ u1y _ _ <<<"$(handle undone_master 224,224,224)"
[ "$u1y" = "$h1y" ] || j_fail "after one Undo the left master handle stands at '$u1y', not at 0 dB ($h1y)"
[ "$(j_count undone_master $(send1) $BLUE)" -gt 100 ] || j_fail "one Undo took back the send too (its button went dark)"
d_export_arrangement undone_master
# A second Ctrl+Z: the send.
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab undone_send
[ "$(j_count undone_send $(send1) $GREY)" -gt 100 ] || j_fail "after the second Undo track 1's send button is not dark again"
d_export_arrangement undone_send
for f in plain sent mastered undone_master undone_send; do
  j_note "$f: 1k L $(level $f 1 800-1250) R $(level $f 2 800-1250), 3k L $(level $f 1 2500-3500) R $(level $f 2 2500-3500)"
done
low_l=$(level plain 1 800-1250) low_r=$(level plain 2 800-1250) high_r=$(level plain 2 2500-3500)
d_ge "$low_l" -30 && d_ge "$high_r" -30 || j_fail "the first export lacks a tone"
# diff NAME SIDE BAND: NAME's level there against the plain export's.
rel() { d_sub "$(level "$1" "$2" "$3")" "$(level plain "$2" "$3")"; }
for side in 1 2; do
  j_near "$(rel sent $side 800-1250)" 6.02 0.1 || j_fail "the send did not double the 1 kHz tone (side $side: $(rel sent $side 800-1250) dB)"
  j_near "$(rel undone_master $side 800-1250)" 6.02 0.1 ||
    j_fail "after one Undo the 1 kHz tone is $(rel undone_master $side 800-1250) dB on side $side, not the send's +6"
  j_near "$(rel undone_send $side 800-1250)" 0 0.05 ||
    j_fail "after the second Undo the 1 kHz tone is $(rel undone_send $side 800-1250) dB on side $side, not as at first"
done
j_near "$(rel mastered 1 800-1250)" -1.98 0.1 || j_fail "the master fader did not take the left side 8 dB below the send's ($(rel mastered 1 800-1250) dB)"
j_near "$(rel mastered 2 800-1250)" 6.02 0.1 || j_fail "the left master fader changed the right side"
for f in sent mastered undone_master undone_send; do
  j_near "$(rel $f 2 2500-3500)" 0 0.05 || j_fail "the 3 kHz tone's right side changed in $f ($(rel $f 2 2500-3500) dB)"
done
j_note "took ${SECONDS} s"
j_pass
