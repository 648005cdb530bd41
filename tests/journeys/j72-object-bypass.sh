#!/usr/bin/env bash
# A sox-made stereo object with 1 kHz on the left and 3 kHz on the right in
# a new arrangement, selected by a click. Edit > Objects > Group and lock >
# "Bypass the object effects" clicked: the item shows checked, and the
# export (K) still holds 1 kHz on the left and 3 kHz on the right, sample
# for sample the tone (the switch once swapped the channels instead).
# "Left channel only" from the same menu: the export keeps the left tone
# with its sign and silences the right (it once inverted the left's phase
# and left both sounding). Ctrl+Z twice: the item is unchecked again and
# the export is the tone once more.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 2 "$tone" synth 2 sine 1000 sine 3000 vol 0.25
j_start
d_arrangement_of "$tone"
j_click 300 250
j_settle 0.1 0.5
# The frequency (Hz) of seconds 0.2..1.8 of one channel of an export.
channel_freq() {
  sox "$J_FILES/$1.wav" "$J_FILES/$1-ch$2.wav" remix "$2"
  d_freq "$J_FILES/$1-ch$2.wav" 0.2 1.8
}
near_hz() { awk -v a="$1" -v b="$2" 'BEGIN {d = a - b; if (d < 0) d = -d; exit !(d <= 20)}'; }
d_export "$J_FILES/before.wav"
[ "$(d_samples_md5 "$J_FILES/before.wav")" = "$(d_samples_md5 "$tone")" ] ||
  j_fail "the first export is not the tone"

# Edit > Objects > Group and lock, opened with its letters (as j69 does).
group_menu() {
  j_open_menu e
  j_key b
  j_settle 0.1 0.3
  j_key g
  j_settle 0.1 0.5
  j_grab "$1"
}
close_menus() {
  local i
  for i in 1 2 3; do xdotool key Escape; sleep 0.2; done
  j_wait_no_popup || j_fail "the Edit menu stayed open"
}
# The bypass item's check box.
check_rect="586 920 22 16"
group_menu group_before
j_click 680 928
j_wait_no_popup || j_fail "the Group and lock menu stayed open"
j_settle 0.1 0.5
group_menu group_bypassed
close_menus
d=$(j_differs group_before $check_rect group_bypassed)
[ "$d" -gt 10 ] || j_fail "\"Bypass the object effects\" does not show checked ($d pixels changed)"

d_export "$J_FILES/bypassed.wav"
left=$(channel_freq bypassed 1) right=$(channel_freq bypassed 2)
j_note "bypassed: left $left Hz, right $right Hz"
near_hz "$left" 1000 && near_hz "$right" 3000 ||
  j_fail "after the bypass the left holds $left Hz and the right $right Hz (not 1000 and 3000)"
[ "$(d_samples_md5 "$J_FILES/bypassed.wav")" = "$(d_samples_md5 "$tone")" ] ||
  j_fail "the bypassed object's export is not the tone (RMS $(j_diff_rms "$J_FILES/bypassed.wav" "$tone"))"

# "Left channel only": below the separator and "Both channels".
group_menu group_left
j_click 680 974
j_wait_no_popup || j_fail "the Group and lock menu stayed open"
j_settle 0.1 0.5
d_export "$J_FILES/left.wav"
j_grab left_only
[ "$(d_rms_db "$J_FILES/left.wav" 0.2 1.8 remix 2)" = -999 ] ||
  j_fail "with \"Left channel only\" the right still sounds ($(d_rms_db "$J_FILES/left.wav" 0.2 1.8 remix 2) dB)"
sox "$tone" "$J_FILES/tone-left.wav" remix 1
sox "$J_FILES/left.wav" "$J_FILES/left-left.wav" remix 1
[ "$(d_samples_md5 "$J_FILES/left-left.wav")" = "$(d_samples_md5 "$J_FILES/tone-left.wav")" ] ||
  j_fail "with \"Left channel only\" the left is not the tone's left (RMS $(j_diff_rms "$J_FILES/left-left.wav" "$J_FILES/tone-left.wav"))"

j_move 400 300
j_key ctrl+z
j_settle 0.1 0.5
j_key ctrl+z
j_settle 0.1 0.5
group_menu group_undone
close_menus
d=$(j_differs group_before $check_rect group_undone)
[ "$d" -le 3 ] || j_fail "after Ctrl+Z \"Bypass the object effects\" is still checked ($d pixels differ)"
d_export "$J_FILES/undone.wav"
[ "$(d_samples_md5 "$J_FILES/undone.wav")" = "$(d_samples_md5 "$tone")" ] ||
  j_fail "after Ctrl+Z the export is not the tone (RMS $(j_diff_rms "$J_FILES/undone.wav" "$tone"))"
j_pass
