#!/usr/bin/env bash
# The console's "Save Set-up" onto a disk that refuses the file. Two
# sox-made tones on a new arrangement, Window > Mixer; "Save Set-up" in the
# tail, clicked, asks for a file name ("Memory Mixer...") and writes the
# set-up as desk.MIX. The program then runs under a file-size limit smaller
# than that file (what a full disk does to a write): the same button, a
# set-up named other.MIX, says "Error occurred while writing data!" and
# leaves no file, desk.MIX keeps every byte. With the limit lifted the
# button writes other.MIX.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
d_open_mixer
j_grab console
d_save_setup "$J_FILES/desk.MIX"
j_wait_file "$J_FILES/desk.MIX" || j_fail "Save Set-up wrote no desk.MIX"
size=$(stat -c %s "$J_FILES/desk.MIX")
kept=$(j_md5 "$J_FILES/desk.MIX")
j_note "desk.MIX holds $size bytes"
[ "$size" -gt 200 ] || j_fail "desk.MIX holds only $size bytes"
prlimit --pid "$J_PID" --fsize=$((size / 2)):unlimited || j_fail "no file-size limit could be set"
d_save_setup "$J_FILES/other.MIX"
j_wait_window '^restorix$' 10 || j_fail "the refused save said nothing (windows: $(j_windows))"
d_dialog '^restorix$'
j_grab refused
read -r x y w h <<<"$D_RECT"
j_move $((x + w / 2)) $((y + h / 2))
j_key Return
j_wait_no_window '^restorix$' || j_fail "the message stayed"
[ "$(j_md5 "$J_FILES/desk.MIX")" = "$kept" ] || j_fail "the refused save changed desk.MIX"
ls -a "$J_FILES" | grep -q -i -E 'other|~|\.tmp' &&
  j_fail "the refused save left a file: $(ls -a "$J_FILES" | tr '\n' ' ')"
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended at the refused save"
prlimit --pid "$J_PID" --fsize=unlimited:unlimited || j_fail "the file-size limit could not be lifted"
d_save_setup "$J_FILES/other.MIX"
j_wait_file "$J_FILES/other.MIX" || j_fail "with room again Save Set-up wrote no other.MIX"
j_note "took ${SECONDS} s"
j_pass
