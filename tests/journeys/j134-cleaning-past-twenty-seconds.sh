#!/usr/bin/env bash
# Spectral cleaning on a recording longer than the dialog's 20 seconds, by
# the mouse, checked on disk: a sox-made 50-second 440 Hz tone with clicks
# at 6 and 30 s imported into the start's arrangement. A click into the
# time ruler about 30 s in, one on the object and Ctrl+D open "Spectral
# cleaning" from about 20 s on; a slice over the 30 s click, Calculate. The same about 8 s in
# opens it on the first 20 seconds, where the 30 s slice is not
# shown; a slice over the 6 s click, Calculate. The export has both clicks
# cleaned within the slices' 4 to 12 kHz, and away from them the tone as
# it was: the second slice shares the list with the first one's record.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/long.wav
sox -n -r 44100 -c 1 -b 16 "$J_FILES/tone.wav" synth 50 sine 440 vol 0.3
for at in 6 30; do
  sox -R -n -r 44100 -c 1 -b 16 "$J_FILES/click$at.wav" synth 0.004 whitenoise vol 0.6 pad "$at" "$((46 - at))"
done
sox -m -v 1 "$J_FILES/tone.wav" -v 1 "$J_FILES/click6.wav" -v 1 "$J_FILES/click30.wav" "$src"
j_start
d_import_sample "$src"
j_grab imported
original=$J_FILES/original.wav
d_export "$original"
top=$(d_plot_y 12000)
bottom=$(d_plot_y 4000)
# A click into the time ruler at x sets the cursor there, one into the
# first lane below selects the object; Ctrl+D opens the dialog around the
# cursor. A slice from the plot's x `$2` to `$3` over 4 to 12 kHz, Calculate.
clean_at() {
  j_click "$1" 118
  j_click "$1" 200
  j_settle 0.1 0.5
  j_key ctrl+d
  d_dialog '^Spectral cleaning'
  read -r dx dy dw dh <<<"$D_RECT"
  j_move 5 5
  sleep 1.5
  j_grab "opened_$1"
  d_click 88 19
  j_drag $((dx + $2)) $((dy + top)) $((dx + $3)) $((dy + bottom))
  j_settle 0.2 1
  j_move 5 5
  sleep 0.5
  j_grab "drawn_$1"
  d_framed "drawn_$1" $(($2 - 2)) $((top + 5)) $((bottom - top - 10)) || j_fail "the slice drawn from x $1 shows no frame"
  d_spectral_close 755 Calculate
}
# The object starts at x 128, a pixel a second. About 30 s in the dialog
# shows 20 s to 40 s, the click 10 s from its left edge: a slice 1.3 s
# either side covers it wherever within a pixel the cursor fell. About
# 8 s in it shows the first 20 seconds.
clean_at 158 $(($(d_plot_x 10) - 60)) $(($(d_plot_x 10) + 60))
clean_at 136 $(($(d_plot_x 6) - 9)) $(($(d_plot_x 6) + 9))
applied=$J_FILES/applied.wav
d_export_whole "$applied" "with both slices applied"
for at in 6 30; do
  inside=$(d_diff_peak $(awk -v a="$at" 'BEGIN {print a - 0.1, a + 0.1}') "sinc 5000-11000")
  j_note "over the $at s click the exports differ by $inside within 5-11 kHz"
  awk -v i="$inside" 'BEGIN {exit !(i > 0.05)}' || j_fail "the slice over the $at s click did not change it (difference $inside)"
done
for span in "0 5.5" "6.5 28.4" "31.6 50"; do
  read -r from to <<<"$span"
  most=$(d_diff_peak "$from" "$to")
  j_near "$most" 0 0.01 || j_fail "from $from to $to s, away from both slices, the export differs by up to $most"
done
j_note "took ${SECONDS} s"
j_pass
