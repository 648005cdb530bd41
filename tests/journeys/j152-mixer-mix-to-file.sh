#!/usr/bin/env bash
# The master section mixes what plays into a file the user names. A
# sox-made stereo 1 kHz tone (-6 dB left, -3 dB right) in a new
# arrangement played on the file output; exported once with K. In
# Window > Mixer the master section's "set filename" (under "Mix in
# file..." below the module column) asks "Name for the project to be recorded...";
# a path is typed. "Mix in file..." clicked lights; space plays for three
# seconds and stops: the named WAV is there (sox reads it) and holds the
# tone at the export's level on both sides. Ctrl+Z in the arrangement puts
# the switch out again; a second play then writes no second file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 1000 sine 1000 remix 1v0.5 2v0.7071
j_start
d_file_output
d_arrangement_of "$src"
d_export_arrangement plain
d_mixer_strips
# The master group follows the head (40) and the strip columns (mstrips); its
# module column starts 120 pixels into it, the output rows below the mono
# switch: "Mix in file..." at 124, 468 and "set filename" at 124, 484. The
# switch's lamp is read inside its edge, where the keyboard's focus frame
# of the button clicked last does not reach.
master=$((mx + 3 + 40 + mstrips)) mtop=$((my + 23))
switch() { echo $((master + 127)) $((mtop + 471)) 66 8; }
mixed=$J_FILES/mixed.wav
j_click $((master + 160)) $((mtop + 491))
j_wait_window '^Name for the project to be recorded' || j_fail "\"set filename\" asked for no file name (windows: $(j_windows))"
j_settle 0.1 0.3
j_grab named_dialog
j_type_file_name "$(j_window_rect '^Name for the project to be recorded')" "$mixed"
j_wait_no_window '^Name for the project to be recorded' || j_fail "the file dialog stayed"
j_settle 0.1 0.3
j_grab before_switch
j_click $((master + 160)) $((mtop + 475))
j_settle 0.1 0.5
j_grab switched
[ "$(j_differs before_switch $(switch) switched)" -gt 50 ] || j_fail "\"Mix in file...\" did not light"
[ -e "$mixed" ] && j_fail "a file was made before anything played"
d_play_for 3
j_wait_file "$mixed" || j_fail "play with \"Mix in file...\" on wrote no $mixed (files: $(ls "$J_FILES"))"
sleep 1
len=$(soxi -D "$mixed" 2>/dev/null)
j_note "mixed file: $(soxi "$mixed" 2>&1 | grep -E 'Channels|Sample Rate|Duration' | tr -s ' ' | tr '\n' ' ')"
d_ge "$len" 2.5 && d_ge 4.5 "$len" || j_fail "the mixed file lasts $len s, not the three seconds played"
for side in 1 2; do
  want=$(d_rms_db "$src" 0.5 2 remix $side) got=$(d_rms_db "$mixed" 0.5 2 remix $side)
  exp=$(d_rms_db "$J_FILES/plain.wav" 0.5 2 remix $side)
  j_note "side $side: export $exp dB, mixed file $got dB"
  j_near "$got" "$exp" 0.1 || j_fail "the mixed file's side $side is at $got dB, the export at $exp dB"
  freq=$(d_freq "$mixed" 0.5 2)
  j_near "$freq" 1000 5 || j_fail "the mixed file holds $freq Hz, not the 1 kHz tone"
done
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
j_grab undone
[ "$(j_differs before_switch $(switch) undone)" -eq 0 ] || j_fail "after Ctrl+Z \"Mix in file...\" is still lit"
before=$(ls "$J_FILES" | wc -l)
j_key space
sleep 2
j_key space
sleep 2
[ "$(ls "$J_FILES" | wc -l)" -eq "$before" ] || j_fail "with the switch out a play still wrote a file: $(ls "$J_FILES")"
j_note "took ${SECONDS} s"
j_pass
