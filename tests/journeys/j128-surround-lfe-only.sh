#!/usr/bin/env bash
# A sox-made 1 kHz tone on track 2 of a new arrangement, its panner opened
# from Window > Surround > "Surround Editor" before the track is routed
# through it: the title names track 2, the surround controls are greyed out,
# the LFE field and "LFE only" stand. "LFE only" ticked and then "Surround
# active": the track plays through the panner to the LFE alone, which the
# two-channel surround mix does not carry, and the export is silent on both
# channels. The panner, brought to the front by Surround Editor again, is
# left with Cancel: "LFE only" is taken back, the track stays in surround
# with its source behind the centre, and the export has the tone on both
# channels.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_on_second_track
PANNER='^Surround Editor'
d_window_surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
j_settle 0.2 0.8
title=$(j_mapped_windows | awk -F'\t' '$3 ~ /^Surround Editor/ {print $3; exit}')
j_note "panner title: $title"
case "$title" in
  "Surround Editor - Track: 2"*) ;;
  *) j_fail "the panner of track 2 is titled \"$title\"" ;;
esac
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_note "panner at $px $py $pw $ph"
# The project window brought forward by its caption, right of the panner.
main_window() { j_click 750 92; sleep 0.3; }
# Where a control of the panner's layout stands on screen (its middle).
at_x() { echo $((px + 8 + ($1 * 1521 + 500) / 1000)); }
at_y() { echo $((py + 36 + ($1 * 1594 + 500) / 1000)); }
j_grab opened
# Not in surround, the track's LFE field and "LFE only" stand; ticked, the
# button goes down.
j_click "$(at_x 28)" "$(at_y 258)"
j_settle 0.1 0.5
j_grab lfe_only
changed=$(j_differs opened "$(($(at_x 28) - 25))" "$(($(at_y 258) - 8))" 50 16 lfe_only)
d_ge "$changed" 20 || j_fail "the LFE only button did not go down ($changed pixels changed)"
# "Surround active": its box at the left of the check.
j_click "$(at_x 204)" "$(at_y 195)"
j_settle 0.1 0.5
j_grab surround
changed=$(j_differs lfe_only "$px" "$py" "$pw" "$ph" surround)
d_ge "$changed" 100 || j_fail "ticking Surround active changed nothing in the panner ($changed pixels)"
main_window
lfe=$J_FILES/lfe.wav
d_export "$lfe"
ll=$(d_rms_db "$lfe" 2 8 remix 1) lr=$(d_rms_db "$lfe" 2 8 remix 2)
j_note "in surround with LFE only: L $ll R $lr dB"
d_ge -80 "$ll" || j_fail "with LFE only the left channel still carries $ll dB"
d_ge -80 "$lr" || j_fail "with LFE only the right channel still carries $lr dB"
# The panner brought back to the front by Surround Editor again (the
# export put the main window over it).
front() {
  d_window_surround_item 326
  j_wait_window_rect "$PANNER" "$px $py $pw $ph" 5 || j_fail "the panner came back elsewhere: $(j_window_rect "$PANNER")"
  j_settle 0.2 0.8
}
# Cancel puts the set-up back as the panner found it.
front
j_click "$(at_x 328)" "$(at_y 225)"
j_wait_no_window "$PANNER" || j_fail "Cancel left the panner open"
again=$J_FILES/again.wav
main_window
d_export "$again"
al=$(d_rms_db "$again" 2 8 remix 1) ar=$(d_rms_db "$again" 2 8 remix 2)
j_note "after Cancel: L $al R $ar dB"
# The track stays in surround, its source behind the centre: the rear
# speakers' matrix puts the tone on both channels.
d_ge "$al" -30 || j_fail "after Cancel the left channel is at $al dB"
d_ge "$ar" -30 || j_fail "after Cancel the right channel is at $ar dB"
j_note "took ${SECONDS} s"
j_pass
