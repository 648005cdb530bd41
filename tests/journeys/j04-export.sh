#!/usr/bin/env bash
# Export writes the project on screen. A sox-made WAV opened from the
# command line is exported through the Export step's SAVE button: the new
# WAV has the file's length and, sample for sample, its audio. Normalised
# (N), the project is exported again with K: the WAV holds the normalised
# audio (as sox normalises the file, within a step of rounding), at the
# same length; after Ctrl+Z the export is the file again, sample for
# sample. The opened file is never written. (MP3 and Ogg Vorbis exports:
# j19.)
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/music.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 20 sine 220 sine 330 vol 0.4
original=$(j_md5 "$wav")
frames=$(j_frames "$wav")
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

# Export > SAVE: the name typed into the dialog that asks for it.
j_click 1100 14
j_grab export-step
j_click 305 875
j_wait_dialog || j_fail "SAVE asked for no file name"
j_grab export-dialog
j_file_dialog_name "$J_FILES/exported.wav"
j_wait_file "$J_FILES/exported.wav" || j_fail "SAVE wrote no file"
j_wait_no_dialog || j_fail "a dialog stayed after the export"
[ "$(j_frames "$J_FILES/exported.wav")" = "$frames" ] || j_fail "the export has $(j_frames "$J_FILES/exported.wav") frames, not $frames"
[ "$(j_channels "$J_FILES/exported.wav")" = 2 ] && [ "$(j_rate "$J_FILES/exported.wav")" = 44100 ] ||
  j_fail "the export changed the format"
difference=$(j_diff_rms "$J_FILES/exported.wav" "$wav")
j_near "$difference" 0 0 || j_fail "the export differs from the project's samples (RMS $difference)"

# Normalised, then exported with K.
j_move 400 300
j_normalise
j_key k
j_wait_dialog || j_fail "K asked for no file name"
j_file_dialog_name "$J_FILES/normalised.wav"
j_wait_file "$J_FILES/normalised.wav" || j_fail "K wrote no file"
j_wait_no_dialog || j_fail "a dialog stayed after the export"
j_grab exported
[ "$(j_frames "$J_FILES/normalised.wav")" = "$frames" ] || j_fail "the normalised export has the wrong length"
sox -V1 -D "$wav" "$J_FILES/reference.wav" gain -n
difference=$(j_diff_rms "$J_FILES/normalised.wav" "$J_FILES/reference.wav")
j_near "$difference" 0 0.0002 || j_fail "the normalised export differs from the normalised file (RMS $difference)"
peak=$(j_peak_db "$J_FILES/normalised.wav")
j_near "$peak" 0 0.1 || j_fail "the normalised export peaks at $peak dBFS"
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "the opened file was written"

# Ctrl+Z takes the normalising back: exported again, the project is the
# file sample for sample.
j_move 400 300
j_key ctrl+z
j_settle 0.2 1
j_key k
j_wait_dialog || j_fail "K asked for no file name after the undo"
j_file_dialog_name "$J_FILES/undone.wav"
j_wait_file "$J_FILES/undone.wav" || j_fail "K wrote no file after the undo"
j_wait_no_dialog || j_fail "a dialog stayed after the export"
[ "$(j_frames "$J_FILES/undone.wav")" = "$frames" ] || j_fail "the export after the undo has the wrong length"
difference=$(j_diff_rms "$J_FILES/undone.wav" "$wav")
j_near "$difference" 0 0 || j_fail "after the undo the export differs from the file (RMS $difference)"

# Normalised once more and not saved: "Do not save" at the exit.
j_normalise
j_click 37 38
j_key Up Return
j_wait_dialog || j_fail "File > Exit with unsaved changes asked nothing"
j_answer_three 2
j_wait_exit || j_fail "the program did not end"
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "the opened file was written at the exit"
j_note "took ${SECONDS} s"
j_pass
