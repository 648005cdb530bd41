#!/usr/bin/env bash
# Saves that were killed leave work files beside the user's file: a view
# save's "name~.wav", render files "name_FX_<n>.wav", a marker write-back's
# copy, a project save's work file. Opening the file from the command line
# removes those no running program holds; the user's files of similar
# names stay, and so does a work file another program still holds open.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
dir=$J_FILES
sox -n -r 44100 -c 2 -b 16 "$dir/song.wav" synth 4 sine 440 vol 0.7
left="song~.wav song~.H0 song_FX_0.wav song_FX_4.wav song_FX_4.H0 song.HDP.rxtmp-Ab12Cd song.wav.~rx4242-0.tmp"
users="song~old.wav song_FX.wav song_FX_final.wav song.wav.tmp songs~.wav other_FX_1.wav"
for f in $left $users; do head -c 4096 "$dir/song.wav" >"$dir/$f"; done
# A program still writing its render file holds it open.
head -c 4096 "$dir/song.wav" >"$dir/song_FX_7.wav"
(exec 9>>"$dir/song_FX_7.wav"; exec sleep 120) &
holder=$!
trap 'kill $holder 2>/dev/null || true; j_cleanup' EXIT

j_start "$dir/song.wav"
j_wait_window 'song.wav' || j_fail "the file shows in no window ($(j_windows))"
j_wait_pixels opened 20 200 880 320 "$J_WAVE_RGB" 40000 || j_fail "no waveform of the opened file"
for f in $left; do [ ! -e "$dir/$f" ] || j_fail "the killed save's $f is still there"; done
for f in $users; do [ -e "$dir/$f" ] || j_fail "the user's $f went"; done
[ -e "$dir/song_FX_7.wav" ] || j_fail "the render file a running program holds went"
sox "$dir/song.wav" -n stat 2>/dev/null || j_fail "the opened file does not read"
kill $holder 2>/dev/null || true
j_pass
