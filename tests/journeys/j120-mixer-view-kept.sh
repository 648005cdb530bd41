#!/usr/bin/env bash
# The mixer console's view is kept with the arrangement. On a new
# arrangement of two tones (as j95 makes it), Window > Mixer; the tail's
# first "Changes AUX" button hides the AUX section: its row of the strips
# empties, the rest of the strips staying where they were. The console is closed, the arrangement saved, the
# program ended and started again on the file: Window > Mixer shows the
# console as it was left, the AUX section hidden, at the same place. The
# file keeps the view in mixer bus record 0 ("mix1"), read here with
# python's struct: valid, the AUX hide bit 0x2 in the mode word, the skin's
# mixer height (660) and the frame's place.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
vip=$J_FILES/kept.VIP
j_start
d_two_tone_arrangement
d_mixer_strips
first=($mx $my)
# The strips' AUX row (536 to 558 down), empty once the section hides.
top() { echo "$ox" $((oy + 530)) 120 34; }
# The tail follows the head, the strip columns and the 200-pixel master.
j_click $((mx + 3 + 40 + mstrips + 200 + 47)) $((my + 113))
d=$(j_wait_differs console $(top) hidden more 300) || j_fail "\"Changes AUX\" did not hide the AUX section ($d pixels changed)"
d_close_mixer
d_save_exit_reopen "$vip" 'kept'
read -r flags firstStrip visible master mode height scale left topEdge right bottom \
  <<<"$(python3 "$(dirname "$0")/mixer_view_record.py" "$vip")" || true
j_note "kept view: flags $flags first $firstStrip visible $visible mode $mode height $height place $left $topEdge $right $bottom"
[ -n "${flags:-}" ] || j_fail "the file keeps no mixer view (no mix1 record 0)"
[ $((flags & 1)) -eq 1 ] || j_fail "the kept mixer view is not marked valid (flags $flags)"
[ $((mode & 0x2)) -ne 0 ] || j_fail "the kept mixer view does not hide the AUX section (mode $mode)"
[ "$height" -eq 660 ] || j_fail "the kept mixer view has height $height, not the skin's 660"
[ "$left" -eq "${first[0]}" ] && [ "$topEdge" -eq "${first[1]}" ] ||
  j_fail "the kept place $left,$topEdge is not where the console stood (${first[*]})"
d_open_mixer
[ "$mx" -eq "${first[0]}" ] && [ "$my" -eq "${first[1]}" ] || j_fail "the console opened at $mx,$my, not at ${first[*]}"
ox=$((mx + 3 + 40)) oy=$((my + 23))
j_grab reopened
d=$(j_differs hidden $(top) reopened)
[ "$d" -lt 50 ] || j_fail "the reopened console does not show the AUX section hidden ($d pixels differ from the view left)"
[ "$(j_differs console $(top) reopened)" -gt 300 ] || j_fail "the reopened console shows the AUX section again"
j_note "took ${SECONDS} s"
j_pass
