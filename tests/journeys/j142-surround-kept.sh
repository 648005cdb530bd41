#!/usr/bin/env bash
# A surround set-up is kept with the arrangement. A sox-made 1 kHz tone on
# track 2 of a new arrangement, put into surround and its panner opened (as
# j38 does); the source dragged to the left front corner and kept with OK:
# the export has the tone on the left alone. The arrangement saved with
# Ctrl+S, the program ended and started again on the file: the export
# still has the tone on the left alone (the track still plays through the
# panner, its source still in the corner), and the panner opened again
# shows the source where it was dropped.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
vip=$J_FILES/kept.VIP
d_tone_on_second_track
d_window_surround_item 345
PANNER='^Surround Editor'
FIELD=18,26,44 RED=230,30,30
open_panner() {
  d_window_surround_item 326
  j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
  j_settle 0.2 0.8
  read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
  j_note "panner at $px $py $pw $ph"
}
open_panner
d_panner_source_to_left_front
j_grab dropped
read -r dx dy _ _ <<<"$(j_box dropped "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$dx" ] || j_fail "the dragged source is not in the field"
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
rms() { d_rms_db "$1" 2 8 remix "$2"; }
left_alone() {
  local l r
  l=$(rms "$1" 1) r=$(rms "$1" 2)
  j_note "$2: L $l R $r dB"
  d_ge "$l" -40 || j_fail "$2: the left channel is at $l dB"
  d_ge "$(d_sub "$l" "$r")" 40 || j_fail "$2: the left channel is only $(d_sub "$l" "$r") dB above the right"
}
j_click 500 480
d_export "$J_FILES/before.wav"
left_alone "$J_FILES/before.wav" "before the save"
d_save_exit_reopen "$vip" 'kept'
j_grab reopened_arrangement
j_click 500 480
d_export "$J_FILES/after.wav"
left_alone "$J_FILES/after.wav" "after the save and a new start"
# The panner of track 2 again (the cursor put at the start of its lane).
j_click 129 480
open_panner
j_grab reopened
read -r gx gy gw gh <<<"$(j_box reopened "$px" "$py" "$pw" "$ph" $FIELD)"
[ -n "$gx" ] || j_fail "the reopened panner shows no field"
read -r rx ry _ _ <<<"$(j_box reopened "$gx" "$gy" "$gw" "$gh" $RED)"
[ -n "$rx" ] || j_fail "the reopened panner's field shows no red source point"
# The same place within the field (the panner itself may open elsewhere).
[ "$((rx - gx)) $((ry - gy))" = "$((dx - fx)) $((dy - fy))" ] ||
  j_fail "the reopened panner shows the source at $((rx - gx)),$((ry - gy)) in its field, not $((dx - fx)),$((dy - fy))"
j_pass
