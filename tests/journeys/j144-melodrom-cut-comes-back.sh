#!/usr/bin/env bash
# A source that melodrom saves shorter comes back with its new end. Process
# > Edit in melodrom on the object of a 6 s tone; there the second half is
# marked and deleted, Ctrl+S saves and File > Exit ends melodrom. restorix
# takes the source back: its object ends where the file now ends, so the
# arrangement's export (sox) holds the 3 s melodrom kept, not 6 s.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_melodrom_settings_without_tools
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 6 sine 1000 vol 0.25
j_start
d_arrangement_of "$tone"
j_click 300 250
j_settle 0.1 0.5
plain=$J_FILES/plain.wav
d_export "$plain"
j_note "plain export: $(j_frames "$plain") frames"

d_menu p m
d_wait_melodrom_started
j_wait_pixels handed 10 130 700 230 "$J_WAVE_RGB" 2000 || j_fail "melodrom shows no waveform of the source"
j_click 400 92
d_mark 0.5 1.0
j_key Delete
d_settle_melodrom 0.2 1
j_grab melodrom-cut
j_key ctrl+s
d_settle_melodrom 0.2 1
j_grab melodrom-saved
j_click 37 38
j_key Up Return
for _ in $(seq $((J_WAIT * 5))); do kill -0 "$M_PID" 2>/dev/null || break; sleep 0.2; done
! kill -0 "$M_PID" 2>/dev/null || j_fail "File > Exit did not end melodrom"
M_PID=
d_as_restorix
sleep 1
j_grab back
# The object's source is the import's copy of the tone.
kept=$(j_frames "$J_FILES/tone01.wav")
j_note "the source has $kept frames now"
[ "$kept" -lt $((44100 * 4)) ] || j_fail "melodrom did not save the source shorter ($kept frames)"
cut=$J_FILES/cut.wav
j_click 300 250
d_export "$cut"
frames=$(j_frames "$cut")
j_note "export after the cut: $frames frames (source $kept)"
[ "$frames" -le $((kept + 4410)) ] ||
  j_fail "the object kept its old end: the export has $frames frames, the source $kept"
level=$(d_rms_db "$cut" 0.5 2.5)
d_ge "$level" -30 || j_fail "the export after the cut holds no tone ($level dB)"
j_note "took ${SECONDS} s"
j_pass
