#!/usr/bin/env bash
# A file of fifteen minutes (far more than 441000 frames), opened from the
# command line, then Process > Effects > Equalizer... on the whole of it
# with the preset "Mid boost" (band 2: +9 dB at 1 kHz): OK runs the filter
# under the cancelable window "Please wait"; its Cancel stops the run, the
# window goes and the file's samples are as they were (their md5). A second
# OK lets the run end: the window closes by itself and the 1 kHz tone is
# 9 dB louder.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/long.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 900 sine 1000 vol 0.25
mkdir -p "$RESTORIX_HOME/fx-preset"
printf '[Para-EQ]\nFreq_2=1000\nQ_2=2\nLevel_2=9\nFunction_2=0\n' >"$RESTORIX_HOME/fx-preset/Mid boost.peq"
d_open "$src"
d_mark 0 1
equalise() {
  d_menu p e e
  d_dialog '^Parametric Equalizer'
  # The preset list's second entry is the preset file.
  d_click 167 429
  j_settle 0.1 0.5
  d_click 120 464
  j_settle 0.1
  # OK, without the wait for the program to be idle that j_click gives:
  # the run keeps it busy, and a short run would be over before the
  # progress window is looked for.
  local dx dy
  read -r dx dy _ _ <<<"$D_RECT"
  xdotool mousemove $((dx + 523)) $((dy + 484)) click 1
}
equalise
j_wait_window '^Please wait' 60 || j_fail "OK ran no progress window (windows: $(j_windows))"
read -r px py pw ph <<<"$(j_window_rect '^Please wait')"
j_note "progress window at $px $py $pw $ph"
j_grab progress
# Cancel sits in the middle of the window's bottom row.
j_click $((px + pw / 2)) $((py + ph - 14))
j_wait_no_window '^Please wait' 60 || j_fail "Cancel did not end the run"
j_settle 0.1 0.5
j_grab cancelled
d_export "$J_FILES/cancelled.wav"
[ "$(d_samples_md5 "$J_FILES/cancelled.wav")" = "$(d_samples_md5 "$src")" ] ||
  j_fail "after Cancel the samples differ from the file (RMS $(j_diff_rms "$J_FILES/cancelled.wav" "$src"))"
rm -f "$J_FILES/cancelled.wav"
# Again, and the run ends by itself.
equalise
j_wait_window '^Please wait' 60 || j_fail "the second OK ran no progress window"
j_wait_no_window '^Please wait' 120 || j_fail "the run did not end"
j_settle 0.1 0.5
out=$J_FILES/equalised.wav
d_export "$out"
before=$(d_rms_db "$src" 1 5 sinc 800-1250)
after=$(d_rms_db "$out" 1 5 sinc 800-1250)
j_note "1 kHz $before -> $after dB"
j_near "$(d_sub "$after" "$before")" 9 1 || j_fail "the 1 kHz tone changed by $(d_sub "$after" "$before") dB, not 9"
j_pass
