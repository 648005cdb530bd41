#!/usr/bin/env bash
# The main frame's shortcuts from the windows that take their keys first.
# A new arrangement of a sox-made tone, Window > Mixer, the pointer over
# the console: Ctrl+S given in one quick burst (Ctrl let go before S, as a
# hurried hand does) still asks for the arrangement's name, and the file
# written is that arrangement: it names the project of the tone.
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
# The import's copy of the tone (tone01.HDP beside its sound) is what the
# arrangement names.
copy=$(grep -aoE -m1 'tone[0-9]*\.HDP' "$saved" | head -1) ||
  j_fail "the arrangement saved from the console names no project of the tone"
[ "$(j_frames "$J_FILES/${copy%.HDP}.wav")" = "$(j_frames "$src")" ] ||
  j_fail "the sound of $copy is not the tone ($(ls "$J_FILES" | tr '\n' ' '))"
j_note "saved $(stat -c %s "$saved") bytes"
j_pass
