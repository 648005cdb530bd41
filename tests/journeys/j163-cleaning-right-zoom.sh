#!/usr/bin/env bash
# The right button's zoom in the spectral cleaning dialog reaches time and
# frequency alike: a sox-made 30-second 440 Hz tone with clicks at 6, 11
# and 16 s imported into the start's arrangement; Ctrl+D opens "Spectral
# cleaning" on its first 20 seconds with Draw on the left button and Zoom
# on the right. A right click at 11 s and 8 kHz zooms in by 2 about the
# point: 5.5 to 15.5 s over 4 to 15 kHz, so the 6 s click stands near the
# left edge, the 16 s one is gone and the 440 Hz tone lies below the
# bottom. Ctrl with a right click at the same point widens both three
# times, back to all 20 s and every frequency: the tone and the clicks
# are where they were. No slice is made by either.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_clicks_on_tone_imported "$J_FILES/clicks.wav"
d_spectral_cleaning
j_move 5 5
sleep 1.5
j_grab opened
# The 440 Hz tone: a bright row 10 pixels above the plot's bottom.
tone_y=$(d_plot_y 440)
tone() { d_bright "$1" 100 $((tone_y - 3)) 150 7; }
click_x() { echo $(($(d_plot_x "$1") - 3)); }
clicked() { d_bright "$1" "$2" 100 7 350; }
[ "$(tone opened)" -gt 200 ] || j_fail "the 440 Hz tone does not show at the plot's bottom when the dialog opens"
[ "$(clicked opened "$(click_x 6)")" -gt 100 ] || j_fail "the 6 s click does not show when the dialog opens"
# A right click at 11 s, 8 kHz.
x=$(d_plot_x 11)
y=$(d_plot_y 8000)
j_click $((dx + x)) $((dy + y)) 3
j_move 5 5
sleep 1.5
j_grab zoomed_in
[ "$(tone zoomed_in)" -lt 50 ] || j_fail "after a right click the 440 Hz tone still shows: the frequencies were not zoomed"
# 6 s now lies at 6 + (6 - 5.5) / 10 * 920 = 52.
[ "$(clicked zoomed_in 49)" -gt 100 ] || j_fail "after a right click the 6 s click does not stand near the left edge"
[ "$(clicked zoomed_in "$(click_x 6)")" -lt 50 ] || j_fail "after a right click the 6 s click is still where it was"
[ "$(clicked zoomed_in "$(click_x 11)")" -gt 100 ] || j_fail "after a right click at 11 s its click moved away"
# Ctrl with a right click at the same point: three times as wide.
j_move $((dx + x)) $((dy + y))
xdotool keydown ctrl click 3 keyup ctrl
sleep 0.4
j_move 5 5
sleep 1.5
j_grab zoomed_out
[ "$(tone zoomed_out)" -gt 200 ] || j_fail "after Ctrl with a right click the 440 Hz tone is not back"
[ "$(clicked zoomed_out "$(click_x 6)")" -gt 100 ] || j_fail "after Ctrl with a right click the 6 s click is not back at 6 s"
[ "$(clicked zoomed_out "$(click_x 16)")" -gt 100 ] || j_fail "after Ctrl with a right click the 16 s click is not back"
d=$(j_differs opened $((dx + 6)) $((dy + 50)) 920 486 zoomed_out)
[ "$d" -lt 3000 ] || j_fail "after zooming in and out again $d pixels of the plot differ from the opened view"
j_note "took ${SECONDS} s"
j_pass
