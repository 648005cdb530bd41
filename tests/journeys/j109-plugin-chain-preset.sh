#!/usr/bin/env bash
# A track's plug-in chain kept as a chain preset and chosen back from the
# chain editor's preset box. Two sox-made tones, 1 kHz on track 1 and 3 kHz
# on track 2 (as j83 makes them), exported once as they are; the test gain
# plug-in lies in the user's VST folder with a default bank that doubles
# its gain. In Window > Mixer a right click on track 1's empty plug-in slot
# opens the chain editor; Insert puts the plug-in into the chain, and
# Save... asks "Name for Effect Set-up file..." in the preset folder
# (fx-preset in the settings folder): the name "Loud" typed alone writes
# fx-preset/Loud.plg, and the preset box shows "Loud". The plug-in's row
# and Delete take it out; in the preset box "Unsaved Plug-In Configuration"
# and then "Loud" chosen by the keys read the preset back: its row is there
# and, after OK, the export holds the 1 kHz tone 6.02 dB louder and the
# 3 kHz tone as it was. Before that, the box's Delete asks "This Pre-set
# will be deleted. are you sure?"; OK removes the preset's file and the
# box falls back to the unsaved entry, the chain left as it is.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
level() { d_tone_level "$@"; }
d_open_mixer
ox=$((mx + 3 + 40)) oy=$((my + 23))
open_chain_editor() { d_chain_editor; }
at() { d_chain_at "$@"; }
INSERT="270 62" DELETE="270 91" SAVE="132 299" OK="406 299" ROW2="120 84"
PRESETS="175 327" DELETE_PRESET="324 328"
open_chain_editor
j_grab chain_editor
at $INSERT
j_settle 0.1 0.5
at $SAVE
dialog='^Name for Effect Set-up file'
j_file_dialog "$dialog" Loud || j_fail "Save... asked for no file name (windows: $(j_windows))"
preset=$RESTORIX_HOME/fx-preset/Loud.plg
j_wait_file "$preset" || j_fail "Save... wrote no $preset (fx-preset: $(ls "$RESTORIX_HOME/fx-preset" 2>&1))"
j_settle 0.2 0.5
j_grab saved
d=$(j_differs chain_editor $((cx + 60)) $((cy + 318)) 220 18 saved)
[ "$d" -gt 20 ] || j_fail "the preset box does not show the saved preset ($d pixels changed)"
at $ROW2
at $DELETE
j_settle 0.1 0.5
j_grab deleted
d=$(j_differs chain_editor $((cx + 20)) $((cy + 78)) 200 14 deleted)
[ "$d" -lt 20 ] || j_fail "after Delete the list is not empty as at first ($d pixels differ)"
# The box: up to the unsaved entry, then down to the preset.
at $PRESETS
j_settle 0.1 0.4
j_key Up Return
j_settle 0.1 0.4
at $PRESETS
j_settle 0.1 0.4
j_key Down Return
j_settle 0.2 0.8
j_grab chosen
d=$(j_differs chain_editor $((cx + 20)) $((cy + 78)) 200 14 chosen)
[ "$d" -gt 20 ] || j_fail "choosing the preset put no row under the VST header ($d pixels changed)"
# The preset's Delete asks first; OK removes the file, and the box falls
# back to the unsaved entry, which leaves the chain as it is.
at $DELETE_PRESET
j_settle 0.2 1

j_grab question
j_key Return
j_settle 0.2 0.8
[ ! -e "$preset" ] || j_fail "the preset's Delete left $preset"
at $OK
j_wait_no_window '^Plug-ins - Track 1' || j_fail "OK left the chain editor open"
d_export_arrangement chosen
j_note "chosen: 1k $(level chosen 800-1250) 3k $(level chosen 2500-3500)"
j_near "$(d_sub "$(level chosen 800-1250)" "$low")" 6.02 0.05 ||
  j_fail "the chosen preset gave track 1's tone $(d_sub "$(level chosen 800-1250)" "$low") dB, not +6.02"
j_near "$(d_sub "$(level chosen 2500-3500)" "$high")" 0 0.05 || j_fail "the preset touched track 2's tone"
j_note "took ${SECONDS} s"
j_pass
