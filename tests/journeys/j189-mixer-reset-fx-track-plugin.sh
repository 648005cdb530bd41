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
# Reset FX, the 28th button of the tail.
j_click $((ox + mstrips + 200 + 34)) $((oy + 4 + 27 * 16 + 7))
d_dialog '^restorix$'
j_grab question
d_click 73 109
j_wait_no_window '^restorix$' || j_fail "the reset question or a menu stayed (windows: $(j_windows))"
sleep 0.8
j_grab reset
d=$(j_differs console $SLOT reset)
j_note "the slot after Reset FX: $d pixels differ from the start"
[ "$d" -lt 20 ] || j_fail "after Reset FX the track's slot is not empty as at the start ($d pixels differ): the plug-in stayed"
d_export_over_plain reset 0 "after Reset FX"
j_click 1000 480
j_key ctrl+z
sleep 1.5
j_grab undone
d=$(j_differs inserted $SLOT undone)
j_note "the slot after Undo: $d pixels differ from the insert"
[ "$d" -lt 20 ] || j_fail "after Undo the track's slot does not show the plug-in as before the reset ($d pixels differ)"
d_export_over_plain undone 6.02 "after Undo of Reset FX"
j_click 1000 480
j_key ctrl+y
sleep 1.5
j_grab redone
d=$(j_differs console $SLOT redone)
[ "$d" -lt 20 ] || j_fail "after Redo the track's slot is not empty ($d pixels differ)"
d_export_over_plain redone 0 "after Redo of Reset FX"
j_note "took ${SECONDS} s"
j_pass
