#!/usr/bin/env bash
# A sox-made 1 kHz tone on track 2 of a new arrangement, put into surround
# and its panner opened from Window > Surround (as j38 does). The source
# dragged to the left front corner, then dragged again with X held towards
# the right rear corner: X keeps it at the front, so it stops in the right
# front corner (on screen at the field's top) and after OK the export has
# the tone on the right alone. In the panner "2" of the three buttons under
# the output meter goes down and "1" up, and "global speaker settings" is
# ticked. Track 1's panner, opened from its pan knob in Window > Mixer,
# shows that switch ticked too (it is the program's); ticked off there, the
# second track's panner brought to the front shows it off as well, and
# track 1's panner clicked to the front again shows it off.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_on_second_track
d_window_surround_item 345
PANNER='^Surround Editor'
FIELD=18,26,44 RED=230,30,30
# The panners' rectangles, the topmost first.
panner_rects() { j_mapped_windows | awk -F'\t' -v p="$PANNER" '$3 ~ p {print $2}'; }
# Where, in a panner at $1 $2, the buttons "1" .. "3" and the switch stand.
choice_x() { echo $(($1 + 341 + 22 * ($2 - 1))); }
CHOICE_DY=307 SWITCH_DX=20 SWITCH_DY=409
# The ink of the tick inside a panner's switch box: its dark pixels.
ticked() {
  convert "$J_GRABS/$1.png" -crop "8x6+$(($2 + SWITCH_DX - 2))+$(($3 + SWITCH_DY - 1))" +repage -fx "r < 0.2 ? 1 : 0" \
    -format "%[fx:int(w*h*mean + 0.5)]" info:
}
d_window_surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_note "panner at $px $py $pw $ph"
d_panner_source_to_left_front
j_grab corner
read -r cx cy cw ch <<<"$(j_box corner "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$cx" ] || j_fail "the dragged source is not in the field"
# With X held, towards the right rear corner and past it.
xdotool keydown x
sleep 0.3
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2)) mousedown 1
sleep 0.2
for k in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((cx + cw / 2 + (fw + 40) * k / 8)) $((cy + ch / 2 + (fh + 40) * k / 8))
  sleep 0.05
done
xdotool mouseup 1
j_settle 0.15 0.2
xdotool keyup x
sleep 0.5
j_grab across
read -r ax ay aw ah <<<"$(j_box across "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$ax" ] || j_fail "the source dragged with X held is not in the field"
j_note "source at $cx,$cy before, $ax,$ay after the drag with X held"
j_near $((ay + ah / 2 - fy)) 12 2 || j_fail "with X held the source left the front: it stands $((ay + ah / 2 - fy)) pixels down, not 12"
j_near $((fx + fw - ax - aw / 2)) 12 2 || j_fail "with X held the source stands $((fx + fw - ax - aw / 2)) pixels from the right edge, not 12"
# "2" down, then the switch ticked.
j_click "$(choice_x "$px" 2)" $((py + CHOICE_DY))
j_click $((px + SWITCH_DX)) $((py + SWITCH_DY))
j_settle 0.1 0.3
j_grab buttons
for b in 1 2 3; do
  changed=$(j_differs across "$(($(choice_x "$px" "$b") - 9))" $((py + CHOICE_DY - 9)) 18 18 buttons)
  j_note "button $b: $changed pixels changed"
  case $b in
    3) [ "$changed" -eq 0 ] || j_fail "button 3 changed as 2 was pressed" ;;
    *) d_ge "$changed" 10 || j_fail "button $b did not change as 2 was pressed ($changed pixels)" ;;
  esac
done
d_ge "$(ticked buttons "$px" "$py")" 6 || j_fail "global speaker settings is not ticked ($(ticked buttons "$px" "$py") dark pixels)"
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
right=$J_FILES/right.wav
j_click 500 480
d_export "$right"
rl=$(d_rms_db "$right" 2 8 remix 1) rr=$(d_rms_db "$right" 2 8 remix 2)
j_note "after the drag with X held: L $rl R $rr dB"
d_ge "$rr" -40 || j_fail "with the source at the right front the right channel is at $rr dB"
d_ge "$(d_sub "$rr" "$rl")" 40 || j_fail "with the source at the right front the right channel is only $(d_sub "$rr" "$rl") dB above the left"
# Track 1's panner from a right click on its pan knob in the mixer.
d_open_mixer
ox=$((mx + 3 + 40)) oy=$((my + 23))
j_click $((ox + 30)) $((oy + 19)) 3
j_wait_window "$PANNER" || j_fail "a right click on track 1's pan knob opened no panner (windows: $(j_windows))"
j_settle 0.2 0.8
read -r qx qy _ _ <<<"$(panner_rects | head -1)"
j_note "track 1's panner at $qx $qy"
j_grab first
d_ge "$(ticked first "$qx" "$qy")" 6 || j_fail "track 1's panner does not show global speaker settings ticked"
j_click $((qx + SWITCH_DX)) $((qy + SWITCH_DY))
# Track 2's panner again, in front of it.
d_window_surround_item 326
j_settle 0.2 0.8
[ "$(panner_rects | wc -l)" -eq 2 ] || j_fail "two panners are not open ($(panner_rects | tr '\n' '|'))"
read -r px py _ _ <<<"$(panner_rects | head -1)"
[ "$px $py" != "$qx $qy" ] || j_fail "track 2's panner did not open beside track 1's"
j_note "track 2's panner at $px $py"
j_grab second
read -r bx by bw bh <<<"$(j_box second "$fx" "$fy" "$fw" "$fh" $RED)"
j_near "$((bx + bw / 2))" "$((ax + aw / 2))" 2 && j_near "$((by + bh / 2))" "$((ay + ah / 2))" 2 ||
  j_fail "track 2's panner shows its source at $bx,$by, not at the right front $ax,$ay"
[ "$(ticked second "$px" "$py")" -lt 6 ] || j_fail "track 2's panner still shows global speaker settings ticked"
# Track 1's panner clicked to the front by its caption.
j_click $((qx + 200)) $((qy + 8))
j_settle 0.2 0.6
j_grab first_again
changed=$(j_differs second "$qx" $((qy + 300)) 300 150 first_again)
d_ge "$changed" 100 || j_fail "track 1's panner did not come to the front ($changed pixels changed)"
[ "$(ticked first_again "$qx" "$qy")" -lt 6 ] || j_fail "track 1's panner in front shows global speaker settings ticked"
j_note "took ${SECONDS} s"
j_pass
