#!/usr/bin/env bash
# A one-second sox tone in a new arrangement, copied once with Edit >
# Objects > "Copy several times..." (the copies and the source form a new
# group); Ctrl+S, File > Exit, restorix started again on the file. A click
# beside the objects clears the selection, a click on the first object
# selects the group; Edit > Objects > "Move to a position...", 3000 ms: the
# export holds the tone at 3 s and at 4 s, both objects moved as one (after
# a reopen the group was gone and only the clicked one moved).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
vip=$J_FILES/grouped.VIP
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 1 sine 1000 vol 0.5
j_start
d_arrangement_of "$tone"
j_click 300 250
j_settle 0.1 0.3
d_copy_several 1
d_save_exit_reopen "$vip" 'grouped'
j_move 500 250
j_key a
j_settle 0.1 0.5
j_grab reopened
# Edit > Objects > Select > "Select none", then the first object clicked.
j_open_menu e
j_key b
j_settle 0.1 0.3
j_move 396 898
sleep 0.6
j_move 600 898
j_move 660 955
sleep 0.3
j_grab select_menu
j_click 660 955
j_wait_no_popup || j_fail "the Select list stayed open"
j_settle 0.1 0.3
j_grab none_selected
j_click 300 250
j_settle 0.1 0.5
j_grab first_clicked
d_move_objects_to_ms 3000
j_grab moved
d_export "$J_FILES/moved.wav"
m=$J_FILES/moved.wav
j_note "0-1 s $(rms "$m" 0.1 0.9) dB, 1-2 s $(rms "$m" 1.1 1.9) dB, 3-4 s $(rms "$m" 3.1 3.9) dB, 4-5 s $(rms "$m" 4.1 4.9) dB"
off "$m" 0 2.9 || j_fail "a tone stayed before three seconds: the group did not move as one ($(rms "$m" 1.1 1.9) dB at 1-2 s)"
on "$m" 3.1 3.9 || j_fail "the first object does not play at three seconds"
on "$m" 4.1 4.9 || j_fail "the copy does not play right behind it at four seconds"
j_note "took ${SECONDS} s"
j_pass
