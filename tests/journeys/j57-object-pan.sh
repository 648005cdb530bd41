#!/usr/bin/env bash
# A sox-made stereo tone imported with Ctrl+I into a new arrangement (as
# j50 does), the object selected by a click and its menu opened with the
# right mouse button: "Pan settings..." (its letter P) opens the object's
# pan settings. -6 typed into the left value field in the balance mode and
# OK: the export keeps the tone's left side and takes its right side down
# by the balance law's figure, 20 log10(1 - 16344/32768) = -6.02 dB, and the
# object's label tags the placement. Ctrl+Z gives the centred tone back.
# Set once more, Ctrl+S saves the arrangement; File > Exit, and restorix
# started again on the saved file exports the panned tone again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
vip=$J_FILES/panned.VIP
sox -n -r 44100 -c 2 -b 16 "$tone" synth 6 sine 1000 vol 0.25
j_start
d_new_arrangement
j_move 500 250
d_import "$tone"
# The whole project in view (A): the tone from x 128 on the first track.
j_move 400 200
j_key a
j_wait_pixels imported 200 170 400 80 "$J_WAVE_RGB" 4000 || j_fail "the tone shows no object"
# The exports, the pointer in the arrangement: RMS of seconds 1..5 of one side.
export_now() { d_export "$J_FILES/$1.wav"; }
side() { d_rms_db "$J_FILES/$1.wav" 1 5 remix "$2"; }
export_now centred

# The object's menu: a click selects it, the right button opens its menu.
open_pan_settings() {
  j_click 300 200
  j_click 300 200 3
  j_wait_popup || j_fail "the object's menu did not open"
  j_grab object_menu
  j_key p
  j_wait_no_popup || j_fail "the object's menu stayed"
  d_dialog '^Object Editor - Pan Settings'
}
# The left value typed: Tab from the mode buttons to its field.
set_pan() {
  open_pan_settings
  j_grab "$1"
  j_key Tab
  xdotool key ctrl+a
  j_type "-6"
  j_key Tab
  j_settle 0.1 0.5
  j_grab "$1-typed"
  # The left field (x 165..257, y 108..132 of the dialog) now reads "R -6.0".
  local dx dy d
  read -r dx dy _ _ <<<"$D_RECT"
  d=$(j_differs "$1" $((dx + 165)) $((dy + 108)) 92 24 "$1-typed")
  [ "$d" -gt 30 ] || j_fail "the left field does not show the typed value ($d pixels changed)"
  j_key Return
  j_wait_no_window '^Object Editor - Pan Settings' || j_fail "OK did not close the pan settings"
  j_settle 0.1 0.5
}
set_pan dialog
j_grab panned
export_now panned
j_move 400 300
j_key ctrl+z
j_settle 0.2 1
# The label's "Pan" tag after the name (x 186..236, y 346..362) goes with it.
d=$(j_wait_differs panned 186 346 50 16 undone more 20) || j_fail "the object's label kept its pan tag after Ctrl+Z ($d pixels)"
export_now undone
set_pan again
d_save_exit_reopen "$vip" 'panned'
j_grab reopened
export_now reopened

law=$(awk 'BEGIN {printf "%.3f", 20 * log(1 - 16344 / 32768) / log(10)}')
for f in centred panned undone reopened; do j_note "$f: L $(side $f 1) R $(side $f 2)"; done
d_ge "$(side centred 1)" -20 || j_fail "the first export holds no tone"
j_near "$(d_sub "$(side centred 2)" "$(side centred 1)")" 0 0.05 || j_fail "the imported tone is not centred"
for f in panned reopened; do
  j_near "$(d_sub "$(side $f 1)" "$(side centred 1)")" 0 0.05 || j_fail "the $f export changed the left side"
  j_near "$(d_sub "$(side $f 2)" "$(side centred 2)")" "$law" 0.05 ||
    j_fail "the $f export's right side is not $law dB down: $(d_sub "$(side $f 2)" "$(side centred 2)")"
done
j_near "$(d_sub "$(side undone 2)" "$(side centred 2)")" 0 0.05 || j_fail "Ctrl+Z did not centre the tone again"
j_note "took ${SECONDS} s"
j_pass
