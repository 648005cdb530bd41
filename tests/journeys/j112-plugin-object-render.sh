#!/usr/bin/env bash
# The test gain plug-in on an object's slot and a range rendered through a
# plug-in chain. The plug-in lies in the user's VST folder with a default
# bank that doubles its gain. A sox-made mono tone is imported into a new
# arrangement and exported once as it is; all of it in view (A), the object
# clicked, Window > Object effects > "Object effect 4..." opens the
# object's chain editor, titled with its name, where Insert and OK put the
# plug-in on the object: the export is 6.02 dB over the plain one. Then the
# program starts again on a sox-made stereo tone, its middle half marked by
# a drag; Process > Effects > "DirectX plug-Ins..." opens the chain editor
# "DirectX / VST Plug-Ins render.wav" on the chain of destructive
# processing: its installed list offers the plug-in (chosen), Insert puts
# it under the VST header, OK renders the range. The export (K) holds the marked range doubled and the
# rest as it was (sox); Ctrl+Z gives back the file's samples exactly.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
INSERT="270 62" OK="406 299"
# The chain editor captioned `$1`: its rectangle in cx cy cw ch.
chain_editor() {
  j_wait_window "$1" || j_fail "$2 opened no chain editor (windows: $(j_windows))"
  j_settle 0.2 0.8
  read -r cx cy cw ch <<<"$(j_window_rect "$1")"
  j_note "chain editor at $cx $cy $cw $ch"
}
# Insert, a look that a row came under the VST header, OK.
insert_and_ok() {
  j_grab "$1-editor"
  d_chain_at $INSERT
  j_settle 0.1 0.5
  j_grab "$1-inserted"
  local d
  d=$(j_differs "$1-editor" $((cx + 20)) $((cy + 40)) 200 60 "$1-inserted")
  [ "$d" -gt 20 ] || j_fail "Insert put no row into the $1 chain ($d pixels changed)"
  d_chain_at $OK
  j_wait_no_window "$3" || j_fail "OK left the $1 chain editor open"
  j_settle 0.2 1
}

# ---- the plug-in on an object's slot ---------------------------------------------
d_tone_arrangement_exported
# All of the arrangement in view (A), the object clicked.
j_move 500 250
j_key a
j_settle 0.1 0.5
j_click 300 250
j_settle 0.1 0.5
# Window > Object effects (below Track effects): the submenu opens on its
# first entry; the fourth is the object's plug-in chain.
j_click 640 39
j_wait_popup || j_fail "the Window menu did not open"
j_click 650 305
j_settle 0.2 0.6
j_grab object-effects
j_key Down Down Down Return
caption='^tone'
chain_editor "$caption" "Window > Object effects > Object effect 4..."
insert_and_ok object "" "$caption"
d_export_over_plain object 6.02 "with the plug-in on the object's slot"
kill "$J_PID" 2>/dev/null || true
wait "$J_PID" 2>/dev/null || true
J_PID=

# ---- a range rendered through the chain ----------------------------------------
src=$J_FILES/render.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 4 sine 330 vol 0.25
j_start "$src"
j_wait_pixels opened 8 128 740 230 "$J_WAVE_RGB" 5000 || j_fail "the file shows no waveform"
d_mark 0.25 0.75
j_grab marked
j_open_menu p
j_key e
j_key Up Up
j_grab plugin-menu
j_key Return
caption='^DirectX / VST Plug-Ins render'
chain_editor "$caption" "Process > Effects > DirectX plug-Ins..."
insert_and_ok render "" "$caption"
j_grab rendered
rendered=$J_FILES/rendered.wav
d_export "$rendered"
[ "$(j_frames "$rendered")" = "$(j_frames "$src")" ] || j_fail "the export holds $(j_frames "$rendered") frames"
# Inside the marked second to third second the tone is doubled; before
# and after the range every sample is the file's.
inside=$(d_sub "$(d_rms_db "$rendered" 1.2 2.8)" "$(d_rms_db "$src" 1.2 2.8)")
j_note "inside the range: $inside dB over the file"
j_near "$inside" 6.02 0.05 || j_fail "the rendered range is $inside dB over the file, not 6.02"
outside() {
  sox -m -v 1 "$rendered" -v -1 "$src" -n trim "$1" "=$2" stat 2>&1 |
    awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} END {print (m > n ? m : n)}'
}
for span in "0 0.8" "3.2 4"; do
  read -r a b <<<"$span"
  most=$(outside "$a" "$b")
  j_near "$most" 0 0.00002 || j_fail "outside the range ($a-$b s) the export differs from the file by $most"
done
d_undo_check "$src"

j_note "took ${SECONDS} s"
j_pass
