#!/usr/bin/env bash
# A WAV opened from the command line is shown as a wave view: the
# arrangement that renders its edits back into the file. Process > Effects
# > Echo / Delay on a range of it offers no "Create copy" (there is no copy
# to make). The same file opened as a wave project (audio files opening as
# wave projects first) offers the box: the two dialogs differ only where
# it stands, and there the view's dialog shows nothing but its face.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 4 sine 440 vol 0.9

d_view_and_wave_dialogs "$src" '^Echo / Delay / Reverb' p e o
# The box lies in the Options frame at the right of the dialog's lower
# half, above the options button that both show.
[ "$bx" -gt $((ww * 2 / 3)) ] && [ "$by" -gt $((wh / 2)) ] && [ "$bw" -lt $((ww / 4)) ] && [ "$bh" -lt $((wh / 8)) ] ||
  j_fail "the dialogs differ elsewhere than the copy box (${bw}x${bh} at +$bx+$by)"
j_note "took ${SECONDS} s"
j_pass "no copy box on the wave view, the box on the wave project"
