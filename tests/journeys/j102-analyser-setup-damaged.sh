#!/usr/bin/env bash
# Analyser set-up files that a damaged disk or a hand edit left wrong load
# without taking the program down: Y opens the spectroscope while a tone
# plays; View > Analyzer > "Load the analyser setup..." (its dialog titled
# "Load Visualization Setup") loads, one after the other, a set-up of two
# billion bands, one of 8192 bands (more than a spectroscope has), one of
# random bytes after its type, and an empty file (told, nothing changed).
# After each the program runs and the analyser window stays open.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
j_memory_cap 6000000
src=$J_FILES/tone.wav
sox -R -n -r 44100 -c 2 -b 16 "$src" synth 60 sine 1000 vol 0.5
printf '[Factors]\r\nOsciType=3\r\nOsciAnalyzerBands=2000000000\r\n' >"$J_FILES/billions.vis"
printf '[Factors]\r\nOsciType=3\r\nOsciAnalyzerBands=8192\r\n' >"$J_FILES/bins.vis"
{ printf '[Factors]\r\nOsciType=4\r\n'; head -c 20000 /dev/urandom; } >"$J_FILES/garbage.vis"
: >"$J_FILES/empty.vis"

j_start "$src"
j_move 700 200
j_key y
j_wait_window "^Spectroscope" || j_fail "Y opened no analyser window: $(j_windows)"
j_move 700 200
j_key space
for f in billions bins garbage empty; do
  # The letter opens the Analyzer submenu on its first entry; the loading
  # of a set-up is 17 entries further.
  j_open_menu v
  j_key a
  j_settle 0.1 0.3
  j_key Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Return
  j_file_dialog "^Load Visualization Setup" "$J_FILES/$f.vis" || j_fail "no set-up dialog for $f.vis: $(j_windows)"
  sleep 2
  j_grab "after-$f"
  kill -0 "$J_PID" 2>/dev/null || j_fail "loading $f.vis ended the program: $(tail -3 "$J_GRABS/program.log")"
  [ -n "$(j_window_id "\(Master\)$")" ] || j_fail "after $f.vis no analyser window is open: $(j_windows)"
done
# The empty file is no set-up: a message says so.
j_wait_dialog 2>/dev/null || true
[ -n "$(j_mapped_windows | awk -F'\t' '$3 == "restorix"')" ] || j_fail "the empty file was taken without a word: $(j_windows)"
j_key Return
j_pass
