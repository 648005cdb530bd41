#!/usr/bin/env bash
# Objects > Curves and crossfades > Crossfade editor... in the start's
# arrangement: two sox-made tones imported with Ctrl+I, the second placed
# by a click one second in, so that they overlap by a second on the first
# track. The editor opens over the pair the selection picks; a crossfade
# of 500 ms typed in milliseconds, both sides set to "Exp." by their
# buttons; the preview shows both curves. OK, and the export (K) holds
# the crossfade the one fade formula gives: the later tone rises as
# 2t - t^2 over the 500 ms and the earlier one falls as 1 - t^2 (each read
# by its own frequency band at a quarter, half and three quarters of the
# fade), and the earlier tone ends with the crossfade, not where it was set
# to end. Ctrl+Z takes the crossfade away
# again: the earlier tone ends where the later one starts, which plays at
# once at its full level.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_overlapping
d_crossfade_editor
j_grab editor
# The preview (inside x 342..501, y 138..269 of the window): the fade-in and
# the fade-out as the straight lines of shape 0 cross at half height.
green() { j_count "$1" $((dx + 411)) $((dy + $2)) 20 "$3" 0,255,0; }
[ "$(green editor 196 16)" -gt 3 ] || j_fail "the preview shows no linear crossfade"
# 500 ms typed into the length in milliseconds; both sides "Exp.".
d_crossfade_500_exp
j_grab shaped
# Both curves now cross at three quarters of the height, none at half.
[ "$(green shaped 160 22)" -gt 3 ] || j_fail "the preview does not show the Exp. sides meeting at 0.75"
[ "$(green shaped 196 16)" -eq 0 ] || j_fail "the preview still shows a curve at half height"
d_click 431 403
j_wait_no_window '^Crossfade-Editor' || j_fail "OK did not close the editor"
j_settle 0.1 0.5
j_grab applied
out=$J_FILES/crossfaded.wav
d_export "$out"
# The RMS of one tone (its band) over 10 ms about a time, as a fraction of
# the tone's level where it plays alone.
band() {
  sox "$1" -n sinc "$2" trim "$3" =$(awk -v t="$3" 'BEGIN {printf "%.5f", t + 0.01}') stat 2>&1 |
    awk '/RMS +amplitude/ {print $3}'
}
low_full=$(band "$out" 350-650 0.5)
high_full=$(band "$out" 2500-3500 2.0)
start=44002
fade=22050
wrong=
for t in 0.25 0.5 0.75; do
  at=$(awk -v s=$start -v f=$fade -v t=$t 'BEGIN {printf "%.5f", (s + t * f) / 44100 - 0.005}')
  high=$(awk -v a="$(band "$out" 2500-3500 "$at")" -v b="$high_full" 'BEGIN {printf "%.4f", a / b}')
  want_high=$(awk -v t=$t 'BEGIN {printf "%.4f", 2 * t - t * t}')
  low=$(awk -v a="$(band "$out" 350-650 "$at")" -v b="$low_full" 'BEGIN {printf "%.4f", a / b}')
  want_low=$(awk -v t=$t 'BEGIN {printf "%.4f", 1 - t * t}')
  j_note "t $t: the later tone at $high (formula $want_high), the earlier at $low (formula $want_low)"
  j_near "$high" "$want_high" 0.02 || wrong="$wrong; at t $t the later tone plays at $high, not $want_high"
  j_near "$low" "$want_low" 0.02 || wrong="$wrong; at t $t the earlier tone plays at $low, not $want_low"
done
[ -z "$wrong" ] || j_fail "${wrong#; }"
# Before the crossfade only the earlier tone plays; after it the earlier
# tone is gone (it ends where the crossfade ends, not where it was set to).
before_low=$(awk -v a="$(band "$out" 350-650 0.9)" -v b="$low_full" 'BEGIN {printf "%.4f", a / b}')
before_high=$(awk -v a="$(band "$out" 2500-3500 0.9)" -v b="$high_full" 'BEGIN {printf "%.4f", a / b}')
j_near "$before_low" 1 0.02 || j_fail "before the crossfade the earlier tone plays at $before_low"
j_near "$before_high" 0 0.01 || j_fail "before the crossfade the later tone plays at $before_high"
after=$(awk -v a="$(band "$out" 350-650 1.6)" -v b="$low_full" 'BEGIN {printf "%.4f", a / b}')
j_near "$after" 0 0.01 || j_fail "the earlier tone still plays at $after after the crossfade"
# Ctrl+Z: the objects as before the editor - the earlier tone stops where
# the later one starts, which plays at once at its full level.
j_move 400 200
j_key ctrl+z
j_settle 0.2 1
undone=$J_FILES/undone.wav
d_export "$undone"
at=$(awk -v s=$start -v f=$fade 'BEGIN {printf "%.5f", (s + 0.25 * f) / 44100 - 0.005}')
low=$(awk -v a="$(band "$undone" 350-650 "$at")" -v b="$low_full" 'BEGIN {printf "%.4f", a / b}')
high=$(awk -v a="$(band "$undone" 2500-3500 "$at")" -v b="$high_full" 'BEGIN {printf "%.4f", a / b}')
j_note "after Undo at t 0.25: earlier $low, later $high"
j_near "$low" 0 0.01 || j_fail "after Undo the earlier tone still plays at $low in the crossfade"
j_near "$high" 1 0.03 || j_fail "after Undo the later tone plays at $high, not at its full level"
j_note "took ${SECONDS} s"
j_pass
