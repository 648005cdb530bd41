# Sourced by the tools/xvfb-* checks: waits that hold on a loaded machine,
# where a window or a popup can come seconds after the input that asks for it.

# How many mapped windows carry the program's name (the main window and each
# open popup menu).
xvfb_named_windows() {
  local n=0 id
  for id in $(xwininfo -root -children 2>/dev/null | awk '/"restorix"/ {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && n=$((n + 1))
  done
  echo $n
}

# File > Exit through the menu bar: the keys go to the popup only once it is
# shown. Calls fail (the check's own) when the menu does not open.
xvfb_exit_through_file_menu() {
  local shown
  shown=$(xvfb_named_windows)
  xdotool mousemove 37 38 click 1
  for _ in $(seq 300); do
    [ "$(xvfb_named_windows)" -gt "$shown" ] && break
    sleep 0.1
  done
  [ "$(xvfb_named_windows)" -gt "$shown" ] || fail "the File menu did not open"
  sleep 0.3
  xdotool key Up Return
}

# Starts the program ("$2"...) in the background, its pid in `pid`, and
# waits for its main window (a loaded machine can take far longer than the
# usual second). Under heavy load the connection to a server that has just
# answered xdotool was refused now and then ("could not connect to
# display"); that is the machine, not the program, so such a start is tried
# again, up to three times. The program's output goes on to the check's
# and into a log in the folder "$1".
xvfb_start_program() {
  local folder=$1 log try
  shift
  log="$folder/program.log"
  for try in 1 2 3; do
    "$@" > >(tee "$log") 2>&1 &
    pid=$!
    for _ in $(seq 600); do
      xdotool search --name '^restorix$' >/dev/null 2>&1 && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid" 2>/dev/null || true
    grep -q 'could not connect to display' "$log" 2>/dev/null || return 1
    echo "note: start $try could not connect to $DISPLAY; trying again" >&2
    sleep 1
  done
  return 1
}
