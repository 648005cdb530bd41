#!/usr/bin/env bash
# Opening reads and does not write: a WAV opened from the command line and
# one whose data chunk claims more than the file holds (a recording cut
# short), handed to the running program by a second start, are shown; no
# descriptor of the program holds either open for writing while they are
# shown, and after the program ends both files have their bytes and their
# modification times as before.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/only-opened.wav
cut=$J_FILES/cut-short.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 6 sine 440 vol 0.7
sox -n -r 44100 -c 2 -b 16 "$cut" synth 6 sine 550 vol 0.7
# The data chunk's size field says 100,000 bytes more than there are.
at=$(grep -obUaP 'data' "$cut" | head -n 1 | cut -d: -f1)
size=$(od -An -tu4 -j $((at + 4)) -N4 "$cut" | tr -d ' ')
printf '%08x' $((size + 100000)) | sed 's/\(..\)\(..\)\(..\)\(..\)/\\x\4\\x\3\\x\2\\x\1/' | xargs -0 printf |
  dd of="$cut" bs=1 seek=$((at + 4)) conv=notrunc status=none
touch -d '2021-03-04 05:06:07' "$wav" "$cut"
stamp() { stat -c '%Y' "$1"; }
wav_md5=$(j_md5 "$wav") cut_md5=$(j_md5 "$cut") wav_time=$(stamp "$wav") cut_time=$(stamp "$cut")

# The files the program holds open for writing (O_WRONLY or O_RDWR), by name.
written_by_program() {
  local fd target flags
  for fd in /proc/"$J_PID"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    flags=$(awk '/^flags:/ {print $2}' /proc/"$J_PID"/fdinfo/"${fd##*/}" 2>/dev/null) || continue
    [ -n "$flags" ] && [ $((8#$flags & 3)) -ne 0 ] && echo "$target"
  done
  return 0
}

j_start "$wav"
j_wait_window 'only-opened' || j_fail "the file opened from the command line shows in no window ($(j_windows))"
j_wait_pixels opened 20 200 880 320 "$J_WAVE_RGB" 40000 || j_fail "no waveform of the opened file"
"$J_PROGRAM" "$cut" >>"$J_GRABS/second.log" 2>&1 || j_fail "the second start with the cut-short file failed"
# The program says the file ends early and opens what it holds.
j_wait_window '^cut-short.wav - restorix' || j_fail "no word that the cut-short file ends early ($(j_windows))"
j_grab told-cut-short
j_answer '^cut-short.wav - restorix' || j_fail "the message about the cut-short file did not close"
j_wait_window 'cut-short' || j_fail "the cut-short file shows in no window ($(j_windows))"
j_grab both-opened
sleep 1
held=$(written_by_program | grep -E '(only-opened|cut-short)\.wav$' || true)
[ -z "$held" ] || j_fail "the program holds for writing: $held"

j_click 37 38
j_key Up Return
j_wait_exit || j_fail "the program did not end through File > Exit"
[ "$(j_md5 "$wav")" = "$wav_md5" ] || j_fail "the opened file's bytes changed"
[ "$(j_md5 "$cut")" = "$cut_md5" ] || j_fail "the cut-short file's bytes changed (its header rewritten)"
[ "$(stamp "$wav")" = "$wav_time" ] || j_fail "the opened file's modification time changed"
[ "$(stamp "$cut")" = "$cut_time" ] || j_fail "the cut-short file's modification time changed"
j_pass
