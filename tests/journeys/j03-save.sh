#!/usr/bin/env bash
# Edits reach the file only on Save. A sox-made WAV opened from the command
# line is normalised (N) and a dragged range deleted (Delete): its bytes
# stay as they were. Ctrl+S writes the edits into it (sox: a full-scale
# peak, the range's length gone); the program ends without a question and
# opens the file again as it is. A changed window that is closed asks
# first, and Cancel keeps it with nothing written; File > Exit asks too,
# and "Do not save" leaves the file as it was saved. The user's own
# "take~.wav" and its header beside the file (the name the save renders
# under) stay byte for byte through the save and the next open.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/take.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 20 sine 220 vol 0.5
original=$(j_md5 "$wav")
frames=$(j_frames "$wav")
sox -n -r 22050 -c 1 -b 16 "$J_FILES/take~.wav" synth 2 sine 330 vol 0.3
printf 'the user'"'"'s header' >"$J_FILES/take~.HDP"
users_copy=$(cat "$J_FILES/take~.wav" "$J_FILES/take~.HDP" | md5sum)
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

# Normalise the whole file, then delete about a quarter of it.
j_move 400 300
j_normalise
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "normalising wrote into the file"
j_drag 240 300 480 300
j_key Delete
j_settle 0.2 1
j_grab edited
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "the delete wrote into the file"

# Save: the file holds both edits.
j_key ctrl+s
j_wait_md5_change "$wav" "$original" || j_fail "Ctrl+S did not write the file"
j_wait_file "$wav" || j_fail "the saved file never settled"
j_settle 0.2 1
j_grab saved
peak=$(j_peak_db "$wav")
j_near "$peak" 0 0.1 || j_fail "the saved file peaks at $peak dBFS, not at full scale"
kept=$(j_frames "$wav")
removed=$((frames - kept))
# The drag covers a quarter of the lane; how many frames that is depends
# on the window's width at the first start.
[ "$removed" -gt $((frames / 8)) ] && [ "$removed" -lt $((frames / 2)) ] || j_fail "the saved file lost $removed frames, not the marked quarter"
[ "$(j_channels "$wav")" = 2 ] && [ "$(j_rate "$wav")" = 44100 ] || j_fail "the saved file changed its format"
saved=$(j_md5 "$wav")
[ "$(cat "$J_FILES/take~.wav" "$J_FILES/take~.HDP" 2>/dev/null | md5sum)" = "$users_copy" ] ||
  j_fail "the save wrote over the user's take~.wav or its header"
left=$(ls -A "$J_FILES" | grep -E '^\.?take~[0-9]' || true)
[ -z "$left" ] || j_fail "the save left its work files: $left"

# Nothing is left to save: the program ends without a question.
j_click 37 38
j_key Up Return
j_wait_exit || j_fail "File > Exit after Save did not end the program"
[ "$(j_md5 "$wav")" = "$saved" ] || j_fail "the exit wrote into the saved file"

# Opened again: the saved file, untouched by the opening. (The settings
# start afresh, so that the windows stand where this journey knows them.)
rm -rf "${RESTORIX_HOME:?}"/*
j_settings_without_tools
j_start "$wav"
j_wait_pixels reopened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the saved file's waveform never showed"
! j_wait_dialog 2 || { j_grab reopen-question; j_fail "opening the saved file asked something"; }
[ "$(j_md5 "$wav")" = "$saved" ] || j_fail "opening wrote into the file"
[ "$(cat "$J_FILES/take~.wav" "$J_FILES/take~.HDP" 2>/dev/null | md5sum)" = "$users_copy" ] ||
  j_fail "the next open removed or changed the user's take~.wav or its header"

# A changed window closed (the close place at its caption's right end)
# asks; Cancel keeps it and writes nothing.
j_drag 300 300 400 300
j_key Delete
j_settle 0.2 1
j_grab changed
right=$(j_child_right changed)
[ -n "$right" ] || j_fail "no project window's edge found on the screen"
j_click $((right - 10)) 92
j_wait_dialog || j_fail "closing a changed window asked nothing"
j_grab close-question
j_answer_three 3
j_wait_no_dialog || j_fail "Cancel left the question up"
j_wait_pixels after-cancel 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "Cancel did not keep the window"
[ "$(j_md5 "$wav")" = "$saved" ] || j_fail "Cancel wrote into the file"

# File > Exit asks for the changed window; "Do not save" ends the program
# and leaves the file as it was saved.
j_click 37 38
j_key Up Return
j_wait_dialog || j_fail "File > Exit with unsaved changes asked nothing"
j_grab exit-question
j_answer_three 2
j_wait_exit || j_fail "\"Do not save\" did not end the program"
[ "$J_STATUS" = 0 ] || j_fail "exit status $J_STATUS"
[ "$(j_md5 "$wav")" = "$saved" ] || j_fail "the unsaved edit reached the file"
j_note "took ${SECONDS} s"
j_pass
