#!/usr/bin/env bash
# The cleaning rack is heard while it plays and kept when it is applied. A
# tone with seven planted clicks is opened from the command line, the
# Cleaning step chosen and the file output set in the play parameters (P).
# A play with the declicker off leaves the clicks in the settings folder's
# played.wav; Shift+E opens the rack (its frame strip shows no button face
# without a label: a modeless rack has no OK), a click on DECLICK switches
# the module on, and the same play has every click below the tone's peak.
# Process > Effects > Apply all real-time effects, once its question is
# answered with a click on Continue, writes that processing into the
# file's view: the lane loses the clicks' strokes, DECLICK goes off, an
# export (K) holds the played samples with the clicks removed, and the file
# on the disk is untouched; Ctrl+Z and a second export give back the
# original samples exactly.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

src=$J_FILES/clicks.wav
rate=44100
frames=$((4 * rate))
clicks=$J_CLICKS
j_clicked_tone "$src"
original=$(j_md5 "$src")
samples() { sox "$1" -t raw - | md5sum | awk '{print $1}'; }
original_samples=$(samples "$src")
music=$(sox "$J_FILES/tone.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')

# The largest magnitude within 10 ms of every click the file reaches, one
# a line.
click_peaks() {
  local c n
  n=$(j_frames "$1")
  for c in $clicks; do
    [ $((c + 441)) -le "$n" ] || continue
    sox "$1" -n trim $((c - 441))s 882s stat 2>&1 |
      awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} END {print (m > n ? m : n)}'
  done
}
# The clicks of a file (at least four of them) all stand above 0.5, or all
# lie below the tone's peak.
all_kept() { click_peaks "$1" | awk '$1 < 0.5 {bad = 1} END {exit bad || NR < 4}'; }
all_removed() { click_peaks "$1" | awk -v m="$music" '$1 > m + 0.001 {bad = 1} END {exit bad || NR < 4}'; }
played=$RESTORIX_HOME/played.wav
play_3s() {
  j_move 700 200  # keys go to the window under the pointer, beside the rack
  j_key space
  sleep 2.7
  j_key space
  j_wait_file "$played" || j_fail "the play on the file output left no $played"
  sleep 0.5
}

j_start "$src"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file shows no waveform"
j_click 1000 14  # the Cleaning step
j_move 700 200
j_key p
j_wait_window '^Play parameters' || j_fail "P opened no play parameters"
read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
j_click $((dx + 213)) $((dy + 71))   # the device list's arrow
j_click $((dx + 50)) $((dy + 102))   # "File output"
j_click $((dx + 321)) $((dy + 361))  # OK
j_wait_no_window '^Play parameters' || j_fail "OK did not close the play parameters"

# Off: the clicks are heard.
play_3s
cp "$played" "$J_GRABS/played-off.wav"
all_kept "$J_GRABS/played-off.wav" || j_fail "with the declicker off the played clicks stand at $(click_peaks "$J_GRABS/played-off.wav" | xargs)"
off_sum=$(j_md5 "$played")

# The rack: its frame strip shows Reset, ? and X, and no face of a button
# that the modeless rack does not have.
j_move 400 300
j_key shift+e
j_wait_window '^Effect rack' || j_fail "Shift+E in the Cleaning step opened no rack (windows: $(j_windows))"
read -r rx ry rw rh <<<"$(j_window_rect '^Effect rack')"
j_settle 0.1 0.5
j_grab rack
# A button's face is light (it shades from top to bottom), the strip dark.
light() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 60% \
    -format "%[fx:int(w*h*mean)]" info:
}
frame_y=$((ry + rh - 24))
help=$(light rack $((rx + 480)) "$frame_y" 30 18)
ok=$(light rack $((rx + 517)) $((frame_y - 1)) 73 20)
[ "$help" -gt 200 ] || j_fail "the rack's help button shows no face ($help pixels)"
[ "$ok" -eq 0 ] || j_fail "the modeless rack shows the face of an OK button ($ok pixels)"

