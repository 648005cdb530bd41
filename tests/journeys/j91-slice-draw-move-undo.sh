#!/usr/bin/env bash
# Slices of the spectral cleaning dialog, by the mouse, checked on disk: a
# sox-made 30-second 440 Hz tone with clicks at 6, 11 and 16 s imported
# into the start's arrangement; Ctrl+D opens "Spectral cleaning" on its
# first 20 seconds. A slice over the 11 s click, 4 to 12 kHz, drawn with
# Draw shows its frame and the Delete button beside its top right; Select
# and a drag move it; Ctrl+Z takes the move back, a second Ctrl+Z the
# slice. Then a slice over the 16 s click and one over the 6 s click; the
# Delete button beside the second takes it away. Shift+Right marks a range,
# shown as a light band once wider than 4 pixels. Calculate applies the
# one left: the export differs from the original only within 16 s and
# within its 4 to 12 kHz, the 6 and 11 s clicks as they were.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_cleaning_on_clicks
# Whether a slice's frame runs down the left edge at x.
framed() { d_framed "$1" $(($2 - 2)) $((top + 5)) $((bottom - top - 10)); }
click_x() { echo $(($(d_plot_x "$1") - 3)); }
j_grab opened
# Draw: a slice from 10.8 to 11.2 s over 4 to 12 kHz.
d_click 88 19
x0=$(d_plot_x 10.8)
x1=$(d_plot_x 11.2)
j_drag $((dx + x0)) $((dy + top)) $((dx + x1)) $((dy + bottom))
j_settle 0.2 1
j_move $((dx + 500)) $((dy + 500))
sleep 0.5
j_grab drawn
framed drawn "$x0" || j_fail "the drawn slice shows no frame at its left edge"
# The Delete button stands right of the slice, from its top down.
[ "$(j_differs opened $((dx + x1 + 2)) $((dy + top + 1)) 20 17 drawn)" -gt 150 ] ||
  j_fail "no Delete button shows beside the drawn slice"
# Select: a drag from its middle 0.5 seconds to the right.
d_click 37 19
xm=$(d_plot_x 11)
ym=$(d_plot_y 8000)
j_drag $((dx + xm)) $((dy + ym)) $((dx + xm + 23)) $((dy + ym))
j_move $((dx + 500)) $((dy + 500))
sleep 1
j_grab moved
framed moved "$((x0 + 23))" || j_fail "the moved slice shows no frame 0.5 s to the right"
framed moved "$x0" && j_fail "a frame stays where the slice was before the move"
j_key ctrl+z
j_settle 0.2 1
j_grab move_undone
framed move_undone "$x0" || j_fail "Ctrl+Z did not put the slice back"
framed move_undone "$((x0 + 23))" && j_fail "after Ctrl+Z a frame stays where the slice was moved to"
j_key ctrl+z
j_settle 0.2 1
j_grab slice_undone
framed slice_undone "$x0" && j_fail "a second Ctrl+Z did not take the slice away"
[ "$(d_bright slice_undone "$(click_x 11)" 100 7 350)" -gt 100 ] || j_fail "with the slice undone the 11 s click is not bright"
# Draw again: over the 16 s click, then over the 6 s click.
d_click 88 19
for at in 16 6; do
  j_drag $((dx + $(d_plot_x "$at") - 9)) $((dy + top)) $((dx + $(d_plot_x "$at") + 9)) $((dy + bottom))
  j_settle 0.2 1
done
j_move $((dx + 500)) $((dy + 500))
sleep 0.5
j_grab two
framed two $(($(d_plot_x 16) - 9)) || j_fail "the slice over the 16 s click shows no frame"
framed two $(($(d_plot_x 6) - 9)) || j_fail "the slice over the 6 s click shows no frame"
# The Delete button beside the one drawn last (the selected one).
d_click $(($(d_plot_x 6) + 9 + 12)) $((top + 10))
j_move $((dx + 500)) $((dy + 500))
sleep 1
j_grab deleted
framed deleted $(($(d_plot_x 6) - 9)) && j_fail "the Delete button left the slice over the 6 s click"
framed deleted $(($(d_plot_x 16) - 9)) || j_fail "the Delete button took the slice over the 16 s click too"
[ "$(d_bright deleted "$(click_x 6)" 100 7 350)" -gt 100 ] || j_fail "the 6 s click stays cleaned after its slice went"
# Shift+Right marks a range from the cursor on, a little more with every
# press: one press marks about 2 pixels, too narrow to show, the range still
# growing with the next presses into a light band over the full height.
# The range starts at the view's left edge. The mouse leaves the dialog
# first: a tool tip over the plot would count as a change.
plot="$((dx + 6)) $((dy + 50)) 920 460"
j_move 5 5
sleep 1.5
j_grab before_range
j_key shift+Right
j_settle 0.1 0.5
j_grab range_narrow
d=$(j_differs before_range $plot range_narrow)
[ "$d" -lt 200 ] || j_fail "a range of about 2 pixels changed $d pixels of the plot"
for k in 1 2 3 4 5; do j_key shift+Right; done
d=$(j_wait_differs before_range $plot range_band more 3000) ||
  j_fail "six presses of Shift+Right show no band over the plot ($d pixels changed)"
# Back to no range: the band goes.
for k in 1 2 3 4 5 6 7 8 9 10; do j_key shift+Left; done
d=$(j_wait_differs before_range $plot range_gone less 200) || j_fail "with the range taken back a band still shows ($d pixels)"
# Calculate applies the slice left.
d_slice_applied_only_there 16 15.6 16.4
j_note "took ${SECONDS} s"
j_pass
