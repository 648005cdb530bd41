#!/usr/bin/env bash
# The object editor is the object page of the effect section. A sox-made
# stereo tone imported into a new arrangement (File > New project, Ctrl+I)
# lies there unselected: the right button held and the left one clicked on
# the empty second track asks for the object editor, and the user is told
# "No objects selected!". The object clicked, Edit > Objects > "Object
# editor..." opens the page below the arrangement; Cancel closes it. Ctrl+O
# opens it again, its volume fader dragged down a few pixels and OK: the
# export (K) plays the tone about 16 dB lower. Ctrl+Z gives the tone its
# level back, and a double click on the object opens the page as well.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 2 "$tone" synth 3 sine 1000 vol 0.25
j_start
d_arrangement_of "$tone"
j_grab arranged
level() { d_rms_db "$J_FILES/$1.wav" 0.5 2.5; }
d_export "$J_FILES/original.wav"
d_ge "$(level original)" -16 || j_fail "the first export holds no tone ($(level original) dB)"

# Nothing selected: the mouse's object editor gesture on the empty track.
xdotool mousemove 300 450 mousedown 3
sleep 0.2
xdotool click 1
sleep 0.3
xdotool mouseup 3
j_wait_window '^restorix$' || j_fail "the gesture told nothing (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab no_objects
read -r bx by bw bh <<<"$(j_window_rect '^restorix$')"
# A message box: small, with its caption strip, active or not (a popup
# menu has none).
[ "$bw" -lt 400 ] && [ "$bh" -lt 200 ] || j_fail "the window that came is no message box ($bw x $bh)"
caption=$(($(j_count no_objects "$bx" "$by" "$bw" 20 10,36,106) + $(j_count no_objects "$bx" "$by" "$bw" 20 56,77,134)))
[ "$caption" -gt $((bw * 10)) ] ||
  j_fail "the window that came has no caption: no message box (windows: $(j_windows))"
[ -z "$(j_window_id '^Audio FX')" ] || j_fail "a page opened without a selected object"
j_key Return
j_wait_no_window '^restorix$' || j_fail "Return did not close the message"
j_settle 0.1 0.3
j_key Escape
j_settle 0.1 0.3

# The object clicked, then Edit > Objects > "Object editor...".
j_click 300 250
j_settle 0.1 0.5
j_grab selected
j_open_menu e
j_key b
j_settle 0.1 0.3
j_click 394 738
j_wait_window '^Audio FX' || j_fail "the menu item opened no page (windows: $(j_windows))"
j_settle 0.2 1
j_grab page_from_menu
# The page's rack stands where the import section stood.
d=$(j_differs selected 0 866 856 150 page_from_menu)
[ "$d" -gt 20000 ] || j_fail "the page does not show ($d pixels changed)"
read -r px py _ _ <<<"$(j_window_rect '^Audio FX')"
j_click $((px + 696)) $((py + 110))
j_wait_no_window '^Audio FX' || j_fail "Cancel did not close the page"
j_settle 0.1 0.5

# Ctrl+O over the arrangement: the page again, for the selected object.
j_move 500 250
j_key ctrl+o
j_wait_window '^Audio FX' || j_fail "Ctrl+O opened no page (windows: $(j_windows))"
j_settle 0.2 1
j_grab page_from_key
read -r px py _ _ <<<"$(j_window_rect '^Audio FX')"
# The object's volume fader: its thumb a little under the top, pulled down.
j_drag $((px + 14)) $((py + 72)) $((px + 14)) $((py + 92))
j_settle 0.1 0.5
j_grab fader_down
d=$(j_differs page_from_key $((px + 5)) $((py + 50)) 20 80 fader_down)
[ "$d" -gt 30 ] || j_fail "the volume fader did not move ($d pixels changed)"
j_click $((px + 640)) $((py + 110))
j_wait_no_window '^Audio FX' || j_fail "OK did not close the page"
j_settle 0.1 0.5
d_export "$J_FILES/lower.wav"
j_move 500 250
j_key ctrl+z
j_settle 0.2 1
d_export "$J_FILES/undone.wav"
# A double click on the object opens its page too.
[ -z "$(j_window_id '^Audio FX')" ] || j_fail "the page is still open before the double click"
xdotool mousemove 400 250 click --repeat 2 --delay 80 1
j_wait_window '^Audio FX' || j_fail "a double click on the object opened no page (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab page_from_double_click
for f in original lower undone; do j_note "$f: $(level $f) dB"; done
drop=$(d_sub "$(level original)" "$(level lower)")
d_ge "$drop" 10 || j_fail "the object's volume is not heard in the export (only $drop dB lower)"
j_near "$(level undone)" "$(level original)" 0.05 || j_fail "Ctrl+Z did not give the tone its level back ($(level undone) dB)"
j_note "took ${SECONDS} s"
j_pass
