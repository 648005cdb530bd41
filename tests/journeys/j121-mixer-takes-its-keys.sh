#!/usr/bin/env bash
# The mixer console takes its own keys. On a new arrangement of two tones
# (as j95 makes it), Window > Mixer and a click on track 1's fader: Page Up
# steps the fader (it moves on screen), and the designer's key sequence -
# Ctrl tapped twice, then M - switches the console into design mode, which
# the 1 key shows in its caption ("Move:91", the focused fader's trace)
# instead of the arrangement taking the keys.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_two_tone_console
j_click $((ox + 30)) $((oy + 300))
j_grab clicked
j_key Prior Prior Prior Prior
fader() { echo $((ox + 20)) $((oy + 40)) 24 480; }
d=$(j_wait_differs clicked $(fader) stepped more 100) || j_fail "Page Up did not step the clicked fader ($d pixels changed)"
tap() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; sleep 0.1; }
tap Control_L
tap Control_L
tap m
j_key 1
# Under load one look found no console among the mapped windows at all
# while its caption changed: the caption is waited for, not looked at once.
j_wait_window 'VOLUME_FADER.*Move:91' 20 ||
  j_fail "Ctrl, Ctrl, M and 1 did not show the designer's trace of the fader in the console's caption (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab design
j_note "windows: $(j_windows)"
j_note "took ${SECONDS} s"
j_pass
