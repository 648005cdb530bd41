#!/usr/bin/env bash
# What a new window shows reads whole at the default size. A 5 s sox-made
# WAV opened from the command line: the ruler's labels stop left of the
# O Z C E R V buttons at the lane's right end (none runs under them, where
# only its first digit would show), and the track header's output field
# reads "Out 1", the device's number, instead of a name cut to "Out 1:...".
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/five.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 5 sine 330 vol 0.5
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"
sleep 0.5
j_grab window

# The buttons' grey face begins at x 623 on the ruler (y 104 to 118); the
# labels are drawn in 235,235,235. At 44100 Hz the labels step by 20000
# frames, 67.5 pixels: 180000 would begin at x 614, under the buttons.
label=235,235,235
button=$(j_count window 623 104 30 14 192,192,192)
[ "$button" -gt 100 ] || j_fail "no buttons at the ruler's right end ($button grey pixels)"
[ "$(j_count window 560 104 40 14 "$label")" -gt 20 ] || j_fail "the label left of the buttons (160000) is missing"
under=$(j_count window 600 104 23 14 "$label")
[ "$under" = 0 ] || j_fail "a ruler label runs under the buttons ($under pixels of it left of them)"

# The output field spans x 13 to 82 of the header at y 404 to 416, its
# face 240,240,240; "Out 1" ends at x 53: nothing is written right of it.
face=240,240,240
[ "$(j_count window 14 406 40 9 "$face")" -lt 300 ] || j_fail "the output field shows no text"
after=$((22 * 9 - $(j_count window 58 406 22 9 "$face")))
[ "$after" = 0 ] || j_fail "the output field's text runs on past the device's number ($after pixels: a cut name)"
j_pass
