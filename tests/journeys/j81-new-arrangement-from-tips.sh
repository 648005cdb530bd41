#!/usr/bin/env bash
# Help > "Tip of the day..." and its "New arrangement" button: an empty
# arrangement "NEW" of two stereo tracks opens (its preset's track count,
# held to two). On screen the window shows the headers of two tracks and
# nothing below the second; saved with Ctrl+S, the file holds two track
# records.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_start
j_settle 0.2 1
j_open_menu h
j_key d
j_wait_window '^Tip' || j_fail "Help > Tip of the day opened nothing (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab tips
j_key alt+g
j_wait_no_window '^Tip' || j_fail "the tips stayed open"
j_wait_window '^restorix - NEW' || j_fail "\"New arrangement\" made no arrangement NEW (windows: $(j_windows))"
j_settle 0.2 1
j_grab arrangement
# Two track headers one above the other, alike but for their numbers: the
# second track's header below the first, its buttons and faders where the
# first has them (the rows under the number line); the panel shades a
# little from top to bottom.
g=$J_GRABS/arrangement.png
convert "$g" -crop 110x80+12+150 +repage "$J_GRABS/header1.png"
convert "$g" -crop 110x80+12+389 +repage "$J_GRABS/header2.png"
d=$(compare -metric AE -fuzz 12% "$J_GRABS/header1.png" "$J_GRABS/header2.png" null: 2>&1 | awk '{print int($1)}' || true)
j_note "the two headers differ in $d pixels"
[ "$d" -lt 200 ] || j_fail "the window does not show two track headers alike ($d pixels differ)"
j_move 500 250
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
vip=$J_FILES/new.VIP
if ! j_file_dialog '^Save' "$vip"; then
  # A Return the loaded machine lost is given again.
  read -r sx sy sw sh <<<"$(j_window_rect '^Save')"
  [ -n "$sx" ] && j_click $((sx + 516)) $((sy + 326))
  j_wait_no_window '^Save' || j_fail "the save dialog stayed"
fi
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
tracks=$(grep -abo trci "$vip" | wc -l)
[ "$tracks" -eq 2 ] || j_fail "the saved arrangement holds $tracks track records, not 2"
j_note "took ${SECONDS} s"
j_pass
