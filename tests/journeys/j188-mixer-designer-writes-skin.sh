#!/usr/bin/env bash
# The console's designer writes what it moved back into the skin, and a
# skin it cannot write is told. A mixer skin of its own beside the
# program's (a copy of the shipped one) is chosen in the settings; on a new
# arrangement of two tones, Window > Mixer, a click on track 1's fader,
# Ctrl, Ctrl, M (the designer), Ctrl+Right (the fader a pixel right) and
# Ctrl+Home: the skin's "mixer.ini" gives the fader's box one pixel further
# right. Then the skin's work file's place is taken by a folder, so the
# skin cannot be written: Ctrl+Right and Ctrl+Home again show a message
# naming the file, and the skin's text stays as the first save left it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_copied_mixer_skin "j188-skin-$$"
fader_box() { tr -d '\r' <"$skin/mixer.ini" | awk '/^\[VOLUME_FADER\]/ {f = 1; next} /^\[/ {f = 0} f && /^bbox=/ {print; exit}'; }
before=$(fader_box)
[ -n "$before" ] || j_fail "the copied skin has no fader box"
j_start_x
j_fresh_home
j_ini_set "$RESTORIX_HOME/restorix.ini" Skins MixerSkin "$name"
d_two_tones
j_start
d_two_tone_arrangement
d_mixer_strips
j_click $((ox + 30)) $((oy + 300))
tap() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; sleep 0.1; }
tap Control_L
tap Control_L
tap m
sleep 0.3
j_key ctrl+Right
j_settle 0.1 0.3
j_key ctrl+Home
j_settle 0.2 1
after=$(fader_box)
j_note "fader box $before -> $after"
left() { echo "$1" | sed 's/^bbox= *//' | cut -d, -f1 | tr -d ' '; }
[ -n "$after" ] && [ "$(left "$after")" -eq $(($(left "$before") + 1)) ] ||
  j_fail "Ctrl+Home in the designer did not write the moved fader into the skin ($before -> $after)"
saved=$(cat "$skin/mixer.ini")

mkdir "$skin/mixer.ini.new"
j_key ctrl+Right
j_settle 0.1 0.3
j_key ctrl+Home
j_wait_window '^restorix$' || j_fail "a skin that cannot be written was not told (windows: $(j_windows))"
j_grab refused
j_key Return
j_wait_no_window '^restorix$' || j_fail "the message stayed"
[ "$(cat "$skin/mixer.ini")" = "$saved" ] || j_fail "the refused save changed the skin's text"
j_note "took ${SECONDS} s"
j_pass
