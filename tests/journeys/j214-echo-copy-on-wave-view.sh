#!/usr/bin/env bash
# A WAV opened from the command line is shown as a wave view: the
# arrangement that renders its edits back into the file. Process > Effects
# > Echo / Delay on a range of it offers no "Create copy" (there is no copy
# to make). The same file opened as a wave project (audio files opening as
# wave projects first) offers the box: the two dialogs differ only where
# it stands, and there the view's dialog shows nothing but its face.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 4 sine 440 vol 0.9

# Opens the echo on a range of the file; its grab cropped to the dialog
# goes to $1-dialog.png, then Cancel.
echo_dialog() {
  d_mark 0.2 0.6
  d_menu p e o  # Echo / Delay...
  d_dialog '^Echo / Delay / Reverb'
  sleep 0.5
  j_grab "$1"
  local x y w h
  read -r x y w h <<<"$D_RECT"
  convert "$J_GRABS/$1.png" -crop "${w}x${h}+$x+$y" +repage "$J_GRABS/$1-dialog.png"
  j_key Escape
  j_wait_no_window '^Echo / Delay / Reverb' || j_fail "Escape left the echo open (windows: $(j_windows))"
}

d_open "$src"
j_wait_window 'restorix - tone\.wav' || j_fail "the file's window is not named after it ($(j_windows))"
echo_dialog view
kill "$J_PID"
wait "$J_PID" 2>/dev/null || true
J_PID=

j_ini_set "$RESTORIX_HOME/restorix.ini" Factors Flags3 1073741824
d_open "$src"
echo_dialog wave

read -r vw vh < <(identify -format '%w %h\n' "$J_GRABS/view-dialog.png")
read -r ww wh < <(identify -format '%w %h\n' "$J_GRABS/wave-dialog.png")
[ "$vw x $vh" = "$ww x $wh" ] || j_fail "the dialogs differ in size: $vw x $vh on the view, $ww x $wh on the wave"
# Where the two differ: the box of the wave's dialog.
box=$(compare "$J_GRABS/view-dialog.png" "$J_GRABS/wave-dialog.png" -compose src -highlight-color black \
  -lowlight-color white "$J_GRABS/difference.png" 2>/dev/null; convert "$J_GRABS/difference.png" -trim \
  -format '%w %h %X %Y' info: 2>/dev/null)
read -r bw bh bx by <<<"$box"
bx=${bx#+}
by=${by#+}
j_note "the dialogs differ in ${bw}x${bh} at +$bx+$by of ${ww}x${wh}"
[ -n "$bw" ] && [ "$bw" -gt 10 ] && [ "$bh" -gt 5 ] || j_fail "the dialog on the view looks like the one on the wave"
# The box lies in the Options frame at the right of the dialog's lower
# half, above the options button that both show.
[ "$bx" -gt $((ww * 2 / 3)) ] && [ "$by" -gt $((wh / 2)) ] && [ "$bw" -lt $((ww / 4)) ] && [ "$bh" -lt $((wh / 8)) ] ||
  j_fail "the dialogs differ elsewhere than the copy box (${bw}x${bh} at +$bx+$by)"
# There the view's dialog shows its plain face: one colour.
colours=$(convert "$J_GRABS/view-dialog.png" -crop "${bw}x${bh}+$bx+$by" +repage -unique-colors -format '%k' info:)
[ "$colours" = 1 ] || j_fail "the view's dialog shows $colours colours where the wave's has its copy box"
j_note "took ${SECONDS} s"
j_pass "no copy box on the wave view, the box on the wave project"
