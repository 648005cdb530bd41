#!/usr/bin/env bash
# A sox-made 1 kHz tone at -6 dBFS in bursts of a second with a second of
# silence after each, imported onto track 2 of a new arrangement (as j88
# does) and put into surround with Window > Surround > "Surround mode".
# Space plays it; while it plays, a right click on track 2's surround
# display in the mixer opens the Surround Editor, whose input and output
# meters (left and right of the field) show green bars in their
# rectangles, the input's reaching the -6 dB mark. Stopped, the bars fall
# to nothing. The editor's surround-reverb "On" switches the second
# track's reverb on: after OK the export carries a reverb tail into the
# silences, where the export before was silent.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_bursts_on_second_track
d_window_surround_item 345
j_note "surround mode chosen (windows: $(j_windows))"
dry=$J_FILES/dry.wav
j_click 500 480
d_export "$dry"
# Space in the arrangement plays it from its start; the mixer opens while
# it plays.
j_click 129 480
j_key space
sleep 0.3
d_open_mixer
ox=$((mx + 3 + 40)) oy=$((my + 23))
dx0=$((ox + 60 + 6)) dy0=$((oy + 2)) dw=48 dh=34
PANNER='^Surround Editor'
j_click $((dx0 + dw / 2)) $((dy0 + dh / 2)) 3
j_wait_window "$PANNER" || j_fail "a right click on the surround display opened no panner (windows: $(j_windows))"
sleep 1
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_note "panner at $px $py $pw $ph"
# The meters' rectangles: the input's 40 x 232 pixels at the window's left,
# the output's 72 x 232 right of the field.
ix=$((px + 7)) iy=$((py + 47)) ox2=$((px + 329)) oy2=$((py + 47))
GREEN=0,192,0
found_in="" found_out=""
for k in 1 2 3 4 5 6; do
  j_grab "playing$k"
  read -r gx gy gw gh <<<"$(j_box "playing$k" "$ix" "$iy" 40 232 $GREEN)"
  [ -n "$gx" ] && found_in="$gx $gy $gw $gh"
  read -r hx hy hw hh <<<"$(j_box "playing$k" "$ox2" "$oy2" 72 232 $GREEN)"
  [ -n "$hx" ] && found_out="$hx $hy $hw $hh"
  [ -n "$found_in" ] && [ -n "$found_out" ] && break
  sleep 0.3
done
[ -n "$found_in" ] || j_fail "while it plays the input meter shows no bar"
[ -n "$found_out" ] || j_fail "while it plays the output meter shows no bar"
read -r gx gy gw gh <<<"$found_in"
j_note "input bars at $gx $gy ${gw}x$gh, output bars at $found_out"
# Two bars, 7 pixels each, 21 apart, and over them the red marks of the
# peak: at -6 dB 173 of the 232 pixels up (the bars themselves fall
# between the timer's readings).
j_near "$gw" 35 1 || j_fail "the input meter's bars span $gw pixels, not two bars 21 apart"
read -r rx ry rw rh <<<"$(j_box "playing$k" "$ix" "$iy" 40 232 255,0,0)"
[ -n "$rx" ] || j_fail "the input meter shows no peak mark"
j_note "input peak mark at $rx $ry ${rw}x$rh"
j_near "$rw" 33 1 || j_fail "the input meter's peak marks span $rw pixels, not both bars"
j_near $((iy + 232 - ry + 1)) 173 3 || j_fail "the input meter's peak mark stands $((iy + 232 - ry + 1)) pixels up, not at the -6 dB tone's 173"
# Surround reverb: "On".
j_click $((px + 485)) $((py + 353))
sleep 0.3
j_grab reverb_on
# Stopped, the bars fall.
j_key space
sleep 2.5
j_grab stopped
[ -z "$(j_box stopped "$ix" "$iy" 40 232 $GREEN)" ] || j_fail "stopped, the input meter still shows a bar"
[ -z "$(j_box stopped "$ox2" "$oy2" 72 232 $GREEN)" ] || j_fail "stopped, the output meter still shows a bar"
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
d_tail_after_burst "$dry" "with surround reverb on"
j_note "took ${SECONDS} s"
j_pass
