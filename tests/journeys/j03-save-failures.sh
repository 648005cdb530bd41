#!/usr/bin/env bash
# A save the disk refuses loses nothing. The program runs under a file-size
# limit smaller than the file (what a full disk does to a write); a deleted
# range and Ctrl+S: the program says which file cannot be written and why,
# the file keeps every byte (no temporary file beside it), and the window
# keeps its edit and its "*". Undo brings the deleted range back and Redo
# takes it again, as before the save; with the limit lifted, Ctrl+S writes
# the edit (sox: the shorter length) and the CD meter shows the saved
# length, not 00:00.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/take.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 5 sine 220 vol 0.5
original=$(j_md5 "$wav")
frames=$(j_frames "$wav")
j_start "$wav"
# 300 kB for any one file: the settings and overviews fit, the 880 kB
# rendered file does not.
prlimit --pid "$J_PID" --fsize=300000:unlimited || j_fail "no file-size limit could be set"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

# The pixels of the caption row of the project window, where "*" shows.
caption_row() { j_grab "$1"; convert "$J_GRABS/$1.png" -crop 700x16+8+84 +repage -format "%#" info:; }

# The CD meter's time text, left in the transport.
J_CD_METER="4 926 46 16"
j_drag 240 300 480 300
j_key Delete
j_settle 0.2 1
j_grab edited
edited=$(caption_row edited-caption)
j_key ctrl+s
j_wait_dialog || j_fail "the failed save said nothing"
j_grab refused
# Every message of the failure is answered with Enter (the grabs show the
# file and the reason); each may follow the one before.
for i in 1 2 3; do
  j_wait_dialog 2 || break
  j_grab "message-$i"
  read -r x y w h <<<"$J_DIALOG"
  j_move $((x + w / 2)) $((y + h / 2))
  j_key Return
  j_settle 0.1 0.5
done
j_wait_no_dialog 5 || j_fail "the messages of the failed save do not close"
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "the failed save changed the file"
ls "$J_FILES" | grep -q '~' && j_fail "the failed save left a temporary file: $(ls "$J_FILES" | tr '\n' ' ')"
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended at the failed save"
# The window still shows the edit with its change mark.
[ "$(caption_row after-failure)" = "$edited" ] || j_fail "the caption changed after the failed save (the \"*\" lost?)"

# The history is whole: Undo and Redo as before.
j_move 400 300
j_key ctrl+z
j_settle 0.2 1
j_grab undone
[ "$(caption_row undone-caption)" != "$edited" ] || j_fail "Undo after the failed save changed nothing on the screen"
j_key ctrl+y
j_settle 0.2 1
[ "$(caption_row redone)" = "$edited" ] || j_fail "Redo after the failed save did not bring the edit back"

# Room again: the same Ctrl+S saves the edit.
prlimit --pid "$J_PID" --fsize=unlimited:unlimited || j_fail "the file-size limit could not be lifted"
j_key ctrl+s
j_wait_md5_change "$wav" "$original" || j_fail "Ctrl+S with room did not write the file"
j_wait_file "$wav" || j_fail "the saved file never settled"
kept=$(j_frames "$wav")
removed=$((frames - kept))
[ "$removed" -gt $((frames / 8)) ] && [ "$removed" -lt $((frames / 2)) ] || j_fail "the saved file lost $removed frames, not the marked range"
sleep 1.5
j_grab saved
# The CD meter (the time text left in the transport) shows the view's
# length after the save as before it: the same pixels as with the edit.
[ "$(j_differs saved $J_CD_METER edited)" = 0 ] || j_fail "the CD meter shows another time after the save"
j_note "took ${SECONDS} s"
j_pass
