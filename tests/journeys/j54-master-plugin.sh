#!/usr/bin/env bash
# A VST plug-in on the master, chosen in the mixer console, is heard and
# comes back with the saved arrangement. The test gain plug-in lies in the
# user's VST folder (the settings' Paths VSTPluginsDirectory) with a default
# bank that sets its gain to 2. A sox tone is imported into a new
# arrangement and exported once as it is; Window > Mixer opens the console,
# whose master group shows the plug-in switch and two empty plug-in slots.
# The first slot's menu button opens the insert menu: "No effect", then
# "VST FX" with the plug-in, which Enter chooses. The slot then shows the
# plug-in's name and the switch is lit; the export is 6.02 dB above the
# first. Ctrl+S saves the arrangement, File > Exit ends the program, and
# the saved file opened from the command line exports 6.02 dB above the
# tone again, its console's first slot showing the plug-in, lit. A press
# on the filled slot bypasses the plug-in (the slot goes dark): the export
# is the plain one; pressed again it plays, and Delete (the slot has the
# console's focus) takes it off the master: the slot is empty and the
# export plain again.
# Putting a plug-in on the master or taking it off is no undo step, so
# Ctrl+Z is not tried.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home

d_gain_plugin_folder rx_test_gain.so "x2 gain"

vip=$J_FILES/master.VIP
d_tone_arrangement_exported

d_open_mixer
j_grab console
# The master group follows the head (40) and the strip columns (mstrips); its
# plug-in switch at the top, the slots below it, each with its menu button.
master=$((mx + 40 + mstrips))
SLOT0="$((master + 8)) $((my + 42)) 56 14"
# The pixels of a rectangle near a colour.
near() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fuzz 8% -fill white -opaque "rgb($6)" \
    -fill black +opaque white -format "%[fx:int(w*h*mean)]" info:
}
LIT=40,112,116
[ "$(near console $SLOT0 $LIT)" -lt 50 ] || j_fail "the empty first slot is lit"
j_click $((master + 76)) $((my + 49))
j_wait_popup || j_fail "the slot's menu button opened no menu"
j_settle 0.1 0.3
j_grab menu
# "No effect", then "VST FX": its sub-menu holds the plug-in.
j_key Down Down Right
j_settle 0.1 0.3
j_grab submenu
j_key Return
j_wait_no_popup 2>/dev/null || sleep 1
j_settle 0.1 0.5
j_grab inserted
d=$(j_differs console $SLOT0 inserted)
[ "$d" -gt 20 ] || j_fail "the first slot shows no plug-in name after the insert ($d pixels changed)"
lit=$(near inserted $SLOT0 $LIT)
j_note "the filled slot: $lit lit pixels"
[ "$lit" -gt 300 ] || j_fail "the filled first slot is not lit ($lit pixels)"

d_export_over_plain doubled 6.02 "with the plug-in on the master"

j_click 500 480
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
grep -q vstx "$vip" || j_fail "the saved arrangement holds no vstx chunk"
j_exit_through_menu || true
if kill -0 "$J_PID" 2>/dev/null; then
  j_grab exiting
  j_fail "File > Exit did not end the program (windows: $(j_windows))"
fi

j_start "$vip"
j_wait_window 'master' || j_fail "the saved arrangement did not open (windows: $(j_windows))"
j_settle 0.3 2
j_grab reopened
d_export_over_plain again 6.02 "the reopened arrangement"

d_open_mixer
j_grab console-again
master=$((mx + 40 + mstrips))
SLOT0="$((master + 8)) $((my + 42)) 56 14"
lit=$(near console-again $SLOT0 $LIT)
[ "$lit" -gt 300 ] || j_fail "after the reopening the first slot is not lit ($lit pixels)"
d=$(j_differs inserted $SLOT0 console-again)
[ "$d" -lt 20 ] || j_fail "after the reopening the first slot looks other than after the insert ($d pixels differ)"
# The filled slot pressed: its plug-in is bypassed and the export is plain.
j_click $((master + 36)) $((my + 49))
j_settle 0.1 0.5
j_grab bypassed
lit=$(near bypassed $SLOT0 $LIT)
[ "$lit" -lt 50 ] || j_fail "the bypassed slot is still lit ($lit pixels)"
d_export_over_plain off 0 "with the plug-in bypassed"
# Pressed once more it plays again, and the slot it pressed has the
# console's focus: Delete takes the plug-in off the master. The slot is
# empty as at the start and the export is the plain one (the arrangement
# behind the console keeps its object). Taking a plug-in off is no undo
# step either.
j_click $((master + 36)) $((my + 49))
j_settle 0.1 0.5
j_grab resumed
lit=$(near resumed $SLOT0 $LIT)
[ "$lit" -gt 300 ] || j_fail "the slot pressed again is not lit ($lit pixels)"
j_key Delete
j_settle 0.1 0.5
j_grab deleted
# Inside its frame (the frame shows the focus) the slot is as at the start.
d=$(j_differs console $((master + 9)) $((my + 43)) 54 12 deleted)
[ "$d" -lt 20 ] || j_fail "after Delete the first slot is not empty as at the start ($d pixels differ)"
lit=$(near deleted $SLOT0 $LIT)
[ "$lit" -lt 50 ] || j_fail "after Delete the first slot is lit ($lit pixels)"
d_export_over_plain gone 0 "with the plug-in deleted"
j_note "took ${SECONDS} s"
j_pass
