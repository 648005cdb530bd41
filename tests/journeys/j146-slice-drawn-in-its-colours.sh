#!/usr/bin/env bash
# A slice drawn by the mouse in the spectral cleaning dialog shows as the
# slice it becomes, checked on screen and on disk: a sox-made 30-second
# 440 Hz tone with clicks at 6, 11 and 16 s imported into the start's
# arrangement; Ctrl+D opens "Spectral cleaning" on its first 20 seconds.
# With the Draw tool held from 15.7 s at 12 kHz to 16.3 s at 4 kHz, before
# the release, the slice is framed in the selected slice colour and tinted
# blue, the tint lying over the grid row near 8 kHz; after the release the
# same, with the built-in Delete, Show source and Bypass buttons (a dark
# face in a light ring) standing one below the other beside its top right.
# Calculate applies it: the export differs from the original only within
# 15.7-16.3 s and there within its 4 to 12 kHz.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_clicks_on_tone_imported "$J_FILES/clicks.wav"
d_spectral_cleaning
top=$(d_plot_y 12000)
bottom=$(d_plot_y 4000)
x0=$(d_plot_x 15.7)
x1=$(d_plot_x 16.3)
selected=124,130,180
grid=54,75,90
tint=$(awk -v a="$x0" -v b="$x1" 'BEGIN {print b - a - 8}')
# The mouse off the plot, so that no tip lies over it.
j_move $((dx + 500)) $((dy + 600))
sleep 1
j_grab opened
# A grid row near 8 kHz runs through where the slice will be: grid_y is
# the dialog row 3 above it.
grid_y=
for y in $(seq $(($(d_plot_y 8000) - 15)) $(($(d_plot_y 8000) + 15))); do
  [ "$(j_pixel opened $((dx + x0 + 6)) $((dy + y)))" = "$grid" ] && grid_y=$((y - 3)) && break
done
[ -n "$grid_y" ] || j_fail "no grid row near 8 kHz to look at before the slice"
[ "$(j_count opened $((dx + x0 + 4)) $((dy + grid_y)) "$tint" 7 "$grid")" -ge $((tint / 2)) ] ||
  j_fail "the grid row at $grid_y does not run through where the slice will be"
# frame GRAB: the selected slice colour down the slice's left edge.
frame() { j_count "$1" $((dx + x0 - 2)) $((dy + top + 5)) 5 $((bottom - top - 10)) "$selected"; }
# tinted GRAB: the inside differs from the picture without the slice in
# most of its pixels (rows off the grid), and the grid row is tinted over.
tinted() {
  local d g
  d=$(j_differs opened $((dx + x0 + 4)) $((dy + top + 6)) "$tint" 20 "$1")
  g=$(j_count "$1" $((dx + x0 + 4)) $((dy + grid_y)) "$tint" 7 "$grid")
  j_note "$1: $d of $((tint * 20)) pixels tinted, $g grid pixels left on the grid row"
  [ "$d" -gt $((tint * 20 * 3 / 4)) ] || j_fail "$1: the slice is not tinted ($d pixels changed)"
  [ "$g" -eq 0 ] || j_fail "$1: the grid row lies over the slice's tint ($g grid pixels)"
}
# Draw, held: the slice being drawn.
d_click 88 19
xdotool mousemove $((dx + x0)) $((dy + top)) mousedown 1
sleep 0.3
for k in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((dx + x0 + (x1 - x0) * k / 8)) $((dy + top + (bottom - top) * k / 8))
  sleep 0.05
done
sleep 1
j_grab drawing
[ "$(frame drawing)" -gt $(((bottom - top) / 2)) ] || j_fail "the slice being drawn is not framed in the selected slice colour ($(frame drawing) pixels)"
tinted drawing
xdotool mouseup 1
j_settle 0.15 0.5
j_move $((dx + 500)) $((dy + 600))
sleep 1
j_grab drawn
[ "$(frame drawn)" -gt $(((bottom - top) / 2)) ] || j_fail "the slice drawn is not framed in the selected slice colour"
tinted drawn
# The three buttons beside its top right: the built-in face, a light ring
# round each, one below the other.
for b in 0 1 2; do
  by=$((top + b * 21))
  face=$(d_slice_button_face drawn $((x1 + 3)) $((by + 2)) 19 16)
  ring=$(j_count drawn $((dx + x1 + 1)) $((dy + by)) 23 20 125,138,152)
  j_note "button $b: $face face and $ring ring pixels"
  [ "$face" -gt 150 ] || j_fail "button $b beside the slice has no built-in face ($face pixels)"
  [ "$ring" -gt 50 ] || j_fail "button $b beside the slice has no ring ($ring pixels)"
done
# Calculate applies the slice.
d_slice_applied_only_there 16 15.5 16.5
j_note "took ${SECONDS} s"
j_pass
