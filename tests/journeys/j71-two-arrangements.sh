#!/usr/bin/env bash
# Two projects opened one after the other with File > Open, in the mode
# where wave projects get windows of their own (a user's old setting):
# the Window menu lists each window under its own project's name (every
# wave window was listed under the name of the arrangement the mixer
# shows, "Project", three times). Window > "alpha.HDP" brings that window
# to the front; N normalises it, Ctrl+S saves it: sox reads alpha.wav at
# full scale, while beta.wav and its project file are as they were.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
alpha=$J_FILES/alpha.wav
beta=$J_FILES/beta.wav
sox -R -n -r 44100 -c 1 -b 16 "$alpha" synth 3 sine 440 vol 0.3
sox -R -n -r 44100 -c 1 -b 16 "$beta" synth 3 sine 880 vol 0.3
j_ini_set "$RESTORIX_HOME/restorix.ini" Factors Flags3 1073741824

# File > Open, the path typed into the dialog's name field.
open_through_menu() {
  j_open_menu f
  j_key o
  j_file_dialog '^Load' "$1" || j_fail "File > Open showed no file dialog or it stayed (windows: $(j_windows))"
  local name
  name=$(basename "$1")
  j_wait_window "^restorix - ${name%.*}\\." || j_fail "$name did not come to the front (windows: $(j_windows))"
  j_settle 0.2 1
}
# The project files beside the sounds: each sound opened and saved.
j_start "$alpha"
j_wait_window '^restorix - alpha' || j_fail "alpha.wav opened no window (windows: $(j_windows))"
j_settle 0.2 1
j_move 400 300
j_key ctrl+s
j_wait_file "$J_FILES/alpha.HDP" || j_fail "Ctrl+S wrote no alpha.HDP ($(ls "$J_FILES"))"
open_through_menu "$beta"
j_move 400 300
j_key ctrl+s
j_wait_file "$J_FILES/beta.HDP" || j_fail "Ctrl+S wrote no beta.HDP ($(ls "$J_FILES"))"
j_settle 0.2 1
j_exit_through_menu || j_fail "File > Exit did not end the program"
alpha_md5=$(j_md5 "$alpha")
beta_md5=$(j_md5 "$beta")
cp "$J_FILES/beta.HDP" "$J_HOME/beta-saved.HDP"

j_start
open_through_menu "$J_FILES/alpha.HDP"
open_through_menu "$J_FILES/beta.HDP"
j_grab both_open

# The Window menu by the mouse; its last three rows list the windows.
j_click 640 39
j_wait_popup || j_fail "the Window menu did not open"
j_settle 0.1 0.3
j_grab window_menu
read -r mx my mw mh <<<"$(j_popup_rect)"
j_note "menu at $mx $my $mw $mh"
# The rows are 19 pixels high from the menu's bottom edge up; the name
# stands right of the number.
row_top() { echo $((my + mh - 4 - 19 * (4 - $1))); }
name_crop() { convert "$J_GRABS/window_menu.png" -crop "130x15+$((mx + 31))+$(($(row_top "$1") + 2))" +repage "$J_GRABS/row$1.png"; }
for r in 1 2 3; do name_crop "$r"; done
same() { [ "$(compare -metric AE "$J_GRABS/row$1.png" "$J_GRABS/row$2.png" null: 2>&1 | awk '{print int($1)}')" -lt 20 ]; }
# Dark (text) pixels of a name: its width.
text_width() {
  convert "$J_GRABS/row$1.png" -threshold 50% -negate -trim -format "%w" info: 2>/dev/null || echo 0
}
j_note "name widths $(text_width 1) $(text_width 2) $(text_width 3)"
! same 1 2 || j_fail "the Window menu lists alpha.HDP's window under the name of the first (\"Project\")"
! same 1 3 || j_fail "the Window menu lists beta.HDP's window under the name of the first (\"Project\")"
! same 2 3 || j_fail "the Window menu lists both projects under one name"
[ "$(text_width 2)" -gt "$(text_width 1)" ] || j_fail "the second entry is no wider than \"Project\": not \"alpha.HDP\""
[ "$(text_width 3)" -gt "$(text_width 1)" ] || j_fail "the third entry is no wider than \"Project\": not \"beta.HDP\""

# Window > "2 alpha.HDP": the first project comes to the front.
j_click $((mx + 60)) $(($(row_top 2) + 9))
j_wait_no_popup || j_fail "the Window menu stayed open"
j_wait_window '^restorix - alpha.HDP' || j_fail "Window > alpha.HDP did not bring it to the front (windows: $(j_windows))"
j_settle 0.1 0.5
# The menu opened again marks alpha.HDP's row as the window in front.
j_click 640 39
j_wait_popup || j_fail "the Window menu did not open again"
j_settle 0.1 0.3
j_grab window_menu_again
mark() {
  convert "$J_GRABS/window_menu_again.png" -crop "14x13+$((mx + 4))+$(($(row_top "$1") + 3))" +repage -colorspace gray \
    -threshold 50% -format "%[fx:int(w*h*(1-mean)+0.5)]" info:
}
j_note "marks $(mark 1) $(mark 2) $(mark 3)"
[ "$(mark 2)" -gt 0 ] && [ "$(mark 3)" -eq 0 ] || j_fail "the Window menu does not mark alpha.HDP as the window in front"
j_key Escape
j_wait_no_popup || j_fail "Escape left the Window menu open"
j_grab alpha_front
j_move 400 300
j_normalise
j_settle 0.2 1
j_key ctrl+s
j_wait_md5_change "$alpha" "$alpha_md5" || j_fail "Ctrl+S did not write the normalised alpha.wav"
j_settle 0.2 1
j_exit_through_menu || j_fail "File > Exit did not end the program"
j_note "alpha peak $(j_peak_db "$alpha") dB, beta peak $(j_peak_db "$beta") dB"
d_ge "$(j_peak_db "$alpha")" -1 || j_fail "alpha.wav is not normalised (peak $(j_peak_db "$alpha") dB)"
[ "$(j_frames "$alpha")" = 132300 ] || j_fail "alpha.wav holds $(j_frames "$alpha") frames, not 132300"
[ "$(j_md5 "$beta")" = "$beta_md5" ] || j_fail "beta.wav changed (peak $(j_peak_db "$beta") dB)"
# A hard-disk project's file is written again as its window closes: only
# the time of that save (one 32-bit field) may differ.
[ "$(stat -c %s "$J_FILES/beta.HDP")" = "$(stat -c %s "$J_HOME/beta-saved.HDP")" ] || j_fail "beta.HDP changed its size"
span=$({ cmp -l "$J_HOME/beta-saved.HDP" "$J_FILES/beta.HDP" || true; } | awk 'NR == 1 {lo = $1} {hi = $1} END {print NR ? hi - lo + 1 : 0}')
[ "$span" -le 4 ] || j_fail "beta.HDP changed over $span bytes"
j_note "took ${SECONDS} s"
j_pass
