#!/usr/bin/env bash
# A sox-made stereo 1 kHz tone on track 1 of a new arrangement; track 2 put
# into surround (Window > Surround > "Surround mode") and its source dragged
# in the Surround Editor to the left front corner, kept with OK. The tone's
# object selected, Process > Effects > Acoustics simulator... with a rear
# surround impulse response chosen by File... ("rev_hall_REARSURROUND"),
# "Surround reverb" on and "Front reverb" off: OK puts the reverberated copy
# on track 2 and sends that track back to its place behind the centre. The
# Surround Editor opened again shows the source there (half way across,
# 533 of 666 down) instead of the left front corner, and the export carries
# track 2 on the rear speakers alone: the matrix gives it to the two
# channels in opposite phase, so their sum is the dry tone of track 1 as
# before the simulation while their difference holds the reverberated copy.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
sox -n -r 44100 -c 2 -b 16 "$J_FILES/tone.wav" synth 6 sine 1000 vol 0.25
ir=$J_FILES/rev_hall_REARSURROUND.wav
sox -R -n -r 44100 -c 1 -b 16 "$ir" synth 0.05 whitenoise fade q 0 0.05 0.045 vol 0.5
sox -R -n -r 44100 -c 1 -b 16 "$J_FILES/rev_hall_FRONTSURROUND.wav" synth 0.05 whitenoise fade q 0 0.05 0.045 vol 0.5
j_start
d_new_arrangement
j_move 500 250
d_import "$J_FILES/tone.wav"
j_move 400 200
j_key a
j_wait_pixels imported 200 170 400 80 "$J_WAVE_RGB" 4000 || j_fail "the tone shows no object"
dry=$J_FILES/dry.wav
d_export "$dry"
d_window_surround_item 345
PANNER='^Surround Editor'
d_window_surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
FIELD=18,26,44 RED=230,30,30
d_panner_source_to_left_front
j_grab dragged
read -r dx dy dw dh <<<"$(j_box dragged "$fx" "$fy" "$fw" "$fh" $RED)"
j_near $((dx + dw / 2 - fx)) 12 2 && j_near $((dy + dh / 2 - fy)) 12 2 || j_fail "the source did not go to the left front corner"
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
# The tone's object selected; the simulator with the rear response.
j_click 300 200
j_settle 0.1 0.5
d_menu p e s
d_dialog '^Acoustics simulator'
d_click 350 70
j_file_dialog '^Open$' "$ir" || j_fail "File... asked for no response"
j_settle 0.2 1
j_grab response
d_click 580 242
d_click 580 219
j_settle 0.1 0.3
j_grab switches
d_click 616 70
j_wait_no_window '^Acoustics simulator' || j_fail "OK did not close the simulator"
j_settle 0.3 2
j_grab simulated
d_window_surround_item 326
j_wait_window "$PANNER" || j_fail "Surround Editor did not open the panner again (windows: $(j_windows))"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_grab placed
read -r fx fy fw fh <<<"$(j_box placed "$px" "$py" "$pw" "$ph" $FIELD)"
read -r rx ry rw rh <<<"$(j_box placed "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$rx" ] || j_fail "the reopened panner shows no source"
j_note "source after the simulation at $((rx + rw / 2 - fx)),$((ry + rh / 2 - fy)) of ${fw}x$fh"
j_near $((rx + rw / 2 - fx)) $((fw / 2)) 3 || j_fail "the source stands at x $((rx + rw / 2 - fx)) of $fw, not in the middle"
j_near $((ry + rh / 2 - fy)) $((fh * 533 / 666)) 3 || j_fail "the source stands at y $((ry + rh / 2 - fy)) of $fh, not at 533 of 666"
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
placed=$J_FILES/placed.wav
j_click 500 480
d_export "$placed"
sum_dry=$(d_rms_db "$dry" 1 5 remix 1,2) sum=$(d_rms_db "$placed" 1 5 remix 1,2) diff=$(d_rms_db "$placed" 1 5 remix 1,2v-1)
j_note "sum of the channels: dry $sum_dry dB, after $sum dB; difference after $diff dB"
j_near "$sum" "$sum_dry" 0.3 || j_fail "the channels' sum changed from $sum_dry to $sum dB: track 2 is not on the rear alone"
d_ge "$diff" -40 || j_fail "the channels' difference is at $diff dB: the reverberated copy is not heard"
j_note "took ${SECONDS} s"
j_pass
