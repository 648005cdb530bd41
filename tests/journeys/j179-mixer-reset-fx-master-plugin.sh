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
# After Reset FX and Redo the slot is empty as at the start and the export
# plain; after Undo the slot shows the plug-in, lit, and the export is
# doubled again.
after() {
  local d lit
  if [ "$1" = undone ]; then
    lit=$(d_near undone $SLOT0 $LIT)
    d=$(j_differs inserted $INNER undone)
    j_note "the first slot after Undo: $lit lit, $d pixels differ from the insert"
    [ "$lit" -gt 300 ] && [ "$d" -lt 20 ] || j_fail "after Undo the first slot does not show the plug-in as before the reset ($lit lit, $d differ)"
    d_export_over_plain undone 6.02 "after Undo of Reset FX"
    return
  fi
  d=$(j_differs console $INNER "$1")
  j_note "the first slot after $1: $d pixels differ from the start, $(d_near "$1" $SLOT0 $LIT) lit"
  [ "$d" -lt 20 ] || j_fail "after $1 the first slot is not empty as at the start ($d pixels differ): the plug-in stayed"
  d_export_over_plain "$1" 0 "after $1"
}
d_reset_fx_undo_redo after
j_note "took ${SECONDS} s"
j_pass
