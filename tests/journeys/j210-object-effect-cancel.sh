#!/usr/bin/env bash
# An object effect whose editor is left without a change keeps the object
# playing. A sox-made mono tone is imported into a new arrangement and
# exported once as it is; all of it in view (A), the object clicked,
# Window > Object effects > "Object effect 8..." is chosen twice, the
# object's stereo enhancer it shows left with Escape each time. The program is still there, the export
# (K) holds the tone as loud as before, and a third choice of the item and
# a second export run as well. (Leaving the editor once freed the effect
# the object's chain still played: the next export or choice read freed
# memory and the program went down.)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_arrangement_exported
j_move 500 250
j_key a
j_settle 0.1 0.5
j_click 300 250
j_settle 0.1 0.5
# Window > Object effects (below Track effects): the submenu opens on its
# first entry; the eighth is "Object effect 8...". Its editor is left with
# Escape.
object_effect_8() {
  j_click 640 39
  j_wait_popup || j_fail "the Window menu did not open"
  j_click 650 305
  j_settle 0.2 0.6
  j_grab "effects-$1"
  j_key Down Down Down Down Down Down Down Return
  j_wait_no_popup || j_fail "the Object effects menu stayed open"
  j_settle 0.3 1
  j_grab "chosen-$1"
  xdotool key Escape
  j_settle 0.3 1
  kill -0 "$J_PID" 2>/dev/null || j_fail "the program went down after \"Object effect 8...\" ($1)"
}
object_effect_8 first
object_effect_8 second
d_export_over_plain left 0 "after the object's effect editor was left"
kill -0 "$J_PID" 2>/dev/null || j_fail "the program went down in the export"
object_effect_8 third
d_export_over_plain again 0 "after the third choice"
j_pass
