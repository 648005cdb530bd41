#!/usr/bin/env bash
# The tenth stored range by its keys: a 20 s tone opened from the command
# line, a range marked by dragging in its lane and stored with Shift+F10;
# Delete cuts it and K exports the result (the reference), Ctrl+Z brings
# the audio back. A click elsewhere leaves only a cursor; F10 marks the
# stored range again, on screen as it was, and Delete with K then gives
# the reference sample for sample, shorter than the tone by the range.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

LANE="8 100 740 260"  # the ruler and the lane of the file's window
WAVE=129,128,255
src=$J_FILES/tone.wav
# Louder from 10 s, so that a cut shows where it was made.
sox -n -r 44100 -c 2 -b 16 "$J_FILES/quiet.part.wav" synth 10 sine 440 vol 0.1
sox -n -r 44100 -c 2 -b 16 "$J_FILES/loud.part.wav" synth 10 sine 660 vol 0.5
sox "$J_FILES/quiet.part.wav" "$J_FILES/loud.part.wav" "$src"

j_start "$src"
j_wait_pixels opened 8 128 740 230 $WAVE 20000 || j_fail "the file shows no waveform"
j_drag 90 300 180 300
j_move 700 200  # keys go to the window under the pointer; it rests off the range
j_grab marked
j_key shift+F10
# The reference: the range cut and the rest exported, then the cut undone.
export_to() {
  j_key k
  j_wait_dialog || j_fail "K asked for no file name ($2)"
  j_file_dialog_name "$1"
  j_wait_file "$1" || j_fail "K wrote no file ($2)"
  j_wait_no_dialog || j_fail "a dialog stayed after the export ($2)"
}
j_key Delete
# shellcheck disable=SC2086
d=$(j_wait_differs marked $LANE cut more 2000) || j_fail "Delete left the lane as it was ($d pixels differ)"
export_to "$J_FILES/reference.wav" "the range cut"
j_key ctrl+z
# shellcheck disable=SC2086
d=$(j_wait_differs marked $LANE undone less 50) || j_fail "Undo did not bring the marked range back ($d pixels differ)"
# A click elsewhere: a cursor, no range.
j_click 500 300
j_move 700 200
# shellcheck disable=SC2086
d=$(j_wait_differs marked $LANE clicked more 200) || j_fail "the click left the range marked ($d pixels differ)"
j_key F10
# shellcheck disable=SC2086
d=$(j_wait_differs marked $LANE recalled less 50) || j_fail "F10 did not mark the stored range again ($d pixels differ from the marked range)"
j_key Delete
# shellcheck disable=SC2086
d=$(j_wait_differs recalled $LANE cut_again more 2000) || j_fail "Delete after F10 left the lane as it was ($d pixels differ)"
export_to "$J_FILES/recalled.wav" "the recalled range cut"
whole=$(j_frames "$src")
reference=$(j_frames "$J_FILES/reference.wav")
recalled=$(j_frames "$J_FILES/recalled.wav")
j_note "the tone has $whole frames, the cut at the stored range leaves $reference, at the recalled one $recalled"
[ "$reference" -lt "$whole" ] || j_fail "the first Delete cut nothing ($reference of $whole frames)"
[ "$recalled" = "$reference" ] || j_fail "the range F10 marked cuts $((whole - recalled)) frames, the stored one $((whole - reference))"
difference=$(j_diff_rms "$J_FILES/recalled.wav" "$J_FILES/reference.wav")
j_near "$difference" 0 0 || j_fail "the cut at the recalled range differs from the cut at the stored one (RMS $difference)"
j_pass
