#!/usr/bin/env bash
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement (as j37 makes them), exported with K as they are. In
# Window > Mixer track 1's fader handle is dragged 112 pixels down with the
# mouse (-8 dB, one undo step), then turned up three notches of the mouse
# wheel over it: the handle climbs and the export holds the 1 kHz tone
# louder than -8 dB. Each notch is an undo step of its own: Ctrl+Z in the
# arrangement takes back one notch (the handle a notch lower), three take
# back the wheel's moves and no more: the handle stands where the drag left
# it and the export holds the 1 kHz tone 8 dB down again (the drag's step
# stays), the 3 kHz tone as it was throughout.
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
GREY=224,224,224
AMBER=240,160,40
handle() { j_box "$1" $((mx + $2)) "$my" 60 "$mh" "$3"; }
j_grab mixer
read -r h1x h1y _ _ <<<"$(handle mixer 40 $GREY)"
[ -n "$h1x" ] || j_fail "the mixer shows no grey 0 dB handle on track 1"
j_drag $((h1x + 8)) $((h1y + 12)) $((h1x + 8)) $((h1y + 12 + 112))
j_settle 0.1 0.5
j_grab dragged
read -r a1x a1y _ _ <<<"$(handle dragged 40 $AMBER)"
[ "$a1y" = "$((h1y + 112))" ] || j_fail "track 1's dragged handle stands at '$a1y', not $((h1y + 112))"
# Three notches up over the handle the drag left focused.
j_move $((a1x + 7)) $((a1y + 11))
for n in 1 2 3; do xdotool click 4; sleep 0.3; done
sleep 0.5
j_grab wheeled
read -r w1x w1y _ _ <<<"$(handle wheeled 40 $AMBER)"
[ -n "$w1y" ] && [ "$w1y" -lt "$a1y" ] || j_fail "the wheel did not move track 1's handle up (at '$w1y', dragged to $a1y)"
level() { d_rms_db "$J_FILES/$1.wav" 3 9 sinc "$2"; }
j_click 500 480
d_export "$J_FILES/wheeled.wav"
low0=$(d_rms_db "$before" 3 9 sinc 800-1250) high0=$(d_rms_db "$before" 3 9 sinc 2500-3500)
d_ge "$low0" -30 && d_ge "$high0" -30 || j_fail "the first export lacks a tone ($low0, $high0 dB)"
low_w=$(level wheeled 800-1250)
d_ge "$(d_sub "$low_w" "$low0")" -7.5 || j_fail "after the wheel track 1's tone is $(d_sub "$low_w" "$low0") dB, not above -8"
# Ctrl+Z in the arrangement: one notch, then the other two.
j_key ctrl+z
j_settle 0.2 1
j_grab undone_one
read -r _ o1y _ _ <<<"$(handle undone_one 40 $AMBER)"
[ -n "$o1y" ] && [ "$o1y" -gt "$w1y" ] && [ "$o1y" -lt "$a1y" ] ||
  j_fail "one Undo left track 1's handle at '$o1y', not a notch below $w1y (dragged to $a1y)"
j_key ctrl+z
j_key ctrl+z
j_settle 0.2 1
j_grab undone
read -r _ u1y _ _ <<<"$(handle undone 40 $AMBER)"
# The fader shows the volume word the step kept, which lies within a pixel
# of where the mouse let go.
[ -n "$u1y" ] && [ $((u1y - a1y)) -le 1 ] && [ $((a1y - u1y)) -le 1 ] ||
  j_fail "after Undo track 1's handle stands at '$u1y', not where the drag left it ($a1y)"
d_export "$J_FILES/undone.wav"
low_u=$(level undone 800-1250) high_u=$(level undone 2500-3500)
j_note "1 kHz $low0 -> wheel $low_w -> undo $low_u dB; 3 kHz $high0 -> $high_u dB"
j_near "$(d_sub "$low_u" "$low0")" -8 0.1 || j_fail "after Undo track 1's tone is $(d_sub "$low_u" "$low0") dB, not the drag's -8"
j_near "$(d_sub "$high_u" "$high0")" 0 0.05 || j_fail "track 2's tone changed by $(d_sub "$high_u" "$high0") dB"
j_pass
