#!/usr/bin/env bash
# An analyser whose kept dB range was damaged in the settings file (a
# minimum and maximum of billions of dB, as a hand edit or a broken disk
# leaves them) still opens at the next start: Y opens the spectroscope, its
# menu turns it into a peak meter, File > Exit keeps it. With the range
# damaged the next start shows the meter again with its -60..0 dB scale,
# and while a sox-made -6 dBFS tone plays both bars stand at -6 dB. The
# program runs under a memory cap, so that a start that fills memory with
# scale ticks fails here instead of taking the machine down.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"

j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -R -n -r 44100 -c 2 -b 16 "$src" synth 40 sine 1000 vol 0.5

j_start "$src"
j_move 700 200
d_spectroscope_as_peak_meter
j_exit_through_menu || j_fail "File > Exit did not end the program"

ini=$RESTORIX_HOME/restorix.ini
grep -q '^OsciPeakMin=' "$ini" || j_fail "the exit kept no analyser range in $ini"
sed -i -e 's/^OsciPeakMin=.*/OsciPeakMin=-2147483648/' -e 's/^OsciPeakMax=.*/OsciPeakMax=2147483647/' "$ini"

j_memory_cap 6000000
j_start "$src"
j_wait_window "^Peak meter" || j_fail "the peak meter did not open again with its damaged range: $(j_windows)"
read -r wx wy ww wh <<<"$(j_window_rect "^Peak meter")"
j_note "peak meter at $wx $wy ${ww}x$wh"
sleep 1
j_grab idle
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended at its first paint: $(tail -3 "$J_GRABS/program.log")"
j_move 700 200
j_key space
sleep 2
# The two bars' middle rows, a quarter and three quarters down the plot.
for bar in $((wy + wh * 2 / 5)) $((wy + wh * 13 / 20)); do
  level=none
  for i in $(seq 10); do
    j_grab "playing-$bar"
    level=$(d_meter_db "playing-$bar" $((wx + 10)) "$bar" $((ww - 20)))
    [ "$level" != none ] && j_near "$level" -6 1.5 && break
    sleep 0.3
  done
  j_note "bar at row $bar stands at $level dB"
  [ "$level" != none ] && j_near "$level" -6 1.5 || j_fail "the meter's bar stands at $level dB, not at the tone's -6 dB"
done
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended while playing: $(tail -3 "$J_GRABS/program.log")"
j_move 700 200
j_key space
j_exit_through_menu || j_fail "File > Exit did not end the program the second time"
j_pass
