#!/usr/bin/env bash
# The step commands of Edit > Objects > "Move by step": a sox-made tone of
# one second in a new arrangement, the object clicked, "Move Object(s)
# Right" chosen twice by the menu's keys. The export holds the tone two
# steps of 4410 samples (0.2 s) later; the two steps are one undo step, so
# one Ctrl+Z brings the tone back to the start. Locked (Edit > Objects >
# Group and lock > Lock), the object stays where it is when stepped.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 1 sine 1000 vol 0.5
j_start
d_arrangement_of "$tone"
j_grab imported
j_click 300 250
j_settle 0.1 0.5
j_grab selected
# Edit > Objects > "Move by step" (fifth from the end of the list), its
# item "Move Object(s) Right" (fifth from its end).
step_right() {
  j_open_menu e
  j_key b
  j_settle 0.1 0.3
  j_key Up Up Up Up Up Right
  j_settle 0.1 0.3
  j_key Up Up Up Up Up
  j_settle 0.1 0.3
  j_grab "$1"
  j_key Return
  j_wait_no_popup || j_fail "the step menu stayed open"
  j_settle 0.1 0.5
}
step_right step_menu
step_right step_menu_again
d_export "$J_FILES/stepped.wav"
s=$J_FILES/stepped.wav
off "$s" 0.02 0.18 || j_fail "the stepped tone still plays at the start ($(rms "$s" 0.02 0.18) dB)"
on "$s" 0.25 1.15 || j_fail "the stepped tone does not play from 0.2 s"
off "$s" 1.25 1.5 || j_fail "the stepped tone plays on after 1.2 s"
# Both steps are one undo step: one Ctrl+Z and the tone starts at 0 again.
j_move 500 250
j_key ctrl+z
j_settle 0.1 0.5
d_export "$J_FILES/undone.wav"
u=$J_FILES/undone.wav
on "$u" 0.02 0.09 || j_fail "one Ctrl+Z did not bring the tone back to the start ($(rms "$u" 0.02 0.09) dB)"
off "$u" 1.05 1.5 || j_fail "after one Ctrl+Z the tone still plays after one second"
# Locked (Edit > Objects > Group and lock > Lock), the object stays put.
j_click 300 250
j_settle 0.1 0.5
j_open_menu e
j_key b
j_settle 0.1 0.3
j_key g
j_settle 0.1 0.5
j_grab group_menu
j_click 680 814
j_wait_no_popup || j_fail "the Group and lock menu stayed open"
j_settle 0.1 0.5
step_right step_locked
d_export "$J_FILES/locked.wav"
l=$J_FILES/locked.wav
on "$l" 0.02 0.09 || j_fail "the locked object moved ($(rms "$l" 0.02 0.09) dB at its start)"
off "$l" 1.05 1.5 || j_fail "the locked object moved: the tone plays after one second"
j_note "took ${SECONDS} s"
j_pass
