#!/usr/bin/env bash
# A strip's knobs turned by the mouse wheel are taken back by Undo, as its
# fader's are (j117). On a new arrangement of two tones, Window > Mixer;
# track 1's equaliser "Hi" knob is clicked (it takes the wheel) and turned
# up three notches: its face and value box change. Ctrl+Z three times in
# the arrangement brings the knob back as it was before the click. The same for track 1's
# dynamics knob, whose box shows "off" before the wheel and again after
# the Undo.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_two_tone_console
# name, the knob's top left in the strip (the shipped skin), the rectangle
# of its face and value box.
n=0
for knob in "equaliser-hi 0 60" "dynamics 0 270"; do
  read -r name kx ky <<<"$knob"
  n=$((n + 1))
  box() { echo $((ox + kx - 8)) $((oy + ky)) 38 48; }
  # Without the focus frame the click gives it, as after the Undo.
  j_grab "plain$n"
  j_click $((ox + kx + 11)) $((oy + ky + 11))
  j_settle 0.1 0.5
  j_grab "before$n"
  xdotool mousemove $((ox + kx + 11)) $((oy + ky + 11))
  for i in 1 2 3; do xdotool click 4; sleep 0.3; done
  sleep 0.5
  j_grab "turned$n"
  d=$(j_differs "before$n" $(box) "turned$n")
  j_note "$name: the wheel changed $d pixels"
  [ "$d" -gt 20 ] || j_fail "three wheel notches did not turn the $name knob ($d pixels)"
  j_click 1000 480
  j_key ctrl+z
  j_key ctrl+z
  j_key ctrl+z
  d=$(j_wait_differs "plain$n" $(box) "undone$n" less 4 8) ||
    j_fail "Ctrl+Z three times did not bring the $name knob back ($d pixels differ from before the wheel)"
done
j_note "took ${SECONDS} s"
j_pass
