#!/usr/bin/env bash
# A new arrangement's console opens with the strip columns its tracks fill
# and no more. A new arrangement of a sox-made tone has two tracks, one
# pair of strips: Window > Mixer shows the head (40), that one column
# (120), the master (200) and the tail (95) side by side, 463 pixels wide
# with its frame, not room for eight strips with three empty columns. The
# strips' column shows both strips' faders at 0 dB (their light grey
# handles), the master stands right beside it with its two faders'
# handles, and the whole frame lies on the screen.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_tone_console
left=$((mx + 3)) top=$((my + 23))
j_note "console ${mw}x$mh, strip columns $mstrips wide"
[ "$mw" -eq 463 ] || j_fail "the console opens $mw wide, not 463 (head, one column of strips, master, tail)"
grey() { j_count console $(($1 + 12)) $((top + 50)) 50 470 224,224,224; }
for x in $((left + 40)) $((left + 100)); do
  [ "$(grey "$x")" -gt 200 ] || j_fail "a strip's fader at $x shows no grey 0 dB handle ($(grey "$x") pixels)"
done
master=$((left + 160))
[ "$(grey "$master")" -gt 400 ] ||
  j_fail "the master does not stand beside the strips' column ($(grey "$master") grey handle pixels at $master)"
read -r sw sh < <(xdotool getdisplaygeometry)
[ $((mx + mw)) -le "$sw" ] && [ $((my + mh)) -le "$sh" ] || j_fail "the console reaches off the screen ($mx $my ${mw}x$mh)"
j_note "took ${SECONDS} s"
j_pass
