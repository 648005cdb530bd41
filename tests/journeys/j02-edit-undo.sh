#!/usr/bin/env bash
# Edits show at once and Undo takes them back on screen and in the audio: a
# WAV opened from the command line, a range marked by dragging in its lane,
# then Normalise (N, then OK in its dialog), Fade in (Process > Fade in/out,
# its Fade-In preset, OK) and Delete; the lane shows each result before the
# next key, and three Undos (Ctrl+Z) bring back the screen as it was with
# the range marked, and an export (K) of the view equals the file sample
# for sample. The source WAV stays as it was on the disk throughout.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

LANE="8 100 740 260"  # the ruler and the lane of the file's window
WAVE=129,128,255
src=$J_FILES/quiet.wav
# A quiet tone, then a loud one from 10 s: the range is marked in the quiet
# half, so that normalising it shows, and an inserted copy moves the loud
# half's start to the right (a steady tone would hide the insertion).
sox -n -r 44100 -c 2 -b 16 "$J_FILES/quiet.part.wav" synth 10 sine 440 vol 0.1
sox -n -r 44100 -c 2 -b 16 "$J_FILES/loud.part.wav" synth 10 sine 440 vol 0.5
sox "$J_FILES/quiet.part.wav" "$J_FILES/loud.part.wav" "$src"
sum=$(j_md5 "$src")

j_start "$src"
j_wait_pixels opened 8 128 740 230 $WAVE 20000 || j_fail "the file shows no waveform"
j_drag 90 300 180 300
j_move 700 200  # keys go to the window under the pointer; it rests off the range
j_grab marked
# Each step: the user's action (a command given here), a grab, and the lane
# must differ from the one before.
last=marked
step() {
  local name=$1
  shift
  "$@"
  local d
  # shellcheck disable=SC2086
  d=$(j_wait_differs "$last" $LANE "$name" more 2000) || j_fail "after $name the lane looks as before ($d pixels differ)"
  [ "$(j_md5 "$src")" = "$sum" ] || j_fail "the source WAV changed on the disk after $name, before any Save"
  last=$name
}
# N opens the normalise dialog; its OK (Return) normalises the range.
j_key n
j_wait_window '^Normalization' || j_fail "N opened no normalise dialog"
step normalised j_key Return
j_wait_no_window '^Normalization' || j_fail "Return did not close the normalise dialog"
# Process > Fade in/out: its Fade-In preset (Alt+I) from 0 % to 100 %, then
# its OK, clicked where the dialog has it.
j_open_menu p
j_key f
j_wait_window '^Fade-In/Out' || j_fail "Process > Fade in/out opened no dialog"
j_key alt+i
read -r fx fy fw fh < <(j_window_rect '^Fade-In/Out')
step faded j_click $((fx + 405)) $((fy + 130))
j_wait_no_window '^Fade-In/Out' || j_fail "OK did not close the fade dialog"
j_move 700 200
step deleted j_key Delete
j_key ctrl+z ctrl+z ctrl+z
# shellcheck disable=SC2086
d=$(j_wait_differs marked $LANE undone less 50) || j_fail "after three Undos the lane differs from the marked original in $d pixels"
[ "$(j_md5 "$src")" = "$sum" ] || j_fail "the source WAV changed on the disk after the Undos, before any Save"
# What the view holds after the Undos, written by K: the file's samples.
j_key k
j_wait_dialog || j_fail "K asked for no file name"
j_file_dialog_name "$J_FILES/undone.wav"
j_wait_file "$J_FILES/undone.wav" || j_fail "K wrote no file"
j_wait_no_dialog || j_fail "a dialog stayed after the export"
[ "$(j_frames "$J_FILES/undone.wav")" = "$(j_frames "$src")" ] || j_fail "the export after the Undos has the wrong length"
difference=$(j_diff_rms "$J_FILES/undone.wav" "$src")
j_near "$difference" 0 0 || j_fail "after the Undos the export differs from the file (RMS $difference)"
[ "$(j_md5 "$src")" = "$sum" ] || j_fail "the export wrote into the source WAV"
j_pass
