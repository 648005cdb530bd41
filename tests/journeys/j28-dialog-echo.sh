#!/usr/bin/env bash
# Process > Effects > Echo / Delay on a whole file of a short 1 kHz burst
# then silence: the dialog shows its graph (the echo pattern in red over
# the dark plot box) and its mode buttons; the tempo typed as 120 BPM sets
# the delay to 500 ms, and OK echoes the file: a burst 30 % as loud (the
# feedback) half a second after the first, silence between them, then a
# second echo 30 % of that; Undo brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/burst.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 0.02 sine 1000 vol 0.5 pad 0 2.98
d_open "$src"
d_mark 0 1
d_menu p e o
d_dialog '^Echo / Delay / Reverb'
read -r dx dy dw dh <<<"$D_RECT"
j_note "dialog at $D_RECT"
j_grab dialog
# The plot box of the graph in its dark blue, the echo lines in red.
[ "$(j_count dialog $((dx + 60)) $((dy + 40)) 380 120 21,29,50)" -gt 20000 ] ||
  j_fail "no graph shows in the dialog's top left"
[ "$(j_count dialog $((dx + 40)) $((dy + 30)) 420 150 255,23,23)" -gt 50 ] ||
  j_fail "the graph shows no echo lines"
# The tempo: 120 BPM is 500 ms.
d_field "$J_TEMPO_X" "$J_TEMPO_Y" 120
sleep 0.5
j_grab tempo
d_click "$J_OK_X" "$J_OK_Y"
j_wait_no_window '^Echo / Delay / Reverb' || j_fail "OK did not close the echo dialog"
out=$J_FILES/echoed.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
burst=$(d_peak_db "$out" 0 0.02)
gap=$(d_peak_db "$out" 0.05 0.45)
first=$(d_peak_db "$out" 0.49 0.53)
second=$(d_peak_db "$out" 0.99 1.03)
j_note "burst $burst dB, gap $gap dB, echoes $first and $second dB"
j_near "$(d_sub "$first" "$burst")" -10.46 0.3 || j_fail "the first echo is $(d_sub "$first" "$burst") dB from the burst"
j_near "$(d_sub "$second" "$first")" -10.46 0.5 || j_fail "the second echo is $(d_sub "$second" "$first") dB from the first"
d_ge -80 "$gap" || j_fail "between burst and echo there is $gap dB"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
