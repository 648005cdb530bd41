#!/usr/bin/env bash
# A sox-made stereo tone in a new arrangement, saved with Ctrl+S; File >
# Exit and restorix started again on the file: the object dragged to the
# right on its own stereo track moves (the export starts with silence), and
# no "Mono-Samples ..." refusal shows (the reopened tracks had lost their
# kind, so a stereo object could no longer be moved on its track).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
vip=$J_FILES/stereo.VIP
sox -n -r 44100 -c 2 -b 16 "$tone" synth 2 sine 1000 vol 0.25
j_start
d_arrangement_of "$tone"
d_save_exit_reopen "$vip" 'stereo'
j_move 500 250
j_key a
j_settle 0.1 0.5
j_grab reopened
j_drag 300 250 500 250
j_settle 0.2 1
j_grab dragged
# A refusal would stand as a message window of the program's own title.
[ -z "$(j_window_id '^restorix$')" ] || j_fail "the drag was refused with a message (windows: $(j_windows))"
d_export "$J_FILES/dragged.wav"
d=$J_FILES/dragged.wav
j_note "0-0.4 s $(d_rms_db "$d" 0 0.4) dB, end $(j_duration "$d") s"
d_ge -60 "$(d_rms_db "$d" 0 0.4)" || j_fail "the stereo object did not move on its reopened track ($(d_rms_db "$d" 0 0.4) dB at its start)"
j_note "took ${SECONDS} s"
j_pass
