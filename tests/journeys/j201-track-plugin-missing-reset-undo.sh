#!/usr/bin/env bash
# A track plug-in whose module is missing at the next start is kept
# through Reset FX and Undo. The test gain plug-in lies in the user's VST
# folder; on a new arrangement of a sox tone, Window > Mixer and track 1's
# slot menu put it on the track; Ctrl+S saves the arrangement and File >
# Exit ends the program. The module then leaves the folder: the saved file
# opened from the command line says it failed to load the plug-in. In its
# console the tail's "Reset FX", "Continue", then Ctrl+Z in the arrangement
# and Ctrl+S: the file saved again holds the stored plug-in's chunk with
# the very bytes it had.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
sox -n -r 44100 -c 1 -b 16 "$J_FILES/tone.wav" synth 6 sine 1000 vol 0.25
j_start
d_new_arrangement
j_move 500 250
d_import "$J_FILES/tone.wav"
d_mixer_strips
d_plugin_from_slot_menu
saved=$J_FILES/missing.VIP
d_save_exit "$saved"
# Every "vstx" chunk of a file, one hex line each.
vst_chunks() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'vstx')
while at >= 0 and at + 8 <= len(data):
    size = struct.unpack('<I', data[at + 4:at + 8])[0]
    print(data[at + 8:at + 8 + size].hex())
    at = data.find(b'vstx', at + 8 + size)
PY
}
before=$(vst_chunks "$saved")
[ -n "$before" ] || j_fail "the saved arrangement holds no stored plug-in"
j_note "stored plug-in chunks: $(echo "$before" | wc -l), $(echo "$before" | head -1 | wc -c) hex digits"
rm -f "$J_HOME/vst/x2 gain.so"
j_start "$saved"
d_dialog '^restorix$'
j_grab missing
j_key Return
j_wait_no_window '^restorix$' || j_fail "the load's message stayed (windows: $(j_windows))"
j_settle 0.2 1
d_mixer_strips
# The tail's Reset FX, answered with Continue.
j_click $((ox + mstrips + 200 + 34)) $((oy + 4 + 27 * 16 + 7))
d_dialog '^restorix$'
j_grab question
d_click 73 109
j_wait_no_window '^restorix$' || j_fail "the reset question stayed (windows: $(j_windows))"
j_settle 0.2 0.8
j_click 1000 480
j_key ctrl+z
j_settle 0.3 1.5
old=$(j_md5 "$saved")
j_move 1000 480
j_key ctrl+s
j_wait_md5_change "$saved" "$old" || j_fail "Ctrl+S did not save the arrangement again"
# The file changes as the save begins: it is read once it has stopped growing.
j_wait_file "$saved" || j_fail "the arrangement saved again never settled"
after=$(vst_chunks "$saved")
[ "$after" = "$before" ] ||
  j_fail "the saved arrangement lost the stored plug-in's state ($(echo "$after" | grep -c .) chunks, $(echo "$before" | grep -c .) before)"
j_note "took ${SECONDS} s"
j_pass
