#!/usr/bin/env bash
# A sox-made 1 kHz tone imported with Ctrl+I onto track 2 of a new
# arrangement and exported with K: both channels alike. Window > Surround >
# "Surround mode" routes the second track through the surround panner and
# Window > Surround > "Surround Editor" opens its panner window, with the
# speakers of the 5.1 layout on its dark field and the red source point.
# The source dragged with the mouse to the field's left front corner and
# the panner closed with OK, the source stops 12 pixels inside the corner
# and the export carries the tone on the left alone: there only the left
# front speaker receives the source, and the matrix encodes it into the
# left channel. The panner opened again, the source dragged to
# the right front corner and the panner closed with Cancel: the export is
# the one after OK again (but for the export's dither). With the panner's
# position automation on, the source dragged while the arrangement plays
# is recorded into the track's envelopes, which the export follows.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_on_second_track
j_grab arrangement
plain=$J_FILES/plain.wav
j_click 500 480
d_export "$plain"
j_click 640 39
j_wait_popup || j_fail "the Window menu did not open"
j_settle 0.1 0.3
# Window > Surround > "Surround mode": the second track plays through the panner.
surround_item() { d_window_surround_item "$1"; }
surround_item 345
j_note "surround mode chosen (windows: $(j_windows))"
# Window > Surround > "Surround Editor" opens its panner.
PANNER='^Surround Editor'
surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_note "panner at $px $py $pw $ph"
j_grab panner
FIELD=18,26,44
RED=230,30,30
read -r fx fy fw fh <<<"$(j_box panner "$px" "$py" "$pw" "$ph" $FIELD)"
[ -n "$fx" ] || j_fail "the panner shows no field"
j_note "field at $fx $fy ${fw}x$fh"
# Two thirds as high as wide, as the field's units are.
j_near "$fh" $((fw * 2 / 3)) 2 || j_fail "the field is ${fw}x$fh, not two thirds as high as wide"
read -r sx sy sw sh <<<"$(j_box panner "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$sx" ] || j_fail "the field shows no red source point"
j_note "source at $sx $sy ${sw}x$sh"
# A new arrangement's second track starts behind the centre: half way
# across, four fifths down the field.
j_near $((sx + sw / 2 - fx)) $((fw / 2)) 3 || j_fail "the source stands at x $((sx + sw / 2 - fx)) of $fw, not in the middle"
j_near $((sy + sh / 2 - fy)) $((fh * 533 / 666)) 3 || j_fail "the source stands at y $((sy + sh / 2 - fy)) of $fh, not at 533 of 666"
# Dragged past the field's left front corner: it stops 12 pixels inside.
j_drag $((sx + sw / 2)) $((sy + sh / 2)) 2 $((fy - 40))
j_settle 0.1 0.5
j_grab dragged
read -r dx dy dw dh <<<"$(j_box dragged "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$dx" ] || j_fail "the dragged source is not in the field"
j_near $((dx + dw / 2 - fx)) 12 2 && j_near $((dy + dh / 2 - fy)) 12 2 ||
  j_fail "the source dropped past the corner stands at $((dx + dw / 2 - fx)),$((dy + dh / 2 - fy)), not 12 pixels inside"
