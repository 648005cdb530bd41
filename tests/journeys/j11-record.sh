#!/usr/bin/env bash
# Recording without a sound card: the file input of the device list plays
# "record-input.wav" of the settings folder into the record window as a
# sound card's input would. Record > Record... opens the window, the
# device list takes the file input (the list's last entry), a timed length
# of 3 s is set and Record pressed: the recording stops by itself, and the
# take in the record folder lasts 3 s (+- 0.1 s, sox) and holds the input's
# first samples exactly.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
input=$RESTORIX_HOME/record-input.wav
# A sweep with a little noise: no two stretches of it are alike, so a take
# shifted or missing a block does not match by chance.
sox -R -n -r 44100 -c 2 -b 16 "$input" synth 6 sine 200-2000 synth 6 whitenoise amod 0.1 vol 0.5
takes=$J_FILES/takes
# The user's record folder, as the settings keep it.
d_record_folder "$takes"
j_start

# Record > Record... by the menu's keys, the file input (the device list's
# last entry), the timed length "active" with 3 s typed into its field.
d_record_window_file_input "00:00:03.000"
read -r rx ry rw rh <<<"$D_RECT"
j_grab ready

# Record: the take grows in the record folder and stops at 3 s.
d_record_take "$takes"
sleep 3
j_wait_file "$take" || j_fail "the take never settled"
sleep 1
j_grab recorded
j_wait_file "$take" || j_fail "the take never settled"

duration=$(j_duration "$take")
j_near "$duration" 3 0.1 || j_fail "the take lasts $duration s, not 3 s"
[ "$(j_rate "$take")" = 44100 ] && [ "$(j_channels "$take")" = 2 ] || j_fail "the take is not the input's format"
frames=$(j_frames "$take")
got=$(sox "$take" -t raw - | md5sum | awk '{print $1}')
want=$(sox "$input" -t raw - trim 0 "${frames}s" | md5sum | awk '{print $1}')
[ "$got" = "$want" ] || j_fail "the take's $frames frames are not the input's first ones"

# Close: the window goes, the program goes on.
j_click $((rx + 549)) $((ry + 47))
j_wait_no_window '^Record$' || j_fail "Close left the record window up"
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended with the record window"
j_grab closed
j_note "took ${SECONDS} s"
j_pass
