#!/usr/bin/env bash
# The console zoomed by its height in restorix. Two sox-made tones, 1 kHz on
# track 1 and 3 kHz on track 2 of a new arrangement, exported once with K;
# Window > Mixer, and the console's bottom border dragged up to about half
# its height as a hand does: the console is drawn at that scale, the frame
# narrowing to the strips it shows at it. Track 2's mute button, clicked
# where the zoomed console draws it, lights there and silences the
# 3 kHz tone in the next export; the 1 kHz tone stays as it was. A double
# click on the caption shows the console at its own size, a second one
# zooms it back.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
d_export_arrangement plain
d_mixer_strips
# The frame's borders: the client area starts 3 right of and 23 below its
# corner (as the other console journeys find it) and ends 3 above its bottom.
bottom=$((my + mh - 2))
xdotool mousemove $((mx + 150)) "$bottom" mousedown 1
sleep 0.3
for y in $(seq $((bottom - 30)) -30 $((my + mh / 2))); do
  xdotool mousemove $((mx + 150)) "$y"
  sleep 0.05
done
xdotool mouseup 1
j_settle 0.15 1
j_grab zoomed
read -r zx zy zw zh <<<"$(j_window_rect '^Mixer$')"
j_note "zoomed to $zx $zy $zw $zh (from $mx $my $mw $mh)"
# The scale is the client height's share of the console's own.
scale=$(awk -v a="$zh" -v b="$mh" 'BEGIN { printf "%.4f", (a - 26) / (b - 26) }')
j_note "scale $scale"
awk -v s="$scale" 'BEGIN { exit !(s > 0.4 && s < 0.7) }' || j_fail "the console's height did not follow the border (scale $scale)"
# Narrower too: the strips and sections drawn at the scale, the frame
# snapped to them.
awk -v a="$zw" -v b="$mw" -v s="$scale" 'BEGIN { exit !(a - 6 < (b - 6) * s + 12) }' ||
  j_fail "the frame did not narrow to the zoomed console (width $zw of $mw at scale $scale)"
# Track 2's mute button where the zoomed console draws it.
at() { awk -v o="$1" -v v="$2" -v s="$scale" 'BEGIN { printf "%d", o + v * s }'; }
cx=$((mx + 3)) cy=$((my + 23))
mute2() { echo "$(at $cx 103)" "$(at $cy 578)" "$(at 0 26)" "$(at 0 14)"; }
j_click "$(at $cx 116)" "$(at $cy 585)"
j_settle 0.1 0.5
j_grab muted
# Drawn scaled, the button's colours are blends: it is found by its change.
[ "$(j_differs zoomed $(mute2) muted)" -gt 20 ] || j_fail "the click on the zoomed mute button did not change it"
# A double click on the caption shows the console at its own size; a
# second one zooms it back.
# The console's frame is made again at the other size: on a slow machine
# it can be missing from the list for a while, so each look waits for it.
console_rect() {
  local want_lo=$1 want_hi=$2 rect h i
  for ((i = 0; i < 50; i++)); do
    rect=$(j_window_rect '^Mixer$')
    h=$(awk '{print $4}' <<<"$rect")
    [ -n "$h" ] && [ "$h" -ge "$want_lo" ] && [ "$h" -le "$want_hi" ] && break
    sleep 0.2
  done
  echo "$rect"
}
xdotool mousemove $((mx + 60)) $((my + 10)) click --repeat 2 --delay 80 1
sleep 1
read -r ux uy uw uh <<<"$(console_rect $((mh - 3)) 100000)"
j_grab unzoomed
j_note "after a double click on the caption: $ux $uy $uw $uh"
[ "${uh:-0}" -ge $((mh - 3)) ] || j_fail "a double click on the caption did not show the console at its own size (height $uh of $mh)"
xdotool mousemove $((mx + 60)) $((my + 10)) click --repeat 2 --delay 80 1
sleep 1
read -r vx vy vw vh <<<"$(console_rect $((zh - 3)) $((zh + 3)))"
j_note "after a second double click: $vx $vy $vw $vh"
[ "${vh:-0}" -ge $((zh - 3)) ] && [ "${vh:-0}" -le $((zh + 3)) ] || j_fail "a second double click did not zoom the console back (height $vh, zoomed $zh)"
d_export_arrangement muted
band() { d_rms_db "$J_FILES/$1.wav" 3 9 remix 1,2 sinc "$2"; }
j_note "plain: 1k $(band plain 800-1250) 3k $(band plain 2500-3500); muted: 1k $(band muted 800-1250) 3k $(band muted 2500-3500)"
d_ge "$(band plain 2500-3500)" -30 || j_fail "the first export lacks the 3 kHz tone"
d_ge -60 "$(band muted 2500-3500)" || j_fail "track 2's 3 kHz is still heard: the zoomed mute button was not reached"
j_near "$(d_sub "$(band muted 800-1250)" "$(band plain 800-1250)")" 0 0.1 || j_fail "the 1 kHz tone changed"
j_note "took ${SECONDS} s"
j_pass
