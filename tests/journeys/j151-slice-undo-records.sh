#!/usr/bin/env bash
# Undo and redo of slices in the spectral cleaning dialog, checked on
# screen and on disk: a sox-made 30-second 440 Hz tone with clicks at 6, 11
# and 16 s imported into the start's arrangement; Ctrl+D opens "Spectral
# cleaning" on its first 20 seconds. Draw makes a slice over the 11 s click
# and one over the 16 s click, 4 to 12 kHz; Select and a drag move the
# second 0.5 s to the right. Ctrl+Z puts it back, a second Ctrl+Z takes it
# away, Ctrl+Y brings it back and Ctrl+Z takes it away again; the first
# slice stays through all of it. A press in the ruler strip left of the
# first slice and Shift+Right mark a range over its left edge: the light
# band lies over the slice's frame as over the picture. Zoom's band from
# 18 to 2 kHz narrows the frequencies shown as well as the time. Calculate
# applies the one slice left: the export differs from the original only
# over the 11 s click and there within 4 to 12 kHz.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_cleaning_on_clicks
framed() { d_framed "$1" $(($2 - 2)) $((top + 5)) $((bottom - top - 10)); }
away() { j_move $((dx + 500)) $((dy + 600)); sleep 1; }
a0=$(d_plot_x 10.8)
a1=$(d_plot_x 11.2)
b0=$(d_plot_x 15.8)
b1=$(d_plot_x 16.2)
# Draw: the two slices.
d_click 88 19
j_drag $((dx + a0)) $((dy + top)) $((dx + a1)) $((dy + bottom))
j_settle 0.2 1
j_drag $((dx + b0)) $((dy + top)) $((dx + b1)) $((dy + bottom))
j_settle 0.2 1
away
j_grab two
framed two "$a0" || j_fail "the slice over the 11 s click shows no frame"
framed two "$b0" || j_fail "the slice over the 16 s click shows no frame"
# Select: the second dragged from its middle 0.5 s to the right.
d_click 37 19
xm=$(d_plot_x 16)
ym=$(d_plot_y 8000)
j_drag $((dx + xm)) $((dy + ym)) $((dx + xm + 23)) $((dy + ym))
away
j_grab moved
framed moved $((b0 + 23)) || j_fail "the moved slice shows no frame 0.5 s to the right"
framed moved "$b0" && j_fail "a frame stays where the slice was before the move"
# state GRAB A B: the first slice framed or not (1/0), the second at its
# drawn place framed or not.
state() {
  local a=0 b=0 moved=0
  framed "$1" "$a0" && a=1
  framed "$1" "$b0" && b=1
  framed "$1" $((b0 + 23)) && moved=1
  j_note "$1: first $a, second $b, moved second $moved"
  [ "$a" = "$2" ] || j_fail "$1: the slice over the 11 s click is $([ "$a" = 1 ] && echo shown || echo gone)"
  [ "$b" = "$3" ] || j_fail "$1: the slice over the 16 s click is $([ "$b" = 1 ] && echo shown || echo gone)"
  [ "$moved" = 0 ] || j_fail "$1: a frame shows where the second slice was moved to"
}
step=0
for k in "ctrl+z 1 1" "ctrl+z 1 0" "ctrl+y 1 1" "ctrl+z 1 0"; do
  read -r key a b <<<"$k"
  step=$((step + 1))
  j_key "$key"
  away
  j_grab "undo_$step"
  state "undo_$step" "$a" "$b"
done
[ "$(d_bright undo_4 $((b0 + 6)) 100 7 350)" -gt 100 ] || j_fail "with its slice undone the 16 s click is not bright"
# A press in the ruler strip 12 pixels left of the first slice sets the
# cursor there; Shift+Right marks the range on from it, over the slice's
# left edge. The band tints the frame as it tints the picture: none of the
# frame's own colour is left inside the band, while its right edge keeps it.
j_click $((dx + a0 - 12)) $((dy + 64))
j_settle 0.1 0.5
away
j_grab cursor_set
framed cursor_set "$a0" || j_fail "the press in the ruler strip took the first slice away"
for k in $(seq 12); do j_key shift+Right; done
d=$(j_wait_differs cursor_set $((dx + a0 - 12)) $((dy + 60)) 8 300 banded more 1000) ||
  j_fail "Shift+Right shows no band from the press on ($d pixels changed)"
framed banded "$a1" || j_fail "the first slice's right edge, beyond the band, lost its frame"
framed banded "$a0" && j_fail "the first slice's left edge shows its frame over the marked range's band"
[ "$(j_differs cursor_set $((dx + a0 - 1)) $((dy + top + 5)) 3 $((bottom - top - 10)) banded)" -gt $(((bottom - top) / 2)) ] ||
  j_fail "the first slice's left edge is not tinted by the band"
for k in $(seq 16); do j_key shift+Left; done
sleep 1
# Zoom: a band from 12.5 to 14.5 s and 18 kHz to 2 kHz; the plot then shows
# that band's 16 kHz over its height where it showed 22 kHz, so the grid's
# rows, one every kHz, lie further apart: counted down a column of the
# plot, a fifth fewer grid pixels show (a zoom in time alone keeps them).
d_click 190 19
grid=54,75,90
rows() { j_count "$1" $((dx + 40)) $((dy + 76)) 1 460 "$grid"; }
j_grab before_zoom
z0=$(d_plot_x 12.5)
z1=$(d_plot_x 14.5)
j_drag $((dx + z0)) $((dy + $(d_plot_y 18000))) $((dx + z1)) $((dy + $(d_plot_y 2000)))
away
j_grab zoomed
j_note "grid pixels down a column of the plot: $(rows before_zoom) before the zoom, $(rows zoomed) after"
[ "$(($(rows zoomed) * 5))" -le "$(($(rows before_zoom) * 4))" ] ||
  j_fail "the zoom band did not narrow the frequencies shown ($(rows before_zoom) -> $(rows zoomed) grid pixels)"
# Calculate applies the slice left.
d_slice_applied_only_there 11 10.6 11.4
j_note "took ${SECONDS} s"
j_pass
