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
a=$J_FILES/low.wav
b=$J_FILES/high.wav
sox -R -n -r 44100 -b 16 -c 1 "$a" synth 2 sine 500 vol 0.5
sox -R -n -r 44100 -b 16 -c 1 "$b" synth 2 sine 3000 vol 0.5
j_start
j_grab start
j_key ctrl+i
j_file_dialog '^Load Audio file' "$a" || j_fail "Ctrl+I asked for no file (windows: $(j_windows))"
sleep 1
j_grab first
# Imported as a hard disk project (the question's first answer) under the
# name the program offers.
imported() {
  j_wait_dialog || j_fail "no question of the project type"
  local qx qy qw qh
  read -r qx qy qw qh <<<"$J_DIALOG"
  j_move $((qx + qw / 2)) $((qy + qh / 2))
  j_key Return
  j_wait_window '^Format conversion' || j_fail "no name asked for the converted file (windows: $(j_windows))"
  sleep 0.3
  j_answer '^Format conversion' || j_fail "the name of the converted file was not taken"
  sleep 1

}
imported
j_move 400 200
j_key a
# The first tone shows at the start of the first track (the view follows
# it: 88200 samples from x 128 to 251).
j_wait_pixels first_placed 200 170 400 80 "$J_WAVE_RGB" 4000 || j_fail "the first tone shows no object"
# One second in on the first track's lane: the tone of 88200 samples spans
# x 128 to 251.
j_click 420 120
sleep 0.5
j_grab cursor
j_key ctrl+i
j_file_dialog '^Load Audio file' "$b" || j_fail "Ctrl+I asked for no file (windows: $(j_windows))"
imported
j_grab second
# The later tone selected by a click; the crossfade editor from the menu.
j_click 580 200
j_open_menu e
j_key b c Down Down Down Return
d_dialog '^Crossfade-Editor'
read -r dx dy _ _ <<<"$D_RECT"
# 500 ms typed into the length in milliseconds; both sides "Exp.".
d_field 148 64 500
d_click 128 162
d_click 293 162
sleep 0.5
d_click 431 403
j_wait_no_window '^Crossfade-Editor' || j_fail "OK did not close the editor"
sleep 0.5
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
sleep 0.3
j_grab menu
j_key Up Right
sleep 0.3
j_key Down Down Down
sleep 0.3
j_grab submenu
j_key Return
sleep 0.5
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
sleep 0.5
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended after the huge transition file"
after=$J_FILES/after.wav
j_click 580 200
d_export "$after"
awk -v d="$(j_diff_rms "$after" "$before")" 'BEGIN {exit !(d < 0.0001)}' ||
  j_fail "after the refused file the export differs from the one before (difference RMS $(j_diff_rms "$after" "$before"))"
j_pass
