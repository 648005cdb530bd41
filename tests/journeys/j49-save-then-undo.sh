#!/usr/bin/env bash
# A stretch that makes the file longer, saved with Ctrl+S: the file on
# disk holds the stretched sound, sample for sample as the window's export
# had it. Ctrl+Z afterwards does nothing, since the save
# started the history again on what the file holds: the window, its
# export and the file keep the stretched sound and length (no sound of the
# old file at the new file's positions), and the toolbar's Undo button is
# greyed from the save on.
# Before the save, Ctrl+Z gives back the file's samples and Ctrl+Y the
# stretched ones.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/take.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/a.wav" synth 3 sine 440 vol 0.25
sox -n -r 44100 -c 2 -b 16 "$J_FILES/b.wav" synth 1 sine 880 vol 0.25
sox "$J_FILES/a.wav" "$J_FILES/b.wav" "$src"
rm -f "$J_FILES/a.wav" "$J_FILES/b.wav"
cp "$src" "$J_FILES/original.wav"
# The RMS of the difference of two files of one length, "length" when the
# lengths differ.
same() {
  [ "$(j_frames "$1")" = "$(j_frames "$2")" ] || { echo length; return; }
  j_diff_rms "$1" "$2"
}
d_open "$src"
d_menu p r
d_dialog '^Resampling / Time Stretching / Pitch Shifting'
d_field 130 70 1.25
j_grab typed
d_click 444 316
j_wait_no_window '^Resampling / Time' || j_fail "OK did not close the dialog"
j_settle 0.2 1
j_grab stretched
stretched=$J_FILES/stretched.wav
d_export "$stretched"
frames=$(j_frames "$stretched")
j_note "$frames frames stretched, 220500 expected"
j_near "$frames" 220500 2 || j_fail "the stretched file has $frames frames, not 220500"
# Before the save: Undo gives the file back, Redo the stretch.
d_undo_check "$J_FILES/original.wav"
j_move 400 300
j_key ctrl+y
j_settle 0.1 0.5
d_export "$J_FILES/redone.wav"
[ "$(same "$J_FILES/redone.wav" "$stretched")" = 0.000000 ] ||
  j_fail "after Redo the export differs from the stretch ($(same "$J_FILES/redone.wav" "$stretched"))"
# The grey of the toolbar's Undo arrow: drawn so when Undo cannot go
# back, black when it can.
undo_grey() { j_count "$1" 80 52 18 16 128,128,128; }
[ "$(undo_grey stretched)" = 0 ] || j_fail "the Undo button is greyed after the stretch"
j_move 400 300
j_key ctrl+s
j_settle 0.3 1.5
j_grab saved
[ "$(same "$src" "$stretched")" = 0.000000 ] || j_fail "the saved file is not the stretch ($(same "$src" "$stretched"))"
saved_md5=$(md5sum <"$src")
[ "$(undo_grey saved)" -gt 20 ] || j_fail "the Undo button is still enabled after the save"
d_export "$J_FILES/saved-view.wav"
[ "$(same "$J_FILES/saved-view.wav" "$stretched")" = 0.000000 ] ||
  j_fail "after the save the export is not the stretch ($(same "$J_FILES/saved-view.wav" "$stretched"))"
# Ctrl+Z after the save: nothing to go back to, nothing asked.
j_move 400 300
j_key ctrl+z
j_settle 0.2 1
j_grab undo-after-save
[ "$(j_windows)" = "restorix - take.wav|" ] || j_fail "Ctrl+Z after the save opened a window ($(j_windows))"
d_export "$J_FILES/after.wav"
[ "$(same "$J_FILES/after.wav" "$stretched")" = 0.000000 ] ||
  j_fail "after Ctrl+Z the export is not the saved stretch ($(same "$J_FILES/after.wav" "$stretched"))"
[ "$(md5sum <"$src")" = "$saved_md5" ] || j_fail "Ctrl+Z changed the saved file"
j_note "took ${SECONDS} s"
j_pass
