#!/usr/bin/env bash
# Solo in the master's plug-in chain editor. The test gain plug-in lies in
# the user's VST folder with a default bank that doubles its gain; a sox
# tone is imported into a new arrangement and exported once as it is. In
# Window > Mixer a right click on the master's plug-in switch opens the
# chain editor "DirectX / VST Plug-Ins Master": Insert twice puts the
# plug-in into the master's chain two times (rows 2 and 3) and the export
# is 12.04 dB over the plain one. Each step below opens the editor again,
# clicks a row and a button, closes it with OK and exports:
#   - Solo on the second plug-in: the first is bypassed (its row shows it
#     off) and the export is 6.02 dB over the plain one;
#   - Mute on the bypassed first plug-in while the second is solo changes
#     nothing: still 6.02 dB;
#   - Solo on the solo plug-in ends solo: both are heard, 12.04 dB again,
#     and the first row shows it on as at first.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
d_tone_arrangement_exported
d_open_mixer
# The master group follows the head (40) and the strip columns (mstrips): its
# plug-in switch at the top (as j108 finds it).
master=$((mx + 40 + mstrips))
caption='^DirectX / VST Plug-Ins Master'
open_chain_editor() { d_master_chain_editor; }
at() { j_click $((cx + $1)) $((cy + $2)); }
close_chain_editor() { d_chain_editor_ok "$OK"; }
# The active list's rows are 13 pixels high: Pre, VST, then the plug-ins.
INSERT="270 62" MUTE="270 120" SOLO="270 252" OK="406 299" ROW2="120 84" ROW3="120 97"
# The text of the first plug-in's row (it starts "(off)" while the plug-in
# is bypassed), inside the focus frame a selected row gets.
row2() { echo "$((cx + 17)) $((cy + 81)) 150 7"; }
open_chain_editor
at $INSERT
j_settle 0.1 0.5
at $INSERT
j_settle 0.1 0.5
j_grab both_on
close_chain_editor
d_export_over_plain both 12.04 "with the plug-in twice in the master's chain"

open_chain_editor
at $ROW3
at $SOLO
j_settle 0.1 0.5
j_grab solo
d=$(j_differs both_on $(row2) solo)
j_note "Solo changed $d pixels of the first plug-in's row"
[ "$d" -gt 20 ] || j_fail "Solo on the second plug-in left the first one's row as it was ($d pixels changed)"
close_chain_editor
d_export_over_plain solo 6.02 "with the second plug-in solo"

open_chain_editor
at $ROW2
j_settle 0.1 0.3
j_grab before_mute
at $MUTE
j_settle 0.1 0.5
j_grab muted_while_solo
d=$(j_differs before_mute $(row2) muted_while_solo)
[ "$d" -lt 20 ] || j_fail "Mute on a plug-in while another is solo changed its row ($d pixels)"
close_chain_editor
d_export_over_plain muted_while_solo 6.02 "after Mute on the first plug-in while the second is solo"

open_chain_editor
at $ROW3
at $SOLO
j_settle 0.1 0.5
j_grab solo_ended
d=$(j_differs both_on $(row2) solo_ended)
[ "$d" -lt 20 ] || j_fail "with solo ended the first plug-in's row does not show it on ($d pixels differ)"
close_chain_editor
d_export_over_plain solo_ended 12.04 "with solo ended"
j_note "took ${SECONDS} s"
j_pass
