#!/usr/bin/env bash
# The object page's resample factor plays the object at another speed, its
# pitch moving with it, as a record played at the wrong speed. A sox-made
# mono tone of 1000 Hz in a new arrangement, Ctrl+O opens its page, the
# RESAMPLE "None" button's menu chooses "33 / 45" (Down four times and
# Return), OK keeps it, and the export holds the object at 0.733 of its
# length and 45/33 of its pitch: a 1364 Hz tone of 0.733 s.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 1 sine 1000 vol 0.5
j_start
d_arrangement_of "$tone"
j_grab arrangement
j_click 300 250
j_settle 0.1 0.5
j_move 500 250
j_key ctrl+o
j_wait_window '^Audio FX' || j_fail "Ctrl+O opened no page (windows: $(j_windows))"
j_settle 0.2 1
j_grab page
read -r px py _ _ <<<"$(j_window_rect '^Audio FX')"
j_click $((px + 828)) $((py + 58))
j_wait_popup || j_fail "the None button opened no menu"
j_settle 0.1 0.5
for i in 1 2 3 4; do j_key Down; sleep 0.1; done
j_key Return
j_wait_no_popup || j_fail "Return left the factor menu open"
j_settle 0.1 0.5
j_grab factor_chosen
j_click $((px + 640)) $((py + 110))
j_wait_no_window '^Audio FX' || j_fail "OK did not close the page"
j_settle 0.1 0.5
d_export "$J_FILES/resampled.wav"
out=$J_FILES/resampled.wav
# Where the tone is: the first and last frame louder than a tenth of it.
read -r first last <<<"$(sox "$out" -t dat - remix 1 2>/dev/null |
  awk '/^;/ {next} {if ($2 > 0.05 || $2 < -0.05) {if (f == "") f = $1; l = $1}} END {print f, l}')"
[ -n "$first" ] || j_fail "the export holds no tone"
len=$(awk -v a="$first" -v b="$last" 'BEGIN {print b - a}')
f=$(d_freq "$out" "$(awk -v a="$first" -v l="$len" 'BEGIN {print a + l / 4}')" \
  "$(awk -v a="$first" -v l="$len" 'BEGIN {print a + 3 * l / 4}')")
j_note "the resampled tone: $len s at $f Hz"
j_near "$len" "$(awk 'BEGIN {print 33 / 45}')" 0.02 || j_fail "\"33 / 45\" did not make the object 0.733 of its length ($len s)"
j_near "$f" "$(awk 'BEGIN {print 1000 * 45 / 33}')" 15 ||
  j_fail "\"33 / 45\" left the tone at $f Hz, not 45/33 of 1000 Hz"
j_note "took ${SECONDS} s"
j_pass
