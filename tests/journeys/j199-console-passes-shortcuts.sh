#!/usr/bin/env bash
# The main frame's shortcuts from the windows that take their keys first.
# A new arrangement of a sox-made tone, Window > Mixer, the pointer over
# the console: Ctrl+S given in one quick burst (Ctrl let go before S, as a
# hurried hand does) still asks for the arrangement's name, and the file
# is written.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_tone_console
burst() { xdotool keydown ctrl keydown "$1" keyup ctrl keyup "$1"; sleep 0.5; }
saved=$J_FILES/console.VIP
j_move $((ox + 240)) $((oy + 470))
burst s
j_wait_window '^Save' || j_fail "Ctrl+S in the console asked for no file name (windows: $(j_windows))"
j_grab save_dialog
j_file_dialog '^Save' "$saved" || j_fail "the save dialog stayed"
j_wait_file "$saved" || j_fail "Ctrl+S in the console wrote no arrangement"
j_note "saved $(stat -c %s "$saved") bytes"
j_pass
