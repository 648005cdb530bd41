#!/usr/bin/env bash
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement, the test gain plug-in in the user's VST folder (its default
# bank doubles); Window > Mixer. A click on track 1's "Out" button, right
# of its meters, opens its output menu: the output devices, the null
# output (where the tracks play) checked. The file output chosen, the
# program says that it plays through one device, and the menu opened
# again has the file output checked. A
# right click on track 1's mute button opens the same routing menu; the
# null output chosen there is checked in it the next time, and the mute
# switch is as it was, while a click on it mutes the track (the export
# loses the 1 kHz tone) and a second one brings it back. Then track 1's
# plug-in slot gets the gain plug-in from its menu button, and the slot
# dragged onto track 2's slot copies it there: the export holds both tones
# 6.02 dB louder than at first, and track 2's slot shows the plug-in.
# (The program plays every track through one device and offers no submix
# buses, so the routing choice itself is seen, not heard.)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
d_mixer_strips
GREY=72,72,72 RED=230,60,60
mute1() { echo $((ox + 3)) $((oy + 578)) 26 14; }
[ "$(j_count console $(mute1) $GREY)" -gt 200 ] || j_fail "track 1's mute button is not a dark button at its place"
# A routing menu opened by `$@` (a click), grabbed as `$menu`; px py its corner.
open_menu() {
  local why=$1
  shift
  "$@"
  j_wait_popup || j_fail "$why opened no menu"
  j_settle 0.1 0.4
  j_grab "$menu"
  read -r px py _ _ <<<"$(j_popup_rect)"
}
# The check mark of row `$1` (19 pixels a row) of the menu grabbed last: a
# black square where an unchecked row shows the menu's grey (212,208,200)
# alone.
checked() { [ "$(j_count "$menu" $((px + 6)) $((py + 3 + ($1 - 1) * 19)) 12 14 212,208,200)" -lt 148 ]; }
expect_checked() {
  checked "$1" || j_fail "$2: row $1 is not checked"
  checked "$3" && j_fail "$2: row $3 is checked too"
  return 0
}
# The message that the program plays through one device, answered (the
# chosen item's menu has closed by then).
limit_message() {
  sleep 0.8
  j_wait_popup 5 || j_fail "no message that the tracks play through one device ($1)"
  j_grab "$1"
  j_key Return
  j_wait_no_popup || j_fail "the device message stayed"
}
out_click() { j_click $((ox + 49)) $((oy + 447)); }
mute_right() { j_click $((ox + 16)) $((oy + 585)) 3; }
menu=out_menu; open_menu "track 1's output button" out_click
expect_checked 1 "track 1's output menu at first" 2
j_key Down Down Return
limit_message limit_to_file
menu=out_menu_again; open_menu "track 1's output button" out_click
expect_checked 2 "after the file output was chosen" 1
j_key Escape
j_wait_no_popup || j_fail "Escape left the output menu open"
menu=mute_menu; open_menu "a right click on track 1's mute button" mute_right
expect_checked 2 "the mute button's routing menu" 1
j_key Down Return
# Both tracks on one device again: nothing to tell.
j_settle 0.2 0.8
j_wait_no_popup || j_fail "the mute button's menu stayed, or a message came"
menu=mute_menu_again; open_menu "a right click on track 1's mute button" mute_right
expect_checked 1 "after the null output was chosen from the mute button's menu" 2
j_key Escape
j_wait_no_popup || j_fail "Escape left the mute button's menu open"
j_settle 0.1 0.3
j_grab after_menus
[ "$(j_count after_menus $(mute1) $GREY)" -gt 200 ] || j_fail "the right clicks switched track 1's mute"
d_export_arrangement routed
# A click on the mute button still mutes; a second one brings the tone back.
j_click $((ox + 16)) $((oy + 585))
j_settle 0.1 0.5
j_grab muted
[ "$(j_count muted $(mute1) $RED)" -gt 200 ] || j_fail "a click on track 1's mute button did not light it"
d_export_arrangement muted
j_click $((ox + 16)) $((oy + 585))
j_settle 0.1 0.5
# Track 1's plug-in slot gets the gain plug-in from its menu button below it.
slot() { echo $((ox + 38 + $1 * 60)) $((oy + 270)) 22 14; }
j_grab before_plugin
[ "$(j_count before_plugin $(mute1) $GREY)" -gt 200 ] || j_fail "a second click did not put track 1's mute out"
d_plugin_from_slot_menu
j_grab plugin
[ "$(j_differs before_plugin $(slot 0) plugin)" -gt 20 ] || j_fail "track 1's slot shows no plug-in after the insert"
# Dragged onto track 2's slot.
xdotool mousemove $((ox + 49)) $((oy + 277)) mousedown 1
sleep 0.3
for x in 55 70 90 105 109; do
  xdotool mousemove $((ox + x)) $((oy + 277))
  sleep 0.1
done
xdotool mouseup 1
j_settle 0.15 0.8
j_grab dropped
[ "$(j_differs plugin $(slot 1) dropped)" -gt 20 ] || j_fail "track 2's slot shows no plug-in after the drop"
# Track 1's slot stays lit (its frame may show the focus).
[ "$(j_count dropped $(slot 0) 40,112,116)" -gt 150 ] || j_fail "track 1's slot is not lit after the drag"
d_export_arrangement dropped
for f in plain routed muted dropped; do j_note "$f: 1k $(d_tone_level $f 800-1250) 3k $(d_tone_level $f 2500-3500)"; done
for band in 800-1250 2500-3500; do
  j_near "$(d_tone_level routed $band)" "$(d_tone_level plain $band)" 0.05 || j_fail "the routing menus changed the export ($band Hz)"
done
d_ge -60 "$(d_tone_level muted 800-1250)" || j_fail "the muted track 1 still sounds its 1 kHz tone"
j_near "$(d_tone_level muted 2500-3500)" "$high" 0.05 || j_fail "track 1's mute changed track 2's tone"
j_near "$(d_sub "$(d_tone_level dropped 800-1250)" "$low")" 6.02 0.05 || j_fail "track 1's plug-in is not heard (+6.02 dB)"
j_near "$(d_sub "$(d_tone_level dropped 2500-3500)" "$high")" 6.02 0.05 ||
  j_fail "the plug-in dragged onto track 2 changed its tone by $(d_sub "$(d_tone_level dropped 2500-3500)" "$high") dB, not +6.02"
j_note "took ${SECONDS} s"
j_pass
