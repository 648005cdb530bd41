#!/usr/bin/env bash
# Process > Fade in/out... on a marked range: the dialog's Fade-In preset
# and OK make the range's first sample 0 and its level rise along a
# straight line to the file's own at the range's end, while the audio
# before and after the range stays as it was; Undo brings back the file's
# samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
# A phase of a quarter period: no sample near the range's start is 0 by
# itself.
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 441 0 25 vol 0.5
d_open "$src"
d_mark 0.2 0.8
d_menu p f
d_dialog '^Fade-In/Out'
j_grab dialog
j_key alt+i
j_grab preset
d_click 405 130
j_wait_no_window '^Fade-In/Out' || j_fail "OK did not close the fade dialog"
j_grab faded
out=$J_FILES/faded.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
# The range is where the samples differ; its first frame must be 0, and
# the gain (the range's RMS against the file's, in tenths of the range)
# must follow the straight line from 0 to 1.
frames() { sox "$1" -t dat - | awk '!/^;/ {print $2, $3}'; }
read -r first last zero gains < <(paste -d ' ' <(frames "$out") <(frames "$src") |
  awk '{o[NR] = $1 * $1 + $2 * $2; s[NR] = $3 * $3 + $4 * $4
        if ($1 != $3 || $2 != $4) {if (!a) {a = NR; z = ($1 == 0 && $2 == 0)}; b = NR}}
       END {n = b - a + 1; g = ""
            for (k = 0; k < 10; k++) {so = 0; ss = 0
              for (i = a + int(k * n / 10); i < a + int((k + 1) * n / 10); i++) {so += o[i]; ss += s[i]}
              g = g sprintf("%.3f,", sqrt(so / ss))}
            print a - 1, b - 1, z, g}')
j_note "the fade runs from frame $first to $last; gains by tenths $gains"
[ "$zero" = 1 ] || j_fail "the range's first frame (frame $first) is not 0"
j_near "$first" 88200 1500 && j_near "$last" 352800 1500 || j_fail "the faded frames $first..$last are not the marked 20-80 %"
k=0
for g in ${gains//,/ }; do
  # The RMS of a straight ramp over a tenth: sqrt((a^2 + ab + b^2) / 3).
  want=$(awk -v k=$k 'BEGIN {a = k / 10; b = (k + 1) / 10; printf "%.3f", sqrt((a * a + a * b + b * b) / 3)}')
  j_near "$g" "$want" 0.01 || j_fail "in tenth $k of the range the gain is $g, not the line's $want"
  k=$((k + 1))
done
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
