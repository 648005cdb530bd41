#!/usr/bin/env bash
# A file that only looks like a video is refused when its name is typed
# into File > Project > Media link... and confirmed with Return (OK): the
# program says the format is not supported and the dialog stays with its
# name field emptied, so the user can give another file; a real video
# typed next is linked and its monitor opens.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
wav=$J_FILES/tone.wav
fake=$J_FILES/notes.avi
clip=$J_FILES/clip.avi
sox -n -r 44100 -c 2 -b 16 "$wav" synth 5 sine 330 vol 0.3
echo "meeting notes, not a video" >"$fake"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=5 "$clip" ||
  j_fail "ffmpeg made no test video"
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"
j_click 300 300
j_open_menu f
j_key p
j_key Down Down Down Return
d_dialog '^Media link'
j_grab empty
j_type "$fake"
j_key Return
j_settle 0.2 1
j_grab refused
j_wait_window '^Media link' 3 || j_fail "Return closed the dialog on a file that is no video, without a word"
read -r mx my mw mh <<<"$(j_window_rect '^Media link')"
# The refusal: a message box in front of the dialog.
count=$(j_mapped_windows | awk -F'\t' '{split($2, r, " "); if (r[3] > 50 && r[4] > 50) n++} END {print n + 0}')
j_note "windows: $(j_windows) ($count large)"
[ "$count" -ge 3 ] || j_fail "no message about the refused file (windows: $(j_windows))"
j_key Return
j_settle 0.2 0.7
j_wait_window '^Media link' 3 || j_fail "the dialog closed with the refusal"
# One refusal: no second message box waits behind the first.
count=$(j_mapped_windows | awk -F'\t' '{split($2, r, " "); if (r[3] > 50 && r[4] > 50) n++} END {print n + 0}')
[ "$count" -eq 2 ] || j_fail "after OK on the message $count windows are left (windows: $(j_windows)), not the main one and the dialog"
j_grab after
# The name field is empty again, as when the dialog opened.
left=$(j_differs empty $((mx + 12)) $((my + 44)) 370 18 after)
[ "$left" -lt 30 ] || j_fail "the refused name stayed in the field ($left pixels differ from the empty one)"
j_type "$clip"
j_key Return
j_wait_no_window '^Media link' || j_fail "OK on a real video did not close the dialog"
j_wait_window '^clip.avi' || j_fail "the real video opened no monitor (windows: $(j_windows))"
j_pass
