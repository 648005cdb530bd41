#!/usr/bin/env bash
# Process > Effects > Comb filter bank... on a marked range of white
# noise: the dialog shows its three filter kinds and its four fields with
# their labels inside their frames; the comb filters with a base length of
# 100 samples and only the first filter taking part (0 to 1), and OK, make
# the range ring at that delay: its samples correlate with those 100
# samples before them by about the feedback coefficient (0.96), where the
# noise had no such correlation; before and after the range the samples
# stay as they were, and Undo brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/noise.wav
sox -R -n -r 44100 -c 2 -b 16 "$src" synth 10 whitenoise vol 0.05
d_open "$src"
d_mark 0.2 0.8
d_menu p e b
d_dialog '^Comb Filter Bank'
sleep 0.5
j_grab dialog
read -r dx dy _ _ <<<"$D_RECT"
# Dark ink: the radio rings and their texts in "Filter kind", the labels
# and the fields' numbers in "Bank".
[ "$(j_count dialog $((dx + 20)) $((dy + 30)) 130 75 0,0,0)" -gt 40 ] ||
  j_fail "no filter kinds show inside the Filter kind frame"
[ "$(j_count dialog $((dx + 20)) $((dy + 138)) 170 95 0,0,0)" -gt 100 ] ||
  j_fail "no labels show inside the Bank frame"
[ "$(j_count dialog $((dx + 195)) $((dy + 138)) 50 95 0,0,0)" -gt 30 ] ||
  j_fail "the fields show no values"
# Base length 100, first 0, last 1.
d_field 220 147 100
d_field 220 199 0
d_field 220 224 1
sleep 0.3
j_grab typed
# Preview plays the file through the bank; the dialog stays open and
# nothing asks anything; a second press stops it.
d_click 295 46
sleep 2
j_grab preview
j_wait_window '^Comb Filter Bank' || j_fail "Preview closed the dialog"
[ "$(j_popup_count)" = 0 ] || j_fail "Preview brought up a message (windows: $(j_windows))"
d_click 295 46
sleep 0.5
d_click 295 73
j_wait_no_window '^Comb Filter Bank' || j_fail "OK did not close the comb filter bank"
j_grab result
out=$J_FILES/combed.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
# The correlation of the left channel with itself 100 samples earlier over
# seconds a..b.
lag100() {
  sox "$1" -t dat - trim "$2" "=$3" remix 1 2>/dev/null | awk '/^;/ {next}
    {x[n++] = $2} END {for (i = 100; i < n; i++) {s += x[i] * x[i - 100]; q += x[i] * x[i]} printf "%.3f\n", s / q}'
}
before=$(lag100 "$src" 3 5)
after=$(lag100 "$out" 3 5)
j_note "the correlation at 100 samples went from $before to $after"
j_near "$before" 0 0.05 || j_fail "the noise correlates by $before before"
j_near "$after" 0.96 0.03 || j_fail "the range correlates by $after at 100 samples"
raw() { sox "$1" -t raw - trim "$2" "=$3" | md5sum | awk '{print $1}'; }
[ "$(raw "$out" 0 1.8)" = "$(raw "$src" 0 1.8)" ] || j_fail "before the range the samples changed"
[ "$(raw "$out" 8.2 10)" = "$(raw "$src" 8.2 10)" ] || j_fail "after the range the samples changed"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
