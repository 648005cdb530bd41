#!/usr/bin/env bash
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement (imported as j37 does), track 2 made the AUX bus with a click
# on its header and Window > Surround > AUX Bus, and the arrangement
# exported with K after each change made by mouse in the mixer console
# (Window > Mixer): track 1's pan knob dragged left of its centre points
# left (a fifth of its travel), which leaves the 1 kHz tone's left side as
# it was and takes its right side 8 dB down; track 1's first AUX knob turned
# round to its top (unity) lights the send button and adds the whole tone to
# the bus (the send comes before the fader and the pan), the 3 kHz tone as
# it was; track 2's mute button, lit red, silences the bus: its 3 kHz tone
# and what track 1 sends it. Ctrl+Z in the arrangement takes the mute back:
# the button is dark and the export is the one with the send again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
d_second_track_aux_bus
# The exports, from the arrangement (a click in track 2's lane right of the
# console): RMS of seconds 3..9 of one channel around each tone.
level() { d_rms_db "$J_FILES/$1.wav" 3 9 remix "$2" sinc "$3"; }
d_export_arrangement plain
d_mixer_strips
GREY=72,72,72 RED=230,60,60 BLUE=70,130,240
mute2() { echo $((ox + 60 + 3)) $((oy + 578)) 26 14; }
send1() { echo $((ox + 33)) $((oy + 541)) 20 12; }
[ "$(j_count console $(mute2) $GREY)" -gt 200 ] || j_fail "track 2's mute button is not a dark button at its place"
[ "$(j_count console $(send1) $GREY)" -gt 100 ] || j_fail "track 1's send button is not dark at first"
# A knob follows the pointer's angle round its centre: from the lower left
# (nothing) over the top (half its travel) to the lower right. Track 1's
# pan knob, dragged left of its centre, points left: a fifth of its travel,
# the right side 8 dB down (40 % of the level).
j_drag $((ox + 30)) $((oy + 14)) $((ox + 30 - 50)) $((oy + 14))
j_settle 0.1 0.5
j_grab panned
[ "$(j_differs console $((ox + 19)) $((oy + 4)) 22 22 panned)" -gt 4 ] || j_fail "track 1's pan knob did not turn"
d_export_arrangement panned
# Track 1's first AUX knob turned from its bottom over the left to the
# top: half its travel, unity.
d_knob_drag $((ox + 4 + 10)) $((oy + 536 + 10)) "-15 15" "-20 0" "-14 -14" "0 -20" "0 -30"
j_grab sent
[ "$(j_count sent $(send1) $BLUE)" -gt 100 ] || j_fail "track 1's send button did not light when the send found the bus"
d_export_arrangement sent
# Track 2's mute button.
j_click $((ox + 60 + 16)) $((oy + 585))
j_settle 0.1 0.5
j_grab muted
[ "$(j_count muted $(mute2) $RED)" -gt 200 ] || j_fail "track 2's mute button did not light red"
d_export_arrangement muted
# Ctrl+Z in the arrangement takes the mute back.
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab unmuted
[ "$(j_count unmuted $(mute2) $GREY)" -gt 200 ] || j_fail "after Undo track 2's mute button is not dark again"
d_export_arrangement unmuted
for f in plain panned sent muted unmuted; do
  j_note "$f: 1k L $(level $f 1 800-1250) R $(level $f 2 800-1250), 3k L $(level $f 1 2500-3500) R $(level $f 2 2500-3500)"
done
both() { d_rms_db "$J_FILES/$1.wav" 3 9 remix 1,2 sinc "$2"; }
low_l=$(level plain 1 800-1250) low_r=$(level plain 2 800-1250) high=$(both plain 2500-3500)
d_ge "$low_l" -30 && d_ge "$high" -30 || j_fail "the first export lacks a tone"
j_near "$(d_sub "$(level panned 1 800-1250)" "$low_l")" 0 0.1 || j_fail "the pan changed the 1 kHz tone's left side"
j_near "$(d_sub "$(level panned 2 800-1250)" "$low_r")" -7.96 0.2 || j_fail "the pan did not take the 1 kHz tone's right side 8 dB down"
# The send, before the fader and the pan, brings the whole 1 kHz tone to the
# centred bus: the left side doubles (+6 dB), the right one goes from 0.4 to
# 1.4 of the level (+10.9 dB).
j_near "$(d_sub "$(level sent 1 800-1250)" "$(level panned 1 800-1250)")" 6.02 0.1 ||
  j_fail "the AUX send did not double the 1 kHz tone's left side"
j_near "$(d_sub "$(level sent 2 800-1250)" "$(level panned 2 800-1250)")" 10.88 0.15 ||
  j_fail "the AUX send did not add the whole 1 kHz tone to its right side"
j_near "$(d_sub "$(both sent 2500-3500)" "$high")" 0 0.05 || j_fail "the AUX send changed the 3 kHz tone"
d_ge -60 "$(both muted 2500-3500)" || j_fail "the muted bus still sounds its 3 kHz tone"
for side in 1 2; do
  j_near "$(d_sub "$(level muted $side 800-1250)" "$(level panned $side 800-1250)")" 0 0.05 ||
    j_fail "the muted bus still sounds what track 1 sends it (side $side)"
  j_near "$(d_sub "$(level unmuted $side 800-1250)" "$(level sent $side 800-1250)")" 0 0.05 ||
    j_fail "after Undo the 1 kHz tone is not as the send had it (side $side)"
done
j_near "$(d_sub "$(both unmuted 2500-3500)" "$high")" 0 0.05 || j_fail "after Undo the 3 kHz tone is not back"
j_note "took ${SECONDS} s"
j_pass
