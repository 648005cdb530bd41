#!/usr/bin/env bash
# The mixer console's master section: a sox-made 1 kHz tone imported with
# Ctrl+I into a new arrangement, Window > Mixer opens the console, whose
# master group shows two faders at 0 dB, two level meters and two peak
# displays at "-100". Space over the arrangement plays: the master meters
# light up while it plays, the peak displays show the tone's -6 dB, and the
# meters go dark again after Space stops it. The left master fader dragged
# 112 pixels down with the mouse (-8 dB, as a strip's fader) takes the right
# one along (a stereo arrangement starts with the master faders linked):
# the export is 8 dB below the one made before.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
sox -n -r 44100 -c 1 -b 16 "$J_FILES/tone.wav" synth 10 sine 1000 vol 0.5
j_start
d_new_arrangement
j_move 500 250
d_import "$J_FILES/tone.wav"
d_open_mixer
j_grab idle
# The master group follows the head (40) and the strip columns (mstrips).
master=$((mx + 40 + mstrips))
METERS="$((master + 74)) $((my + 50)) 24 464"
PEAKS="$((master + 70)) $((my + 530)) 60 40"
GREY=224,224,224
# A fader's column (the client starts 5 pixels into the frame) above its
# value box, whose text is as grey as a handle.
handle() { j_box "$1" $((master + $2)) "$my" 30 500 "$3"; }
read -r h1x h1y _ _ <<<"$(handle idle 5 $GREY)"
read -r h2x h2y _ _ <<<"$(handle idle 36 $GREY)"
[ -n "$h1x" ] && [ -n "$h2x" ] || j_fail "the master group shows no two grey 0 dB fader handles"
j_note "handles at $h1x,$h1y and $h2x,$h2y"
[ "$h1y" = "$h2y" ] || j_fail "the master faders stand at different heights ($h1y, $h2y)"
# Space in the arrangement (its caption clicked, the pointer over its
# visible edge) plays it from the start.
j_click 400 88
j_move 820 300
j_key space
sleep 1.5
j_grab playing
sleep 0.5
j_grab playing2
j_key space
sleep 1
j_grab stopped
d=$(j_differs idle $METERS playing)
j_note "meters: $d pixels changed while playing"
[ "$d" -gt 200 ] || j_fail "the master meters did not light up while playing ($d pixels)"
d=$(j_differs idle $PEAKS playing)
[ "$d" -gt 10 ] || j_fail "the peak displays did not change while playing ($d pixels)"
d=$(j_differs idle $METERS stopped)
[ "$d" -eq 0 ] || j_fail "the master meters did not go dark after the stop ($d pixels)"
# The export at 0 dB, from the arrangement with the mixer open beside it.
up=$J_FILES/up.wav
j_click 500 480
d_export "$up"
# The left master fader 112 pixels down; linked, the right one follows.
j_drag $((h1x + 8)) $((h1y + 12)) $((h1x + 8)) $((h1y + 12 + 112))
j_settle 0.1 0.5
j_grab dragged
read -r _ d1y _ _ <<<"$(handle dragged 5 240,160,40)"
[ "$d1y" = "$((h1y + 112))" ] || j_fail "the left master handle stands at '$d1y', not $((h1y + 112))"
read -r _ d2y _ _ <<<"$(handle dragged 36 240,160,40)"
# The follower's place is worked out from the value, not the pointer: a
# pixel off at most.
[ -n "$d2y" ] && j_near "$d2y" $((h2y + 112)) 1 ||
  j_fail "the right master handle stands at '$d2y', not $((h2y + 112)) with the linked left one"
down=$J_FILES/down.wav
j_click 500 480
d_export "$down"
level_down=$(d_rms_db "$down" 2 8)
level_up=$(d_rms_db "$up" 2 8)
j_note "export at -8 dB: $level_down dB, at 0 dB: $level_up dB"
d_ge "$level_up" -20 || j_fail "the export holds no tone ($level_up dB)"
j_near "$(d_sub "$level_down" "$level_up")" -8 0.1 || j_fail "the master faders changed the export by $(d_sub "$level_down" "$level_up") dB, not -8"
j_note "took ${SECONDS} s"
j_pass
