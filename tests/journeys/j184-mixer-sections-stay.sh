#!/usr/bin/env bash
# The console's sections stay in their places when the tail hides one,
# and the master's level meters go with the master. A new arrangement of a
# sox-made tone (one track) and Window > Mixer on the shipped skin: head
# 40, the strip columns, master 200 and tail 95 pixels wide, the tail's
# buttons one under the other, 16 pixels apart. The master's two meters
# (dark segments, rgb 64,64,64) stand 74 and 88 pixels into it, 50 to 514
# down. "Changes tracks" (the tail's 14th button) hides the strips: the
# master moves left to the head and its meters with it, over no tail
# text; clicked again, the strips come back in one column for the one
# track, the master and its meters beside it. "Changes AUX" (the 6th) hides the strip's
# AUX row (536 to 558 down): the fader, the EQ and effect knobs, the meters
# and the pan above it stay where they were, the console keeps its height;
# clicked again, the strip looks as before.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_tone_console
top=$((my + 23)) left=$((mx + 3))
# The frame's borders: 3 pixels at the left, 8 in all.
tail_of() { echo $((left + $1 - 8 - 95)); }
tail=$(tail_of "$mw")
master=$((tail - 200))
row() { echo $((top + 4 + 16 * $1 + 7)); }
mixer_rect() { j_window_rect '^Mixer$'; }
# The dark segments of the master's meters at the master's left `$1`.
meters() { j_count "$2" $(($1 + 74)) $((top + 50)) 24 464 64,64,64; }
j_note "console ${mw}x$mh, master at $((master - left)), tail at $((tail - left))"
[ "$(meters "$master" console)" -gt 200 ] || j_fail "the master's meters do not show beside its faders"

# The strips hidden: the master stands right of the head.
j_click $((tail + 40)) "$(row 13)"
for i in $(seq 20); do
  read -r _ _ w _ <<<"$(mixer_rect)"
  [ "$w" -lt "$mw" ] && break
  sleep 0.25
done
sleep 0.5
j_grab tracks_hidden
[ "$w" -lt "$mw" ] || j_fail "hiding the strips left the console $w wide"
shift_by=$((mw - w))
j_note "strips hidden: the console is $shift_by narrower"
moved=$((master - shift_by))
[ "$(meters "$moved" tracks_hidden)" -gt 200 ] ||
  j_fail "the master's meters did not move with the master ($(meters "$moved" tracks_hidden) dark pixels there)"
if [ $((master + 74 + 24)) -le $((left + w - 6)) ]; then
  [ "$(meters "$master" tracks_hidden)" -lt 20 ] || j_fail "the master's meters still stand where the master was"
fi
j_click $((tail - shift_by + 40)) "$(row 13)"
for i in $(seq 20); do
  read -r _ _ w _ <<<"$(mixer_rect)"
  [ "$w" -gt $((mw - shift_by)) ] && break
  sleep 0.25
done
sleep 0.5
j_grab tracks_shown
# One column for the one track now, the master right of it.
[ "$w" = $((mw - shift_by + 120)) ] || j_fail "showing the strips again left the console $w wide, not one column"
tail=$(tail_of "$w")
master=$((tail - 200))
[ "$(meters "$master" tracks_shown)" -gt 200 ] || j_fail "the master's meters are not beside its faders again"

# AUX hidden: the strip above its row stays as it was.
j_click $((tail + 40)) "$(row 5)"
j_settle 0.2 1
j_grab aux_hidden
read -r _ _ _ h <<<"$(mixer_rect)"
[ "$h" = "$mh" ] || j_fail "hiding AUX made the console $h high, not $mh"
above=$(j_differs tracks_shown "$left" "$top" 160 530 aux_hidden)
j_note "AUX hidden: $above pixels of the strip above its row changed"
[ "$above" -lt 50 ] || j_fail "hiding AUX moved the strip's sections above its row ($above pixels changed)"
row_changed=$(j_differs tracks_shown $((left + 40)) $((top + 536)) 60 24 aux_hidden)
[ "$row_changed" -gt 100 ] || j_fail "the AUX row still shows ($row_changed pixels changed)"
j_click $((tail + 40)) "$(row 5)"
d=$(j_wait_differs tracks_shown "$left" "$top" 160 640 aux_shown less 50) ||
  j_fail "showing AUX again does not bring the strip back as it was ($d pixels differ)"
j_note "took ${SECONDS} s"
j_pass
