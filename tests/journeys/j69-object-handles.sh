#!/usr/bin/env bash
# A new arrangement holding a sox-made tone of one second at half scale,
# the object selected by a click. Its volume handle (at the top middle of
# the object, where the tip "Edit the object volume" shows) dragged down
# by 10, 28 and 80 pixels, each drag taken back with Ctrl+Z: every export
# is quieter than the one before (sox), a short drag lowers by little, and
# after the last Ctrl+Z the level is as it was (a short drag down raised
# the level by up to 6 dB). Edit > Objects > Group and lock > "Bypass the
# object effects": the item shows checked and the Undo history has a new
# top row; Ctrl+Z and the item is unchecked again (the switch took no undo
# step, so Ctrl+Z left it on). The object's "Pan settings..." (its
# right-click menu) opened, a pan typed, OK, and opened again: both dials
# show their centre mark both times.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 1 sine 1000 vol 0.5
j_start
d_arrangement_of "$tone"
j_click 300 250
j_settle 0.1 0.5
level() { d_peak_db "$J_FILES/$1.wav" 0.1 0.9; }
d_export "$J_FILES/before.wav"
# The handle: the middle of the object's body, in the band under its top.
hx=516 hy=132
j_move "$hx" "$hy"
sleep 1
j_grab handle_tip
previous=$(level before)
for dy in 10 28 80; do
  j_click 300 250
  j_drag "$hx" "$hy" "$hx" $((hy + dy))
  j_settle 0.1 0.5
  j_grab "down$dy"
  d_export "$J_FILES/down$dy.wav"
  j_note "$dy px down: $(level down$dy) dB (before $(level before) dB)"
  d_ge "$(d_sub "$previous" 0.1)" "$(level down$dy)" ||
    j_fail "a drag of $dy px down did not lower the level below $previous dB: $(level down$dy) dB"
  previous=$(level down$dy)
  j_move 400 300
  j_key ctrl+z
  j_settle 0.1 0.5
done
d_ge 3 "$(d_sub "$(level before)" "$(level down10)")" ||
  j_fail "a drag of 10 px down took the level $(d_sub "$(level before)" "$(level down10)") dB down"
d_export "$J_FILES/undone.wav"
j_near "$(level undone)" "$(level before)" 0.05 || j_fail "after Ctrl+Z the level is $(level undone) dB, not $(level before) dB"

# Edit > Objects > Group and lock, opened with its letters; the grab shows
# it, the pointer stays clear of its rows.
group_menu() {
  j_open_menu e
  j_key b
  j_settle 0.1 0.3
  j_key g
  j_settle 0.1 0.5
  j_grab "$1"
}
close_menus() {
  local i
  for i in 1 2 3; do xdotool key Escape; sleep 0.2; done
  j_wait_no_popup || j_fail "the Edit menu stayed open"
}
history() {
  j_open_menu e
  j_key h
  j_wait_window '^Undo List' || j_fail "Edit > Undo history opened nothing (windows: $(j_windows))"
  j_settle 0.1 0.5
  j_grab "$1"
  read -r ux uy _ _ <<<"$(j_window_rect '^Undo List')"
  j_key Escape
  j_wait_no_window '^Undo List' || j_fail "Escape left the Undo List open"
}
# The item's check box (left of "Bypass the object effects") and the Undo
# List's top row.
check_rect="586 920 22 16"
j_click 300 250
j_settle 0.1 0.5
history history_before
group_menu group_before
j_click 680 928
j_wait_no_popup || j_fail "the Group and lock menu stayed open"
j_settle 0.1 0.5
group_menu group_bypassed
close_menus
d=$(j_differs group_before $check_rect group_bypassed)
[ "$d" -gt 10 ] || j_fail "\"Bypass the object effects\" does not show checked ($d pixels changed)"
history history_bypassed
d=$(j_differs history_before $((ux + 16)) $((uy + 48)) 290 16 history_bypassed)
[ "$d" -gt 30 ] || j_fail "the Undo history shows no new step after the bypass ($d pixels changed)"
j_move 400 300
j_key ctrl+z
j_settle 0.1 0.5
group_menu group_undone
close_menus
d=$(j_differs group_before $check_rect group_undone)
[ "$d" -le 3 ] || j_fail "after Ctrl+Z \"Bypass the object effects\" is still checked ($d pixels differ)"

# The object's pan settings from its menu, opened twice, the second time
# after a pan was typed: both dials show their centre mark (black, at the
# top of each dial) each time (it was gone when the dialog came back).
pan_settings() {
  j_click 300 250
  j_click 300 250 3
  j_wait_popup || j_fail "the object's menu did not open"
  j_key p
  j_wait_no_popup || j_fail "the object's menu stayed"
  d_dialog '^Object Editor - Pan Settings'
  j_settle 0.1 0.5
  j_grab "$1"
}
# Black pixels of a rectangle of a grab (j_count cannot count black).
black_count() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fill white +opaque "rgb(0,0,0)" \
    -format "%[fx:int(w*h*(1-mean)+0.5)]" info:
}
centre_marks() {
  local dx dy
  read -r dx dy _ _ <<<"$D_RECT"
  echo "$(black_count "$1" $((dx + 206)) $((dy + 34)) 12 14) $(black_count "$1" $((dx + 326)) $((dy + 34)) 12 14)"
}
pan_settings pan_first
read -r left right <<<"$(centre_marks pan_first)"
[ "$left" -ge 6 ] && [ "$right" -ge 6 ] || j_fail "the first open shows no centre marks ($left and $right pixels)"
j_key Tab
xdotool key ctrl+a
j_type "-6"
j_key Tab
j_key Return
j_wait_no_window '^Object Editor - Pan Settings' || j_fail "OK did not close the pan settings"
j_settle 0.1 0.5
pan_settings pan_again
read -r left right <<<"$(centre_marks pan_again)"
[ "$left" -ge 6 ] && [ "$right" -ge 6 ] || j_fail "the dials come back without their centre marks ($left and $right pixels)"
j_key Escape
j_wait_no_window '^Object Editor - Pan Settings' || j_fail "Escape did not close the pan settings"
j_note "took ${SECONDS} s"
j_pass
