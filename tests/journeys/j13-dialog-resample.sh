#!/usr/bin/env bash
# Process > Change the sample rate... on a 44.1 kHz file: 48000 typed as
# the new rate in the "DSP 4" dialog and OK make a new project at 48 kHz
# that holds the same ten seconds (480000 frames, within one) and the same
# tone as sox's own conversion; the file on the disk stays as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 440 vol 0.25
sum=$(j_md5 "$src")
d_open "$src"
d_mark 0.2 0.8
j_open_menu p
j_grab menu
d_menu_row 350  # "Change the sample rate..."
d_dialog '^DSP 4'
j_grab dialog
d_field 377 97 48000
j_grab typed
d_click 129 351
j_wait_no_window '^DSP 4' || j_fail "OK did not close the dialog"
j_wait_window 'RESAMPLE' || j_fail "no new project came (windows: $(j_windows))"
out=$J_FILES/resampled.wav
d_export "$out"
[ "$(j_rate "$out")" = 48000 ] || j_fail "the new project has $(j_rate "$out") Hz"
frames=$(j_frames "$out")
j_near "$frames" 480000 1 || j_fail "the new project has $frames frames, not 480000"
sox "$src" -r 48000 "$J_FILES/reference.wav"
difference=$(j_diff_rms "$out" "$J_FILES/reference.wav")
j_near "$difference" 0 0.02 || j_fail "the new project's sound differs from sox's conversion (RMS $difference)"
[ "$(j_md5 "$src")" = "$sum" ] || j_fail "the file on the disk changed"
j_note "took ${SECONDS} s"
j_pass
