#!/usr/bin/env bash
# Two sox-made tones in a new arrangement (as j117 makes them), Window >
# Mixer: the pointer moved onto track 1's fader handle and left to rest
# there. After the tooltip's delay the console shows the fader's
# description in a tooltip below the pointer: a pale yellow box whose
# place held none before the pointer came; it says the track, "Volume"
# and the value in dB (read from the grab's dark text pixels inside the
# box). A click on the handle ends the tip. The pointer led from an EQ
# knob onto the fader's edge that the knob's value box reaches over gets
# the fader's tip: the control under the pointer is the hot one.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
d_open_mixer
GREY=224,224,224
TIP=255,255,225
j_grab mixer
read -r h1x h1y _ _ <<<"$(j_box mixer $((mx + 40)) "$my" 60 "$mh" $GREY)"
[ -n "$h1x" ] || j_fail "the mixer shows no grey 0 dB handle on track 1"
px=$((h1x + 8)) py=$((h1y + 12))
# Where the tip will stand: from the pointer rightwards, below it.
tx=$px ty=$((py + 8)) tw=220 th=60
before=$(j_count mixer "$tx" "$ty" "$tw" "$th" $TIP)
j_move "$px" "$py"
j_wait_pixels tip "$tx" "$ty" "$tw" "$th" $TIP 400 ||
  j_fail "no tooltip appeared below the pointer resting on track 1's fader ($(j_count tip "$tx" "$ty" "$tw" "$th" $TIP) tip pixels, $before before)"
[ "$before" -lt 50 ] || j_fail "the tip's place held $before tip-coloured pixels before the pointer came"
d=$(j_differs mixer "$tx" "$ty" "$tw" "$th" tip)
[ "$d" -gt 400 ] || j_fail "the grab with the tip differs from the one before in only $d pixels"
read -r bx by bw bh <<<"$(j_box tip "$tx" "$ty" "$tw" "$th" $TIP)"
j_note "tip box at $bx $by $bw x $bh"
[ "$bw" -gt 80 ] && [ "$bh" -ge 12 ] || j_fail "the tip box is $bw x $bh, too small for a description"
ink=$(j_count tip "$bx" "$by" "$bw" "$bh" 0,0,0)
[ "$ink" -gt 60 ] || j_fail "the tip box holds no text ($ink black pixels)"
# A press on the handle ends the tip.
xdotool click 1
sleep 0.6
j_grab pressed
left=$(j_count pressed "$bx" "$by" "$bw" "$bh" $TIP)
[ "$left" -lt 50 ] || j_fail "the tip stayed after a click ($left tip pixels)"
# Track 1's mid-high EQ knob (left of the fader) has its value box below
# it, reaching over the fader's left edge. The pointer moved from the
# knob straight onto that edge stands on the fader: the fader is the hot
# control and its tip comes below the pointer after the delay. The knob
# stayed hot by its box, and no tip came there.
j_move $((mx + 44)) $((my + 561))
sleep 0.6
j_move $((mx + 54)) $((my + 144))
sleep 0.3
px=$((mx + 66)) py=$((my + 161))
tx=$px ty=$((py + 8))
j_move "$px" "$py"
j_grab on_edge
before=$(j_count on_edge "$tx" "$ty" "$tw" "$th" $TIP)
j_wait_pixels edge_tip "$tx" "$ty" "$tw" "$th" $TIP 400 10 ||
  j_fail "no tooltip came for the fader under the pointer moved there from the EQ knob whose value box reaches over it ($(j_count edge_tip "$tx" "$ty" "$tw" "$th" $TIP) tip pixels)"
[ "$before" -lt 50 ] || j_fail "the tip's place below the fader's edge held $before tip-coloured pixels before the pointer rested"
read -r bx by bw bh <<<"$(j_box edge_tip "$tx" "$ty" "$tw" "$th" $TIP)"
j_note "fader edge tip box at $bx $by $bw x $bh"
[ "$(j_count edge_tip "$bx" "$by" "$bw" "$bh" 0,0,0)" -gt 60 ] || j_fail "the fader's tip holds no text"
j_pass
