#!/usr/bin/env bash
# An object made twice as long moves what follows it on its track. A
# sox-made tone of one second in a new arrangement, copied once right
# behind itself (Edit > Objects > "Copy several times..."). The first
# object clicked, Ctrl+O opens its page, the
# RESAMPLE button's menu chooses "44. 1 kHz / 22" (a factor of 2) and OK
# keeps it: the export holds the first object over two seconds at half
# the pitch, and the copy, moved by the second the object grew, right
# after it at the tone's pitch. Ctrl+Z gives both their places back.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 1 sine 1000 vol 0.5
j_start
d_arrangement_of "$tone"
j_click 300 250
j_settle 0.1 0.5
d_copy_several 1 ungrouped
j_move 500 250
j_key a
j_settle 0.1 0.5
j_grab copied
d_export "$J_FILES/before.wav"
b=$J_FILES/before.wav
on "$b" 0.1 0.9 && on "$b" 1.1 1.9 || j_fail "the tone and its copy do not play one after the other"
off "$b" 2.1 3 || j_fail "something plays after the copy"
# The first object alone selected, its page, the factor of 2.
j_click 250 250
j_settle 0.1 0.5
j_grab first_selected
j_move 500 250
j_key ctrl+o
j_wait_window '^Audio FX' || j_fail "Ctrl+O opened no page (windows: $(j_windows))"
j_settle 0.2 1
read -r px py _ _ <<<"$(j_window_rect '^Audio FX')"
j_click $((px + 828)) $((py + 58))
j_wait_popup || j_fail "the RESAMPLE button opened no menu"
j_settle 0.1 0.5
for i in $(seq 10); do j_key Down; sleep 0.1; done
j_grab factor_menu
j_key Return
j_wait_no_popup || j_fail "Return left the factor menu open"
j_settle 0.1 0.5
j_click $((px + 640)) $((py + 110))
j_wait_no_window '^Audio FX' || j_fail "OK did not close the page"
j_settle 0.1 0.5
j_move 500 250
j_key a
j_settle 0.1 0.5
j_grab stretched
d_export "$J_FILES/stretched.wav"
s=$J_FILES/stretched.wav
on "$s" 0.1 1.9 || j_fail "the stretched object does not fill two seconds"
f=$(d_freq "$s" 0.2 1.8)
j_near "$f" 500 15 || j_fail "the stretched object plays at $f Hz, not half the tone's pitch"
on "$s" 2.1 2.9 || j_fail "the copy did not move behind the stretched object ($(rms "$s" 2.1 2.9) dB)"
f=$(d_freq "$s" 2.1 2.9)
j_near "$f" 1000 15 || j_fail "between 2 and 3 s plays $f Hz, not the copy's 1000 Hz"
off "$s" 3.1 4 || j_fail "something plays after three seconds"
j_key ctrl+z
j_settle 0.1 0.5
d_export "$J_FILES/undone.wav"
u=$J_FILES/undone.wav
f=$(d_freq "$u" 0.2 0.8)
j_near "$f" 1000 15 || j_fail "after Ctrl+Z the first object plays $f Hz"
on "$u" 1.1 1.9 || j_fail "after Ctrl+Z the copy is not back at one second"
off "$u" 2.1 3 || j_fail "after Ctrl+Z something plays after two seconds ($(rms "$u" 2.1 3) dB)"
j_note "took ${SECONDS} s"
j_pass
