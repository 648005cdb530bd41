#!/usr/bin/env bash
# A sox-made 1 kHz tone on track 2 of a new arrangement, put into surround
# and its panner opened from Window > Surround (as j38 does). The field
# has its legends: "100" .. "-100" in light text on a dark strip above it
# and left of it, and around the source the rings of the sound field. The
# source dragged to the left front corner and kept with OK: the export has
# the tone on the left alone (the field's width 48 reaches only the left
# front speaker). Opened again, clicks into the width bar under the field
# above its thumb widen the field page by page to 98: the rings grow on
# screen, and after OK the export's right channel rises by more than 30 dB
# (the centre, the right front and the surrounds now hear the source).
# Opened a third time, clicks below the thumb narrow it to 28: no speaker
# is in reach any more and the export is silent on both channels.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_on_second_track
d_window_surround_item 345
j_note "surround mode chosen (windows: $(j_windows))"
PANNER='^Surround Editor'
open_panner() {
  j_click 500 480
  d_window_surround_item 326
  j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
  j_settle 0.2 0.8
  read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
}
ok_panner() {
  j_click $((px + 433)) $((py + 387))
  j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
}
open_panner
j_note "panner at $px $py $pw $ph"
j_grab panner
FIELD=18,26,44 RED=230,30,30 LEGEND=196,210,223
read -r fx fy fw fh <<<"$(j_box panner "$px" "$py" "$pw" "$ph" $FIELD)"
[ -n "$fx" ] || j_fail "the panner shows no field"
j_note "field at $fx $fy ${fw}x$fh"
# The X legend on its strip above the field, from "100" centred on the
# left edge to "-100" on the right one; the Y legend left of the field.
read -r lx ly lw lh <<<"$(j_box panner $((fx - 14)) $((fy - 12)) $((fw + 28)) 12 $LEGEND)"
[ -n "$lx" ] || j_fail "no X legend above the field"
j_note "X legend at $lx $ly ${lw}x$lh"
j_near "$lx" $((fx - 8)) 6 || j_fail "the X legend starts at $lx, not centred on the field's left edge $fx"
j_near $((lx + lw)) $((fx + fw + 10)) 8 || j_fail "the X legend ends at $((lx + lw)), not centred on the field's right edge $((fx + fw))"
read -r yx yy yw yh <<<"$(j_box panner $((fx - 25)) "$fy" 25 $((fh + 10)) $LEGEND)"
[ -n "$yx" ] || j_fail "no Y legend left of the field"
j_note "Y legend at $yx $yy ${yw}x$yh"
d_ge "$yh" $((fh * 3 / 4)) || j_fail "the Y legend spans $yh pixels, not the field's height $fh"
# The source's rings: pixels around it that are neither the field, its
# grid nor the source.
read -r sx sy sw sh <<<"$(j_box panner "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$sx" ] || j_fail "the field shows no red source point"
# Dragged past the field's left front corner: it stops 12 pixels inside.
j_drag $((sx + sw / 2)) $((sy + sh / 2)) 2 $((fy - 40))
j_settle 0.1 0.5
j_grab narrow
ok_panner
narrow=$J_FILES/narrow.wav
j_click 500 480
d_export "$narrow"
# The width bar under the field, right of its value: its trough above the
# thumb widens the field by 10 a click, below it narrows it.
bar_x=311 above=266 below=304
open_panner
j_grab reopened
for k in 1 2 3 4 5; do
  j_click $((px + bar_x)) $((py + above))
  j_settle 0.1 0.2
done
sleep 0.5
j_grab wide
changed=$(j_differs reopened "$fx" "$fy" "$fw" "$fh" wide)
j_note "$changed field pixels changed with the width"
d_ge "$changed" 500 || j_fail "widening the field changed only $changed of its pixels: the rings did not grow"
ok_panner
wide=$J_FILES/wide.wav
j_click 500 480
d_export "$wide"
open_panner
for k in 1 2 3 4 5 6 7; do
  j_click $((px + bar_x)) $((py + below))
  j_settle 0.1 0.2
done
sleep 0.5
j_grab closed_in
ok_panner
silent=$J_FILES/silent.wav
j_click 500 480
d_export "$silent"
rms() { d_rms_db "$1" 2 8 remix "$2"; }
nl=$(rms "$narrow" 1) nr=$(rms "$narrow" 2) wl=$(rms "$wide" 1) wr=$(rms "$wide" 2) sl=$(rms "$silent" 1) sr=$(rms "$silent" 2)
j_note "width 48: L $nl R $nr dB; width 98: L $wl R $wr dB; width 28: L $sl R $sr dB"
d_ge "$nl" -40 || j_fail "at width 48 the left channel is at $nl dB"
d_ge "$(d_sub "$nl" "$nr")" 40 || j_fail "at width 48 the left channel is only $(d_sub "$nl" "$nr") dB above the right"
d_ge "$(d_sub "$wr" "$nr")" 30 || j_fail "widened to 98 the right channel rose only $(d_sub "$wr" "$nr") dB ($nr to $wr)"
d_ge "$wl" -40 || j_fail "widened to 98 the left channel fell to $wl dB"
d_ge -70 "$sl" && d_ge -70 "$sr" || j_fail "narrowed to 28 the export is not silent (L $sl, R $sr dB)"
j_note "took ${SECONDS} s"
j_pass