# OK keeps it.
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
left=$J_FILES/left.wav
j_click 500 480
d_export "$left"
rms() { d_rms_db "$1" 2 8 remix "$2"; }
pl=$(rms "$plain" 1) pr=$(rms "$plain" 2) ll=$(rms "$left" 1) lr=$(rms "$left" 2)
j_note "plain L $pl R $pr dB; after the drag L $ll R $lr dB"
d_ge "$pl" -30 || j_fail "the first export holds no tone ($pl dB)"
j_near "$pl" "$pr" 0.05 || j_fail "the first export's channels differ ($pl, $pr dB)"
# In the left front corner only the left front speaker hears the source,
# and the matrix gives the left channel alone.
d_ge "$ll" -40 || j_fail "with the source at the left front the left channel is at $ll dB"
d_ge "$(d_sub "$ll" "$lr")" 40 || j_fail "with the source at the left front the left channel is only $(d_sub "$ll" "$lr") dB above the right"
# Opened again (the source where it was left), dragged to the right front
# corner and cancelled: nothing changed.
surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor did not open the panner again"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_grab reopened
read -r rx ry rw rh <<<"$(j_box reopened "$fx" "$fy" "$fw" "$fh" $RED)"
[ "$rx $ry" = "$dx $dy" ] || j_fail "the reopened panner shows the source at $rx,$ry, not $dx,$dy"
j_drag $((rx + rw / 2)) $((ry + rh / 2)) $((fx + fw + 40)) $((fy - 40))
j_settle 0.1 0.5
j_grab moved_right
read -r mx _ _ _ <<<"$(j_box moved_right "$fx" "$fy" "$fw" "$fh" $RED)"
d_ge "$mx" $((fx + fw / 2)) || j_fail "the source did not follow the drag to the right ($mx)"
j_click $((px + 493)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "Cancel left the panner open"
cancelled=$J_FILES/cancelled.wav
j_click 500 480
d_export "$cancelled"
# The same samples but for the export's dither.
awk -v d="$(j_diff_rms "$cancelled" "$left")" 'BEGIN {exit !(d < 0.0001)}' ||
  j_fail "after Cancel the export differs from the one after OK (difference RMS $(j_diff_rms "$cancelled" "$left"), frames $(j_frames "$cancelled") and $(j_frames "$left"))"
# The pan settings from its button, closed with Escape.
# (A click at the start of track 2's lane puts the cursor there first.)
j_click 129 480
surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor did not open the panner a third time"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_click $((px + 230)) $((py + 361))
j_wait_window '^Surround Pannings Settings Track' || j_fail "Pan settings... opened no dialog (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab pan_settings
j_key Escape
j_wait_no_window '^Surround Pannings Settings Track' || j_fail "Escape left the pan settings open"
# The bass management belongs to a project that plays through the speaker
# layout: for a track encoded into two channels "Bass..." is greyed out.
j_click $((px + 307)) $((py + 361))
j_settle 0.2 1
j_grab bass
if j_windows | tr '|' '\n' | grep -q '^Bass management'; then
  j_fail "Bass... opened the bass management for a track encoded into two channels"
fi
# Automation on, Space plays from the cursor at the start, and the source
# dragged while it plays from the left front corner to the right front
# one and held there is recorded: after OK the export starts on the left
# and ends on the right alone.
j_click $((px + 40)) $((py + 361))
j_key space
sleep 1
j_grab recording
xdotool mousemove $((dx + dw / 2)) $((dy + dh / 2)) mousedown 1
sleep 0.5
for k in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((dx + dw / 2 + (fw - 24) * k / 8)) $((dy + dh / 2))
  sleep 0.1
done
sleep 2
xdotool mouseup 1
sleep 0.4
j_key space
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open after the recording"
recorded=$J_FILES/recorded.wav
j_click 500 480
d_export "$recorded"
# Where the tone starts in the arrangement: the first half second after it
# comes before the press.
lead=$(sox "$plain" -t raw - silence 1 1 0.1% | wc -c)
t0=$(awk -v f="$(j_frames "$plain")" -v b="$lead" -v c="$(j_channels "$plain")" 'BEGIN {printf "%.3f", (f - b / (2 * c)) / 44100}')
j_note "the tone starts at $t0 s"
sl=$(d_rms_db "$recorded" "$t0" "$(d_sub "$t0" -0.5)" remix 1) sr=$(d_rms_db "$recorded" "$t0" "$(d_sub "$t0" -0.5)" remix 2)
el=$(d_rms_db "$recorded" 6 9 remix 1) er=$(d_rms_db "$recorded" 6 9 remix 2)
j_note "recorded: start L $sl R $sr dB, end L $el R $er dB"
d_ge "$(d_sub "$sl" "$sr")" 40 || j_fail "the recorded movement does not start on the left (L $sl, R $sr dB)"
d_ge "$(d_sub "$er" "$el")" 40 || j_fail "the recorded movement does not end on the right (L $el, R $er dB)"
j_note "took ${SECONDS} s"
j_pass
