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
