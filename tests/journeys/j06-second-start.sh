#!/usr/bin/env bash
# A second start with a file while restorix runs: the second start ends at
# once, and the running program shows the file in a project window, its
# name in the caption; a second start with a damaged file gives the
# running program's message naming it, and nothing else.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/handed-over.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 8 sine 330 vol 0.7
bad=$J_FILES/broken.wav
head -c 40 "$wav" >"$bad"
j_start
j_grab started

# A start that ends within the wait, with its status in $status.
second_start() {
  local pid i
  "$J_PROGRAM" "$1" >>"$J_GRABS/second.log" 2>&1 &
  pid=$!
  for i in $(seq $((J_WAIT * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    j_fail "the second start with $(basename "$1") came up as a program of its own"
  fi
  status=0
  wait "$pid" || status=$?
}

second_start "$wav"
[ "$status" = 0 ] || j_fail "the second start ended with $status"
j_wait_pixels handed-over 20 200 880 320 "$J_WAVE" 60000 || j_fail "the running window does not show the file"
j_wait_window 'handed-over' || j_fail "no window is captioned with the file's name ($(j_windows))"
[ "$(j_mapped_windows | wc -l)" = 1 ] || j_fail "more than the main window is up: $(j_windows)"

second_start "$bad"
j_wait_window '^broken.wav - restorix' || j_fail "no message naming the damaged file ($(j_windows))"
j_grab damaged-handed-over
j_answer '^broken.wav - restorix' || j_fail "the message did not close"
j_wait_pixels after-damaged 20 200 880 320 "$J_WAVE" 60000 || j_fail "the file shown before went"
j_pass
