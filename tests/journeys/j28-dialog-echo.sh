#!/usr/bin/env bash
# A file of a short 1 kHz burst then silence, opened through File > Open,
# then Process > Effects > Echo / Delay on the whole of it: the dialog
# shows its graph (the echo pattern in red over the dark plot box), Hall
# shows the decay area and Feedback the lines again; the tempo typed as
# 120 BPM sets the delay to 500 ms and moves the graph's echo there, and
# OK echoes the file: a burst 30 % as loud (the feedback) half a second
# after the first, silence between them, then a second echo 30 % of that;
# Undo brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/burst.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 0.15 sine 1000 vol 0.8 pad 0 1.45
# File > Open with the mouse.
j_start
j_click 37 38
j_click 44 99
j_file_dialog '^Load Audio file' "$src" || j_fail "File > Open showed no open dialog"
j_wait_pixels opened 8 128 740 230 "$J_WAVE_RGB" 5000 || j_fail "the file shows no waveform"
d_mark 0 1
d_menu p e o
d_dialog '^Echo / Delay / Reverb'
read -r dx dy dw dh <<<"$D_RECT"
j_note "dialog at $D_RECT"
j_grab dialog
# The plot box of the graph in its dark blue, the echo lines in red.
[ "$(j_count dialog $((dx + 60)) $((dy + 40)) 380 120 21,29,50)" -gt 20000 ] ||
  j_fail "no graph shows in the dialog's top left"
# The echo lines in red: at 250 ms (the delay it opens with) the first one,
# 0.25 s in on the ten seconds across the plot box (x 47 to 440).
red_at() { j_count "$1" $((dx + $2 - 3)) $((dy + 160)) 7 31 255,23,23; }
[ "$(red_at dialog 56)" -gt 10 ] || j_fail "the graph shows no echo at 250 ms"
# Hall: the graph shows the reverb's decay as a red area over the plot
# box; back to Feedback the single lines come back.
d_click 584 176
j_settle 0.1 0.5
j_grab hall
[ "$(j_count hall $((dx + 48)) $((dy + 60)) 150 120 255,23,23)" -gt 800 ] ||
  j_fail "the hall shows no decay area in the graph"
d_click 584 93
j_settle 0.1 0.5
j_grab feedback
[ "$(j_count feedback $((dx + 48)) $((dy + 60)) 150 120 255,23,23)" -lt 200 ] ||
  j_fail "back in Feedback the graph still shows the hall"
# The tempo field: 120 BPM is 500 ms, and the graph follows.
d_field 107 272 120
j_settle 0.1 0.5
j_grab tempo
[ "$(red_at tempo 56)" -eq 0 ] || j_fail "after 120 BPM the graph still shows an echo at 250 ms"
[ "$(red_at tempo 66)" -gt 10 ] || j_fail "after 120 BPM the graph shows no echo at 500 ms"
d_click 515 433
j_wait_no_window '^Echo / Delay / Reverb' || j_fail "OK did not close the echo dialog"
out=$J_FILES/echoed.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
burst=$(d_peak_db "$out" 0 0.15)
gap=$(d_peak_db "$out" 0.17 0.48)
first=$(d_peak_db "$out" 0.49 0.66)
second=$(d_peak_db "$out" 0.99 1.16)
j_note "burst $burst dB, gap $gap dB, echoes $first and $second dB"
j_near "$(d_sub "$first" "$burst")" -10.46 0.3 || j_fail "the first echo is $(d_sub "$first" "$burst") dB from the burst"
j_near "$(d_sub "$second" "$first")" -10.46 0.5 || j_fail "the second echo is $(d_sub "$second" "$first") dB from the first"
d_ge -80 "$gap" || j_fail "between burst and echo there is $gap dB"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
