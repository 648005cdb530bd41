#!/usr/bin/env bash
# A new arrangement; Edit > Tracks > "Spur Information..." opens the track
# dialog in its standard layout: its "Standard" and "Full" layout buttons
# stand pressed, "Short" does not. "Short" opens the dialog again in the
# short layout, where only "Short" stands pressed; "Standard" there brings
# the standard layout back with its two buttons pressed again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_start
d_new_arrangement
track_dialog() {
  j_open_menu e
  j_key s Up Return
  d_dialog '^Track Information for track'
}
# Dark pixels along the inner top edge of a button of the dialog (x y w of
# a strip of four rows over the edge, relative to the dialog): a pressed button's edge is dark, a raised one's
# light.
dark_edge() {
  local dx dy
  read -r dx dy _ _ <<<"$D_RECT"
  j_count "$1" $((dx + $2)) $((dy + $3)) "$4" 4 "64,64,64"
}
pressed() { [ "$(dark_edge "$@")" -gt 20 ]; }
# The standard layout's buttons in grab `$1`: "Standard" and "Full"
# pressed, "Short" raised.
standard_buttons() {
  pressed "$1" 22 307 60 || j_fail "\"Standard\" does not stand pressed in the standard layout ($1)"
  pressed "$1" 112 307 60 || j_fail "\"Full\" does not stand pressed in the standard layout ($1)"
  pressed "$1" 205 307 60 && j_fail "\"Short\" stands pressed in the standard layout ($1)"
  return 0
}
# A layout button at x y of the dialog: the dialog opens again in that
# layout, found anew and grabbed as `$3` with the pointer out of the way.
# The layouts differ in size: the old dialog is gone once the rectangle
# under its name is another one.
relayout() {
  local old=$D_RECT i
  d_click "$1" "$2"
  for i in $(seq 50); do
    [ "$(j_window_rect '^Track Information for track')" != "$old" ] && break
    sleep 0.2
  done
  d_dialog '^Track Information for track'
  j_move 1100 700
  j_grab "$3"
  j_note "$3 layout at $D_RECT"
}
track_dialog
j_move 1100 700
j_grab standard
j_note "standard layout at $D_RECT"
standard_buttons standard
relayout 242 316 short
pressed short 205 177 60 || j_fail "\"Short\" does not stand pressed in the short layout"
pressed short 22 177 60 && j_fail "\"Standard\" stands pressed in the short layout"
pressed short 112 177 60 && j_fail "\"Full\" stands pressed in the short layout"
relayout 59 186 standard_again
standard_buttons standard_again
j_key Escape
j_wait_no_window '^Track Information' || j_fail "Escape did not close the track dialog"
j_note "took ${SECONDS} s"
j_pass
