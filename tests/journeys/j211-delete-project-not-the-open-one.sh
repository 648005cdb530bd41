#!/usr/bin/env bash
# File > "Delete project..." on an open arrangement offers only the other
# arrangements of the recent files, never the open one. Two arrangements
# of the two tones are saved (mine.VIP, then other.VIP as a copy of it,
# both in the recent files); mine.VIP is opened again and the dialog asked
# for: its first (selected) project is other.VIP, and "Delete" with
# "Delete files" in the warning takes other.VIP from the disk while the
# open mine.VIP and the shared waves stay.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
mine=$J_FILES/mine.VIP other=$J_FILES/other.VIP
j_start
d_two_tone_arrangement
d_save_exit "$mine"
cp "$mine" "$other"
# The recent files: the two arrangements only (the imports of the first
# run had taken the places).
j_ini_set "$RESTORIX_HOME/restorix-framework.ini" "Recent File List" File1 "$mine"
j_ini_set "$RESTORIX_HOME/restorix-framework.ini" "Recent File List" File2 "$other"
j_start "$mine"
j_wait_window 'mine' || j_fail "mine.VIP did not open (windows: $(j_windows))"
j_settle 0.3 2
# File > "Delete project...": from the bottom, Exit, the two recent files,
# then the item.
j_open_menu f
j_key Up Up Up Up Return
j_wait_no_popup || j_fail "the File menu stayed"
j_wait_dialog || j_fail "no dialog for Delete project (windows: $(j_windows))"
j_settle 0.3 1
j_grab dialog
read -r dx dy dw dh <<<"$J_DIALOG"
j_note "dialog at $J_DIALOG"
# The projects list: its first row selected (the selection's blue), its
# second row empty (white throughout).
row1=$(j_count dialog $((dx + 15)) $((dy + 76)) 400 12 10,36,106)
row2=$(j_count dialog $((dx + 15)) $((dy + 92)) 400 12 255,255,255)
j_note "selected pixels in row 1: $row1, white in row 2: $row2 of 4800"
[ "$row1" -gt 1000 ] || j_fail "the projects list shows no selected project"
[ "$row2" -eq 4800 ] || j_fail "the projects list shows a second project"
# "Delete" at the dialog's bottom left.
j_dialog_click $((dw * 30 / 400)) $((dh - dh * 15 / 250))
j_wait_window '^Delete project' || j_fail "no warning"
j_settle 0.3 1
j_grab warning
j_key Return
j_settle 0.5 2
j_grab after
[ -f "$mine" ] || j_fail "the open arrangement mine.VIP was deleted"
[ ! -f "$other" ] || j_fail "other.VIP is still there"
[ -f "$J_FILES/low.wav" ] && [ -f "$J_FILES/high.wav" ] || j_fail "a wave the open arrangement plays was deleted"
j_note "took ${SECONDS} s"
j_pass
