#!/usr/bin/env bash
# Two sox-made tones on the two tracks of a new arrangement (as j59). The
# track dialog of the second track (Edit > Tracks > the last item) gets
# Mono, a record file name and a record folder typed by the user, and OK.
# Opened again it shows them. Saved with Ctrl+S, the file holds the record
# name and the folder; after File > Exit and a start on the saved file,
# the dialog of the first track steps with "Next >>" to the second, which
# shows the same channel, name and folder as before the save, not the
# fresh dialog's; the track's header shows the mono input as before.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
vip=$J_FILES/kept.VIP
takes=$J_FILES/takes
mkdir -p "$takes"
j_move 600 250
j_key a
j_settle 0.2 1
# Edit > Tracks > the last item, by its place: the track dialog.
track_dialog() {
  j_open_menu e
  j_key s Up Return
  d_dialog '^Track Information for track'
}
track_dialog_ok() {
  d_click 280 355
  j_wait_no_window '^Track Information' || j_fail "OK did not close the track dialog"
  j_move 1100 700
  sleep 0.5
}
# The dialog's record rows (file name, folder, the channel radios), the
# pointer off them, cut out of a grab relative to the dialog: `$1`.png.
record_rows() {
  local dx dy
  read -r dx dy _ _ <<<"$D_RECT"
  j_move $((dx + 300)) $((dy + 340))
  sleep 0.5
  j_grab "$1-screen"
  convert "$J_GRABS/$1-screen.png" -crop "380x80+$((dx + 8))+$((dy + 146))" +repage "$J_GRABS/$1.png"
}
# The record input label of the second track's header ("1m" for mono).
input2() { echo 18 451 100 14; }
# Pixels that differ between two cut-out record rows.
rows_differ() { compare -metric AE "$J_GRABS/$1.png" "$J_GRABS/$2.png" null: 2>&1 | awk '{print int($1)}' || true; }

track_dialog
[[ "$(j_windows)" == *"Track Information for track 2"* ]] || j_fail "the dialog is not the second track's ($(j_windows))"
record_rows fresh
# Mono, a record name with a blank (kept as "_"), the folder.
d_click 102 215
d_field 233 158 "vocal take"
d_field 233 184 "$takes"
j_grab typed
track_dialog_ok
track_dialog
record_rows shown
[ "$(rows_differ fresh shown)" -gt 100 ] || j_fail "the dialog opened again shows the record rows as before they were set"
d_click 365 355
j_wait_no_window '^Track Information' || j_fail "Cancel did not close the track dialog"
# Saved, left, opened again.
j_move 600 250
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
grep -aq "vocal_take" "$vip" || j_fail "the saved arrangement holds no record name \"vocal_take\""
grep -aqF "$takes/" "$vip" || j_fail "the saved arrangement holds no record folder $takes/"
# The second track's record keeps its record channel in its word at 648:
# 8, mono.
at=$(grep -abo trci "$vip" | sed -n 2p | cut -d: -f1)
[ -n "$at" ] || j_fail "the saved arrangement holds no second track record"
mode=$(od -An -t d4 -j $((at + 8 + 648)) -N 4 "$vip" | tr -d ' ')
[ "$mode" = 8 ] || j_fail "the second track's record holds record channel $mode, not 8 (mono)"
j_exit_through_menu || true
kill -0 "$J_PID" 2>/dev/null && j_fail "File > Exit did not end the program (windows: $(j_windows))"
j_start "$vip"
j_wait_window 'kept' || j_fail "the saved arrangement did not open (windows: $(j_windows))"
j_settle 0.3 2
j_move 600 250
track_dialog
# "Next >>" from the first track's dialog: the second track's.
if [[ "$(j_windows)" != *"Track Information for track 2"* ]]; then
  d_click 149 294
  j_wait_window '^Track Information for track 2' || j_fail "Next >> showed no dialog of the second track ($(j_windows))"
  d_dialog '^Track Information for track 2'
fi
record_rows reopened
d=$(rows_differ shown reopened)
[ "$d" -lt 5 ] || j_fail "after the reopen the dialog does not show the channel, record name and folder set ($d pixels differ)"
d_click 365 355
j_wait_no_window '^Track Information' || j_fail "Cancel did not close the track dialog"
# The header's input label shows the mono channel as it did before.
[ "$(j_differs fresh-screen $(input2) shown-screen)" -gt 5 ] || j_fail "the header's input label did not change with Mono"
d=$(j_differs shown-screen $(input2) reopened-screen)
[ "$d" -lt 5 ] || j_fail "after the reopen the header's input label is not the mono one ($d pixels differ)"
j_note "took ${SECONDS} s"
j_pass
