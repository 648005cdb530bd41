#!/usr/bin/env bash
# Hearing a track's plug-in chain while it is edited. Two sox-made tones,
# 1 kHz on track 1 and 3 kHz on track 2, exported once as they are; the
# test gain plug-in lies in the user's VST folder with a default bank that
# doubles its gain, and the play parameters send what plays to the file
# output. In Window > Mixer a right click on track 1's empty plug-in slot
# opens the track's chain editor; Insert puts the plug-in into the chain
# and "&Test" plays the arrangement with the editor still open, until Test
# is pressed once more. The played file holds seconds of the mix: the 1 kHz
# tone 6.02 dB over the plain export (the chain is heard in the play), the
# 3 kHz tone as it was. OK closes the editor.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
d_file_output
d_open_mixer
ox=$((mx + 3 + 40)) oy=$((my + 23))
d_chain_editor
j_grab chain_editor
d_chain_at $D_CHAIN_INSERT
sleep 0.5
j_grab inserted
d=$(j_differs chain_editor $((cx + 20)) $((cy + 78)) 200 14 inserted)
[ "$d" -gt 20 ] || j_fail "Insert put no row under the VST header ($d pixels changed)"
played=$RESTORIX_HOME/played.wav
rm -f "$played"
d_chain_at $D_CHAIN_TEST
sleep 3.5
j_grab testing
d_chain_at $D_CHAIN_TEST
d_played tested "Test"
frames=$(j_frames "$J_GRABS/tested.wav")
j_note "the test played $frames frames"
[ "$frames" -ge 88200 ] || j_fail "the test played $frames frames, not the seconds Test was on"
level() { d_rms_db "$J_GRABS/tested.wav" 0.5 1.8 sinc "$1"; }
lowOver=$(d_sub "$(level 800-1250)" "$low")
highOver=$(d_sub "$(level 2500-3500)" "$high")
j_note "in the test play 1 kHz is $lowOver dB and 3 kHz $highOver dB over the plain export"
j_near "$lowOver" 6.02 0.1 || j_fail "track 1's tone plays $lowOver dB over the plain export, not through the chain"
j_near "$highOver" 0 0.1 || j_fail "track 2's tone plays $highOver dB over the plain export"
d_chain_at $D_CHAIN_OK
j_wait_no_window '^Plug-ins - Track 1' || j_fail "OK left the chain editor open"
j_note "took ${SECONDS} s"
j_pass
