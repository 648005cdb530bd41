#!/usr/bin/env bash
# Two sox-made tones on the two tracks of a new arrangement (imported as
# j56 does), seen whole with A. Edit > Tracks > "Spur Information..." opens
# the track dialog of the current (second) track: its name typed there and
# OK show it in the track's header; Ctrl+Z takes it back, Ctrl+Y brings it
# again. Opened once more, "<< Previous" steps the dialog to the first
# track, which gets a name of its own. Both objects, selected in the
# object mouse mode, get one name through Edit > Objects > "Rename...":
# their labels show it, Ctrl+Z gives back the old ones, Ctrl+Y the new.
# Saved with Ctrl+S and opened again after File > Exit, the arrangement
# shows the three names where they were.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
vip=$J_FILES/named.VIP
j_move 600 250
j_key a
j_settle 0.2 1
# The object mouse mode; both objects selected (a click, a Shift+click).
j_open_menu e
j_key m o
j_click 300 200
xdotool keydown shift
j_click 300 470
xdotool keyup shift
j_move 1100 700
sleep 0.5
j_grab before
# The places of the names: the titles of the two track headers and the
# labels at the objects' lower left corners.
title1() { echo 8 132 112 14; }
title2() { echo 8 371 112 14; }
label1() { echo 136 350 90 14; }
label2() { echo 188 590 90 14; }
# Edit > Tracks > the last item, by its place: the track dialog.
track_dialog() {
  j_open_menu e
  j_key s Up Return
  d_dialog '^Track Information for track'
}
# OK in the track dialog, the pointer away from the objects' tips, a grab.
track_dialog_ok() {
  d_click 280 355
  j_wait_no_window '^Track Information' || j_fail "OK did not close the track dialog"
  j_move 1100 700
  sleep 0.5
  j_grab "$1"
}
track_dialog
j_note "dialog at $D_RECT: $(j_windows)"
[[ "$(j_windows)" == *"Track Information for track 2"* ]] || j_fail "the dialog is not the second track's ($(j_windows))"
j_grab dialog
d_field 232 44 "High tone"
j_grab typed
track_dialog_ok renamed
d=$(j_differs before $(title2) renamed)
[ "$d" -gt 30 ] || j_fail "the second track's header shows no new name ($d pixels changed)"
[ "$(j_differs before $(title1) renamed)" -lt 5 ] || j_fail "the first track's header changed with the second's name"
j_key ctrl+z
j_settle 0.1 0.5
j_grab name_undone
d=$(j_differs before $(title2) name_undone)
[ "$d" -lt 5 ] || j_fail "after Ctrl+Z the second track's header keeps the new name ($d pixels)"
j_key ctrl+y
j_settle 0.1 0.5
j_grab name_redone
[ "$(j_differs renamed $(title2) name_redone)" -lt 5 ] || j_fail "Ctrl+Y did not bring the track's name back"
# Again, and "<< Previous": the first track's dialog, its name typed, OK.
track_dialog
d_click 59 294
j_wait_window '^Track Information for track 1' || j_fail "<< Previous showed no dialog of the first track ($(j_windows))"
d_dialog '^Track Information for track 1'
d_field 232 44 "Low tone"
track_dialog_ok both_named
d=$(j_differs before $(title1) both_named)
[ "$d" -gt 30 ] || j_fail "the first track's header shows no new name ($d pixels changed)"
[ "$(j_differs renamed $(title2) both_named)" -lt 5 ] || j_fail "the second track's name changed with the first's"
# Edit > Objects > "Rename..." (its place in the submenu): one name for both.
j_open_menu e
j_key b
j_click 370 775
d_dialog '^Name for Object'
j_grab name_dialog
j_type "Intro"
j_key Return
j_wait_no_window '^Name for Object' || j_fail "Return did not close the name dialog"
j_move 1100 700
sleep 0.5
j_grab objects_named
# Whether both labels, grabbed in $2, are (same) or are not (new) as in $1.
labels() {
  local l d
  for l in label1 label2; do
    d=$(j_differs "$1" $($l) "$2")
    if [ "$3" = new ]; then
      [ "$d" -gt 20 ] || j_fail "$4 at $($l) ($d pixels changed)"
    else
      [ "$d" -lt 5 ] || j_fail "$4 at $($l) ($d pixels differ)"
    fi
  done
}
labels both_named objects_named new "the object's label shows no new name"
j_key ctrl+z
j_settle 0.1 0.5
j_grab objects_undone
labels both_named objects_undone same "after Ctrl+Z the label keeps the new name"
[ "$(j_differs both_named $(title1) objects_undone)" -lt 5 ] || j_fail "Ctrl+Z of the object names took a track's name too"
j_key ctrl+y
j_settle 0.1 0.5
j_grab objects_redone
labels objects_named objects_redone same "Ctrl+Y did not bring the object name back"
# Saved, left, opened again.
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
for n in "High tone" "Low tone" "Intro"; do
  grep -q "$n" "$vip" || j_fail "the saved arrangement holds no \"$n\""
done
j_exit_through_menu || true
kill -0 "$J_PID" 2>/dev/null && j_fail "File > Exit did not end the program (windows: $(j_windows))"
j_start "$vip"
j_wait_window 'named' || j_fail "the saved arrangement did not open (windows: $(j_windows))"
j_settle 0.3 2
j_move 600 250
j_key a
j_settle 0.2 1
j_move 1100 700
sleep 0.5
j_grab reopened
for r in title1 title2; do
  d=$(j_differs objects_redone $($r) reopened)
  [ "$d" -lt 5 ] || j_fail "the reopened arrangement does not show the track name at $($r) ($d pixels differ)"
done
j_note "took ${SECONDS} s"
j_pass
