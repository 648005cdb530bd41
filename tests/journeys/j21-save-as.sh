#!/usr/bin/env bash
# Save As takes the name typed as its dialog opens, and the window goes on
# with the new file. A sox-made WAV opened from the command line is
# normalised (N); Shift+S, the new path typed straight away (no click into
# the name field), Return: the new file holds the normalised audio (sox:
# full-scale peak, the file's length), the caption names it, the opened
# file is as it was. A range deleted then and Ctrl+S: the new file loses
# the range, the first file still keeps every byte. Save As onto a file
# that is there: the replace question comes once, alone over a file dialog
# that stays drawn and ignores clicks; Esc and its No button go back with
# the name kept and the file untouched; Yes and the program's Overwrite
# write the project there.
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

# Save As onto a file that is there: one question, over a file dialog that
# stays drawn; No (Esc, then the mouse) goes back to the dialog with the
# name kept, the file untouched; Yes goes on and writes the project there.
other=$J_FILES/other.wav
sox -n -r 22050 -c 1 -b 16 "$other" synth 2 sine 440 vol 0.3
other_md5=$(j_md5 "$other")
j_key shift+s
j_wait_window '^Save project as' || j_fail "Shift+S showed no Save As dialog ($(j_windows))"
j_settle 0.1 0.3
dialog=$(j_window_rect '^Save project as')
read -r dx dy dw dh <<<"$dialog"
# The windows named as the dialog: the dialog and its questions.
save_windows() { j_mapped_windows | awk -F'\t' '$3 ~ /^Save project as/' | wc -l; }
# Waits until that many are mapped (the dialog alone: 1; with one question: 2).
wait_save_windows() {
  local i
  for i in $(seq $((J_WAIT * 5))); do
    [ "$(save_windows)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
# Return in the file dialog once the question has gone: a loaded machine
# hands the focus back to the dialog some time after the question unmaps,
# and a key before that reaches no window.
return_in_dialog() {
  j_move $((dx + dw / 2)) $((dy + 150))
  sleep 1
  j_key Return
}
# One question, alone: no completion list or second question over it, the
# file dialog behind drawn (its folder row, places and labels left of the
# question in many colours, not an empty face).
check_question() {
  wait_save_windows 2 || j_fail "$1: not one replace question over the dialog ($(j_windows))"
  read -r qx qy qw qh <<<"$(j_mapped_windows | awk -F'\t' '$3 ~ /^Save project as/ {print $2; exit}')"
  # The question drawn on top: its face fills most of its rectangle.
  j_wait_pixels "$1" "$qx" "$qy" "$qw" "$qh" "$J_FRAME_RGB" $((qw * qh / 2)) ||
    j_fail "$1: the replace question is not drawn on top"
  local small
  small=$(j_mapped_windows | awk -F'\t' '{split($2, r, " "); if (r[4] < 50) n++} END {print n + 0}')
  [ "$small" = 0 ] || j_fail "$1: a small window (the name field's completion list) is up over the question"
  local colours
  colours=$(convert "$J_GRABS/$1.png" -crop "150x300+$((dx + 10))+$((dy + 30))" +repage -format %k info:)
  [ "$colours" -gt 20 ] || j_fail "$1: the file dialog behind the question is drawn empty ($colours colours)"
  # Clicks on the dialog go nowhere while the question is up: no second
  # question, and this one stays on top.
  j_click $((dx + 60)) $((dy + 200))
  j_click $((dx + dw - 60)) $((dy + dh - 90))
  j_settle 0.1 0.5
  [ "$(save_windows)" = 2 ] || j_fail "$1: a click on the dialog stacked another question or closed one ($(j_windows))"
  j_wait_pixels "$1-clicked" "$qx" "$qy" "$qw" "$qh" "$J_FRAME_RGB" $((qw * qh / 2)) ||
    j_fail "$1: a click on the dialog put it over the question"
}
j_type_file_name "$dialog" "$other"
check_question replace-asked
j_move $((qx + qw / 2)) $((qy + qh / 2))
j_key Escape
wait_save_windows 1 || j_fail "Esc on the replace question did not go back to the file dialog ($(j_windows))"
[ "$(j_md5 "$other")" = "$other_md5" ] || j_fail "No to the replace question wrote the file"

# Return again: the name is kept, the same question once more; its No
# button with the mouse.
return_in_dialog
check_question replace-asked-again
j_click $((qx + qw * 68 / 100)) $((qy + qh - 27))
wait_save_windows 1 || j_fail "the No button did not go back to the file dialog ($(j_windows))"
[ "$(j_md5 "$other")" = "$other_md5" ] || j_fail "No (the mouse) to the replace question wrote the file"

# Yes: the project is written there.
return_in_dialog
check_question replace-asked-yes
j_move $((qx + qw / 2)) $((qy + qh / 2))
j_key Return
j_settle 0.3 2
j_wait_window '^restorix$' || j_fail "Yes to the replace question did not go on to the program's overwrite question ($(j_windows))"
[ "$(save_windows)" = 0 ] || j_fail "Yes to the replace question left the file dialog or the question up ($(j_windows))"
j_grab overwrite-asked
j_answer '^restorix$' Return || j_fail "the program's overwrite question did not close"
j_wait_md5_change "$other" "$other_md5" || j_fail "Yes and Overwrite did not write the file"
j_wait_file "$other" || j_fail "the replaced file never settled"
j_wait_window 'other\.wav' || j_fail "the window is not captioned with the replaced file ($(j_windows))"
[ "$(j_frames "$other")" = "$kept" ] || j_fail "the replaced file has $(j_frames "$other") frames, not the project's $kept"
[ "$(j_channels "$other")" = 2 ] || j_fail "the replaced file is not the project's stereo audio"
j_note "took ${SECONDS} s"
j_pass
