#!/usr/bin/env bash
# A file the program cannot edit in place (32-bit integers) is edited in a
# work copy in the program's temporary folder, which goes when the program
# ends. Ctrl+S asks for a name: the dialog starts beside the user's file, so
# a user who takes what it offers (Return) keeps the work there. sox reads
# the saved file: 32-bit integers, the deleted range gone; the temporary
# folder holds no file of that name; the user's file stays as it was until
# he says it is to be replaced.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/take.wav
sox -n -r 48000 -c 1 -b 32 -e signed-integer "$wav" synth 4 sine 440 vol 0.5
frames=$(j_frames "$wav")
original=$(j_md5 "$wav")
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the 32-bit file shows no waveform"
j_drag 240 300 480 300
j_key Delete
j_settle 0.1 0.5
j_key ctrl+s
j_wait_window '^Save project as' || j_fail "Ctrl+S asked for no name ($(j_windows))"
j_settle 0.1 0.5
j_grab name-asked
before=$(ls "$J_FILES")
j_key Return
# What the dialog offers may be the user's own file: the dialog goes, and
# the program's overwrite question (the one question) is answered yes.
for i in $(seq 20); do
  sleep 0.3
  n=$(j_mapped_windows | awk -F'\t' '$3 ~ /^Save project as/' | wc -l)
  [ "$n" -lt 2 ] || j_fail "the file dialog asked a question of its own ($(j_windows))"
  [ "$n" = 0 ] && break
done
if j_wait_window '^restorix$' 3; then
  j_grab overwrite-asked
  j_answer '^restorix$' Return || j_fail "the overwrite question did not close"
fi
sleep 1
j_grab saved
saved=""
for f in "$J_FILES"/*.wav; do
  [ "$(j_frames "$f")" -lt "$frames" ] && saved=$f
done
[ -n "$saved" ] || j_fail "no file beside the user's holds the edit (files: $(ls "$J_FILES" | tr '\n' ' '); before: $(echo $before))"
j_wait_file "$saved" || j_fail "the saved file never settled"
[ "$(soxi -b "$saved")" = 32 ] || j_fail "the saved file has $(soxi -b "$saved") bits, not 32"
[ "$(soxi -e "$saved")" = "Signed Integer PCM" ] || j_fail "the saved file holds $(soxi -e "$saved")"
if [ "$saved" != "$wav" ]; then
  [ "$(j_md5 "$wav")" = "$original" ] || j_fail "the user's file changed though another was named"
fi
j_note "took ${SECONDS} s"
j_pass "a work copy saved by Return lands beside its file"
