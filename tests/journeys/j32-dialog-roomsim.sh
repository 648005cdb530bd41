#!/usr/bin/env bash
# Process > Effects > Acoustics simulator... on a marked range of a
# two-tone file, with a decaying noise burst opened beside it as the
# impulse response ("rev_" names a response): the dialog shows the
# response's graph with its time and level labels; "Small room" lays its
# envelope over the response (the curve shows) and dB log relabels the
# level axis; "Unchanged" and "High" then ask for the response as it is at
# the full rate, Preview plays without a question and OK folds the range:
# it equals sox's FIR filter of the same range with the response's taps
# scaled as the fold scales them (x 2e-6, + 0.5 of the dry signal on the
# first tap), the samples outside the range keep their md5, and Undo
# brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tones.wav
ir=$J_FILES/rev_hall.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 440 sine 660 vol 0.3
sox -R -n -r 44100 -c 1 -b 16 "$ir" synth 0.1 whitenoise fade q 0 0.1 0.095 vol 0.5
j_start "$ir" "$src"
j_wait_pixels opened 8 128 740 230 "$J_WAVE_RGB" 5000 || j_fail "the file shows no waveform"
d_mark 0.2 0.8
d_menu p e s
d_dialog '^Acoustics simulator'
sleep 0.5
j_grab dialog
read -r dx dy _ _ <<<"$D_RECT"
# The graph: the response's peaks in green on black, labels beside it.
gx=$((dx + 52)) gy=$((dy + 137))
[ "$(j_count dialog $gx $gy 380 165 0,255,0)" -gt 300 ] || j_fail "the graph shows no response peaks"
[ "$(j_count dialog $gx $gy 380 165 0,0,0)" -gt 20000 ] || j_fail "the graph has no black plot"
[ "$(j_count dialog $((dx + 40)) $((dy + 115)) 400 16 0,0,0)" -gt 40 ] || j_fail "no time labels above the graph"
[ "$(j_count dialog $((dx + 20)) $((dy + 130)) 28 180 0,0,0)" -gt 40 ] || j_fail "no level labels beside the graph"
[ "$(j_count dialog $((dx + 450)) $((dy + 135)) 110 135 0,0,0)" -gt 100 ] || j_fail "the room buttons show no texts"
# A room: its envelope (cyan) falls below the top, and the log scale
# gives the level axis other labels.
d_click 505 146
sleep 0.5
j_grab room
[ "$(j_count room $gx $gy 380 165 0,255,255)" -gt 100 ] || j_fail "Small room shows no envelope curve"
d_click 534 288
sleep 0.5
j_grab logarithmic
j_differs room logarithmic $((dx + 20)) $((dy + 130)) 28 180 || j_fail "dB log did not relabel the level axis"
# The response as it is, at the full rate.
d_click 505 214
d_click 534 311
sleep 0.3
j_grab unchanged
# Preview folds the start of the range and plays it; the dialog stays and
# nothing asks anything.
d_click 618 44
sleep 2
j_grab preview
j_wait_window '^Acoustics simulator' || j_fail "Preview closed the dialog"
[ "$(j_popup_count)" = 0 ] || j_fail "Preview brought up a message (windows: $(j_windows))"
d_click 618 70
j_wait_no_window '^Acoustics simulator' || j_fail "OK did not close the simulator"
j_grab result
out=$J_FILES/folded.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
lr() { sox "$1" -t dat - | tr -d '\r' | awk '/^;/ {next} {print $2, $3}'; }
read -r first last <<<"$(paste <(lr "$src") <(lr "$out") |
  awk 'function d(a, b) {return a > b ? a - b : b - a}
    {if (d($1, $3) > 1e-6 || d($2, $4) > 1e-6) {if (f == "") f = NR - 1; l = NR - 1}} END {print f, l}')"
j_note "frames $first to $last changed"
[ -n "$first" ] || j_fail "nothing changed"
j_near "$first" 88200 3000 && j_near "$last" 352800 3000 || j_fail "frames $first to $last changed, not the marked range"
# Outside the range every sample is the file's own.
for part in "0s =85000s" "356000s"; do
  # shellcheck disable=SC2086
  [ "$(sox "$src" -t raw - trim $part | md5sum)" = "$(sox "$out" -t raw - trim $part | md5sum)" ] ||
    j_fail "the samples at $part outside the range changed"
done
# The expected fold: sox's FIR filter of that range with the scaled taps,
# n - 1 zeros before the n taps keeping the fold's timing.
sox "$ir" -t dat - | tr -d '\r' | awk '/^;/ {next} {v[n++] = $2}
  END {for (i = 1; i < n; i++) print 0; for (i = 0; i < n; i++) {t = v[i] * 32768 * 2e-6; if (i == 0) t += 0.5; printf "%.12f\n", t}}' \
  >"$J_FILES/taps.txt"
sox "$src" "$J_FILES/expected.wav" trim "${first}s" "=$((last + 1))s" fir "$J_FILES/taps.txt"
sox "$out" "$J_FILES/got.wav" trim "${first}s" "=$((last + 1))s"
rms=$(sox -m -v 1 "$J_FILES/got.wav" -v -1 "$J_FILES/expected.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
level=$(sox "$J_FILES/got.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
j_note "the fold differs from sox's FIR filter by RMS $rms (its own RMS $level)"
d_ge 0.0002 "$rms" || j_fail "the fold differs from sox's FIR filter by RMS $rms"
d_ge "$level" 0.01 || j_fail "the folded range is nearly silent (RMS $level)"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
