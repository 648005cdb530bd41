#!/usr/bin/env bash
# The strength a user gives a slice stays through an undo and redo that
# follow at once: a sox-made 30-second 440 Hz tone with clicks at 6, 11 and
# 16 s imported into the start's arrangement; Ctrl+D opens "Spectral
# cleaning" on its first 20 seconds. Draw makes a slice over the 11 s
# click, 4 to 12 kHz; five clicks left of the Strength slider's thumb take
# the strength from 100 % down to 0, and Ctrl+Z and Ctrl+Y follow straight
# away, before the slider has rested. The slice comes back with the
# strength 0: Calculate leaves the 11 s click as it was, and the export is
# the original throughout.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_cleaning_on_clicks
framed() { d_framed "$1" $(($2 - 2)) $((top + 5)) $((bottom - top - 10)); }
x0=$(d_plot_x 10.8)
x1=$(d_plot_x 11.2)
# Draw: the slice over the 11 s click.
d_click 88 19
j_drag $((dx + x0)) $((dy + top)) $((dx + x1)) $((dy + bottom))
j_settle 0.2 1
j_move $((dx + 500)) $((dy + 600))
sleep 1
j_grab drawn
framed drawn "$x0" || j_fail "the drawn slice shows no frame at its left edge"
# The Strength slider runs from x 422 to 497 of the dialog, its thumb at the
# right end: each click left of it is a page of 20 %. The keys follow in the
# same burst of input, well inside the slider's rest of 100 ms.
xdotool mousemove $((dx + 426)) $((dy + 19)) click --repeat 5 --delay 15 1 key --delay 15 ctrl+z ctrl+y
sleep 1
j_move $((dx + 500)) $((dy + 600))
sleep 1
j_grab redone
framed redone "$x0" || j_fail "Ctrl+Y did not bring the slice back"
# Calculate: a slice of strength 0 changes nothing of the audio.
d_spectral_close 755 Calculate
applied=$J_FILES/applied.wav
d_export_whole "$applied" "with the slice of strength 0 calculated"
most=$(d_diff_peak 10.7 11.3 "sinc 5000-11000")
j_note "over the 11 s click the exports differ by $most within 5-11 kHz"
j_near "$most" 0 0.01 ||
  j_fail "the slice came back with another strength than 0: the 11 s click changed by $most within 5-11 kHz"
most=$(d_diff_peak 0 30)
j_near "$most" 0 0.01 || j_fail "the export differs from the original by up to $most"
j_note "took ${SECONDS} s"
j_pass
