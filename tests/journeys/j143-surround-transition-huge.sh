#!/usr/bin/env bash
# A transition file far larger than any transition, in the preset folder,
# chosen from a crossfade's menu: the user is told the file is damaged, the
# objects stay as they were, and the program goes on. Two sox-made tones
# imported with Ctrl+I overlap by a second on the first track (as j36 makes
# them) and get a 500 ms crossfade in the crossfade editor; "Huge.sut"
# (a terabyte, sparse, behind a good list header) lies in the preset
# folder. A right click on the crossfade, Surround transitions > "Huge":
# a message naming the damage opens; Return closes it, and the export is
# the one before the choice.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_overlapping
d_crossfade_editor
d_crossfade_500_exp
d_crossfade_ok
before=$J_FILES/before.wav
d_export "$before"
folder=$RESTORIX_HOME/fx-preset
mkdir -p "$folder"
printf '[SurroundListA]\npointA000=0.5 0.5\n' >"$folder/Huge.sut"
truncate -s 1T "$folder/Huge.sut"
# The crossfade's menu: its last item opens the transitions, whose first
# file comes after "None", "None (reset crossfade)" and "Apply to all other".
j_move 440 200
xdotool click 3
j_wait_popup || j_fail "a right click on the crossfade opened no menu"
j_settle 0.1 0.3
j_grab menu
j_key Up Right
j_settle 0.1 0.3
j_key Down Down Down
j_settle 0.1 0.3
j_grab submenu
j_key Return
j_settle 0.1 0.5
# The message box: wider than high, unlike the menus it replaces.
told=
for i in $(seq 50); do
  kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended after the huge transition file"
  if j_wait_dialog 1; then
    read -r _ _ mw mh <<<"$J_DIALOG"
    [ "$mw" -gt $((2 * mh)) ] && { told=1; break; }
  fi
  sleep 0.2
done
j_grab told
[ -n "$told" ] || j_fail "choosing the huge transition file told the user nothing (windows: $(j_windows); last $J_DIALOG)"
j_note "message box $J_DIALOG"
j_key Return
j_settle 0.1 0.5
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended after the huge transition file"
after=$J_FILES/after.wav
j_click 580 200
d_export "$after"
awk -v d="$(j_diff_rms "$after" "$before")" 'BEGIN {exit !(d < 0.0001)}' ||
  j_fail "after the refused file the export differs from the one before (difference RMS $(j_diff_rms "$after" "$before"))"
j_pass
