#!/usr/bin/env bash
# A slice's Show source switch kept in the saved arrangement, by the mouse,
# checked on screen: a sox-made 30-second 440 Hz tone with clicks at 6, 11
# and 16 s imported into the start's arrangement; Ctrl+D opens "Spectral
# cleaning" on its first 20 seconds. A slice drawn over the 11 s click
# cleans it in the spectrogram; its Show source button shows the click
# again. Calculate, Ctrl+S, File > Exit and a new start on the saved file:
# Ctrl+D shows the click with its slice over it, still as the source, and
# the selected slice's Show source button pressed.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_cleaning_on_clicks
x0=$(d_plot_x 10.8)
x1=$(d_plot_x 11.2)
# Whether the slice's frame runs down its left edge; how bright the click
# shows within the slice (the source's click is yellow to red).
framed() { d_framed "$1" $((x0 - 2)) $((top + 5)) $((bottom - top - 10)); }
click() { d_bright "$1" $(($(d_plot_x 11) - 3)) $((top + 5)) 7 $((bottom - top - 10)); }
# The slice's Show source button: the second below its top right corner.
button="$((dx + x1 + 1)) $((dy + top + 21)) 23 20"
j_grab opened
j_note "before the slice the click shows $(click opened) bright pixels"
# Draw: a slice from 10.8 to 11.2 s over 4 to 12 kHz.
d_click 88 19
j_drag $((dx + x0)) $((dy + top)) $((dx + x1)) $((dy + bottom))
j_settle 0.2 1
# A selected slice is filled, which hides the click: Select, and a click
# beside it leaves it unselected; a click on it selects it again.
deselect() { j_click $((dx + $(d_plot_x 3))) $((dy + (top + bottom) / 2)); j_move 5 5; sleep 1; }
pick_slice() { j_click $((dx + (x0 + x1) / 2)) $((dy + (top + bottom) / 2)); j_move 5 5; sleep 1; }
d_click 37 19
deselect
j_grab cleaned
framed cleaned || j_fail "the drawn slice shows no frame"
bright_cleaned=$(click cleaned)
j_note "the cleaned click shows $bright_cleaned bright pixels"
# Show source: the click as it was comes back.
pick_slice
j_click $((dx + x1 + 12)) $((dy + top + 31))
j_move 5 5
sleep 1
j_grab pressed
deselect
j_grab shown
bright_shown=$(click shown)
j_note "with Show source the click shows $bright_shown bright pixels"
[ "$bright_shown" -gt $((bright_cleaned + 50)) ] || j_fail "Show source did not show the click again ($bright_shown against $bright_cleaned)"
d_spectral_close 755 Calculate
vip=$J_FILES/shown.VIP
d_save_exit_reopen "$vip" 'shown'
j_grab reopened
d_spectral_cleaning
j_move 5 5
sleep 1
j_grab again
framed again || j_fail "the slice did not come back with the saved arrangement"
bright_again=$(click again)
j_note "after the reopening the click shows $bright_again bright pixels"
[ "$bright_again" -gt $((bright_cleaned + 50)) ] ||
  j_fail "after the reopening the click is cleaned again: Show source was lost ($bright_again against $bright_shown)"
# Selected, the slice's buttons stand beside it, Show source pressed as it
# was before the save.
d_click 37 19
pick_slice
j_grab selected
d=$(j_differs pressed $button selected)
j_note "the Show source button differs from its pressed look by $d pixels"
[ "$d" -lt 20 ] || j_fail "the Show source button does not show pressed after the reopening ($d pixels differ)"
j_note "took ${SECONDS} s"
j_pass
