#!/usr/bin/env bash
# Playing shows what it does and can be heard in a file: a 4 s WAV opened
# from the command line, the Cleaning step chosen (its section carries the
# level meters), Space plays and Space stops after 3 s. While it plays the
# transport's time display, the lane's start field and the level meters
# change; after the stop the lane looks as before the play outside the
# cursor's column (no trail of play lines, no waveform lost) and the
# displays stand still. Then the file output is chosen in the play
# parameters (P, its device list by mouse, OK), and a second play of 3 s
# lands in the settings folder's played.wav, whose samples are the file's.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

LANE="8 128 740 230"         # the waveform of the file's window
RULER="8 100 590 26"         # its ruler, left of the pane's buttons
START_FIELD="50 367 120 16"  # the lane's start field ("St.")
TIME="356 934 100 22"        # the transport's time display in the step bar
METERS="128 840 14 82"       # the section's two level meters
src=$J_FILES/tone.wav
# A tone whose loudness changes every half second: a lost or shifted block
# shows in the played file.
sox -n -r 44100 -c 2 -b 16 "$J_FILES/a.wav" synth 0.5 sine 440 vol 0.6
sox -n -r 44100 -c 2 -b 16 "$J_FILES/b.wav" synth 0.5 sine 660 vol 0.3
sox "$J_FILES/a.wav" "$J_FILES/b.wav" "$J_FILES/a.wav" "$J_FILES/b.wav" \
  "$J_FILES/a.wav" "$J_FILES/b.wav" "$J_FILES/a.wav" "$J_FILES/b.wav" "$src"

j_start "$src"
j_wait_pixels opened $LANE $J_WAVE_RGB 20000 || j_fail "the file shows no waveform"
# The Cleaning step in the caption shows the effect section with its meters.
j_click 1000 14
j_move 700 200  # keys go to the window under the pointer
sleep 0.5
j_grab before

j_key space
sleep 1
j_grab playing1
sleep 1
j_grab playing2
sleep 0.8
j_key space
sleep 0.8
j_grab stopped1
sleep 0.6
j_grab stopped2

d=$(j_differs before $TIME playing1)
[ "$d" -gt 20 ] || j_fail "the time display did not change while playing ($d pixels)"
d=$(j_differs playing1 $TIME playing2)
[ "$d" -gt 20 ] || j_fail "the time display stood still while playing ($d pixels)"
d=$(j_differs playing1 $START_FIELD playing2)
[ "$d" -gt 10 ] || j_fail "the start field did not follow the play position ($d pixels)"
d=$(j_differs before $METERS playing1)
[ "$d" -gt 100 ] || j_fail "the level meters did not move while playing ($d pixels)"
d=$(j_differs stopped1 $TIME stopped2)
[ "$d" -eq 0 ] || j_fail "the time display still runs after Space stopped the play ($d pixels)"
# After the stop: the lane as before, but for at most the one column of a
# cursor; the ruler's play glyph gone.
read -r lx ly lw lh <<<"$LANE"
columns=$(compare -metric AE -crop "${lw}x${lh}+${lx}+${ly}" "$J_GRABS/before.png" "$J_GRABS/stopped2.png" \
  -compose src -highlight-color white -lowlight-color black "$J_GRABS/lane-diff.png" 2>/dev/null; \
  convert "$J_GRABS/lane-diff.png" +repage -scale "${lw}x1!" -threshold 0 \
  -format "%[fx:int(w*mean+0.5)]" info:)
[ "$columns" -le 1 ] || j_fail "after the stop the lane differs from before the play in $columns columns"
d=$(j_differs before $RULER stopped2)
[ "$d" -eq 0 ] || j_fail "after the stop the ruler differs from before the play in $d pixels (a play glyph left)"

# The file output, chosen in the play parameters' device list.
j_key p
j_wait_window '^Play parameters' || j_fail "P opened no play parameters"
read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
j_click $((dx + 213)) $((dy + 71))  # the device list's arrow
j_grab devices
j_click $((dx + 50)) $((dy + 102))  # its second entry, "File output"
j_click $((dx + 321)) $((dy + 361))  # OK
j_wait_no_window '^Play parameters' || j_fail "OK did not close the play parameters"
played=$RESTORIX_HOME/played.wav
[ ! -e "$played" ] || j_fail "the file output wrote $played before any play on it"
j_move 700 200
j_key space
sleep 3
j_key space
j_wait_file "$played" || j_fail "the play on the file output left no $played"
sleep 1
cp "$played" "$J_GRABS/played.wav"  # kept for a listen
frames=$(j_frames "$played")
[ "$(j_rate "$played")" = 44100 ] && [ "$(j_channels "$played")" = 2 ] ||
  j_fail "the played file is $(j_rate "$played") Hz, $(j_channels "$played") channels"
# 3 s of play, give or take the keys' timing.
[ "$frames" -ge 110250 ] && [ "$frames" -le 176400 ] || j_fail "the played file holds $frames frames, not about 3 s"
# The play fades in over its first milliseconds and the 16-bit output is
# dithered: past 50 ms every sample is the file's within the dither's two
# steps (a block lost or shifted by one frame differs by hundreds).
skip=2205
sox "$played" -b 16 "$J_FILES/played-tail.wav" trim "${skip}s"
sox "$src" -b 16 "$J_FILES/expected.wav" trim "${skip}s" "$((frames - skip))s"
read -r most rms < <(sox -m -v 1 "$J_FILES/played-tail.wav" -v -1 "$J_FILES/expected.wav" -n stat 2>&1 |
  awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} /RMS +amplitude/ {r = $3}
       END {print (m > n ? m : n), r}')
j_near "$most" 0 0.0001 && j_near "$rms" 0 0.00005 ||
  j_fail "the played file's samples differ from the file's (largest difference $most, RMS $rms)"
j_pass
