#!/usr/bin/env bash
# A track's VST plug-in, put in by the mixer strip's insert menu, comes
# back with the saved arrangement. Two sox-made tones, 1 kHz on track 1 and
# 3 kHz on track 2 of a new arrangement, exported once as they are; the
# test gain plug-in (its default bank doubles its gain) lies in the user's
# VST folder. In Window > Mixer track 1's slot menu button offers "No
# effect", then "VST FX" with the plug-in, which the keys choose: the
# export holds the 1 kHz tone 6.02 dB louder and the 3 kHz tone as it was.
# Ctrl+S saves the arrangement, File > Exit ends the program, and the saved
# file opened from the command line exports the same: track 1's plug-in
# plays again, and the console's strip shows it in its slot.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
# The levels of an export against the plain one: track 1's tone `$2` dB
# over it, track 2's unchanged.
expect_levels() {
  d_export_arrangement "$1"
  local one two
  one=$(d_sub "$(d_tone_level "$1" 800-1250)" "$low")
  two=$(d_sub "$(d_tone_level "$1" 2500-3500)" "$high")
  j_note "$1: track 1 $one dB, track 2 $two dB"
  j_near "$one" "$2" 0.05 || j_fail "$3: track 1's tone is $one dB over the plain one, not $2"
  j_near "$two" 0 0.05 || j_fail "$3: track 2's tone changed by $two dB"
}
d_mixer_plugin_inserted
j_grab inserted-strip
# The filled slot above the menu button: its face with the plug-in's name.
slot_face() { echo $((ox + 10)) $((oy + 270)) 78 14; }
expect_levels inserted 6.02 "the plug-in put in by the insert menu"
d_save_exit_reopen "$J_FILES/track-plugin.vip" 'track-plugin'
expect_levels reopened 6.02 "the reopened arrangement"
d_open_mixer
ox=$((mx + 3 + 40)) oy=$((my + 23))
j_grab reopened-strip
read -r sx sy sw sh <<<"$(slot_face)"
d=$(j_differs inserted-strip "$sx" "$sy" "$sw" "$sh" reopened-strip)
j_note "the slot's face differs in $d pixels from the first session's"
[ "$d" -lt 40 ] || j_fail "the reopened console's slot does not show the plug-in as before ($d pixels differ)"
j_note "took ${SECONDS} s"
j_pass
