#!/usr/bin/env bash
# A plug-in without an editor of its own, set in its parameter view and its
# patch saved. Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2
# (as j83 makes them), exported once as they are; the test gain plug-in
# (no editor) lies in the user's VST folder with a default bank that sets
# its gain parameter to 1.0 (gain 2). In Window > Mixer track 1's slot menu
# button inserts it (the export: 1 kHz 6.02 dB louder); a right click on
# the filled slot opens its window, titled with the plug-in and its track,
# in the parameter view: rows of a parameter list, a fader and the value,
# the first row the Gain. A click on the Gain fader gives it the keys;
# Home, Page Down twice (a tenth each) and Right ten times (1/200 each) set
# it to a quarter (0.25, gain 0.5): its thumb and value text change. Plugin
# > Save patch asks for a name in "save patch"; the file is the program
# header and the four big-endian values (0.25, then 0, 0, 0) byte for byte
# (xxd). Another plug-in's patch is refused with a message and changes
# nothing. The window closed, the export holds the 1 kHz tone 6.02 dB
# below the plain one and the 3 kHz tone as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
level() { d_tone_level "$@"; }
d_mixer_plugin_inserted
# With the plug-in doubling its input the track is 6.02 dB louder.
d_export_arrangement doubled
j_near "$(d_sub "$(level doubled 800-1250)" "$low")" 6.02 0.05 ||
  j_fail "the inserted plug-in gave track 1's tone $(d_sub "$(level doubled 800-1250)" "$low") dB, not +6.02"
d_plugin_window
j_grab params
# The Gain row: its fader, then its value at the right.
fx=$((ex + 315)) fy=$((ey + 74)) tx=$((ex + 372)) ty=$((ey + 64))
j_click "$fx" "$fy"
j_key Home Next Next Right Right Right Right Right Right Right Right Right Right
j_settle 0.1 0.5
j_grab moved
d=$(j_differs params "$tx" "$ty" 120 20 moved)
[ "$d" -gt 20 ] || j_fail "the Gain's value text did not change with its fader ($d pixels)"
d=$(j_differs params $((ex + 190)) "$ty" 250 20 moved)
[ "$d" -gt 20 ] || j_fail "the Gain fader's thumb did not move ($d pixels)"
# Plugin > Save patch.
j_click $((ex + 25)) $((ey + 31))
j_wait_popup || j_fail "Plugin opened no menu"
j_settle 0.1 0.3
j_grab menu
d_menu_row 121
fxp=$J_FILES/quarter.fxp
j_file_dialog '^save patch' "$fxp" || j_fail "Save patch asked for no file name (windows: $(j_windows))"
j_wait_file "$fxp" || j_fail "Save patch wrote no $fxp"
# The program header: "CcnK", size 0, "FxCk", version 0, the plug-in's id
# and version, 4 parameters, the program's name in 28 bytes; then the four
# values as big-endian floats: Gain 0.25, the others 0.
want=$(printf 'CcnK\0\0\0\0FxCk\0\0\0\0RxGn\0\0\x04\x4c\0\0\0\x04Double' | xxd -p | tr -d '\n')
want=$want$(printf '%044d' 0)3e800000$(printf '%024d' 0)
got=$(xxd -p "$fxp" | tr -d '\n')
j_note "patch: $got"
[ "$got" = "$want" ] || j_fail "the patch's bytes are not the program layout:
  got  $got
  want $want"
# Another plug-in's patch (the id "ABCD") holding a Gain of 0.75: Plugin >
# Load patch says it cannot be read, and the Gain keeps its quarter.
foreign=$J_FILES/foreign.fxp
{ head -c 16 "$fxp"; printf 'ABCD'; tail -c +21 "$fxp" | head -c 36; printf '\x3f\x40\x00\x00'; tail -c +61 "$fxp"; } >"$foreign"
j_click $((ex + 25)) $((ey + 31))
j_wait_popup || j_fail "Plugin opened no menu"
j_settle 0.1 0.3
d_menu_row 102
j_file_dialog '^Load patch' "$foreign" || j_fail "Load patch asked for no file (windows: $(j_windows))"
j_wait_window '^restorix$' 5 || j_fail "another plug-in's patch was taken without a word (windows: $(j_windows))"
j_grab refused
j_answer '^restorix$' || j_fail "the message about the foreign patch did not close (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab kept
d=$(j_differs moved "$tx" "$ty" 120 20 kept)
[ "$d" -lt 20 ] || j_fail "the foreign patch changed the Gain's value text ($d pixels)"
# The close button at the right end of the caption.
j_click $((ex + ew - 12)) $((ey + 12))
j_wait_no_window '^x2 gain - Track 1' || j_fail "the close button left the plug-in window open"
d_export_arrangement quarter
j_note "quarter: 1k $(level quarter 800-1250) 3k $(level quarter 2500-3500)"
j_near "$(d_sub "$(level quarter 800-1250)" "$low")" -6.02 0.05 ||
  j_fail "the fader's gain 0.5 gave track 1's tone $(d_sub "$(level quarter 800-1250)" "$low") dB, not -6.02"
j_near "$(d_sub "$(level quarter 2500-3500)" "$high")" 0 0.05 || j_fail "the fader touched track 2's tone"
j_note "took ${SECONDS} s"
j_pass
