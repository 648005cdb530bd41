#!/usr/bin/env bash
# A marker set with Alt+M and saved with Ctrl+S goes into the WAVE file
# (its "cue " chunk), the sound untouched. A second marker, saved and the
# program killed (kill -9) at once: the file still reads in ffmpeg and sox
# with the same sound, and the program opens it again, showing its
# waveform and the first marker, with no work file of the killed save left.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/marked.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 6 sine 440 vol 0.7
sound() { ffmpeg -v error -i "$1" -map 0:a -f md5 - 2>/dev/null; }
sox_sound() { sox -V1 "$1" -t raw - 2>/dev/null | md5sum | awk '{print $1}'; }
ff=$(sound "$wav") sx=$(sox_sound "$wav")
cues() { grep -c -aF 'cue ' "$1" || true; }

j_start "$wav"
j_wait_window 'marked' || j_fail "the file shows in no window ($(j_windows))"
j_wait_pixels opened 20 200 880 320 "$J_WAVE_RGB" 40000 || j_fail "no waveform of the opened file"
j_click 300 250
j_key alt+m
j_grab marker-set
j_key ctrl+s
j_settle 0.2 1
j_grab saved
[ "$(cues "$wav")" -ge 1 ] || j_fail "the saved file has no cue chunk"
[ "$(sound "$wav")" = "$ff" ] || j_fail "ffmpeg reads another sound after the save"
[ "$(sox_sound "$wav")" = "$sx" ] || j_fail "sox reads another sound after the save"

j_click 600 250
j_key alt+m
xdotool key ctrl+s
kill -9 "$J_PID"
wait "$J_PID" 2>/dev/null || true
J_PID=
ffprobe -v error -show_format "$wav" >/dev/null 2>&1 || j_fail "ffprobe refuses the file after the kill"
[ "$(sound "$wav")" = "$ff" ] || j_fail "ffmpeg reads another sound after the kill"
[ "$(sox_sound "$wav")" = "$sx" ] || j_fail "sox reads another sound after the kill"

j_start "$wav"
j_wait_window 'marked' || j_fail "the file does not open again after the kill ($(j_windows))"
j_wait_pixels reopened 20 200 880 320 "$J_WAVE_RGB" 40000 || j_fail "no waveform after the kill"
# The marker saved before the kill shows in the ruler (its gold flag), and
# nothing a killed write left stays beside the file.
j_wait_pixels reopened 290 100 50 30 "255,215,0" 20 || j_fail "the marker saved before the kill is not shown"
left=$(ls -A "$J_FILES" | grep -E '~rx|rxtmp' || true)
[ -z "$left" ] || j_fail "a killed save's work files stay: $left"
j_pass
