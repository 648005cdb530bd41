#!/usr/bin/env bash
# Process > Remove DC offset... on a marked range of a 1 kHz tone lifted by
# a DC offset of 0.1: the dialog measures the range's offset (-20 dB on
# both channels) and OK takes it away, so the range's mean lies below
# 1e-4 and the tone keeps its level, while the audio outside the range
# keeps its offset; Undo brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/offset.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 1000 vol 0.3 dcshift 0.1
d_open "$src"
d_mark 0.2 0.8
d_menu p o
d_dialog '^Remove DC offset'
j_settle 0.2 1
j_grab dialog
# The measured offsets stand right of "Left channel:" and "Right channel:".
read -r dx dy _ _ <<<"$D_RECT"
shown=$(j_count dialog $((dx + 130)) $((dy + 70)) 90 30 0,0,0)
[ "$shown" -gt 20 ] || j_fail "the dialog shows no measured offset"
d_click 218 277
j_wait_no_window '^Remove DC offset' || j_fail "OK did not close the DC offset dialog"
j_grab result
out=$J_FILES/centred.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
mean() { sox "$1" -n trim "$2" "=$3" remix "$4" stat 2>&1 | awk '/Mean +amplitude/ {print $3}'; }
for c in 1 2; do
  m=$(mean "$out" 3 7 $c)
  j_note "channel $c: the range's mean is $m"
  j_near "$m" 0 0.0001 || j_fail "the range's mean on channel $c is $m"
  j_near "$(mean "$out" 0 1.5 $c)" 0.1 0.001 && j_near "$(mean "$out" 8.5 10 $c)" 0.1 0.001 ||
    j_fail "outside the range channel $c lost its offset"
done
tone=$(d_sub "$(d_rms_db "$out" 3 7 sinc 800-1200)" "$(d_rms_db "$src" 3 7 sinc 800-1200)")
j_near "$tone" 0 0.1 || j_fail "the tone changed by $tone dB"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
