#!/usr/bin/env bash
# Save As takes the name typed as its dialog opens, and the window goes on
# with the new file. A sox-made WAV opened from the command line is
# normalised (N); Shift+S, the new path typed straight away (no click into
# the name field), Return: the new file holds the normalised audio (sox:
# full-scale peak, the file's length), the caption names it, the opened
# file is as it was. A range deleted then and Ctrl+S: the new file loses
# the range, the first file still keeps every byte.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/take.wav
copy=$J_FILES/copy.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 10 sine 220 vol 0.5
original=$(j_md5 "$wav")
frames=$(j_frames "$wav")
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

j_move 400 300
j_normalise
j_key shift+s
j_wait_window '^Save project as' || j_fail "Shift+S showed no Save As dialog ($(j_windows))"
sleep 0.3
j_grab save-as-dialog
j_file_dialog '^Save project as' "$copy" || j_fail "the Save As dialog did not close"
j_wait_file "$copy" || j_fail "Save As wrote no file"
j_wait_window 'copy\.wav' || j_fail "the window is not captioned with the new file ($(j_windows))"
j_grab saved-as
[ "$(j_frames "$copy")" = "$frames" ] || j_fail "the new file has $(j_frames "$copy") frames, not $frames"
peak=$(j_peak_db "$copy")
j_near "$peak" 0 0.1 || j_fail "the new file peaks at $peak dBFS, not at full scale"
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "Save As wrote into the opened file"

# The next Save goes into the new file.
saved=$(j_md5 "$copy")
j_drag 240 300 480 300
j_key Delete
sleep 1
j_key ctrl+s
j_wait_md5_change "$copy" "$saved" || j_fail "Ctrl+S after Save As did not write the new file"
j_wait_file "$copy" || j_fail "the new file never settled"
j_grab saved-again
kept=$(j_frames "$copy")
[ "$kept" -lt $((frames * 7 / 8)) ] || j_fail "the new file kept $kept of $frames frames: the range was not saved into it"
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "Ctrl+S after Save As wrote into the file saved away from"
j_note "took ${SECONDS} s"
j_pass
