#!/usr/bin/env bash
# Long files show their waveform: a 31 s, a 60 s and a 10 min stereo WAV
# opened from the command line each draw their wave in the lane at the
# full view, at a 10 s section and at a 1 s section (the overview's two
# levels and the samples themselves). The 10 min file is drawn soon after
# its window appears; the time is printed, and only a very long one fails.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

# The lane of the first window (a 0.5 sine fills about half its height;
# a flat line is one row).
LANE="8 128 944 477"
WAVE=129,128,255
LEAST=40000
# Seconds within which the 10 min file must show; far above the second or
# so it takes, for a sanitized build on a loaded machine.
LIMIT=${J_LONG_FILE_LIMIT:-25}

shown=
for len in 31 60 600; do
  f=$J_FILES/long$len.wav
  sox -n -r 44100 -c 2 -b 16 "$f" synth "$len" sine 440 vol 0.5
  j_start "$f"
  j_wait_pixels "full-$len" $LANE $WAVE $LEAST "$LIMIT" || j_fail "$len s: no waveform at the full view"
  took=$(awk -v a="$J_STARTED_AT" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}')
  shown="$shown ${len}s:${took}s"
  j_note "$len s file drawn ${took} s after its window appeared"
  # The keys act on the window under the pointer.
  j_move 400 300
  j_key 0
  j_wait_pixels "ten-$len" $LANE $WAVE $LEAST || j_fail "$len s: no waveform at a 10 s section"
  j_key 1
  j_wait_pixels "one-$len" $LANE $WAVE $LEAST || j_fail "$len s: no waveform at a 1 s section"
  [ "$(j_differs "ten-$len" $LANE "one-$len")" -gt 1000 ] || j_fail "$len s: the 1 s section looks like the 10 s one"
  j_click 37 38
  j_key Up Return
  j_wait_exit || j_fail "$len s: File > Exit did not end the program"
done
# The last one timed is the 10 min file.
awk -v t="$took" -v l=2 'BEGIN {exit !(t > l)}' && j_note "the 10 min file took longer than 2 s (${took} s)"
j_pass "drawn after$shown"
