#!/usr/bin/env bash
# The designer of the mixer console has a second key sequence: Shift, Ctrl
# and Alt each pressed and let go in turn, then M. On a new arrangement of
# two tones (as j95 makes it), Window > Mixer and a click on track 1's
# fader; the sequence and the 1 key show the designer's trace of the fader
# in the console's caption ("Move:91"); the sequence again leaves the
# designer, and 1 then leaves the caption alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_two_tone_console
j_click $((ox + 30)) $((oy + 300))
tap() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; sleep 0.1; }
sequence() {
  tap Shift_L
  tap Control_L
  tap Alt_L
  tap m
}
sequence
j_key 1
j_settle 0.1 0.5
j_grab design
title=$(j_windows)
j_note "windows: $title"
case "$title" in
  *VOLUME_FADER*Move:91*) ;;
  *) j_fail "Shift, Ctrl, Alt, M and 1 did not show the designer's trace of the fader in the console's caption (windows: $title)" ;;
esac
# Out of the designer the digits choose no parts: the trace stays "Move:91"
# (in the designer 1 again would make it "Move:9").
sequence
j_key 1
j_settle 0.1 0.5
j_grab left
title=$(j_windows)
case "$title" in
  *Move:91\|*) ;;
  *) j_fail "the sequence again did not leave the designer (windows: $title)" ;;
esac
j_note "took ${SECONDS} s"
j_pass
