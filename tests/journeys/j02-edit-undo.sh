#!/usr/bin/env bash
# Edits show at once and Undo takes them back on screen: a WAV opened from
# the command line, a range marked by dragging in its lane, then Normalise
# (N, then OK in its dialog), a copy of the range inserted at its start (Ctrl+C, Shift+Insert)
# and Delete; the lane shows each result before the next key, and three
# Undos (Ctrl+Z) bring back the screen as it was with the range marked.
# The source WAV stays as it was on the disk throughout.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

LANE="8 100 944 505"  # the ruler and the lane of the first window
WAVE=129,128,255
src=$J_FILES/quiet.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 20 sine 440 vol 0.3
sum=$(j_md5 "$src")

j_start "$src"
j_wait_pixels opened 8 128 944 477 $WAVE 20000 || j_fail "the file shows no waveform"
j_drag 300 300 600 300
j_move 850 450  # keys go to the window under the pointer; it rests off the range
j_grab marked
# Each step: the keys, a grab, and the lane must differ from the one before.
last=marked
step() {
  local name=$1
  shift
  j_key "$@"
  j_grab "$name"
  local d
  d=$(j_differs "$last" $LANE "$name")
  [ "$d" -gt 2000 ] || j_fail "after $name the lane looks as before ($d pixels differ)"
  [ "$(j_md5 "$src")" = "$sum" ] || j_fail "the source WAV changed on the disk after $name, before any Save"
  last=$name
}
# N opens the normalise dialog; its OK (Return) normalises the range.
j_key n
j_wait_window '^Normalization' || j_fail "N opened no normalise dialog"
step normalised Return
j_wait_no_window '^Normalization' || j_fail "Return did not close the normalise dialog"
step inserted ctrl+c shift+Insert
step deleted Delete
j_key ctrl+z ctrl+z ctrl+z
j_grab undone
d=$(j_differs marked $LANE undone)
[ "$d" -lt 50 ] || j_fail "after three Undos the lane differs from the marked original in $d pixels"
[ "$(j_md5 "$src")" = "$sum" ] || j_fail "the source WAV changed on the disk after the Undos, before any Save"
j_pass
