#!/usr/bin/env bash
# Saving keeps the file's format. For each of 16-bit, 24-bit and 32-bit
# float WAV, mono and stereo, at 48 kHz: opened from the command line, a
# dragged range deleted, Ctrl+S; soxi reads the same bits, encoding,
# channels and rate as before, and fewer frames.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
cases="16:Signed:1 16:Signed:2 24:Signed:1 24:Signed:2 32:Floating:1 32:Floating:2"
for c in $cases; do
  IFS=: read -r bits encoding channels <<<"$c"
  name=b${bits}c$channels
  wav=$J_FILES/$name.wav
  options="-b $bits"
  [ "$encoding" = Floating ] && options="-e floating-point -b 32"
  # shellcheck disable=SC2086
  sox -n -r 48000 -c "$channels" $options "$wav" synth 4 sine 330 vol 0.5
  frames=$(j_frames "$wav")
  original=$(j_md5 "$wav")
  rm -rf "${RESTORIX_HOME:?}"/*
  j_settings_without_tools
  j_start "$wav"
  j_wait_pixels "$name-opened" 10 130 930 440 "$J_WAVE_RGB" 8000 || j_fail "$name: the waveform never showed"
  j_drag 240 300 480 300
  j_key Delete
  j_settle 0.1 0.5
  j_key ctrl+s
  j_wait_md5_change "$wav" "$original" || j_fail "$name: Ctrl+S did not write the file"
  j_wait_file "$wav" || j_fail "$name: the saved file never settled"
  j_grab "$name-saved"
  got="$(soxi -b "$wav"):$(soxi -e "$wav" | awk '{print $1}'):$(soxi -c "$wav")"
  [ "$got" = "$c" ] || j_fail "$name: saved as bits:encoding:channels $got, not $c"
  [ "$(soxi -r "$wav")" = 48000 ] || j_fail "$name: saved at $(soxi -r "$wav") Hz"
  kept=$(j_frames "$wav")
  [ "$kept" -lt "$frames" ] && [ "$kept" -gt $((frames / 2)) ] || j_fail "$name: $kept of $frames frames saved"
  kill "$J_PID"
  wait "$J_PID" 2>/dev/null || true
  J_PID=
done
j_note "took ${SECONDS} s"
j_pass
