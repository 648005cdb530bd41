#!/usr/bin/env bash
# The space bar in a plug-in's window plays and stops the project. Two
# sox-made tones on tracks 1 and 2 of a new arrangement (as j83 makes
# them); the test gain plug-in (no editor) lies in the user's VST folder.
# In Window > Mixer track 1's slot menu button inserts it and a right click
# on the filled slot opens its window in the parameter view. A click on the
# window's empty lower edge gives it the keys; the space bar there starts
# playback: the transport's time display runs. The space bar again stops
# it: the display stands still, and the plug-in's window is still open.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
d_mixer_plugin_inserted
d_plugin_window
# The transport's time display at the bottom of the main window.
TIME="340 925 120 40"
j_click $((ex + 300)) $((ey + eh - 12))
j_settle 0.1 0.5
j_grab still
j_key space
sleep 2
j_grab playing
d=$(j_differs still $TIME playing)
[ "$d" -gt 20 ] || j_fail "the space bar in the plug-in's window started no playback (the time display changed in $d pixels)"
j_key space
sleep 1
j_grab stopped
sleep 1.5
j_grab stopped_later
d=$(j_differs stopped $TIME stopped_later)
[ "$d" -lt 5 ] || j_fail "the second space bar did not stop playback (the time display still runs: $d pixels)"
[ -n "$(j_window_id '^x2 gain - Track 1')" ] || j_fail "the plug-in's window went away with the space bar"
j_note "took ${SECONDS} s"
j_pass
