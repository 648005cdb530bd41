#!/usr/bin/env bash
# The master's plug-in chain built in the chain editor. The test gain
# plug-in lies in the user's VST folder with a default bank that doubles
# its gain. A sox tone is imported into a new arrangement and exported once
# as it is. In Window > Mixer a right click on the master's plug-in switch
# opens the chain editor "DirectX / VST Plug-Ins Master": its installed
# list offers the plug-in (chosen), Insert puts it into the master's chain
# under the Pre and VST headers, and OK closes the editor. The master's
# first plug-in slot then shows the plug-in, and the export is 6.02 dB
# above the plain one. Opened again, the plug-in's row clicked and Delete
# take it out: after OK the slot is empty and the export plain again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
d_tone_arrangement_exported
d_open_mixer
# The master group follows the head (40) and the strip columns (mstrips): its
# plug-in switch at the top, the first slot below it (as j54 finds them).
master=$((mx + 40 + mstrips))
SLOT0="$((master + 8)) $((my + 42)) 56 14"
j_grab console
caption='^DirectX / VST Plug-Ins Master'
open_chain_editor() { d_master_chain_editor; }
at() { j_click $((cx + $1)) $((cy + $2)); }
INSERT="270 62" DELETE="270 91" OK="406 299" ROW2="120 84"
open_chain_editor
j_grab chain_editor
at $INSERT
j_settle 0.1 0.5
j_grab inserted
d=$(j_differs chain_editor $((cx + 20)) $((cy + 78)) 200 14 inserted)
[ "$d" -gt 20 ] || j_fail "Insert put no row under the VST header ($d pixels changed)"
at $OK
j_wait_no_window "$caption" || j_fail "OK left the chain editor open"
j_settle 0.1 0.5
j_grab filled
d=$(j_differs console $SLOT0 filled)
[ "$d" -gt 20 ] || j_fail "the master's first slot shows no plug-in after the chain editor ($d pixels changed)"
d_export_over_plain doubled 6.02 "with the plug-in inserted in the master's chain"
open_chain_editor
at $ROW2
at $DELETE
j_settle 0.1 0.5
at $OK
j_wait_no_window "$caption" || j_fail "OK left the chain editor open"
j_settle 0.1 0.5
j_grab emptied
d=$(j_differs console $SLOT0 emptied)
[ "$d" -lt 20 ] || j_fail "after Delete the master's first slot is not empty as at first ($d pixels differ)"
d_export_over_plain deleted 0 "with the plug-in deleted from the master's chain"
j_note "took ${SECONDS} s"
j_pass
