#!/usr/bin/env bash
# The echo dialog's Play after the tempo wizard played: on the clicks of
# the tempo wizard's journeys, Process > "Tempo wizard..." and Yes analyse
# and play them; Cancel closes the wizard, which stops its play. Then
# Process > Effects > Echo / Delay on the whole file: its first click on
# Play previews, the button reads Stop, and a second click stops it, the
# button reading Play again (before, the wizard's play left its mark, and
# the first click only stopped that play long gone: nothing was heard and
# the button stayed Play).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tempo_wizard_analysed "$J_FILES/clicks.wav"
j_grab wizard-playing
d_click 542 442  # Cancel
j_wait_no_window '^Tempo and bar wizard' || j_fail "Cancel left the tempo wizard open"
sleep 0.5
d_mark 0 1
d_menu p e o
d_dialog '^Echo / Delay / Reverb'
read -r dx dy dw dh <<<"$D_RECT"
j_note "echo dialog at $D_RECT"
j_grab opened
# The text of the Play button, at the dialog's bottom left, inside the
# focus frame a click gives it.
button() { echo $((dx + 42)) $((dy + 428)) 24 12; }
d_click 54 432
sleep 1
j_grab previewing
d=$(j_differs opened $(button) previewing)
[ "$d" -gt 20 ] || j_fail "the first click on Play after the tempo wizard's play previewed nothing: the button still reads Play"
d_click 54 432
sleep 0.5
j_grab stopped
d=$(j_differs opened $(button) stopped)
[ "$d" -eq 0 ] || j_fail "the second click left the button other than Play ($d pixels)"
d_click 580 432  # Cancel
j_wait_no_window '^Echo / Delay / Reverb' || j_fail "Cancel left the echo dialog open"
j_pass
