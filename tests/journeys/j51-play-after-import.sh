#!/usr/bin/env bash
# The file output chosen in the play parameters (P, its device list by
# mouse, OK) before anything is open; File > New project; two sox-made
# tones, 1 kHz and 3 kHz, imported with Ctrl+I, the second on track 2
# where a range dragged in its lane says; then Space right after the
# imports, with no click in a lane. The play starts at the cursor (the
# range's start on track 2, inside both tones): the settings folder's
# played.wav sounds both tones at their level from its first second, not
# silence.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
j_move 700 300
j_key p
j_wait_window '^Play parameters' || j_fail "P opened no play parameters"
read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
j_click $((dx + 213)) $((dy + 71))   # the device list's arrow
j_click $((dx + 50)) $((dy + 102))   # its second entry, "File output"
j_click $((dx + 321)) $((dy + 361))  # OK
j_wait_no_window '^Play parameters' || j_fail "OK did not close the play parameters"
played=$RESTORIX_HOME/played.wav
d_new_arrangement
j_move 500 250
d_import "$J_FILES/low.wav"
d_range_on_second_track
d_import "$J_FILES/high.wav"
# The pointer rests where the copy's name was answered, over the main
# window; the grab shows the cursor and the lane's start field.
j_grab before_play
j_key space
sleep 3
j_grab playing
j_key space
j_wait_file "$played" || j_fail "the play on the file output left no $played"
sleep 1
cp "$played" "$J_GRABS/played.wav"  # kept for a listen
frames=$(j_frames "$played")
j_note "played: $frames frames; $(sox "$played" -n stat 2>&1 | grep -E 'Maximum amp|RMS +amp' | tr -s ' \n' ' ')"
# 3 s of play, give or take the keys' timing.
[ "$frames" -ge 88200 ] && [ "$frames" -le 220500 ] || j_fail "the played file holds $frames frames, not about 3 s"
peak=$(d_peak_db "$played" 0 2)
d_ge "$peak" -12 || j_fail "the play sounded no tone (peak $peak dBFS over its first 2 s)"
# Each tone is a sine of amplitude 0.25 (RMS -15.05 dB) on its own track
# at 0 dB, panned to the middle: heard in both bands, neither lost.
low=$(d_rms_db "$played" 0.5 2 sinc 800-1250)
high=$(d_rms_db "$played" 0.5 2 sinc 2500-3500)
j_note "1 kHz $low dB, 3 kHz $high dB"
d_ge "$low" -25 || j_fail "the 1 kHz tone of track 1 is missing from the play ($low dB)"
d_ge "$high" -25 || j_fail "the 3 kHz tone of track 2 is missing from the play ($high dB)"
j_pass
