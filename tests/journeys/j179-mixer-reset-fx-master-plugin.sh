#!/usr/bin/env bash
# "Reset FX" takes the master's plug-ins out, and Undo gives them back.
# The test gain plug-in lies in the user's VST folder with a default bank
# that sets its gain to 2 (as j54). A sox tone in a new arrangement is
# exported once; Window > Mixer: the master's first slot's menu button,
# "VST FX" and Enter put the plug-in on the master: the slot shows its
# name, lit, and the export is 6.02 dB over the tone. The tail's "Reset FX"
# clicked asks, "Continue": the slot is empty as at the start and the
# export plain. Ctrl+Z in the arrangement brings the plug-in back: the
# slot shows it, lit, and the export is 6.02 dB over again; Ctrl+Y takes
# it out again. Reset FX only switched the plug-in off, its name staying
# in the slot. (The export's click into the console's empty space leaves
# no selection behind that the reset button's click would reach.)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
d_tone_arrangement_exported
d_mixer_strips
master=$((mx + 40 + mstrips))
SLOT0="$((master + 8)) $((my + 42)) 56 14"
# Inside the slot's frame, which shows the focus.
INNER="$((master + 9)) $((my + 43)) 54 12"
LIT=40,112,116
[ "$(d_near console $SLOT0 $LIT)" -lt 50 ] || j_fail "the empty first slot is lit"
d_plugin_from_slot_menu $((master + 76)) $((my + 49))
j_grab inserted
lit=$(d_near inserted $SLOT0 $LIT)
[ "$lit" -gt 300 ] || j_fail "the filled first slot is not lit ($lit pixels)"
d_export_over_plain doubled 6.02 "with the plug-in on the master"
# Reset FX, the 28th button of the tail.
j_click $((ox + mstrips + 200 + 34)) $((oy + 4 + 27 * 16 + 7))
d_dialog '^restorix$'
j_grab question
d_click 73 109
# No window of that name stays: neither the question nor a menu (the
# slot's insert menu popped up here, the slot's click of before still
# being in the console's selection after a click on its empty space).
j_wait_no_window '^restorix$' || j_fail "the reset question or a menu stayed (windows: $(j_windows))"
sleep 0.8
j_grab reset
d=$(j_differs console $INNER reset)
j_note "the first slot after Reset FX: $d pixels differ from the start, $(d_near reset $SLOT0 $LIT) lit"
[ "$d" -lt 20 ] || j_fail "after Reset FX the first slot is not empty as at the start ($d pixels differ): the plug-in stayed"
d_export_over_plain reset 0 "after Reset FX"
j_click 1000 480
j_key ctrl+z
sleep 1.5
j_grab undone
lit=$(d_near undone $SLOT0 $LIT)
d=$(j_differs inserted $INNER undone)
j_note "the first slot after Undo: $lit lit, $d pixels differ from the insert"
[ "$lit" -gt 300 ] && [ "$d" -lt 20 ] || j_fail "after Undo the first slot does not show the plug-in as before the reset ($lit lit, $d differ)"
d_export_over_plain undone 6.02 "after Undo of Reset FX"
j_click 1000 480
j_key ctrl+y
sleep 1.5
j_grab redone
d=$(j_differs console $INNER redone)
[ "$d" -lt 20 ] || j_fail "after Redo the first slot is not empty ($d pixels differ)"
d_export_over_plain redone 0 "after Redo of Reset FX"
j_note "took ${SECONDS} s"
j_pass
