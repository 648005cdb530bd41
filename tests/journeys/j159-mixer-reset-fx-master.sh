#!/usr/bin/env bash
# "Reset FX" switches the master chain's effects off. A new arrangement of
# a sox-made tone and Window > Mixer. The master's FFT filter switch (the
# small button right of "FFT Filter"'s row, 120 pixels into the master)
# clicked: it lights, and so does the master's "FX" lamp (an active
# effect in its chain). The tail's "Reset FX" (the 28th button) clicked
# asks; "Continue" clicked: both lamps are out, the console as it was
# opened.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 1000 vol 0.5
j_start
d_arrangement_of "$src"
d_mixer_strips
master=$((mx + 3 + 40 + mstrips)) mtop=$((my + 23))
# The lamps are read inside their edges, where the focus frame of the
# button clicked last does not reach.
fft() { echo $((master + 163)) $((mtop + 132)) 13 8; }
fx() { echo $((master + 126)) $((mtop + 6)) 31 10; }
j_click $((master + 169)) $((mtop + 136))
j_settle 0.2 0.8
j_grab switched
[ "$(j_differs console $(fft) switched)" -gt 50 ] || j_fail "the FFT filter switch did not light"
[ "$(j_differs console $(fx) switched)" -gt 50 ] || j_fail "the master's FX lamp did not light"
j_click $((ox + mstrips + 200 + 34)) $((oy + 4 + 27 * 16 + 7))
d_dialog '^restorix$'
j_grab question
d_click 73 109
j_wait_no_window '^restorix$' || j_fail "the reset question stayed"
j_settle 0.2 0.8
j_grab reset
j_note "FFT lamp: switched $(j_differs console $(fft) switched), reset $(j_differs console $(fft) reset)"
[ "$(j_differs console $(fft) reset)" -lt 10 ] || j_fail "after Reset FX the master's FFT filter is still on"
[ "$(j_differs console $(fx) reset)" -lt 10 ] || j_fail "after Reset FX the master's chain still has an active effect"
j_note "took ${SECONDS} s"
j_pass
