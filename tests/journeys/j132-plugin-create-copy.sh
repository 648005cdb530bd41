#!/usr/bin/env bash
# The "Create Copy" box of the plug-in chain editor decides where an
# object's render goes. The test gain plug-in lies in the user's VST folder
# with a default bank that doubles its gain. A sox-made tone is imported
# into a new arrangement (a hard-disk copy) and exported once as it is; the
# object clicked, Process > Effects > "DirectX plug-Ins..." opens the chain
# editor, Insert puts the plug-in in, Create Copy is offered ticked (on
# screen) and left so, OK renders:
# the object's file is unchanged sample for sample (sox), a new "_FX" file
# beside it holds the tone doubled, and the arrangement's export is
# 6.02 dB over the plain one, its waveform on screen twice as tall. Ctrl+Z takes the object back to its file. The
# editor again, Create Copy clicked clear, OK: now the object's own file is
# doubled in place, no second effect file is made, and the export is again
# 6.02 dB over the plain one.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
INSERT="270 62" OK="406 299" COPY="376 327"
# Pixels of the Create Copy box's inside in grab $1 that are not white:
# none while it is clear, its tick's when it is ticked.
copy_ticks() { echo $((49 - $(j_count "$1" $((cx + 373)) $((cy + 325)) 7 7 255,255,255))); }
samples() { sox "$1" -t raw - | md5sum | awk '{print $1}'; }
fx_files() { find "$J_FILES" "$J_HOME" -name '*_FX*.wav' 2>/dev/null | sort -u; }

d_tone_arrangement_exported
# The object's material: the hard-disk copy the import made.
material=$(find "$J_FILES" "$J_HOME" -name 'tone*.wav' ! -name tone.wav -newer "$J_FILES/tone.wav" 2>/dev/null | head -1)
[ -n "$material" ] || material=$J_FILES/tone.wav
j_note "the object plays $material"
kept=$(samples "$material")
# The object's waveform in track 1's lane above where the editor opens:
# red while selected, blue else.
lane_red() {
  echo $(($(j_count "$1" 130 135 760 200 255,0,0) + $(j_count "$1" 130 135 760 200 129,128,255)))
}
j_move 500 250
j_key a
j_settle 0.2 0.8
j_grab plain-lane
plain_red=$(lane_red plain-lane)
j_note "the plain object's waveform: $plain_red pixels"
[ "$plain_red" -gt 5000 ] || j_fail "the object shows no waveform"
[ -z "$(fx_files)" ] || j_fail "effect files before any render: $(fx_files)"

# Process > Effects > DirectX plug-Ins... on the clicked object; the
# editor's rectangle in cx cy.
render() {
  j_move 500 250
  j_key a
  j_settle 0.1 0.5
  j_click 300 250
  j_settle 0.1 0.5
  j_open_menu p
  j_key e
  j_key Up Up
  j_key Return
  j_wait_window '^DirectX / VST Plug-Ins' || j_fail "$1: no chain editor (windows: $(j_windows))"
  j_settle 0.2 0.8
  read -r cx cy _ _ <<<"$(j_window_rect '^DirectX / VST Plug-Ins')"
}

# ---- Create Copy ticked ------------------------------------------------------------
render ticked
d_chain_at $INSERT
j_settle 0.1 0.5
j_grab copy-editor
# The box comes ticked: the option word of plug-in renders starts with
# every function's copy on, as the processing reads it.
[ "$(copy_ticks copy-editor)" -gt 8 ] || j_fail "the chain editor offers Create Copy clear ($(copy_ticks copy-editor) pixels)"
d_chain_at $OK
j_wait_no_window '^DirectX / VST Plug-Ins' || j_fail "OK left the chain editor open"
j_settle 0.3 1.5
j_grab copy-rendered
# On screen the object now plays the copy: its waveform twice as tall.
copy_red=$(lane_red copy-rendered)
j_note "the copy's waveform: $copy_red pixels"
[ $((copy_red * 10)) -gt $((plain_red * 17)) ] || j_fail "the object's waveform did not grow ($plain_red -> $copy_red)"
[ "$(samples "$material")" = "$kept" ] || j_fail "with Create Copy ticked the object's file changed"
fx=$(fx_files)
[ "$(echo "$fx" | grep -c .)" = 1 ] || j_fail "with Create Copy ticked the effect files are: '$fx'"
j_note "the copy: $fx"
over=$(d_sub "$(d_rms_db "$fx" 1 5)" "$(d_rms_db "$material" 1 5)")
j_near "$over" 6.02 0.05 || j_fail "the copy is $over dB over the object's file, not 6.02"
d_export_over_plain copy 6.02 "the object playing its copy"
j_key ctrl+z
j_settle 0.3 1.5
d_export_over_plain undone 0 "Undo after the copy"

# ---- Create Copy cleared -----------------------------------------------------------
rm -f $fx
render cleared
j_grab again-editor
[ "$(copy_ticks again-editor)" -gt 8 ] || j_fail "the editor forgot the ticked Create Copy"
d_chain_at $COPY
j_settle 0.1 0.4
j_grab again-cleared
[ "$(copy_ticks again-cleared)" -lt 3 ] || j_fail "a click left Create Copy ticked ($(copy_ticks again-cleared) pixels)"
d_chain_at $OK
j_wait_no_window '^DirectX / VST Plug-Ins' || j_fail "OK left the chain editor open"
j_settle 0.3 1.5
j_grab in-place
[ -z "$(fx_files)" ] || j_fail "with Create Copy cleared an effect file was made: $(fx_files)"
over=$(d_sub "$(d_rms_db "$material" 1 5)" "$(d_rms_db "$J_FILES/tone.wav" 1 5)")
j_near "$over" 6.02 0.05 || j_fail "with Create Copy cleared the object's file is $over dB over the tone, not 6.02"
d_export_over_plain inplace 6.02 "the object's file rendered in place"

j_note "took ${SECONDS} s"
j_pass
