#!/usr/bin/env bash
# Names typed with shifted characters keep them: both objects of a
# two-tone arrangement, selected in the object mouse mode, get the name
# 'Take_1 (b): x!?' through Edit > Objects > "Rename...", typed key by key
# as a user does (Shift with the digit, minus, semicolon, slash keys); the
# saved arrangement holds that name whole. Every shifted character was lost
# on the way in: the name came out as "Take1 b x".
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
vip=$J_FILES/typed.VIP
name='Take_1 (b): x!?'
j_move 600 250
j_key a
j_settle 0.2 1
# The object mouse mode; both objects selected (a click, a Shift+click).
j_open_menu e
j_key m o
j_click 300 200
xdotool keydown shift
j_click 300 470
xdotool keyup shift
j_move 1100 700
sleep 0.5
# Edit > Objects > "Rename..." (its place in the submenu).
j_open_menu e
j_key b
j_click 370 775
d_dialog '^Name for Object'
j_type "$name"
j_grab typed
j_key Return
j_wait_no_window '^Name for Object' || j_fail "Return did not close the name dialog"
j_move 1100 700
sleep 0.5
j_grab named
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
grep -qF -- "$name" "$vip" ||
  j_fail "the saved arrangement holds no \"$name\" (names in it: $(strings "$vip" | grep -i take | head -n 3 | tr '\n' '|'))"
j_note "took ${SECONDS} s"
j_pass
