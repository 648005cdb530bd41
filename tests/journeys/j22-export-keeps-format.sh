#!/usr/bin/env bash
# An export keeps the file's form. For an 8-bit mono, a 24-bit mono, a
# 24-bit stereo at 96 kHz and a 32-bit float stereo WAV (sox-made), each
# opened from the command line and exported with K: soxi reads the file's
# channels, rate and bits in the export, and its samples are the file's
# (sox: no difference), not a 16-bit stereo mix of them.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
cases="8:unsigned-integer:1:22050 24:signed-integer:1:48000 24:signed-integer:2:96000 32:floating-point:2:44100"
for c in $cases; do
  IFS=: read -r bits encoding channels rate <<<"$c"
  name=b${bits}c${channels}r$rate
  wav=$J_FILES/$name.wav
  sox -n -r "$rate" -c "$channels" -b "$bits" -e "$encoding" "$wav" synth 3 sine 300 sine 500 vol 0.5
  original=$(j_md5 "$wav")
  d_open "$wav"
  out=$J_FILES/$name-export.wav
  d_export "$out"
  got="$(j_channels "$out") $(j_rate "$out") $(soxi -b "$out") $(j_frames "$out")"
  want="$channels $rate $bits $(j_frames "$wav")"
  [ "$got" = "$want" ] || j_fail "$name: the export reads \"$got\" (channels rate bits frames), not \"$want\""
  difference=$(j_diff_rms "$out" "$wav")
  j_near "$difference" 0 0 || j_fail "$name: the export differs from the file (RMS $difference)"
  [ "$(j_md5 "$wav")" = "$original" ] || j_fail "$name: the opened file was written"
  kill "$J_PID" 2>/dev/null || true
  wait "$J_PID" 2>/dev/null || true
  J_PID=
  rm -rf "${RESTORIX_HOME:?}"/*
  j_settings_without_tools
done
j_note "took ${SECONDS} s"
j_pass
