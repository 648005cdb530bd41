#!/usr/bin/env bash
# Two equal 1 kHz tones at a quarter of full scale, on tracks 1 and 2 of a
# new arrangement (imported as j82 does). In the mixer console (Window >
# Mixer), by mouse only:
# - the pair's link button, then track 1's mid-low EQ gain knob dragged to
#   +6 dB: both strips' knobs turn, and the export holds the 1 kHz sum
#   6 dB louder (one track alone would give 3.5 dB);
# - track 1's Phase button turns track 1's tone round. Track 2's tone
#   lands where the range dragged on its lane starts, half a cycle of
#   1 kHz after track 1's, so that the plain sum nearly cancels (some
#   -40 dB); with the phase turned the tones add (30 dB more);
# - Space plays the arrangement from the start: the strips' level meters
#   move, track 2's full-scale half second lights its clip button (track
#   1's stays dark), and a click on it puts the light out while the
#   arrangement plays on; after the stop the meters are dark.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
sox -n -r 44100 -c 1 -b 16 "$J_FILES/low.wav" synth 10 sine 1000 vol 0.25
# Track 2's tone starts with half a second hard at full scale (500 whole
# cycles, so that the rest stands as track 1's tone does).
sox -n -r 44100 -c 1 -b 16 "$J_FILES/burst.wav" synth 0.5 sine 1000 vol 2 2>/dev/null
sox -n -r 44100 -c 1 -b 16 "$J_FILES/rest.wav" synth 9.5 sine 1000 vol 0.25
sox "$J_FILES/burst.wav" "$J_FILES/rest.wav" "$J_FILES/high.wav"
j_start
d_two_tone_arrangement
level() { d_rms_db "$J_FILES/$1.wav" 3 9 sinc 800-1250; }
d_export_arrangement plain
d_mixer_strips
# The link button of the pair stands on the second strip.
j_click $((ox + 60 + 16)) $((oy + 603))
# A press on the knob within the double-click time of this click would be
# the console's double click (the knob toggles to its other value and no
# drag starts): the user lets that time pass first.
sleep 0.4
# Track 1's mid-low gain knob, turned as in j82: 0.65 of its travel.
d_knob_drag $((ox + 10)) $((oy + 170)) "0 -20" "10 -25" "20 -20" "40 -40" "80 -80"
j_grab linked
[ "$(j_differs console $((ox + 60 + 3)) $((oy + 596)) 26 14 linked)" -gt 10 ] || j_fail "the link button did not light"
[ "$(j_differs console "$ox" $((oy + 160)) 24 36 linked)" -gt 10 ] || j_fail "track 1's EQ knob did not turn"
[ "$(j_differs console $((ox + 60)) $((oy + 160)) 24 36 linked)" -gt 10 ] || j_fail "the linked track 2's EQ knob did not turn"
d_export_arrangement linked
j_click $((ox + 31 + 13)) $((oy + 567))
sleep 0.5
j_grab phased
[ "$(j_differs linked $((ox + 31)) $((oy + 560)) 26 14 phased)" -gt 10 ] || j_fail "track 1's Phase button did not light"
d_export_arrangement phased
for f in plain linked phased; do j_note "$f: $(level $f) dB"; done
plain=$(level plain)
d_ge "$plain" -60 || j_fail "the first export lacks the tones ($plain dB)"
j_near "$(d_sub "$(level linked)" "$plain")" 6 0.2 ||
  j_fail "the linked EQ knobs changed the sum by $(d_sub "$(level linked)" "$plain") dB, not +6 (both tracks)"
d_ge "$(d_sub "$(level phased)" "$(level linked)")" 20 ||
  j_fail "track 1's phase button did not turn its tone round ($(level linked) -> $(level phased) dB)"
# Space in the arrangement (its caption clicked, the pointer over its
# visible edge) plays it from the start, as in j45.
j_click 400 88
j_move 820 300
j_key space
sleep 1.5
j_grab clipped
# Inside the clip buttons' edges, where the frame of a clicked control
# does not reach.
clip2() { echo $((ox + 60 + 42)) $((oy + 422)) 14 8; }
[ "$(j_differs phased $(clip2) clipped)" -gt 50 ] || j_fail "track 2's clip button did not light while it clipped"
[ "$(j_differs phased "$((ox + 42))" $((oy + 422)) 14 8 clipped)" -eq 0 ] || j_fail "track 1's clip button lit"
meters1() { echo $((ox + 4)) $((oy + 410)) 14 104; }
[ "$(j_differs phased $(meters1) clipped)" -gt 50 ] || j_fail "track 1's level meters did not move while it played"
j_click $((ox + 60 + 49)) $((oy + 426))
sleep 0.5
j_grab reset
[ "$(j_differs phased $(clip2) reset)" -eq 0 ] || j_fail "a click on the clip button did not put its light out"
j_click 400 88
j_move 820 300
j_key space
sleep 1
j_grab stopped
[ "$(j_differs phased $(meters1) stopped)" -eq 0 ] || j_fail "track 1's level meters did not go dark after the stop"
j_note "took ${SECONDS} s"
j_pass
