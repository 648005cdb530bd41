#!/usr/bin/env bash
# Options > "Farbeinstellungen...": the colour page. The slot "Arrangement
# background, top" chosen in the colour chooser (#20c020 typed as its HTML
# value) shows in the empty arrangement at once; "Save" with the name
# "mine" writes mine.col; Cancel gives every slot and the arrangement its
# colour back. The same choice with OK keeps it, and after File > Exit and
# a new start the arrangement shows it again.
# Then "Automatic sample colours" unticked with OK and File > Exit: the
# settings file's Flags2 holds bit 0x2000 (automatic sample colours off),
# and the next start's colour page shows the box unticked; "Restore
# Original Setup" (the program's default colours) ticks it again and gives
# the arrangement its default colour at once; with OK and File > Exit the
# file's Flags2 no longer holds the bit.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_start
d_new_arrangement
j_move 640 700
sleep 0.5
j_grab before
# The first track's lane of the new arrangement; its top row shows the
# slot's colour (the lane shades from it to the bottom colour).
lane="140 140 760 200"
top() { j_pixel "$1" 300 129; }
# The colour page, and the slot's colour chosen in the chooser.
colour_page() {
  j_open_menu o
  j_settle 0.1 0.3
  j_click 604 183
  d_dialog '^Color settings'
  j_move 640 700
  sleep 0.3
  j_grab "$1"
}
choose_green() {
  d_click 496 57
  j_wait_window '^Color$' || j_fail "the slot opened no colour chooser (windows: $(j_windows))"
  j_settle 0.1 0.5
  j_key alt+h
  xdotool key ctrl+a
  j_type "#20c020"
  j_grab chooser
  j_key Return
  j_wait_no_window '^Color$' || j_fail "Return left the colour chooser open"
  j_settle 0.1 0.5
  j_move 640 700
  sleep 0.3
}
colour_page page_before
read -r dx dy dw dh <<<"$D_RECT"
choose_green
j_grab chosen
[ "$(top chosen)" = 32,192,32 ] || j_fail "the chosen colour does not show in the arrangement ($(top chosen))"
# Save: the name "mine" becomes mine.col.
d_click 386 397
j_settle 0.2 1
j_note "windows after Save: $(j_windows)"
saver=$(j_mapped_windows | awk -F'\t' '$3 !~ /^(restorix|Color settings)/ {print $3; exit}')
[ -n "$saver" ] || j_fail "Save asked for no file name (windows: $(j_windows))"
j_file_dialog "^$saver" "mine" || j_fail "the colour file dialog stayed"
j_settle 0.1 0.5
col=$(find "$J_HOME" -name 'mine.col' | head -1)
[ -n "$col" ] || j_fail "Save with the name mine wrote no mine.col ($(find "$J_HOME" -name '*.col'))"
j_note "saved $col"
# Cancel: the arrangement and all 22 slots as before.
d_click 500 449
j_wait_no_window '^Color settings' || j_fail "Cancel did not close the colour page"
j_settle 0.1 0.5
j_grab cancelled
[ "$(top cancelled)" = "$(top before)" ] || j_fail "after Cancel the arrangement shows $(top cancelled), not $(top before)"
d=$(j_differs before $lane cancelled)
[ "$d" -lt 100 ] || j_fail "after Cancel the arrangement differs from before ($d pixels)"
colour_page page_again
d=$(j_differs page_before "$dx" "$dy" "$dw" "$dh" page_again)
[ "$d" -lt 100 ] || j_fail "after Cancel the colour page shows other slots than before ($d pixels)"
# The same choice, OK.
choose_green
d_click 443 449
j_wait_no_window '^Color settings' || j_fail "OK did not close the colour page"
j_settle 0.1 0.5
j_grab kept
[ "$(top kept)" = 32,192,32 ] || j_fail "after OK the arrangement shows $(top kept), not the chosen colour"
# A new start finds it.
j_exit_through_menu || true
if kill -0 "$J_PID" 2>/dev/null; then
  j_grab exiting
  j_fail "File > Exit did not end the program (windows: $(j_windows))"
fi
j_start
d_new_arrangement
j_move 640 700
sleep 0.5
j_grab restarted
[ "$(top restarted)" = 32,192,32 ] || j_fail "after a new start the arrangement shows $(top restarted), not the chosen colour"

# The automatic sample colours' box, dialog-relative, and on screen.
box_x=32 box_y=363
box="$((dx + box_x - 6)) $((dy + box_y - 6)) 12 12"
# Flags2 of the settings file's "Factors".
flags2() {
  python3 - "$RESTORIX_HOME/restorix.ini" <<'PY'
import re, sys
section = None
for line in open(sys.argv[1], encoding="cp1252", errors="replace"):
    line = line.strip()
    m = re.match(r"^\[(.*)\]$", line)
    if m:
        section = m.group(1)
    elif section == "Factors" and line.startswith("Flags2="):
        print(line.split("=", 1)[1])
PY
}
exit_program() {
  j_exit_through_menu || true
  if kill -0 "$J_PID" 2>/dev/null; then
    j_grab exiting
    j_fail "File > Exit did not end the program (windows: $(j_windows))"
  fi
}
colour_page page_restarted
d_click "$box_x" "$box_y"
j_settle 0.1 0.3
j_grab unticked
d=$(j_differs page_restarted $box unticked)
[ "$d" -gt 10 ] || j_fail "the click left the automatic sample colours' box as it was ($d pixels)"
d_click 443 449
j_wait_no_window '^Color settings' || j_fail "OK did not close the colour page"
j_settle 0.1 0.5
exit_program
f=$(flags2)
j_note "Flags2 after the untick: $f"
[ -n "$f" ] && [ $((f & 0x2000)) -ne 0 ] || j_fail "the settings file does not keep the automatic sample colours off (Flags2 '$f')"
j_start
d_new_arrangement
j_move 640 700
sleep 0.5
colour_page page_unticked
d=$(j_differs unticked $box page_unticked)
[ "$d" -lt 5 ] || j_fail "the next start's colour page does not show the box unticked ($d pixels differ)"
# Restore Original Setup: the defaults, the box ticked again.
d_click 283 447
j_settle 0.2 0.8
j_move 640 700
sleep 0.3
j_grab defaults
d=$(j_differs page_before $box defaults)
[ "$d" -lt 5 ] || j_fail "after the default colours the box is not ticked as at the first opening ($d pixels differ)"
[ "$(top defaults)" = "$(top before)" ] || j_fail "after the default colours the arrangement shows $(top defaults), not $(top before)"
d_click 443 449
j_wait_no_window '^Color settings' || j_fail "OK did not close the colour page"
j_settle 0.1 0.5
exit_program
f=$(flags2)
j_note "Flags2 after the default colours: $f"
[ -n "$f" ] && [ $((f & 0x2000)) -eq 0 ] || j_fail "the settings file keeps the automatic sample colours off (Flags2 '$f')"
j_note "took ${SECONDS} s"
j_pass
