#!/usr/bin/env bash
# Files that cannot be opened: a WAV cut inside its header, a text file,
# a file of random bytes and a picture, each under a WAV name. Chosen in the open
# dialog while a good file is open, and named on the command line beside a
# good one, each gives one message whose window names the file; the good
# file's project stays on screen.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
good=$J_FILES/good.wav
sox -n -r 44100 -c 2 -b 16 "$good" synth 5 sine 440 vol 0.7
cut=$J_FILES/cut.wav
head -c 30 "$good" >"$cut"
text=$J_FILES/notes.wav
printf 'Take 3 was the good one.\nThe hum starts at 2:10.\n' >"$text"
garbage=$J_FILES/noise.wav
head -c 20000 /dev/urandom >"$garbage"
# A picture under a WAV name: the codecs open it and find no sound in it.
picture=$J_FILES/picture.wav
convert -size 16x16 xc:steelblue png:"$picture"
# The good file's lanes, wherever they are drawn in its window.
lanes="20 200 880 320"

# The message window of one refused file: it comes, its caption names the
# file, Enter closes it, and the good file is still shown.
refused() {
  local name=$1 step=$2
  j_wait_window "^$name - restorix" || j_fail "no message naming $name ($(j_windows))"
  j_grab "$step"
  j_answer "^$name - restorix" || j_fail "the message about $name did not close"
  # shellcheck disable=SC2086
  j_wait_pixels "$step-after" $lanes "$J_WAVE" 60000 || j_fail "the good file's project went with $name"
}

j_start "$good"
# shellcheck disable=SC2086
j_wait_pixels good-opened $lanes "$J_WAVE" 60000 || j_fail "the good file shows no waveform"
for bad in "$cut" "$text" "$garbage" "$picture"; do
  name=$(basename "$bad")
  j_click 37 38
  j_click 44 99
  j_file_dialog '^Load Audio file' "$bad" || j_fail "the open dialog for $name did not close"
  refused "$name" "dialog-${name%.wav}"
done
[ "$(j_frames "$good")" = $((5 * 44100)) ] || j_fail "the good file changed"

# The command line: the good file opens, each bad one is named in turn.
kill "$J_PID"
wait "$J_PID" 2>/dev/null || true
J_PID=
j_start "$good" "$cut" "$text" "$garbage" "$picture"
for bad in "$cut" "$text" "$garbage" "$picture"; do
  name=$(basename "$bad")
  refused "$name" "command-line-${name%.wav}"
done
j_pass
