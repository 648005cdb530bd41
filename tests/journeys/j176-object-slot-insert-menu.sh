#!/usr/bin/env bash
# A VST plug-in put into an audio object's slot by the insert menu of the
# object page, heard, kept with the arrangement and taken out again. The
# test gain plug-in lies in the user's VST folder with a default bank that
# doubles its gain. A sox tone is imported into a new arrangement and
# exported once as it is; the object clicked, Ctrl+O opens its page "Audio
# FX", whose last strip is the object's plug-in slot ("Plug-in"): a click
# on its name button ("No effect") opens the insert menu, "No effect" and
# then "VST FX" with the plug-in, which the keys choose. The name button
# then shows the plug-in, OK closes the page, and the export is 6.02 dB
# over the plain one. Ctrl+S saves the arrangement, File > Exit ends the
# program, and the saved file opened from the command line exports 6.02 dB
# over the tone again; its object page's slot still names the plug-in.
# "No effect" chosen from the same menu takes the plug-in off the object:
# the export is the plain one.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
d_tone_arrangement_exported

# The object page of the arrangement's object; its rectangle in px py.
object_page() {
  j_move 500 250
  j_key a
  j_settle 0.1 0.5
  j_click 300 250
  j_settle 0.1 0.5
  j_key ctrl+o
  j_wait_window '^Audio FX' || j_fail "Ctrl+O opened no object page (windows: $(j_windows))"
  j_settle 0.2 1
  read -r px py pw _ <<<"$(j_window_rect '^Audio FX')"
  j_note "object page at $px $py, $pw wide"
}
# The slot's name button, in the last strip of the page.
NAME_X=884 NAME_Y=58
# The insert menu of the slot's name button, and the keys that choose in
# it: `$1` Down presses, Right when `$2` is set, then Return.
insert_menu_choice() {
  j_click $((px + NAME_X)) $((py + NAME_Y))
  j_wait_popup || j_fail "the plug-in slot's name button opened no insert menu"
  j_settle 0.1 0.4
  j_grab "$3"
  local k
  for ((k = 0; k < $1; ++k)); do j_key Down; done
  [ -z "$2" ] || j_key Right
  sleep 0.3
  j_key Return
  j_wait_no_popup 2>/dev/null || sleep 1
  j_settle 0.2 0.8
}
# Pixels of the name button (and its text) that differ between two grabs.
name_differs() { j_differs "$1" $((px + NAME_X - 26)) $((py + NAME_Y - 8)) 52 16 "$2"; }
close_page() {
  j_click $((px + 640)) $((py + 110))  # OK
  j_wait_no_window '^Audio FX' || j_fail "OK did not close the object page"
  j_settle 0.1 0.5
}

object_page
j_grab page
[ "$pw" -ge 900 ] || j_fail "the object page is $pw wide: no plug-in slot strip after RESAMPLE"
insert_menu_choice 2 right insert-menu
j_grab inserted
d=$(name_differs page inserted)
j_note "the name button changed in $d pixels"
[ "$d" -gt 40 ] || j_fail "the slot's name button shows no plug-in after the choice ($d pixels changed)"
close_page
d_export_over_plain inserted 6.02 "the object's plug-in"

d_save_exit_reopen "$J_FILES/object-plugin.vip" 'object-plugin'
d_export_over_plain reopened 6.02 "the reopened arrangement's object plug-in"
object_page
j_grab reopened-page
d=$(name_differs reopened-page inserted)
[ "$d" -lt 20 ] || j_fail "the reopened object's slot does not name the plug-in ($d pixels differ from the first page's)"
insert_menu_choice 1 "" no-effect-menu
j_grab removed
d=$(name_differs removed page)
[ "$d" -lt 20 ] || j_fail "\"No effect\" left the slot's name button as it was ($d pixels differ from the empty slot's)"
close_page
d_export_over_plain removed 0 "the object without its plug-in"
j_note "took ${SECONDS} s"
j_pass
