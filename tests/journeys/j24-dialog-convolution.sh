#!/usr/bin/env bash
# Process > Effects > Convolution... on a marked range of a two-tone file,
# with a short impulse response (a click and a half-height echo 50
# samples later) opened beside it: the dialog shows its frames, faders,
# preset buttons and preset row; the response chosen in its list, the gain
# typed as 20 dB and the dry share as 20 %, and OK fold the range: it
# equals sox's FIR filter of the same range with the response's taps
# scaled as the fold scales them (x 10 for 20 dB, x 2e-6, + 0.2 of the dry
# signal on the first tap), while the samples outside the range stay as
# they were; Undo brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tones.wav
ir=$J_FILES/echo.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 440 sine 660 vol 0.3
awk 'BEGIN {print "; Sample Rate 44100"; print "; Channels 1"
  for (i = 0; i < 51; i++) printf "%.8f %s\n", i / 44100, (i == 0 ? "0.9" : i == 50 ? "0.45" : "0")}' >"$J_FILES/echo.dat"
sox "$J_FILES/echo.dat" -b 16 -D "$ir"
j_start "$ir" "$src"
j_wait_pixels opened 8 128 740 230 "$J_WAVE_RGB" 5000 || j_fail "the file shows no waveform"
d_mark 0.2 0.8
d_menu p e v
d_dialog '^Convolution'
sleep 0.5
j_grab dialog
read -r dx dy _ _ <<<"$D_RECT"
[ "$(j_count dialog $((dx + 15)) $((dy + 22)) 110 14 0,0,0)" -gt 20 ] || j_fail "the Impulse response frame shows no title"
[ "$(j_count dialog $((dx + 20)) $((dy + 118)) 340 22 0,0,0)" -gt 50 ] || j_fail "the Level frame shows no labels"
[ "$(j_count dialog $((dx + 255)) $((dy + 140)) 115 130 0,0,0)" -gt 100 ] || j_fail "the preset buttons show no texts"
[ "$(j_count dialog $((dx + 70)) $((dy + 304)) 240 20 0,0,0)" -gt 60 ] || j_fail "the preset list shows no entry"
# The response from the list, then gain and dry share.
d_click 180 71
j_key Down Return
sleep 0.3
d_field 60 275 20
d_field 168 275 20
sleep 0.3
j_grab typed
[ "$(j_count typed $((dx + 30)) $((dy + 64)) 200 14 0,0,0)" -gt 20 ] || j_fail "no response shows as chosen"
# Preview folds the start of the range into the preview and plays it; the
# dialog stays open and nothing asks anything.
d_click 447 45
sleep 2
j_grab preview
j_wait_window '^Convolution' || j_fail "Preview closed the dialog"
[ "$(j_popup_count)" = 0 ] || j_fail "Preview brought up a message (windows: $(j_windows))"
d_click 447 74
j_wait_no_window '^Convolution' || j_fail "OK did not close the convolution"
j_grab result
out=$J_FILES/folded.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
# The range: the first and the last frame that changed.
# Left and right of every frame (the lines sox writes end in CR LF).
lr() { sox "$1" -t dat - | tr -d '\r' | awk '/^;/ {next} {print $2, $3}'; }
read -r first last <<<"$(paste <(lr "$src") <(lr "$out") |
  awk 'function d(a, b) {return a > b ? a - b : b - a}
    {if (d($1, $3) > 1e-6 || d($2, $4) > 1e-6) {if (f == "") f = NR - 1; l = NR - 1}} END {print f, l}')"
j_note "frames $first to $last changed"
[ -n "$first" ] || j_fail "nothing changed"
j_near "$first" 88200 3000 && j_near "$last" 352800 3000 || j_fail "frames $first to $last changed, not the marked range"
# The expected fold: sox's FIR filter of that range with the scaled taps.
# sox centres a kernel of n taps by (n - 1) / 2 frames: 50 zeros before the
# 51 taps keep the fold's timing.
taps=$(sox "$ir" -t dat - | tr -d '\r' | awk 'BEGIN {for (i = 0; i < 50; i++) printf "0 "}
  /^;/ {next} {v = $2 * 32768 * 10 * 2e-6; if (n++ == 0) v += 0.2; printf " %.9f", v}')
sox "$src" "$J_FILES/expected.wav" trim "${first}s" "=$((last + 1))s" fir $taps
sox "$out" "$J_FILES/got.wav" trim "${first}s" "=$((last + 1))s"
rms=$(sox -m -v 1 "$J_FILES/got.wav" -v -1 "$J_FILES/expected.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
level=$(sox "$J_FILES/got.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
j_note "the fold differs from sox's FIR filter by RMS $rms (its own RMS $level)"
d_ge 0.0001 "$rms" || j_fail "the fold differs from sox's FIR filter by RMS $rms"
d_ge "$level" 0.1 || j_fail "the folded range is nearly silent (RMS $level)"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
