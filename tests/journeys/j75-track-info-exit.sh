#!/usr/bin/env bash
# A record file name is the only change. Two sox-made tones on the two
# tracks of a new arrangement (as j67), saved with Ctrl+S. The track
# dialog (Edit > Tracks > the last item) gets a record file name typed, and
# nothing else, then OK. File > Exit must ask whether to save the changed
# arrangement (the question on the screen); "Save project" writes the
# name into the file's track record. Started again on the file, the program
# ends without a question and the file still holds the name.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
vip=$J_FILES/exit.VIP
j_move 600 250
j_key a
j_settle 0.2 1
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
grep -aq "exit_take" "$vip" && j_fail "the first save already holds the record name"
saved=$(j_md5 "$vip")

# The record file name of the track dialog, nothing else; OK.
j_move 600 250
j_open_menu e
j_key s Up Return
d_dialog '^Track Information for track'
track=$(j_windows | grep -o 'Track Information for track [0-9]*' | head -1 | awk '{print $NF}')
[ -n "$track" ] || j_fail "the track dialog names no track ($(j_windows))"
d_field 233 158 "exit take"
j_grab typed
d_click 280 355
j_wait_no_window '^Track Information' || j_fail "OK did not close the track dialog"
j_move 1100 700
sleep 0.5
j_grab closed
[ "$(j_md5 "$vip")" = "$saved" ] || j_fail "OK wrote into the saved file"

# File > Exit asks for the changed arrangement.
read -r x y _ _ < <(j_window_rect '^restorix')
j_click $((x + 37)) $((y + 38))
j_key Up Return
if ! j_wait_dialog 10; then
  j_grab no-question
  kill -0 "$J_PID" 2>/dev/null || j_fail "File > Exit ended the program without asking to save the record name"
  j_fail "File > Exit asked nothing (windows: $(j_windows))"
fi
sleep 1
# Its place once it stands where it is drawn.
j_wait_dialog 5
j_grab exit-question
# The question's box is drawn where the screen before showed the
# arrangement: most of its pixels differ.
read -r qx qy qw qh <<<"$J_DIALOG"
d=$(j_differs closed "$qx" "$qy" "$qw" "$qh" exit-question)
[ "$d" -gt $((qw * qh / 4)) ] || j_fail "the question is not seen on the screen ($d pixels of its box differ)"
j_note "question at $J_DIALOG"
j_answer_three 1
j_wait_exit || j_fail "\"Save project\" did not end the program (windows: $(j_windows))"
[ "$J_STATUS" = 0 ] || j_fail "exit status $J_STATUS"
cp "$vip" "$J_GRABS/after.VIP"; j_grab after-exit
j_wait_md5_change "$vip" "$saved" 5 || j_fail "\"Save project\" left the file as it was"
# The track's record holds the name at 358 (after the record's 8 bytes).
at=$(grep -abo trci "$vip" | sed -n "${track}p" | cut -d: -f1)
[ -n "$at" ] || j_fail "the saved arrangement holds no record of track $track"
name=$(dd if="$vip" bs=1 skip=$((at + 8 + 358)) count=64 status=none | tr -d '\0')
[[ "$name" == exit_take* ]] || j_fail "track $track's record holds the record name \"$name\", not exit_take"

# Started again: nothing is changed, the program ends without asking, and
# the file keeps the name.
j_start "$vip"
j_wait_window 'exit' || j_fail "the saved arrangement did not open (windows: $(j_windows))"
j_settle 0.3 2
kept=$(j_md5 "$vip")
j_exit_through_menu || true
kill -0 "$J_PID" 2>/dev/null && j_fail "File > Exit of the reopened file did not end the program (windows: $(j_windows))"
[ "$(j_md5 "$vip")" = "$kept" ] || j_fail "opening and leaving rewrote the file"
grep -aq "exit_take" "$vip" || j_fail "after the restart the file holds no record name exit_take"
j_note "took ${SECONDS} s"
j_pass
