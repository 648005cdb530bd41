#!/usr/bin/env bash
# A sox-made 1 kHz tone on track 2 of a new arrangement, put into surround
# and its panner opened (as j38 does). The panner's last row shows the
# units of its three pan edits ("dB", "deg", "%") right after each edit and
# the names "Pan" and "Width" before the two knobs. A track in surround
# alone is encoded into two channels: "Bass..." is greyed out, and a click
# on it opens no bass management, while "Pan settings..." beside it opens
# its dialog.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_on_second_track
d_window_surround_item 345
PANNER='^Surround Editor'
d_window_surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_note "panner at $px $py $pw $ph"
# Where a point of the panner's layout (dialog units) stands on screen:
# a unit is a pixel and a half, from the window's client corner.
at_x() { echo $((px + 4 + $1 * 3 / 2)); }
at_y() { echo $((py + 55 + $1 * 3 / 2)); }
j_grab panner
# Each caption's box, inset a pixel: the caption's black text on the
# window's face, no white of an edit reaching into it.
for caption in "dB 164 9" "deg 202 12" "% 242 6" "Pan 321 12" "Width 350 19"; do
  read -r text left width <<<"$caption"
  x=$(($(at_x "$left") + 1)) y=$(at_y 255)
  w=$(($(at_x $((left + width))) - x - 1)) h=$(($(at_y 261) - y))
  ink=$(j_count panner "$x" "$y" "$w" "$h" 0,0,0)
  white=$(j_count panner "$x" "$y" "$w" "$h" 255,255,255)
  j_note "\"$text\" at $x,$y ${w}x$h: $ink black, $white white"
  [ "$ink" -ge 4 ] || j_fail "the last row shows no \"$text\" at $x,$y (${ink} black pixels)"
  [ "$white" -eq 0 ] || j_fail "an edit reaches into the place of \"$text\" at $x,$y ($white white pixels)"
done
# "Bass..." is greyed out: a click on it opens nothing.
j_click "$(at_x 204)" "$(at_y 209)"
j_settle 0.3 2
j_grab bass_clicked
if j_windows | tr '|' '\n' | grep -q '^Bass management'; then
  j_fail "Bass... opened the bass management for a track encoded into two channels"
fi
# "Pan settings..." beside it opens its dialog.
j_click "$(at_x 153)" "$(at_y 209)"
j_wait_window '^Surround Pannings Settings Track' || j_fail "Pan settings... opened no dialog (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab pan_settings
j_key Escape
j_wait_no_window '^Surround Pannings Settings Track' || j_fail "Escape left the pan settings open"
j_pass
