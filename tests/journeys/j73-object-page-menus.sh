#!/usr/bin/env bash
# The object page's resample factor menu, an export with the page open and
# the Undo List after a step with a long name. A sox-made mono tone of
# 1000 Hz in a new arrangement gets an original recording position of half
# a second (Edit > Objects > Takes > "Set as the original recording
# position"), goes back there ("To the original recording position": the
# step "Object to original recording position"), and Ctrl+O opens its page.
# K exports while the page is open: the page stays. The RESAMPLE "None"
# button opens its popup wide enough for "48  kHz   / 44.1", every row
# with text; Down four times and Return choose "33 / 45", OK keeps it, and
# in the export the object's length has changed by 33:45. Edit > "Undo
# history" lists the long step with its time beside it, inside the list.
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
d_takes_item 993 takes_set
j_wait_window '^Original recording position of "tone01"' || j_fail "no question for the original position (windows: $(j_windows))"
j_type "00:00:00.500"
j_key Return
j_wait_no_window '^Original recording position' || j_fail "Return did not close the original position question"
j_settle 0.1 0.3
j_click 300 250
j_settle 0.1 0.5
d_takes_item 974 takes_back

# The page, then an export while it is open.
j_move 500 250
j_key ctrl+o
j_wait_window '^Audio FX' || j_fail "Ctrl+O opened no page (windows: $(j_windows))"
j_settle 0.2 1
j_grab page
d_export "$J_FILES/before.wav"
j_settle 0.2 1
j_grab after_export
[ -n "$(j_window_id '^Audio FX')" ] || j_fail "the export closed the object page (windows: $(j_windows))"

# The factor menu of the RESAMPLE strip's "None" button.
read -r px py _ _ <<<"$(j_window_rect '^Audio FX')"
j_click $((px + 828)) $((py + 58))
j_wait_popup || j_fail "the None button opened no menu"
j_settle 0.1 0.5
j_grab factor_menu
read -r mx my mw mh <<<"$(j_popup_rect)"
j_note "factor menu $mx $my $mw x $mh"
[ "$mw" -ge 90 ] || j_fail "the factor menu is only $mw pixels wide"
# Text: pixels of another colour than the menu's background, in each
# third of the rows.
paper=$(j_pixel factor_menu $((mx + mw - 5)) $((my + 5)))
third=$(((mh - 8) / 3))
for k in 0 1 2; do
  area=$(((mw - 16) * third))
  plain=$(j_count factor_menu $((mx + 8)) $((my + 4 + k * third)) $((mw - 16)) "$third" "$paper")
  [ $((area - plain)) -gt 200 ] || j_fail "rows of the factor menu show no text (third $k: $((area - plain)) pixels)"
done
for i in 1 2 3 4; do j_key Down; sleep 0.1; done
j_key Return
j_wait_no_popup || j_fail "Return left the factor menu open"
j_settle 0.1 0.5
j_grab factor_chosen
j_click $((px + 640)) $((py + 110))
j_wait_no_window '^Audio FX' || j_fail "OK did not close the page"
j_settle 0.1 0.5
d_export "$J_FILES/resampled.wav"
f0=$(d_freq "$J_FILES/before.wav" 0.6 1.4)
len=$(awk -v d="$(j_duration "$J_FILES/resampled.wav")" 'BEGIN {print d - 0.5}')
j_note "tone before: $f0 Hz; the object's length after: $len s"
j_near "$f0" 1000 10 || j_fail "the first export holds no 1000 Hz tone ($f0 Hz)"
# The object's length follows the factor 33:45 (its pitch is not checked
# here).
j_near "$len" "$(awk 'BEGIN {print 33 / 45}')" 0.02 || j_near "$len" "$(awk 'BEGIN {print 45 / 33}')" 0.02 ||
  j_fail "\"33 / 45\" did not change the object's length by 33:45 ($len s)"

# The Undo List: the long step's time stands in the list.
j_open_menu e
j_key h
j_wait_window '^Undo List' || j_fail "Edit > Undo history opened nothing (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab history
read -r ux uy uw uh <<<"$(j_window_rect '^Undo List')"
j_note "Undo List $ux $uy $uw x $uh"
# The second line, the newer "Object to original recording position": its
# time in the list right of the name, where the text ends at about 195
# pixels.
w=$((uw - 40 - 200))
plain=$(j_count history $((ux + 200)) $((uy + 78)) "$w" 12 255,255,255)
[ $((w * 12 - plain)) -gt 40 ] || j_fail "the long step shows no time beside its name ($((w * 12 - plain)) pixels)"
j_key Escape
j_wait_no_window '^Undo List' || j_fail "Escape left the Undo List open"
j_note "took ${SECONDS} s"
j_pass
