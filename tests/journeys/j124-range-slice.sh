#!/usr/bin/env bash
# A slice made from the marked range in the spectral cleaning dialog's
# ruler strip, by the mouse, checked on screen and on disk: a sox-made
# 30-second 440 Hz tone with clicks at 6, 11 and 16 s imported into the
# start's arrangement; Ctrl+D opens "Spectral cleaning" on its first 20
# seconds. Shift+Right marks a short range from the view's left edge; its
# right edge dragged in the strip to 6.4 s (the range's tip at the pointer
# while it moves, gone with the release), then its left edge to 5.6 s, the
# light band stands over 5.6 to 6.4 s. A double click in the strip within
# it makes a slice over that range and every frequency. A right click on
# a marker's flag in the strip opens the marker menu; its "Units of
# measurement" > "Hours/Min/Sec" puts the ruler's labels into time.
# Calculate applies the slice: the export differs from the original over
# the 6 s click only, the 11 and 16 s clicks as they were.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_clicks_on_tone_imported "$J_FILES/clicks.wav"
d_spectral_cleaning
strip_y=50
in_strip=$((dy + strip_y + 12))
plot="$((dx + 6)) $((dy + 80)) 920 440"
j_move 5 5
sleep 1.5
j_grab opened
# The columns of row 388 of the dialog that the grab `$1` shows lighter
# than the grab "opened" (the light band of the range), as "first last"
# dialog x, "none" for none: d_band GRAB.
d_band() {
  local g
  for g in opened "$1"; do
    convert "$J_GRABS/$g.png" -crop "920x1+$((dx + 6))+$((dy + 388))" +repage -colorspace gray -depth 8 txt:- |
      awk -F'[,:() ]+' 'NR > 1 {print $1, $4}' >"$J_FILES/row_$g.txt"
  done
  paste -d' ' "$J_FILES/row_opened.txt" "$J_FILES/row_$1.txt" |
    awk '$4 > $2 + 20 {x = $1 + 6; if (!n++) f = x; l = x} END {print (n ? f " " l : "none")}'
}
# A short range from the cursor at the view's left edge: Shift+Right six
# times, the pointer outside the plot.
d_click 37 19
j_move 5 5
for k in 1 2 3 4 5 6; do j_key shift+Right; done
sleep 1
j_grab short_range
read -r first last <<<"$(d_band short_range)"
j_note "the short range's band spans x $first to $last"
[ "$first" != none ] && [ "$last" -lt 40 ] || j_fail "Shift+Right marked no short range at the left edge ($first $last)"
# The band's right edge dragged in the strip to 6.4 s, then its left edge
# to 5.6 s.
# While the edge moves, the range's tip stands at the pointer; it goes
# with the release: the dialog and the main window are all that stay.
xdotool mousemove $((dx + last)) $in_strip mousedown 1
sleep 0.2
to=$(d_plot_x 6.4)
for k in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((dx + last + (to - last) * k / 8)) $in_strip
  sleep 0.05
done
sleep 0.5
during=$(j_mapped_windows | wc -l)
j_grab dragging
xdotool mouseup 1
sleep 0.5  # the tip hides on its own timer
j_note "windows during the drag: $(j_windows)"
[ "$during" -gt 2 ] || j_fail "no tip showed the range while its edge was dragged"
[ "$(j_mapped_windows | wc -l)" -eq 2 ] || j_fail "a window stayed after the drag in the strip: $(j_windows)"
j_move 5 5
sleep 0.5
j_grab right_dragged
read -r first last <<<"$(d_band right_dragged)"
j_note "with its right edge dragged the band spans x $first to $last"
[ "$first" != none ] && [ "$first" -lt 20 ] && [ $((last - $(d_plot_x 6.4))) -ge -2 ] && [ $((last - $(d_plot_x 6.4))) -le 2 ] ||
  j_fail "the band spans x $first to $last after its right edge was dragged to 6.4 s"
j_drag $((dx + first)) $in_strip $((dx + $(d_plot_x 5.6))) $in_strip
j_settle 0.1 0.5
j_move 5 5
sleep 0.5
j_grab left_dragged
read -r first last <<<"$(d_band left_dragged)"
j_note "with its left edge dragged the band spans x $first to $last"
[ "$first" != none ] && [ $((first - $(d_plot_x 5.6))) -ge -2 ] && [ $((first - $(d_plot_x 5.6))) -le 2 ] &&
  [ $((last - $(d_plot_x 6.4))) -ge -2 ] && [ $((last - $(d_plot_x 6.4))) -le 2 ] ||
  j_fail "the band spans x $first to $last after its edges were dragged, not 5.6 to 6.4 s"
# A double click in the strip within the band.
xdotool mousemove $((dx + $(d_plot_x 6))) $in_strip click --repeat 2 --delay 80 1
sleep 1
j_move 5 5
sleep 0.5
j_grab sliced
# The slice: framed down the band's left edge, over every frequency, not
# before the double click; the band lies over its frame.
framed() { d_framed_in_band "$1" $(($(d_plot_x 5.6) - 2)) 90 420 || d_framed "$1" $(($(d_plot_x 5.6) - 2)) 90 420; }
framed left_dragged && j_fail "a slice frame at 5.6 s before the double click"
framed sliced || j_fail "the double click in the strip made no slice over the range"
# A click marker at the cursor by the Marker button, its flag in the strip.
d_click 675 30
j_settle 0.2 1
j_move 5 5
sleep 0.5
j_grab marker
# The cursor stands at the range's start, the marker with it; its flag is
# gold, drawn right of its place.
marker_x=$(d_plot_x 5.6)
[ "$(j_count marker $((dx + marker_x)) $((dy + strip_y)) 16 24 "255,215,0")" -gt 5 ] ||
  j_fail "the Marker button set no flag in the strip at 5.6 s"
xdotool mousemove $((dx + marker_x)) $in_strip click 3
j_wait_popup 5 || j_fail "a right click on the marker's flag opened no menu"
j_settle 0.1 0.5
j_grab menu
read -r px py pw ph <<<"$(j_popup_rect)"
j_note "the menu at $px $py $pw $ph"
# "Units of measurement" opens its submenu beside it; "Hours/Min/Sec"
# there puts the ruler's labels into time.
j_move $((px + 60)) $((py + 176))
sleep 1
j_click $((px + pw + 60)) $((py + 216))
j_wait_no_popup 5 || j_fail "the marker menu stayed open"
j_move 5 5
sleep 1
j_grab units
labels="$((dx + 40)) $((dy + strip_y)) 880 14"
[ "$(j_differs marker $labels units)" -gt 100 ] || j_fail "Hours/Min/Sec from the strip's marker menu left the ruler's labels as they were"
# Calculate applies the slice.
d_spectral_close 755 Calculate
applied=$J_FILES/applied.wav
d_export_whole "$applied" "with the range slice applied"
most=$(d_diff_peak 5.9 6.1)
j_note "over the 6 s click the exports differ by up to $most"
awk -v m="$most" 'BEGIN {exit !(m > 0.05)}' || j_fail "the 6 s click under the range slice was not repaired (difference $most)"
for span in "0 5.5" "6.5 30"; do
  read -r from to <<<"$span"
  most=$(d_diff_peak "$from" "$to")
  j_note "from $from to $to s the exports differ by up to $most"
  j_near "$most" 0 0.01 || j_fail "from $from to $to s, outside the range slice, the export differs by up to $most"
done
j_note "took ${SECONDS} s"
j_pass
