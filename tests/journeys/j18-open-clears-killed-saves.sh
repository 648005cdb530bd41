#!/usr/bin/env bash
# Saves that were killed leave work files beside the user's file: a view
# save's "name~.wav" (with the mark a save writes before it), render files
# "name_FX_<n>.wav", a marker write-back's copy, a project save's work file.
# Opening the file from the command line removes those no running program
# holds; the user's files of similar names stay (an unmarked "name~1.wav"
# among them), and so does a work file another program still holds open.
# Then a range of the view is normalised (N, Return), which writes the
# result into an effect file of the view's own ("song_FX001.wav" beside the
# user's "song_FX.wav") with its mark, and the program is killed (kill -9):
# the next start on the file removes that family and its mark, while the
# user's effect files and a marked family of another file's view stay.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
dir=$J_FILES
sox -n -r 44100 -c 2 -b 16 "$dir/song.wav" synth 4 sine 440 vol 0.7
left="song~.wav song~.H0 .song~.wav.rxview song_FX_0.wav song_FX_4.wav song_FX_4.H0 song.HDP.rxtmp-Ab12Cd song.wav.~rx4242-0.tmp"
users="song~old.wav song~1.wav song_FX.wav song_FX_final.wav song.wav.tmp songs~.wav other_FX_1.wav"
for f in $left $users; do head -c 4096 "$dir/song.wav" >"$dir/$f"; done
printf 'rxview 1\n%s\n' "$dir/song.wav" >"$dir/.song~.wav.rxview"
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

# A range marked by dragging in the lane, normalised: the view plays it from
# a file made for the edit, and the program is killed before any Save.
user_fx=$(md5sum <"$dir/song_FX.wav")
printf 'rxview 1\n%s\n' "$dir/other.wav" >"$dir/.song_FX009.wav.rxview"
head -c 4096 "$dir/song.wav" >"$dir/song_FX009.wav"
j_drag 200 260 500 260
j_move 850 200  # keys go to the window under the pointer; it rests off the range
j_grab marked
j_key n
j_wait_window '^Normalization' || j_fail "N opened no normalise dialog"
j_key Return
j_wait_no_window '^Normalization' || j_fail "Return did not close the normalise dialog"
j_wait_file "$dir/song_FX001.wav" || j_fail "the normalised range went into no effect file ($(ls -A "$dir" | tr '\n' ' '))"
[ -s "$dir/.song_FX001.wav.rxview" ] || j_fail "the effect file made for the view carries no mark"
j_grab normalised
kill -9 "$J_PID"
wait "$J_PID" 2>/dev/null || true
J_PID=
[ -e "$dir/song_FX001.wav" ] || j_fail "the killed program's effect file went with it"

j_start "$dir/song.wav"
j_wait_window 'song.wav' || j_fail "the file does not open again after the kill ($(j_windows))"
j_wait_pixels reopened 20 200 880 320 "$J_WAVE_RGB" 40000 || j_fail "no waveform after the kill"
made=$(ls -A "$dir" | grep -E '^\.?song_FX001\.' || true)
[ -z "$made" ] || j_fail "the killed view's effect files stay: $made"
for f in $users song_FX009.wav .song_FX009.wav.rxview; do
  [ -e "$dir/$f" ] || j_fail "the user's $f went after the kill"
done
[ "$(md5sum <"$dir/song_FX.wav")" = "$user_fx" ] || j_fail "the user's song_FX.wav changed"
sox "$dir/song.wav" -n stat 2>/dev/null || j_fail "the file does not read after the kill"
j_pass
