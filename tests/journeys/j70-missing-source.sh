#!/usr/bin/env bash
# An arrangement of two sox tones (1 kHz on track 1, 3 kHz on track 2) is
# saved with Ctrl+S and the program left. The WAV the second object plays
# is moved away (its wave project file stays); restorix started on the
# arrangement asks about that WAV by its name (the grab shows it), with
# "Search", "Skip" and "Skip all", where before it said the project file
# could not be found. After "Skip" the object is on its track without a
# waveform; Ctrl+S saves without a question, File > Exit. The WAV moved
# back, restorix started on the arrangement again opens it without a
# question, the second object shows its waveform, and the export is the one
# made before the WAV went away: nothing of the object was lost by the save.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
vip=$J_FILES/pair.VIP
away=$J_HOME/away
mkdir -p "$away"
j_start
d_two_tone_arrangement
j_grab arranged
d_export "$J_FILES/before.wav"
j_move 500 250
j_key ctrl+s
j_file_dialog '^Save' "$vip" || j_fail "Ctrl+S showed no save dialog or it stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
j_exit_through_menu || true
kill -0 "$J_PID" 2>/dev/null && j_fail "File > Exit did not end the program (windows: $(j_windows))"
# The arrangement plays the copies the import made; the second one's sound
# goes away, its wave project file stays.
sound=$(cd "$J_FILES" && ls high*.wav | grep -v '^high.wav$' | head -1)
[ -n "$sound" ] && [ -f "$J_FILES/${sound%.wav}.HDP" ] || j_fail "the import left no copy with a project file ($(ls "$J_FILES"))"
mv "$J_FILES/$sound" "$away/"
saved_md5=$(j_md5 "$vip")

j_start "$vip"
j_wait_dialog || j_fail "the arrangement opened without a word about $sound (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab question
# The question about the sound is the one with three buttons in a row
# ("Search", "Skip", "Skip all"; a message about a file that cannot be read
# has one): the dark edges crossed along the buttons' row are counted. Its
# text names the sound file, as the grab shows.
read -r qx qy qw qh <<<"$J_DIALOG"
edges=$(convert "$J_GRABS/question.png" -crop "${qw}x1+${qx}+$((qy + qh - 34))" +repage -colorspace gray txt:- |
  awk -F'[(,)]' 'NR > 1 {dark = ($3 + 0 < 100); if (dark && !was) n++; was = dark} END {print n + 0}')
j_note "question ${qw}x${qh}, $edges dark edges along its buttons"
[ "$edges" -ge 6 ] || j_fail "the open showed a message of one button, not the question about $sound with Search and Skip"
# "Skip", the middle one.
j_click $((qx + qw / 2)) $((qy + qh - 28))
j_wait_no_dialog 10 || j_fail "\"Skip\" did not close the question"
j_wait_window '^restorix - pair' || j_fail "the arrangement did not open after Skip (windows: $(j_windows))"
j_settle 0.2 1
j_move 500 250
j_key a
j_settle 0.1 0.5
j_grab skipped
# The second track's lane, all of the arrangement in view (A): the object
# whose sound is away shows no waveform now, and it shows one once the
# sound is back.
lane2="190 380 700 220"
# shellcheck disable=SC2086
silent=$(j_count skipped $lane2 "$J_WAVE")
[ "$silent" -lt 1000 ] || j_fail "the second track draws a waveform of a sound that is away ($silent pixels)"

j_move 500 250
j_key ctrl+s
j_wait_md5_change "$vip" "$saved_md5" || { j_grab not_saved; j_fail "Ctrl+S did not save the arrangement (windows: $(j_windows))"; }
j_wait_file "$vip"
j_settle 0.2 1
j_grab saved_without
[ "$(j_windows)" = "restorix - pair|" ] || j_fail "the save showed a window ($(j_windows))"
grep -aq "${sound%.wav}.HDP" "$vip" || j_fail "the saved arrangement no longer names ${sound%.wav}.HDP"
j_exit_through_menu || true
kill -0 "$J_PID" 2>/dev/null && j_fail "File > Exit did not end the program (windows: $(j_windows))"

mv "$away/$sound" "$J_FILES/"
j_start "$vip"
j_wait_window '^restorix - pair' || j_fail "the arrangement did not open again (windows: $(j_windows))"
j_settle 0.3 2
j_wait_no_dialog 3 || j_fail "with the sound back the open still asked ($(j_windows))"
j_move 500 250
j_key a
j_settle 0.1 0.5
# shellcheck disable=SC2086
j_wait_pixels back $lane2 "$J_WAVE" 5000 || j_fail "the second object shows no waveform with its sound back"
# shellcheck disable=SC2086
j_note "second track's waveform: $silent pixels while its sound was away, $(j_count back $lane2 "$J_WAVE") after"
after=$J_FILES/after.wav
d_export "$after"
b=$J_FILES/before.wav
for band in "1000 low" "3000 high"; do
  read -r f name <<<"$band"
  was=$(d_rms_db "$b" 2 9 sinc $((f - 200))-$((f + 200)))
  now=$(d_rms_db "$after" 2 9 sinc $((f - 200))-$((f + 200)))
  j_note "$name tone: $was dB before, $now dB after"
  d_ge "$now" -30 || j_fail "the $name tone is gone from the export after the save ($now dB)"
  d_ge 0.5 "$(d_sub "$now" "$was" | tr -d -)" || j_fail "the $name tone is at $now dB, it was at $was dB"
done
[ "$(j_frames "$after")" = "$(j_frames "$b")" ] || j_fail "the export is $(j_frames "$after") frames, it was $(j_frames "$b")"
[ "$(j_diff_rms "$after" "$b")" = 0.000000 ] || j_fail "the export differs from the one before ($(j_diff_rms "$after" "$b"))"
j_note "took ${SECONDS} s"
j_pass
