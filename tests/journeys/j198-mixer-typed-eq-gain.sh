#!/usr/bin/env bash
# A gain typed into a strip's EQ knob is in dB, as its value box shows it.
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement, exported once; Window > Mixer. A click on track 1's
# mid-low EQ knob and Return open its edit, which shows "0.00" (the knob's
# centre); "6" with Return turns the band up: the export holds the 1 kHz
# tone 6 dB up, the 3 kHz tone as it was. "25", beyond the knob's
# +-20 dB, changes nothing. Ctrl+Z in the arrangement takes the 6 dB back.
# The edit showed the knob's position ("0.500") and took 6 as one beyond
# the knob's end, so no gain typed ever reached the band.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported ""
low() { d_tone_level "$1" 800-1250; }
high() { d_tone_level "$1" 2500-3500; }
d_mixer_strips
# Track 1's mid-low gain knob (the shipped skin) and its value box.
box() { echo $((ox - 8)) $((oy + 180)) 40 16; }
type_gain() {
  j_click $((ox + 10)) $((oy + 170))
  j_settle 0.1 0.3
  j_key Return
  j_settle 0.1 0.3
  j_grab "edit$2"
  xdotool key --delay 60 ctrl+a
  j_type "$1"
  j_key Return
  j_settle 0.1 0.5
  j_grab "typed$2"
  j_click 1000 480
}
type_gain 6 1
d_export_arrangement up
type_gain 25 2
d_export_arrangement beyond
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab undone
d_export_arrangement undone
for f in plain up beyond undone; do j_note "$f: 1 kHz $(low $f) dB, 3 kHz $(high $f) dB"; done
j_near "$(d_sub "$(low up)" "$(low plain)")" 6 0.2 ||
  j_fail "\"6\" typed into the EQ knob moved the 1 kHz tone by $(d_sub "$(low up)" "$(low plain)") dB, not 6"
j_near "$(d_sub "$(high up)" "$(high plain)")" 0 0.2 || j_fail "the typed gain changed track 2's 3 kHz tone"
j_near "$(d_sub "$(low beyond)" "$(low up)")" 0 0.05 || j_fail "\"25\", beyond the knob, changed the 1 kHz tone"
j_near "$(d_sub "$(low undone)" "$(low plain)")" 0 0.05 || j_fail "Ctrl+Z did not take the typed gain back"
j_note "took ${SECONDS} s"
j_pass
