#!/usr/bin/env bash
# The arrangement's ruler over the spectral cleaning view, by the mouse,
# checked on screen and on disk: a sox-made 30-second 440 Hz tone with
# clicks at 6, 11 and 16 s imported into the start's arrangement; Ctrl+D
# opens "Spectral cleaning" on its first 20 seconds with the arrangement's
# time ruler in a strip over the spectrogram. A slice drawn over the 6 s
# click; the Marker button sets a click marker at the cursor (about 8 s),
# whose flag shows in the strip; dragged there to 16 s, the flag stands at
# 16 s and no longer at 8 s. "Copy to markers" copies the slice to the
# marker and Calculate applies both: the export differs from the original
# at 6 and 16 s, and not at 8 or 11 s.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_clicks_on_tone_imported "$J_FILES/clicks.wav"
d_spectral_cleaning
j_grab opened
# The ruler strip: the 24 rows over the spectrogram, from y 50 of the
# dialog; a marker's flag is gold, drawn right of its place.
strip_y=50
flag() { j_count "$1" $((dx + $2 - 4)) $((dy + strip_y)) 22 24 "255,215,0"; }
# Draw: a slice from 5.8 to 6.2 s over 2 to 16 kHz, selected once drawn.
d_click 88 19
j_drag $((dx + $(d_plot_x 5.8))) $((dy + $(d_plot_y 16000))) $((dx + $(d_plot_x 6.2))) $((dy + $(d_plot_y 2000)))
j_settle 0.2 1
# A click in the strip at 11 s puts the cursor there; the Marker button
# sets a click marker at the cursor, its flag in the strip.
j_click $((dx + $(d_plot_x 11))) $((dy + strip_y + 12))
j_settle 0.1 0.5
d_click 675 30
j_settle 0.2 1
j_move 5 5
sleep 0.5
j_grab marker
[ "$(flag marker "$(d_plot_x 11)")" -gt 5 ] || j_fail "no marker flag in the ruler strip at 11 s"
[ "$(flag marker "$(d_plot_x 16)")" -eq 0 ] || j_fail "a marker flag at 16 s before the drag"
# The flag dragged along the strip from 11 to 16 s.
j_drag $((dx + $(d_plot_x 11) + 1)) $((dy + strip_y + 12)) $((dx + $(d_plot_x 16) + 1)) $((dy + strip_y + 12))
j_settle 0.2 1
j_move 5 5
sleep 0.5
j_grab dragged
[ "$(flag dragged "$(d_plot_x 16)")" -gt 5 ] || j_fail "the dragged marker's flag does not stand at 16 s"
[ "$(flag dragged "$(d_plot_x 11)")" -eq 0 ] || j_fail "the marker's flag stayed at 11 s"
# The slice copied to the click marker, where the drag left it; Calculate
# applies both.
d_click 675 14
j_settle 0.2 1
j_grab copied
d_spectral_close 755 Calculate
applied=$J_FILES/applied.wav
d_export_whole "$applied" "with the slices applied"
for at in 6 16; do
  most=$(d_diff_peak "$(awk -v a=$at 'BEGIN {print a - 0.1}')" "$(awk -v a=$at 'BEGIN {print a + 0.1}')")
  j_note "over the $at s click the exports differ by up to $most"
  awk -v m="$most" 'BEGIN {exit !(m > 0.05)}' || j_fail "the $at s click was not repaired (difference $most)"
done
for span in "0 5.6" "6.4 15.6" "16.4 30"; do
  read -r from to <<<"$span"
  most=$(d_diff_peak "$from" "$to")
  j_note "from $from to $to s the exports differ by up to $most"
  j_near "$most" 0 0.01 || j_fail "from $from to $to s, away from the slices, the export differs by up to $most"
done
j_note "took ${SECONDS} s"
j_pass
