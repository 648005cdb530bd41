#!/usr/bin/env bash
# The file output chosen in the play parameters (P, its device list by
# mouse, OK) is still chosen after File > Exit and a new start: the
# settings file keeps it as "PlayDevice", and the play parameters opened
# again show "File output" in the device list as the first run left it,
# not the null output the list shows at a first start.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
# The device list of the play parameters, as a grab of its own.
combo() {
  local dx dy
  read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
  j_grab "$1-screen"
  convert "$J_GRABS/$1-screen.png" -crop "200x22+$((dx + 8))+$((dy + 60))" +repage "$J_GRABS/$1.png"
}
open_play_parameters() {
  j_move 700 300
  j_key p
  j_wait_window '^Play parameters' || j_fail "P opened no play parameters"
  j_settle 0.2 1
}
j_start
open_play_parameters
combo default
read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
j_click $((dx + 213)) $((dy + 71))   # the device list's arrow
j_click $((dx + 50)) $((dy + 102))   # its second entry, "File output"
j_click $((dx + 321)) $((dy + 361))  # OK
j_wait_no_window '^Play parameters' || j_fail "OK did not close the play parameters"
# Opened again in this run, the list shows the choice as a start should.
open_play_parameters
combo chosen
read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
j_click $((dx + 321)) $((dy + 361))  # OK
j_wait_no_window '^Play parameters' || j_fail "OK did not close the play parameters"
j_exit_through_menu || j_fail "File > Exit did not end the program"
ini=$RESTORIX_HOME/restorix.ini
tr -d '\r' <"$ini" | grep -qx 'PlayDevice=1' || j_fail "the settings file keeps no PlayDevice=1 ($(tr -d '\r' <"$ini" | grep -c . ) lines)"
differs=$(compare -metric AE "$J_GRABS/default.png" "$J_GRABS/chosen.png" null: 2>&1 | awk '{print int($1)}' || true)
[ "${differs:-0}" -gt 20 ] || j_fail "choosing the file output changed nothing in the device list ($differs pixels)"

j_start
open_play_parameters
combo reopened
left=$(compare -metric AE "$J_GRABS/chosen.png" "$J_GRABS/reopened.png" null: 2>&1 | awk '{print int($1)}' || true)
j_note "the device list differs from the chosen one in $left pixels, the chosen from the default in $differs"
[ "${left:-999}" -le 10 ] || j_fail "after the new start the device list does not show the file output ($left pixels differ)"
j_pass