# On: the same play without the clicks.
j_click $((rx + 33)) $((ry + 136))  # DECLICK, the declicker module's power
j_settle 0.1 0.5
j_grab declicker-on
play_3s
j_wait_md5_change "$played" "$off_sum" || j_fail "the second play wrote no new $played"
j_wait_file "$played"
cp "$played" "$J_GRABS/played-on.wav"
on=$J_GRABS/played-on.wav
all_removed "$on" || j_fail "with the declicker on the played clicks stand at $(click_peaks "$on" | xargs) (tone $music)"

# Apply: Process > Effects, its last entry.
j_open_menu p
j_key e
j_key Up
j_grab apply-menu
j_key Return
# Its question (the effects go into a new audio file), answered Continue.
j_wait_window '^restorix$' || j_fail "the apply asked nothing"
j_settle 0.1 0.3
j_grab question
read -r qx qy qw qh <<<"$(j_window_rect '^restorix$')"
j_click $((qx + qw * 2 / 5)) $((qy + qh - 28))  # Continue, left of Cancel
if ! j_wait_no_window '^restorix$' 10; then
  # On a loaded machine the click can reach the question before it takes
  # clicks, or while it is still moving into place: it is given again.
  j_note "the question stayed; Continue clicked again"
  read -r qx qy qw qh <<<"$(j_window_rect '^restorix$')"
  [ -n "$qx" ] && j_click $((qx + qw * 2 / 5)) $((qy + qh - 28))
  j_wait_no_window '^restorix$' || j_fail "Continue did not close the question"
fi
j_settle 0.3 1.5
j_grab applied
# The lane above the rack: the clicks' strokes are gone.
LANE="8 130 740 100"
d=$(j_differs opened $LANE applied)
[ "$d" -gt 40 ] || j_fail "after the apply the lane looks as with the clicks ($d pixels differ)"
# The module the processing went into is off now, so that it is not heard twice.
d=$(j_differs declicker-on $((rx + 8)) $((ry + 128)) 50 16 applied)
[ "$d" -gt 100 ] || j_fail "the DECLICK button looks as before the apply ($d pixels differ)"
j_click $((rx + 614)) $((frame_y + 9))  # the rack's X
j_wait_no_window '^Effect rack' || j_fail "X did not close the rack"
[ "$(j_md5 "$src")" = "$original" ] || j_fail "applying wrote into the file on the disk"

export_as() {
  j_move 700 200
  j_key k
  j_wait_dialog || j_fail "K asked for no file name"
  j_file_dialog_name "$1"
  j_wait_file "$1" || j_fail "K wrote no $1"
  j_wait_no_dialog || j_fail "a dialog stayed after the export"
}
applied=$J_FILES/applied.wav
export_as "$applied"
[ "$(j_frames "$applied")" = $frames ] || j_fail "the applied export holds $(j_frames "$applied") frames, not $frames"
all_removed "$applied" || j_fail "the applied export keeps clicks at $(click_peaks "$applied" | xargs)"
# What was heard is what was kept: past the play's fade-in every sample of
# the play is the export's within the output's dither.
n=$(j_frames "$on")
sox "$on" "$J_FILES/heard.wav" trim 2205s $((n - 2205))s
sox "$applied" "$J_FILES/kept.wav" trim 2205s $((n - 2205))s
most=$(sox -m -v 1 "$J_FILES/heard.wav" -v -1 "$J_FILES/kept.wav" -n stat 2>&1 |
  awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} END {print (m > n ? m : n)}')
j_near "$most" 0 0.0001 || j_fail "the applied export differs from the played file by up to $most"

# Undo gives the original samples back.
j_key ctrl+z
j_settle 0.2 1
j_grab undone
d=$(j_differs opened $LANE undone)
[ "$d" -lt 20 ] || j_fail "after Undo the lane differs from the opened file's in $d pixels"
undone=$J_FILES/undone.wav
export_as "$undone"
[ "$(samples "$undone")" = "$original_samples" ] || j_fail "after Undo the export's samples are not the file's"
[ "$(j_md5 "$src")" = "$original" ] || j_fail "the file on the disk changed"
j_note "took ${SECONDS} s"
j_pass
