#!/usr/bin/env bash
# The master section's "Link" button. A sox-made stereo file, 1 kHz on its
# left side and 3 kHz on its right, in a new arrangement: a stereo
# arrangement starts with its master faders linked, the button lit (right
# of "Norm", below the faders). Clicked with the mouse, it goes dark; the
# left master fader dragged 112 pixels down then moves alone: its handle
# turns amber, the right one stays grey at 0 dB, and in the export (sox)
# the left side is 8 dB down while the right keeps its level. Ctrl+Z in the
# arrangement takes the drag back (the export as at first), a second Ctrl+Z
# the click: the button lights again, and the right fader dragged 112
# pixels down now takes the left one along: both sides 8 dB down. Last,
# the tail's "Play/Stop" (its first button) clicked plays the arrangement:
# the master meters light; clicked again it stops and they go dark.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/sides.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 1000 sine 3000 vol 0.5
j_start
d_arrangement_of "$src"
# side FILE N BAND: the RMS level of seconds 3..9 of side N around a tone.
side() { d_rms_db "$J_FILES/$1.wav" 3 9 remix "$2" sinc "$3"; }
left() { side "$1" 1 800-1250; }
right() { side "$1" 2 2500-3500; }
d_export_arrangement plain
j_note "plain: left $(left plain) dB, right $(right plain) dB"
d_ge "$(left plain)" -30 && d_ge "$(right plain)" -30 || j_fail "the plain export lacks a side's tone"
d_mixer_strips
# The master group follows the head (40) and the strip columns (mstrips); its
# faders' columns at 12 and 42, "Norm" at 4, 616 and "Link" at 36, 616.
master=$((mx + 3 + 40 + mstrips)) mtop=$((my + 23))
handle() { j_box "$1" $((master + $2)) "$mtop" 30 520 "$3"; }
LINK="$((master + 36)) $((mtop + 616)) 26 14"
GREY=224,224,224 AMBER=240,160,40
read -r l0x l0y _ _ <<<"$(handle console 5 $GREY)"
read -r r0x r0y _ _ <<<"$(handle console 36 $GREY)"
[ -n "$l0y" ] && [ -n "$r0y" ] || j_fail "the master shows no two grey 0 dB fader handles"
# The button's lit picture is the strip link buttons' (yellow).
lit() { j_count "$1" $LINK 240,200,40; }
j_note "Link lamp: $(lit console) blue pixels"
[ "$(lit console)" -gt 50 ] || j_fail "the master's Link button is not lit in a stereo arrangement"
j_click $((master + 36 + 13)) $((mtop + 616 + 7))
sleep 0.5
j_grab unlinked
[ "$(lit unlinked)" -eq 0 ] || j_fail "a click left the Link button lit"
j_drag $((l0x + 8)) $((l0y + 12)) $((l0x + 8)) $((l0y + 12 + 112))
sleep 0.5
j_grab left_down
read -r _ l1y _ _ <<<"$(handle left_down 5 $AMBER)"
read -r _ r1y _ _ <<<"$(handle left_down 36 $GREY)"
[ "$l1y" = "$((l0y + 112))" ] || j_fail "the left master handle stands at '$l1y', not $((l0y + 112))"
[ "$r1y" = "$r0y" ] || j_fail "unlinked, the right master handle moved with the left (at '$r1y', not $r0y)"
d_export_arrangement left_down
j_note "left down: left $(left left_down) dB, right $(right left_down) dB"
j_near "$(d_sub "$(left left_down)" "$(left plain)")" -8 0.15 || j_fail "the left side changed by $(d_sub "$(left left_down)" "$(left plain)") dB, not -8"
j_near "$(d_sub "$(right left_down)" "$(right plain)")" 0 0.05 || j_fail "the right side changed by $(d_sub "$(right left_down)" "$(right plain)") dB though its fader stayed"
# Ctrl+Z in the arrangement: the drag.
j_click 1000 480
j_key ctrl+z
sleep 1
j_grab undone_drag
read -r _ u1y _ _ <<<"$(handle undone_drag 5 $GREY)"
[ "$u1y" = "$l0y" ] || j_fail "after one Undo the left master handle stands at '$u1y', not at 0 dB ($l0y)"
[ "$(lit undone_drag)" -eq 0 ] || j_fail "one Undo took back the click on Link too"
d_export_arrangement undone_drag
j_near "$(d_sub "$(left undone_drag)" "$(left plain)")" 0 0.05 || j_fail "after Ctrl+Z the left side is $(d_sub "$(left undone_drag)" "$(left plain)") dB off the first export"
# A second Ctrl+Z: the click; linked again, the right fader takes the left.
j_click 1000 480
j_key ctrl+z
sleep 1
j_grab undone_click
[ "$(lit undone_click)" -gt 50 ] || j_fail "after the second Undo the Link button is not lit again"
j_drag $((r0x + 8)) $((r0y + 12)) $((r0x + 8)) $((r0y + 12 + 112))
sleep 0.5
j_grab both_down
read -r _ l2y _ _ <<<"$(handle both_down 5 $AMBER)"
read -r _ r2y _ _ <<<"$(handle both_down 36 $AMBER)"
[ "$r2y" = "$((r0y + 112))" ] || j_fail "the right master handle stands at '$r2y', not $((r0y + 112))"
# The follower's place is worked out from the value: a pixel off at most.
[ -n "$l2y" ] && j_near "$l2y" $((l0y + 112)) 1 ||
  j_fail "linked, the left master handle did not follow the right (at '$l2y', not $((l0y + 112)))"
d_export_arrangement both_down
j_note "both down: left $(left both_down) dB, right $(right both_down) dB"
j_near "$(d_sub "$(left both_down)" "$(left plain)")" -8 0.15 && j_near "$(d_sub "$(right both_down)" "$(right plain)")" -8 0.15 ||
  j_fail "linked, the sides changed by $(d_sub "$(left both_down)" "$(left plain)") / $(d_sub "$(right both_down)" "$(right plain)") dB, not -8 both"
# The tail follows the master (200); "Play/Stop" is its first button.
METERS="$((master + 70)) $((mtop + 50)) 30 470"
j_click $((master + 200 + 4 + 30)) $((mtop + 4 + 7))
sleep 1.5
j_grab playing
d=$(j_differs both_down $METERS playing)
j_note "master meters while Play/Stop plays: $d pixels changed"
[ "$d" -gt 200 ] || j_fail "the tail's Play/Stop did not play (the master meters stayed dark, $d pixels)"
j_click $((master + 200 + 4 + 30)) $((mtop + 4 + 7))
sleep 1.5
j_grab stopped
d=$(j_differs both_down $METERS stopped)
[ "$d" -eq 0 ] || j_fail "a second click on Play/Stop did not stop (the master meters still lit, $d pixels)"
j_note "took ${SECONDS} s"
j_pass
