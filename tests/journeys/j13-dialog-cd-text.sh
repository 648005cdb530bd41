#!/usr/bin/env bash
# CD > Set track marker twice, then CD > CD track list...: the first
# track's name and artist typed in; CD > CD Text / MP3 ID Editor...: the
# disc's title and performer typed in, the file saved with Save... as a
# CD-Text file and OK. The .cdt file holds the disc's section and the
# first track's; Ctrl+S, the program left and started again on the file:
# the editor and the track list show the disc's and the track's texts as
# they were typed, and the project file beside the WAV holds them at their places of the
# disc record ("pcdt") and of the track's record ("ccdt"). Undo of the
# CD-Text step leaves the file's samples as they are.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/disc.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 440 vol 0.3
cp "$src" "$J_FILES/original.wav"
d_open "$src"
# Track starts at about a quarter and two thirds of the file.
j_click 200 300
d_menu d s
j_click 500 300
d_menu d s
j_open_menu d
j_grab menu
d_menu_row 198  # CD track list...
d_dialog '^Track list'
d_click 49 34   # the first track's row
d_field 258 237 Intro
d_field 235 364 "Ann Example"
j_grab tracklist
list_rect=$D_RECT
d_click 243 632  # Close
j_wait_no_window '^Track list' || j_fail "Close did not close the track list"
j_open_menu d
d_menu_row 216  # CD Text / MP3 ID Editor...
d_dialog '^CD-Text'
d_field 368 59 "Demo Disc"
d_field 368 83 "The Testers"
j_grab disc
d_click 60 46   # the page of track 1
j_grab track
d_click 375 405  # Save...
j_wait_window '^Save project as' || j_fail "Save... asked for no file name"
j_settle 0.1 0.5
read -r fx fy fw fh <<<"$(j_window_rect '^Save project as')"
j_click $((fx + fw / 2)) $((fy + fh - 86))  # the proposed name disc.cdt
j_key End Return
j_wait_file "$J_FILES/disc.cdt" || j_fail "Save... wrote no disc.cdt"
j_wait_no_window '^Save project as' || j_fail "the file dialog stayed"
d_click 452 405  # OK
j_wait_no_window '^CD-Text' || j_fail "OK did not close the CD-Text editor"
# The .cdt file: an ini file of CR LF lines, a section per page.
section() { tr -d '\r' <"$J_FILES/disc.cdt" | awk -v s="[$1]" '/^\[/ {on = ($0 == s); next} on'; }
for want in "Track0|TrackTitle=Demo Disc" "Track0|Performer=The Testers" "Track1|TrackTitle=Intro" \
  "Track1|Performer=Ann Example"; do
  section "${want%%|*}" | grep -qxF "${want#*|}" || j_fail "disc.cdt has no \"${want#*|}\" in [${want%%|*}]"
done
[ "$(od -An -c -N 9 "$J_FILES/disc.cdt" | tr -d ' ')" = '[Track0]\r' ] || j_fail "disc.cdt does not begin with [Track0] CR LF"
# Undo takes the CD-Text back; the audio stays the file's.
d_undo_check "$J_FILES/original.wav"
j_key ctrl+y
j_move 400 300
j_key ctrl+s
j_settle 0.2 1
j_exit_through_menu
# The project file beside the WAV: the record after the chunk's id and
# length; the title at 4, the performer at 132.
hdp=$J_FILES/disc.HDP
[ -f "$hdp" ] || j_fail "no project file beside the WAV ($(ls "$J_FILES"))"
field() {
  local at
  at=$(grep -obUa "$1" "$hdp" | head -n 1 | cut -d: -f1)
  [ -n "$at" ] || { echo "(no $1)"; return; }
  dd if="$hdp" bs=1 skip=$((at + 8 + $2)) count=128 2>/dev/null | tr -d '\0'
}
[ "$(field pcdt 4)" = "Demo Disc" ] || j_fail "the disc record's title is \"$(field pcdt 4)\""
[ "$(field pcdt 132)" = "The Testers" ] || j_fail "the disc record's performer is \"$(field pcdt 132)\""
[ "$(field ccdt 132)" = "Ann Example" ] || j_fail "the track record's performer is \"$(field ccdt 132)\""
j_start "$src"
j_open_menu d
d_menu_row 216
d_dialog '^CD-Text'
j_grab disc-again
d_click 60 46
j_grab track-again
read -r dx dy _ _ <<<"$D_RECT"
# The title and performer fields as they were drawn before (below them
# the typing left the caret).
for page in disc track; do
  [ "$(j_count "$page-again" $((dx + 240)) $((dy + 50)) 230 45 0,0,0)" -gt 40 ] ||
    j_fail "after the new start the $page page shows no title and performer"
  d=$(j_differs "$page" $((dx + 240)) $((dy + 50)) 230 45 "$page-again")
  [ "$d" = 0 ] || j_fail "after the new start the $page page's title and performer differ in $d pixels"
done
d_click 452 405
j_wait_no_window '^CD-Text' || j_fail "OK did not close the CD-Text editor"
# The track list shows the first track's name and artist as typed.
j_open_menu d
d_menu_row 198
d_dialog '^Track list'
d_click 49 34
j_grab tracklist-again
[ "$D_RECT" = "$list_rect" ] || j_fail "the track list opened at $D_RECT, not at $list_rect as before"
read -r dx dy _ _ <<<"$D_RECT"
for field in "75 228 300 18" "75 355 300 18"; do
  read -r fx fy fw fh <<<"$field"
  [ "$(j_count tracklist-again $((dx + fx)) $((dy + fy)) "$fw" "$fh" 0,0,0)" -gt 20 ] ||
    j_fail "after the new start the track list's field at $fx,$fy is empty"
  d=$(j_differs tracklist $((dx + fx)) $((dy + fy)) "$fw" "$fh" tracklist-again)
  [ "$d" = 0 ] || j_fail "after the new start the track list's field at $fx,$fy differs in $d pixels"
done
j_note "took ${SECONDS} s"
j_pass
