#!/usr/bin/env bash
# A file of one tone opened from the command line, no other wave open and
# no standard response in the preset folder: Process > Effects > Acoustics
# simulator... says "No impulse response found" in its response list (the
# box does not stand empty); Preview and OK each tell "No impulse response
# selected!", OK then closes the dialog, and the file's samples are as
# they were (their md5).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 4 sine 440 vol 0.3
d_open "$src"
d_mark 0.2 0.8
d_menu p e s
d_dialog '^Acoustics simulator'
j_note "dialog at $D_RECT"
j_settle 0.1 0.5
j_grab dialog
read -r dx dy _ _ <<<"$D_RECT"
# The response box, right of its label, below its dark top edge: its text
# is what is not white there (an empty box is white all over).
white=$(j_count dialog $((dx + 96)) $((dy + 64)) 180 11 255,255,255)
ink=$((180 * 11 - white))
j_note "$ink pixels of text in the response box"
[ "$ink" -gt 100 ] || j_fail "the response box stands empty ($ink pixels of text)"
# Preview: the message, no playing, the dialog stays.
told() {
  j_wait_popup 10 || j_fail "$1 told nothing (windows: $(j_windows))"
  j_settle 0.1 0.3
  j_grab "$2"
  j_key Return
  j_wait_no_popup 10 || j_fail "the message after $1 stayed"
}
d_click 618 44
told Preview preview-told
j_wait_window '^Acoustics simulator' 5 || j_fail "Preview closed the dialog"
d_click 618 70
told OK ok-told
j_wait_no_window '^Acoustics simulator' || j_fail "OK did not close the simulator"
j_settle 0.1 0.5
j_grab after
out=$J_FILES/after.wav
d_export "$out"
[ "$(d_samples_md5 "$out")" = "$(d_samples_md5 "$src")" ] ||
  j_fail "without a response the samples changed (RMS $(j_diff_rms "$out" "$src"))"
j_pass
