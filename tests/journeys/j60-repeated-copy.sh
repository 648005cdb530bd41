#!/usr/bin/env bash
# A new arrangement holding a sox-made tone of one second on its first
# track, the object selected by a click. Edit > Objects > "Copy several
# times...": the dialog offers the object's length as the distance; a
# count of 3 and OK, and the export holds the tone four times, one after
# the other without a gap. Ctrl+Z: once again. Edit > Objects > "Move to a
# position..." with 2000 ms typed: the export holds the tone two seconds
# in. Edit > Objects > "Arrange evenly..." after a second copy behind the
# first with a gap: a pause of 250 ms typed, and the copy starts a quarter
# second after the tone's end.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 1 sine 1000 vol 0.5
j_start
# The tone in view and selected by a click; Edit > Objects, and the item
# clicked.
d_arrangement_of "$tone"
j_grab imported
j_click 300 250
j_settle 0.1 0.5
j_grab selected
# The object's tip (light yellow, where the pointer rests) is up; the menu
# opening over the arrangement takes it down.
tip() { j_count "$1" 300 265 165 85 255,255,225; }
[ "$(tip selected)" -gt 3000 ] || j_fail "no tip over the object before the menu ($(tip selected) pixels)"
j_open_menu e
j_key b
j_settle 0.1 0.5
j_grab objects_menu
[ "$(tip objects_menu)" -lt 100 ] || j_fail "the object's tip stays up over the open menu ($(tip objects_menu) pixels)"
j_click 396 654
d_dialog '^Objects multiple Copy'
j_note "dialog at $D_RECT"
j_grab copy_dialog
# The count typed (the field takes it when the focus leaves), then OK.
d_field 152 184 3
j_grab count_typed
d_click 248 231
j_wait_no_window '^Objects multiple Copy' || j_fail "OK did not close the repeated copy"
j_settle 0.1 0.5
# The whole arrangement in view (A): four objects side by side on the first
# track, all selected (red) as the new group, each a quarter of the lane.
j_move 500 250
j_key a
j_settle 0.1 0.5
j_grab copied
for x in 140 335 530 725; do
  red=$(j_count copied "$x" 200 170 90 255,0,0)
  [ "$red" -gt 5000 ] || j_fail "no selected object shows at x $x after the copy ($red red pixels)"
done
d_export "$J_FILES/copied.wav"
for s in 0 1 2 3; do
  on "$J_FILES/copied.wav" "$s.1" "$s.9" || j_fail "the copy export holds no tone in second $s ($(rms "$J_FILES/copied.wav" "$s.1" "$s.9") dB)"
done
off "$J_FILES/copied.wav" 4.1 6 || j_fail "the copy export holds a tone after four seconds"
# The copies join without a gap: the tone does not stop at the seams.
on "$J_FILES/copied.wav" 0.95 1.05 || j_fail "the tone pauses between the source and the first copy"
j_key ctrl+z
j_settle 0.1 0.5
j_grab undone
d_export "$J_FILES/undone.wav"
on "$J_FILES/undone.wav" 0.1 0.9 || j_fail "after Ctrl+Z the tone is gone"
off "$J_FILES/undone.wav" 1.1 4 || j_fail "after Ctrl+Z the copies are still there ($(rms "$J_FILES/undone.wav" 1.1 4) dB)"
# Edit > Objects > "Move to a position...": 2000 ms typed, OK.
j_click 300 250
j_settle 0.1 0.3
d_move_objects_to_ms 2000
j_grab moved
# On screen the object now fills the third quarter of the lane alone.
[ "$(j_count moved 530 200 170 90 255,0,0)" -gt 5000 ] || j_fail "the moved object does not show at two seconds"
[ "$(j_count moved 140 200 170 90 255,0,0)" -lt 100 ] || j_fail "the object still shows at its old place"
d_export "$J_FILES/moved.wav"
off "$J_FILES/moved.wav" 0 1.9 || j_fail "the moved tone still starts before two seconds ($(rms "$J_FILES/moved.wav" 0 1.9) dB)"
on "$J_FILES/moved.wav" 2.1 2.9 || j_fail "the moved tone does not play two seconds in"
off "$J_FILES/moved.wav" 3.1 5 || j_fail "the moved tone plays on after three seconds"
# CD > "Set auto pause length...": the pause between CD tracks, 3000 ms
# typed, is in the settings file at once.
j_open_menu d
j_settle 0.1 0.5
j_grab cd_menu
j_click 541 343
d_dialog '^Set length of pause'
j_grab pause_dialog
d_field 144 72 3000
d_click 248 113
# A click the dialog was not yet ready for (a loaded machine) is given again.
if ! j_wait_no_window '^Set length of pause' 10; then
  d_dialog '^Set length of pause'
  d_click 248 113
  j_wait_no_window '^Set length of pause' || j_fail "OK did not close the pause dialog"
fi
grep -aq '^CDPauseInSamples=132300' "$RESTORIX_HOME/restorix.ini" ||
  j_fail "the pause of 3 s is not in the settings ($(grep -a CDPause "$RESTORIX_HOME/restorix.ini"))"
# One more copy, not grouped (the check cleared), lands right behind the
# moved tone; the copy alone selected by a click, Edit > Objects >
# "Arrange evenly..." with a pause of 500 ms: the copy starts half a
# second after the tone's end.
j_click 600 250
j_settle 0.1 0.3
d_copy_several 1 ungrouped
j_move 500 250
j_key a
j_settle 0.1 0.5
j_click 800 250
j_settle 0.1 0.3
j_grab copy_selected
j_open_menu e
j_key b
j_settle 0.1 0.3
j_click 387 833
d_dialog '^Sets the Length of the pause'
j_grab gap_dialog
d_field 144 72 500
d_click 248 113
j_wait_no_window '^Sets the Length of the pause' || j_fail "OK did not close the gap dialog"
j_settle 0.1 0.5
j_grab arranged
d_export "$J_FILES/arranged.wav"
a=$J_FILES/arranged.wav
on "$a" 2.1 2.9 || j_fail "the tone left its place at two seconds"
off "$a" 3.05 3.45 || j_fail "no pause after the tone ($(rms "$a" 3.05 3.45) dB)"
on "$a" 3.6 4.4 || j_fail "the copy does not start half a second after the tone"
off "$a" 4.6 6 || j_fail "the copy plays on after 4.5 s"
j_note "took ${SECONDS} s"
j_pass
