#!/usr/bin/env bash
# A new arrangement holding a sox-made tone of three seconds, shown whole
# with A (the section of its three seconds), is saved with Ctrl+S; after
# File > Exit, restorix started again and File > Open on the file, the
# object fills the lane as it did (the arrangement showed ten minutes, the
# object a sliver at its left). Then the object moved (a change), File >
# Open on another arrangement and Cancel at the save question: the
# arrangement stays in front with its title and its changes, and every
# window is as it was (the tone's wave project went away and the title
# named it).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
vip=$J_FILES/view.VIP
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 3 sine 1000 vol 0.5
j_start
d_arrangement_of "$tone"
j_click 300 250
j_settle 0.1 0.5
j_grab zoomed
# The object's pixels in the first lane (blue as drawn, red selected).
object_pixels() {
  echo $(($(j_count "$1" 130 190 770 110 "$J_WAVE_RGB") + $(j_count "$1" 130 190 770 110 255,0,0)))
}
before=$(object_pixels zoomed)
j_note "object pixels before the save $before"
[ "$before" -gt 60000 ] || j_fail "A did not show the object over the lane ($before pixels)"
d_save_exit "$vip"
# The other arrangement of the Cancel case.
cp "$vip" "$J_FILES/other.VIP"

j_start
j_open_menu f
j_key o
j_file_dialog '^Load' "$vip" || j_fail "File > Open showed no file dialog or it stayed (windows: $(j_windows))"
j_wait_window '^restorix - view' || j_fail "view.VIP did not come to the front (windows: $(j_windows))"
j_settle 0.3 2
j_grab reopened
after=$(object_pixels reopened)
j_note "object pixels after the reopen $after"
[ "$after" -gt $((before * 9 / 10)) ] && [ "$after" -lt $((before * 11 / 10)) ] ||
  j_fail "the reopened arrangement does not show the section it was saved with ($after object pixels, $before before)"

# A change: the object moved to half a second.
j_click 300 250
j_settle 0.1 0.3
d_move_objects_to_ms 500
# The pointer off the lanes, where no tip covers the object.
j_move 1100 700
sleep 1.5
j_grab changed
# The program's windows (a tip over the object is left out).
own_windows() { j_windows | tr '|' '\n' | grep '^restorix' | tr '\n' '|'; }
windows=$(own_windows)
j_note "windows before the open: $windows"
j_open_menu f
j_key o
j_file_dialog '^Load' "$J_FILES/other.VIP" || j_fail "File > Open showed no file dialog or it stayed (windows: $(j_windows))"
j_wait_dialog || j_fail "no save question for the changed arrangement (windows: $(j_windows))"
j_grab asked
# Its buttons: "Save project", "Do not save", "Cancel".
j_answer_three 3
j_wait_no_dialog || j_fail "Cancel did not close the save question (windows: $(j_windows))"
j_move 1100 700
sleep 1.5
j_grab cancelled
j_note "windows after Cancel: $(own_windows)"
[ "$(own_windows)" = "$windows" ] || j_fail "Cancel changed the windows: \"$(own_windows)\", before \"$windows\""
[ -n "$(j_window_id '^restorix - view')" ] || j_fail "the title no longer names the arrangement (windows: $(j_windows))"
moved=$(object_pixels changed)
[ "$(object_pixels cancelled)" = "$moved" ] || j_fail "the moved object no longer shows as it did ($(object_pixels cancelled) pixels, $moved before)"
j_note "took ${SECONDS} s"
j_pass
