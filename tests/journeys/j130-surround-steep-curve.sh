#!/usr/bin/env bash
# A sox-made 1 kHz tone on track 2 of a new arrangement, put into surround
# and its panner opened (as j38 does). In "Pan settings..." the source is
# typed onto the centre speaker (x 500, y 222) and the sound-field curve
# typed as -20, below the range its bar offers (a steeper field, whose
# powers pass the range of a double). Both dialogs closed with OK, the
# export still carries the tone on both channels, within 6 dB of the plain
# tone and below full scale: the track neither falls silent nor turns
# into noise.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_on_second_track
j_click 500 480
plain=$J_FILES/plain.wav
d_export "$plain"
d_window_surround_item 345
PANNER='^Surround Editor'
SETTINGS='^Surround Pannings Settings'
d_window_surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_note "panner at $px $py $pw $ph"
main_window() { j_click 750 92; sleep 0.3; }
# Where a control of a dialog at x, y stands on screen (its middle).
at_x() { echo $(($1 + 8 + ($2 * 1521 + 500) / 1000)); }
at_y() { echo $(($1 + ${3:-36} + ($2 * 1594 + 500) / 1000)); }
j_click "$(at_x "$px" 153)" "$(at_y "$py" 209)"
j_wait_window "$SETTINGS" || j_fail "Pan settings... opened no dialog (windows: $(j_windows))"
j_settle 0.2 0.8
read -r qx qy qw qh <<<"$(j_window_rect "$SETTINGS")"
j_note "pan settings at $qx $qy $qw $qh"
j_grab settings
# A field of the dialog (its row in dialog units) clicked and typed over.
type_into() {
  # (The dialog's client area starts 22 pixels below its top.)
  j_click "$(at_x "$qx" 272)" "$(at_y "$qy" "$1" 22)"
  xdotool key ctrl+a
  j_type "$2"
}
type_into 30 500
type_into 46 222
type_into 14 -20
j_grab typed
j_click "$(at_x "$qx" 215)" "$(at_y "$qy" 179 22)"
j_wait_no_window "$SETTINGS" || j_fail "OK left the pan settings open"
j_settle 0.1 0.5
j_grab steep
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
main_window
steep=$J_FILES/steep.wav
d_export "$steep"
pl=$(d_rms_db "$plain" 2 8 remix 1)
read -r sl sr <<<"$(d_rms_db "$steep" 2 8 remix 1) $(d_rms_db "$steep" 2 8 remix 2)"
j_note "plain $pl dB; with the steep field on the centre L $sl R $sr dB"
d_ge "$pl" -30 || j_fail "the plain export holds no tone ($pl dB)"
for side in "$sl" "$sr"; do
  j_near "$side" "$pl" 6 || j_fail "with the steep field the channels stand at $sl and $sr dB, not within 6 dB of the plain $pl dB"
done
# The tone is a tone: no sample reaches full scale, as noise would.
peak() { sox "$1" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}'; }
j_note "peaks: plain $(peak "$plain"), steep $(peak "$steep")"
d_ge 0.9 "$(peak "$steep")" || j_fail "the steep export peaks at $(peak "$steep"), near full scale"
j_note "took ${SECONDS} s"
j_pass
