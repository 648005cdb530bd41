#!/usr/bin/env bash
# A write that reaches the file-size limit of the process (ulimit -f) fails
# and is reported; it never ends the program. Under a limit of 0 the
# program still comes up (its first write at the start is refused, not
# fatal), and opening a file whose overview cannot be written says so in a
# message, the program going on and the file untouched. Under a limit a
# little above a 3 s file's size: the file opens, a pasted second makes the
# project larger than the limit, Ctrl+S shows the failed write, the window
# is still there and answers, and the file on disk is as sox made it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/take.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 3 sine 440 vol 0.5
original=$(j_md5 "$src")
program=$J_PROGRAM
# Only the program runs under the limit (in 1024-byte blocks).
limited() {
  J_PROGRAM=$J_HOME/limited-$1
  printf '#!/usr/bin/env bash\nulimit -f %d\nexec %q "$@"\n' "$1" "$program" >"$J_PROGRAM"
  chmod +x "$J_PROGRAM"
}
# A message of the program is up over the main window; its OK closes it
# (and the one that may follow it: the write, then the file), and the
# program is still there.
message_then_on() {
  local n
  j_wait_dialog || j_fail "$1: no message about the failed write ($(j_windows))"
  j_grab "$1"
  kill -0 "$J_PID" 2>/dev/null || j_fail "$1: the program ended"
  for n in 1 2 3; do
    j_dialog_click $(($(awk '{print $3}' <<<"$J_DIALOG") / 2)) $(($(awk '{print $4}' <<<"$J_DIALOG") - 25))
    j_wait_no_dialog 3 && break
    j_wait_dialog 1 || j_fail "$1: the program ended at a message"
    j_grab "$1-$n"
  done
  j_wait_no_dialog 3 || j_fail "$1: the messages do not close ($(j_windows))"
  kill -0 "$J_PID" 2>/dev/null || j_fail "$1: the program ended after the message"
  [ "$(j_md5 "$src")" = "$original" ] || j_fail "$1: the file changed on disk"
}

limited 0
j_start "$src"
kill -0 "$J_PID" 2>/dev/null || j_fail "under ulimit -f 0 the program ended at its start"
message_then_on open-at-zero
kill "$J_PID"
wait "$J_PID" 2>/dev/null || true
J_PID=

limited $(($(stat -c %s "$src") / 1024 + 60))
d_open "$src"
d_mark 0.2 0.6
j_key ctrl+c
j_settle 0.1 0.5
j_click $((D_LANE_X + D_LANE_W * 9 / 10)) "$D_LANE_Y"
j_move 700 200
j_key ctrl+v
j_settle 0.2 1
j_grab pasted
j_key ctrl+s
message_then_on save-past-limit
j_wait_window 'take\.wav' || j_fail "the project window is gone after the failed save ($(j_windows))"
j_pass
