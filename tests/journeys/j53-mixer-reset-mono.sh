#!/usr/bin/env bash
# Two sox-made mono tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement (imported as j37 does), both on the arrangement's stereo
# tracks, centred: each tone sounds on both sides. In the mixer console
# (Window > Mixer) the tail's "Reset Mono" button, clicked with the mouse,
# asks whether all mixer settings are to be reset; its "Continue" button,
# clicked, answers yes. The two stereo tracks then play hard left and hard
# right, linked as a pair (track 2's link button lights): the export has
# the 1 kHz tone on the left side alone and the 3 kHz tone on the right side
# alone. Ctrl+Z in the arrangement takes the reset back: both tones centred
# again, as in the first export.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
# The exports, from the arrangement (a click in track 2's lane right of the
# console): RMS of seconds 3..9 of one side around one tone.
level() { d_rms_db "$J_FILES/$1.wav" 3 9 remix "$2" sinc "$3"; }
d_export_arrangement centred
d_open_mixer
# The client starts inside the frame's edge and caption; the tail follows
# the 40-pixel head, the strip columns (mstrips) and the master (200). Its
# buttons stand one under the other, 16 pixels apart, "Reset Mono" the
# 25th.
ox=$((mx + 3)) oy=$((my + 23))
link2() { echo $((ox + 40 + 60 + 3)) $((oy + 596)) 26 14; }
j_grab console
j_click $((ox + 40 + mstrips + 200 + 34)) $((oy + 4 + 24 * 16 + 7))
d_dialog '^restorix$'
j_note "question at $D_RECT"
j_grab question
d_click 73 109
j_wait_no_window '^restorix$' || j_fail "the reset question stayed"
j_settle 0.2 0.8
j_grab reset
d_export_arrangement reset
j_note "reset: 1k L $(level reset 1 800-1250) R $(level reset 2 800-1250), 3k L $(level reset 1 2500-3500) R $(level reset 2 2500-3500)"
[ "$(j_differs console $(link2) reset)" -gt 40 ] || j_fail "track 2's link button did not light after the reset"
# Ctrl+Z in the arrangement takes the reset back.
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
d_export_arrangement undone
for f in centred reset undone; do
  j_note "$f: 1k L $(level $f 1 800-1250) R $(level $f 2 800-1250), 3k L $(level $f 1 2500-3500) R $(level $f 2 2500-3500)"
done
d_ge "$(level centred 1 800-1250)" -30 && d_ge "$(level centred 2 2500-3500)" -30 || j_fail "the first export lacks a tone"
# Hard left: the 1 kHz tone keeps its left side and leaves the right one;
# hard right the other way for the 3 kHz tone.
j_near "$(d_sub "$(level reset 1 800-1250)" "$(level centred 1 800-1250)")" 0 0.1 ||
  j_fail "after Reset Mono the 1 kHz tone's left side changed"
d_ge -60 "$(level reset 2 800-1250)" || j_fail "after Reset Mono the 1 kHz tone still sounds on the right"
j_near "$(d_sub "$(level reset 2 2500-3500)" "$(level centred 2 2500-3500)")" 0 0.1 ||
  j_fail "after Reset Mono the 3 kHz tone's right side changed"
d_ge -60 "$(level reset 1 2500-3500)" || j_fail "after Reset Mono the 3 kHz tone still sounds on the left"
for side in 1 2; do
  for band in 800-1250 2500-3500; do
    j_near "$(d_sub "$(level undone $side $band)" "$(level centred $side $band)")" 0 0.05 ||
      j_fail "after Undo side $side around $band Hz is not as before the reset"
  done
done
j_note "took ${SECONDS} s"
j_pass
