#!/usr/bin/env bash
# The designer's save keeps the skin's layout. A mixer skin of its own (a
# copy of the shipped one) is chosen in the settings; on a new arrangement
# of two tones, Window > Mixer shows the head, one column of strips, the
# 200-pixel master and the tail. In the designer (Ctrl, Ctrl, M) Ctrl+Home
# writes the console back into the skin; the console is closed, the
# arrangement saved, the program ended and started again on the file:
# Window > Mixer opens the console at the same size, its master as
# wide as before (the save once lost the skin's layout keys, and the
# console came back with a master of 120 pixels and other heights).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_copied_mixer_skin "j197-skin-$$"
j_start_x
j_fresh_home
j_ini_set "$RESTORIX_HOME/restorix.ini" Skins MixerSkin "$name"
d_two_tones
j_start
d_two_tone_arrangement
d_mixer_strips
first="$mw $mh"
j_click $((ox + 30)) $((oy + 300))
tap() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; sleep 0.1; }
tap Control_L
tap Control_L
tap m
sleep 0.3
j_key ctrl+Home
j_settle 0.2 1
grep -q '^mixer_height=660' <(tr -d '\r' <"$skin/mixer.ini") || j_note "the saved skin has no mixer height of its own"
d_close_mixer
d_save_exit_reopen "$J_FILES/designed.VIP" 'designed'
d_mixer_strips
j_grab reopened
j_note "console $first before the save, $mw $mh after it"
[ "$mw $mh" = "$first" ] || j_fail "after the designer's save the console opens $mw x $mh, not $first as before"
j_note "took ${SECONDS} s"
j_pass
