#!/usr/bin/env bash
# A track's plug-in chain built in the chain editor, saved to a ".plg" file
# and loaded back. Two sox-made tones, 1 kHz on track 1 and 3 kHz on track
# 2 (as j83 makes them), exported once as they are; the test gain plug-in
# lies in the user's VST folder with a default bank that doubles its gain.
# In Window > Mixer a right click on track 1's empty plug-in slot opens the
# track's chain editor: its installed list offers the plug-in (chosen),
# Insert puts it into the track's chain under the Pre and VST headers, and
# Save... writes the chain file: the 49-byte marker, then a "vsdl" list
# whose size runs to the file's end, with the plug-in's "vstx" state. The
# plug-in's row clicked and Delete take it out again (the list is as at
# first); OK closes the editor and the export is plain. The editor opened
# again on the still empty slot, Load... reads the file back: its row is
# there and, after OK, the export holds the 1 kHz tone 6.02 dB louder (the
# default bank's gain, kept in the file); the 3 kHz tone of track 2 stays
# as it was throughout. Before that, a copy of the file whose plug-in
# state is cut short, loaded the same way, is told of in a message and
# leaves the slot empty.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
# The export's tones against the plain ones: 1 kHz by $2 dB, 3 kHz by 0.
heard() {
  d_export_arrangement "$1"
  j_note "$1: 1k $(d_tone_level "$1" 800-1250) 3k $(d_tone_level "$1" 2500-3500)"
  j_near "$(d_sub "$(d_tone_level "$1" 800-1250)" "$low")" "$2" 0.05 ||
    j_fail "$3: track 1's tone changed by $(d_sub "$(d_tone_level "$1" 800-1250)" "$low") dB, not $2"
  j_near "$(d_sub "$(d_tone_level "$1" 2500-3500)" "$high")" 0 0.05 || j_fail "$3: track 2's tone changed"
}
d_open_mixer
ox=$((mx + 3 + 40)) oy=$((my + 23))
open_chain_editor() { d_chain_editor; }
# A place of the editor, from its top left corner.
at() { d_chain_at "$@"; }
INSERT="270 62" DELETE="270 91" LOAD="51 299" SAVE="132 299" OK="406 299"
# The active list's rows (13 pixels each): Pre, VST, then the plug-in.
ROW2="120 84"
# The editor grabbed as `$1`: the pixels of the row under the VST header
# that differ from the editor as it opened (an empty list).
plugin_row() {
  sleep 0.5
  j_grab "$1"
  j_differs chain_editor $((cx + 20)) $((cy + 78)) 200 14 "$1"
}
close_chain_editor() {
  at $OK
  j_wait_no_window '^Plug-ins - Track 1' || j_fail "OK left the chain editor open"
}
open_chain_editor
j_grab chain_editor
at $INSERT
d=$(plugin_row inserted)
[ "$d" -gt 20 ] || j_fail "Insert put no row under the VST header ($d pixels changed)"
at $SAVE
plg=$J_FILES/chain.plg
j_file_dialog '^Name for Effect Set-up file' "$plg" || j_fail "Save... asked for no file name (windows: $(j_windows))"
j_wait_file "$plg" || j_fail "Save... wrote no $plg"
marker=$(head -c 49 "$plg" | od -An -c | tr -d ' \n')
[ "$marker" = 'END_OF_DXFILTERGRAF1234QVRESTARTChunkContainer\0' ] || j_fail "the file does not start with the marker ($marker)"
[ "$(tail -c +50 "$plg" | head -c 4)" = LIST ] && [ "$(tail -c +58 "$plg" | head -c 8)" = vsdlvstx ] ||
  j_fail "no vsdl list with a vstx state after the marker"
size=$(stat -c %s "$plg")
listsize=$(tail -c +54 "$plg" | head -c 4 | od -An -tu4 | tr -d ' ')
[ $((listsize + 8 + 49)) -eq "$size" ] || j_fail "the list's size $listsize does not end at the file's end ($size bytes)"
j_note "chain file: $size bytes"
at $ROW2
at $DELETE
d=$(plugin_row deleted)
[ "$d" -lt 20 ] || j_fail "after Delete the list is not empty as at first ($d pixels differ)"
close_chain_editor
heard deleted 0 "with the plug-in deleted"
# A copy of the file with the plug-in's state cut inside its parameter
# values (the chunk sizes made to fit): the load names the plug-in it could
# not bring back, and the slot stays empty.
cut=$J_FILES/cut.plg
python3 - "$plg" "$cut" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
state = b[49 + 20:49 + 20 + 516 + 56 + 2]
vstx = b"vstx" + struct.pack("<I", len(state)) + state
open(sys.argv[2], "wb").write(b[:49] + b"LIST" + struct.pack("<I", 4 + len(vstx)) + b"vsdl" + vstx)
PY
open_chain_editor
at $LOAD
j_file_dialog '^Name for Effect Set-up file' "$cut" || j_fail "Load... asked for no file (windows: $(j_windows))"
d_dialog '^restorix$'
j_grab cut-told
j_key Return
j_wait_no_window '^restorix$' || j_fail "the message of the cut state stayed (windows: $(j_windows))"
d=$(plugin_row cut-loaded)
[ "$d" -lt 20 ] || j_fail "the cut state left a row under the VST header ($d pixels differ)"
close_chain_editor
open_chain_editor
at $LOAD
j_file_dialog '^Name for Effect Set-up file' "$plg" || j_fail "Load... asked for no file (windows: $(j_windows))"
d=$(plugin_row loaded)
[ "$d" -gt 20 ] || j_fail "Load put no row under the VST header"
close_chain_editor
heard loaded 6.02 "with the chain loaded"
j_note "took ${SECONDS} s"
j_pass
