#!/usr/bin/env bash
# Save As takes the name typed as its dialog opens, and the window goes on
# with the new file. A sox-made WAV opened from the command line is
# normalised (N); Shift+S, the new path typed straight away (no click into
# the name field), Return: the new file holds the normalised audio (sox:
# full-scale peak, the file's length), the caption names it, the opened
# file is as it was. A range deleted then and Ctrl+S: the new file loses
# the range, the first file still keeps every byte. Save As onto a file
# that is there: one question comes, the program's, alone and on top, deaf
# to clicks behind it; Esc and its Cancel button end the save with the file
# untouched; Overwrite writes the project there.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/take.wav
copy=$J_FILES/copy.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 10 sine 220 vol 0.5
original=$(j_md5 "$wav")
frames=$(j_frames "$wav")
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

j_move 400 300
j_normalise
j_key shift+s
j_wait_window '^Save project as' || j_fail "Shift+S showed no Save As dialog ($(j_windows))"
j_settle 0.1 0.3
j_grab save-as-dialog
j_file_dialog '^Save project as' "$copy" || j_fail "the Save As dialog did not close"
j_wait_file "$copy" || j_fail "Save As wrote no file"
j_wait_window 'copy\.wav' || j_fail "the window is not captioned with the new file ($(j_windows))"
j_grab saved-as
[ "$(j_frames "$copy")" = "$frames" ] || j_fail "the new file has $(j_frames "$copy") frames, not $frames"
peak=$(j_peak_db "$copy")
j_near "$peak" 0 0.1 || j_fail "the new file peaks at $peak dBFS, not at full scale"
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "Save As wrote into the opened file"

# The next Save goes into the new file.
saved=$(j_md5 "$copy")
j_drag 240 300 480 300
j_key Delete
j_settle 0.2 1
j_key ctrl+s
j_wait_md5_change "$copy" "$saved" || j_fail "Ctrl+S after Save As did not write the new file"
j_wait_file "$copy" || j_fail "the new file never settled"
j_grab saved-again
kept=$(j_frames "$copy")
[ "$kept" -lt $((frames * 7 / 8)) ] || j_fail "the new file kept $kept of $frames frames: the range was not saved into it"
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "Ctrl+S after Save As wrote into the file saved away from"

# Save As onto a file that is there: one question, the program's, alone
# (the file dialog gone, no question of its own before it) and drawn on
# top; clicks on the window behind go nowhere while it is up. Cancel (Esc,
# then the mouse) ends the save with the file untouched and nothing more
# asked; Overwrite writes the project there.
other=$J_FILES/other.wav
sox -n -r 22050 -c 1 -b 16 "$other" synth 2 sine 440 vol 0.3
other_md5=$(j_md5 "$other")
# The windows named as the dialog: the dialog and any question of its own.
save_windows() { j_mapped_windows | awk -F'\t' '$3 ~ /^Save project as/' | wc -l; }
# The program's windows besides the main one (larger than 50 x 50).
other_windows() {
  local main
  main=$(j_main_id)
  j_mapped_windows | awk -F'\t' -v m="$main" '$1 != m {split($2, r, " "); if (r[3] > 50 && r[4] > 50) n++} END {print n + 0}'
}
# Shift+S and the existing file's name typed, Return.
save_as_other() {
  j_move 400 300
  j_key shift+s
  j_wait_window '^Save project as' || j_fail "$1: Shift+S showed no Save As dialog ($(j_windows))"
  j_settle 0.1 0.3
  j_type_file_name "$(j_window_rect '^Save project as')" "$other"
}
# The one question: the program's, the file dialog gone, no small window
# (a completion list) left, drawn on top; a click on the project window
# behind stacks nothing and leaves it on top. Its rectangle in qx qy qw qh.
check_question() {
  local i
  for i in $(seq $((J_WAIT * 5))); do
    [ "$(save_windows)" -lt 2 ] || { j_grab "$1-dialog-asked"; j_fail "$1: the file dialog asked a question of its own ($(j_windows))"; }
    [ -n "$(j_window_id '^restorix$')" ] && [ "$(save_windows)" = 0 ] && break
    sleep 0.2
  done
  j_wait_window '^restorix$' 1 || j_fail "$1: no overwrite question ($(j_windows))"
  [ "$(save_windows)" = 0 ] || j_fail "$1: the file dialog stayed under the question ($(j_windows))"
  read -r qx qy qw qh <<<"$(j_window_rect '^restorix$')"
  j_wait_pixels "$1" "$qx" "$qy" "$qw" "$qh" "$J_FRAME_RGB" $((qw * qh / 2)) ||
    j_fail "$1: the overwrite question is not drawn on top"
  local small
  small=$(j_mapped_windows | awk -F'\t' '{split($2, r, " "); if (r[4] < 50) n++} END {print n + 0}')
  [ "$small" = 0 ] || j_fail "$1: a small window (the name field's completion list) is up over the question"
  [ "$(other_windows)" = 1 ] || j_fail "$1: not one question alone: $(other_windows) windows ($(j_windows))"
  j_click 120 600
  j_settle 0.1 0.5
  [ "$(other_windows)" = 1 ] || j_fail "$1: a click behind the question stacked another window or closed it ($(j_windows))"
  j_wait_pixels "$1-clicked" "$qx" "$qy" "$qw" "$qh" "$J_FRAME_RGB" $((qw * qh / 2)) ||
    j_fail "$1: a click behind the question put the project window over it"
}
# Cancel answered: the question goes, nothing else comes, the file as it was.
check_cancelled() {
  j_wait_no_window '^restorix$' 15 || j_fail "$1: the overwrite question did not close"
  j_settle 0.3 1
  j_wait_no_dialog 10 || j_fail "$1: Cancel left a window up or asked again ($(j_windows))"
  [ "$(j_md5 "$other")" = "$other_md5" ] || j_fail "$1: Cancel to the overwrite question wrote the file"
}
save_as_other esc
check_question asked-esc
j_move $((qx + qw / 2)) $((qy + qh / 2))
j_key Escape
check_cancelled esc

# The same again, its Cancel button with the mouse.
save_as_other mouse
check_question asked-mouse
j_click $((qx + qw * 68 / 100)) $((qy + qh - 27))
check_cancelled mouse

# Overwrite: the project is written there.
save_as_other overwrite
check_question asked-overwrite
j_grab overwrite-asked
j_answer '^restorix$' Return || j_fail "the program's overwrite question did not close"
j_wait_md5_change "$other" "$other_md5" || j_fail "Overwrite did not write the file"
j_wait_file "$other" || j_fail "the replaced file never settled"
j_wait_window 'other\.wav' || j_fail "the window is not captioned with the replaced file ($(j_windows))"
[ "$(j_frames "$other")" = "$kept" ] || j_fail "the replaced file has $(j_frames "$other") frames, not the project's $kept"
[ "$(j_channels "$other")" = 2 ] || j_fail "the replaced file is not the project's stereo audio"
j_note "took ${SECONDS} s"
j_pass
