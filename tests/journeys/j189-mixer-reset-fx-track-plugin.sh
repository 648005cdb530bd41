#!/usr/bin/env bash
# "Reset FX" takes a track's plug-ins out, and Undo gives them back. The
# test gain plug-in lies in the user's VST folder with a default bank that
# sets its gain to 2. A sox tone in a new arrangement is exported once;
# Window > Mixer: track 1's slot menu button, "VST FX" and Enter put the
# plug-in on the track: the slot shows its name and the export is 6.02 dB
# over the tone. The tail's "Reset FX" clicked asks, "Continue": the slot
# is empty as at the start and the export plain. Ctrl+Z in the arrangement
# brings the plug-in back: the slot shows it as before and the export is
# 6.02 dB over again; Ctrl+Y takes it out again. Reset FX only switched
# the track's plug-in off, its name staying in the slot.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
d_tone_arrangement_exported
d_mixer_strips
# Track 1's slot, above its menu button.
SLOT="$((ox + 10)) $((oy + 270)) 78 14"
d_plugin_from_slot_menu
j_grab inserted
d=$(j_differs console $SLOT inserted)
j_note "the slot with the plug-in: $d pixels differ from the empty one"
[ "$d" -gt 40 ] || j_fail "the slot does not show the inserted plug-in ($d pixels differ)"
d_export_over_plain doubled 6.02 "with the plug-in on the track"
# After Reset FX and Redo the slot is empty as at the start and the export
# plain; after Undo the slot and the export are as with the plug-in.
after() {
  local d
  if [ "$1" = undone ]; then
    d=$(j_differs inserted $SLOT undone)
    j_note "the slot after Undo: $d pixels differ from the insert"
    [ "$d" -lt 20 ] || j_fail "after Undo the track's slot does not show the plug-in as before the reset ($d pixels differ)"
    d_export_over_plain undone 6.02 "after Undo of Reset FX"
    return
  fi
  d=$(j_differs console $SLOT "$1")
  j_note "the slot after $1: $d pixels differ from the start"
  [ "$d" -lt 20 ] || j_fail "after $1 the track's slot is not empty as at the start ($d pixels differ): the plug-in stayed"
  d_export_over_plain "$1" 0 "after $1"
}
d_reset_fx_undo_redo after
j_note "took ${SECONDS} s"
j_pass
