#!/usr/bin/env bash
# The console's tail hides and shows the strips and the master, the window
# following, and its "?" opens the play parameters. A new arrangement of a
# sox-made tone (two tracks, one pair of strips) and Window > Mixer: head
# 40, the pair's strip column of 120, master 200, tail 95 pixels wide. The tail's buttons
# stand one under the other, 16 pixels apart: "?" the 2nd, "Changes
# tracks" (hide tracks) the 14th, the next one (hide master) the 15th.
# "?" opens "Play parameters", a second click closes them. Hide master:
# the window is 200 narrower and the tail stands where the master stood;
# clicked again, all back. Hide tracks: the column narrower, no strip
# shown; clicked again, the column and its strips shown again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_tone_console
width0=$mw
tail=$((mx + 3 + 40 + mstrips + 200)) top=$((my + 23))
row() { echo $((top + 4 + 16 * $1 + 7)); }
mixer_width() { local _x _y w _h; read -r _x _y w _h <<<"$(j_window_rect '^Mixer$')"; echo "$w"; }
# Waits until the console is `$1` wide; prints the width it has.
wait_width() {
  local i w
  for i in $(seq 20); do
    w=$(mixer_width)
    [ "$w" = "$1" ] && break
    sleep 0.25
  done
  echo "$w"
}

j_click $((tail + 40)) "$(row 1)"
j_wait_window '^Play parameters' || j_fail "the tail's ? opened no play parameters (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab play_parameters
j_click $((tail + 40)) "$(row 1)"
j_wait_no_window '^Play parameters' || j_fail "a second click of ? did not close the play parameters"

# The master: its fader stands 12 pixels into it.
j_click $((tail + 40)) "$(row 14)"
w=$(wait_width $((width0 - 200)))
j_grab master_hidden
j_note "master hidden: width $w"
[ "$w" = $((width0 - 200)) ] || j_fail "hiding the master left the console $w wide, not $((width0 - 200))"
# The tail now starts where the master did: its "?" answers there.
tail=$((mx + 3 + 40 + mstrips))
j_click $((tail + 40)) "$(row 1)"
j_wait_window '^Play parameters' || j_fail "the tail's ? at the master's place opened no play parameters"
j_click $((tail + 40)) "$(row 1)"
j_wait_no_window '^Play parameters' || j_fail "the play parameters stayed"
j_click $((tail + 40)) "$(row 14)"
w=$(wait_width "$width0")
sleep 0.5
j_grab master_shown
j_note "master shown: width $w"
[ "$w" = "$width0" ] || j_fail "showing the master left the console $w wide, not $width0"
tail=$((mx + 3 + 40 + mstrips + 200))
[ "$(j_differs console $((mx + 3 + 40 + mstrips)) "$top" 200 600 master_shown)" -lt 50 ] ||
  j_fail "the master shown again does not look as before"

# The strips: button 423 clicked at the tail's place `$1`, the console
# then `$2` wide, grabbed as `$3`.
tracks_button() {
  j_click $(($1 + 40)) "$(row 13)"
  w=$(wait_width "$2")
  sleep 0.5
  j_grab "$3"
  j_note "$3: width $w"
  [ "$w" = "$2" ] || j_fail "$3: the console is $w wide, not $2"
}
tracks_button "$tail" $((width0 - mstrips)) tracks_hidden
[ "$(j_differs console $((mx + 3 + 40)) "$top" 120 600 tracks_hidden)" -gt 500 ] ||
  j_fail "with the tracks hidden the track's strip is still there"
# The master follows the head now: the tail stands 200 right of it.
tracks_button $((mx + 3 + 240)) "$width0" tracks_shown
# The track's strip is there again: its column looks as it did.
[ "$(j_differs console $((mx + 3 + 40)) "$top" 120 600 tracks_shown)" -lt 50 ] ||
  j_fail "the track's strip is not shown again as it was"
j_note "took ${SECONDS} s"
j_pass
