#!/usr/bin/env bash
# Objects > Object list... on a new arrangement of two sox-made tones,
# "Intro" on the first track and "verse" on the second. The object
# manager lists both tracks; the search for "intro" selects the Intro
# object alone (upper and lower case alike), in the list and in the
# arrangement; the export writes "<project>.txt" with CR LF lines, its
# header and star block, a titled block per track and the objects' names
# and files split by tabs, and hands it to the desktop's opener (a stub
# here that notes what it was given). Then Objects > Takes > Set as the
# original recording position gives the selected Intro object 3 seconds
# as its original position, and Takes > To the original recording
# position moves it there: the export (K) holds the Intro tone from 3 s on.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
# The desktop's opener: notes the file it was asked to show.
mkdir -p "$J_HOME/bin"
opened=$J_HOME/opened.txt
cat >"$J_HOME/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
EOF
chmod +x "$J_HOME/bin/xdg-open"
export PATH="$J_HOME/bin:$PATH"
sox -R -n -r 44100 -b 16 -c 1 "$J_FILES/Intro.wav" synth 2 sine 1000 vol 0.25
sox -R -n -r 44100 -b 16 -c 1 "$J_FILES/verse.wav" synth 2 sine 3000 vol 0.25
j_start
d_new_arrangement
j_move 500 250
d_import "$J_FILES/Intro.wav"
d_range_on_second_track
d_import "$J_FILES/verse.wav"
j_grab arrangement
# Edit > Objects > Object list... (the 18th item of the objects' menu).
j_open_menu e
j_key b
j_key Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Return
d_dialog '^Object Manager$'
j_grab manager
read -r mx my mw mh <<<"$D_RECT"
j_note "object manager at $mx $my $mw $mh"
# The dialog's controls (window pixels: 1.5 x and 1.625 y a dialog unit,
# below the caption).
SEARCH_X=203 SEARCH_Y=352 SEARCH_BUTTON_X=46 SEARCH_BUTTON_Y=354
EXPORT_X=135 EXPORT_Y=387 OK_X=440 OK_Y=387
# The search text, then "Search...".
d_field "$SEARCH_X" "$SEARCH_Y" intro
d_click "$SEARCH_BUTTON_X" "$SEARCH_BUTTON_Y"
j_settle 0.1 0.5
j_grab searched
# On screen the Intro row (the second of the list) is selected, the verse
# row (the fifth) is not; the rows are 13 pixels apart from y 48.
hl=10,36,106
[ "$(j_count searched $((mx + 20)) $((my + 46)) 280 5 $hl)" -gt 500 ] || j_fail "the search did not select the Intro row"
[ "$(j_count searched $((mx + 20)) $((my + 86)) 280 5 $hl)" -eq 0 ] || j_fail "the search left the verse row selected"
# "Export list...": the file, and the opener given it.
d_click "$EXPORT_X" "$EXPORT_Y"
for i in $(seq 50); do [ -s "$opened" ] && break; sleep 0.2; done
[ -s "$opened" ] || j_fail "the export handed no file to the desktop"
list=$(head -n 1 "$opened")
j_note "the desktop was given $list"
[ -f "$list" ] || j_fail "the file given to the desktop, $list, is not there"
case "$list" in *.txt) ;; *) j_fail "the exported list is no .txt file: $list" ;; esac
# Every line ends in CR LF.
lines=$(wc -l <"$list")
crlf=$(grep -c $'\r$' "$list" || true)
[ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || j_fail "$crlf of the $lines lines end in CR LF"
tr -d '\r' <"$list" >"$J_FILES/list.txt"
first=$(sed -n 1p "$J_FILES/list.txt")
[ "$first" = "restorix - Object List" ] || j_fail "the list begins with \"$first\""
sed -n 4,6p "$J_FILES/list.txt" >"$J_FILES/stars.txt"
printf '%s\n' "$(printf '%057d' 0 | tr 0 '*')" $'Start Time\tObject Name\tWave Project' \
  "$(printf '%057d' 0 | tr 0 '*')" >"$J_FILES/stars-want.txt"
cmp -s "$J_FILES/stars.txt" "$J_FILES/stars-want.txt" || j_fail "the star block is not the list's: $(cat -A "$J_FILES/stars.txt")"
grep -qx 'Track 1  (.*)' "$J_FILES/list.txt" || j_fail "no block of the first track: $(cat -A "$J_FILES/list.txt")"
grep -qx 'Track 2  (.*)' "$J_FILES/list.txt" || j_fail "no block of the second track"
# One object line each: time code, " TAB", the name, " TAB", a further TAB
# for a track of short names, the file in quotes.
grep -qP '^00:00:00:00 \tIntro01 \t".*/Intro01\.wav"$' "$J_FILES/list.txt" ||
  j_fail "no line of the Intro object: $(grep -a Intro "$J_FILES/list.txt" | cat -A)"
grep -qP '^[0-9:]{11} \tverse01 \t".*/verse01\.wav"$' "$J_FILES/list.txt" ||
  j_fail "no line of the verse object: $(grep -a verse "$J_FILES/list.txt" | cat -A)"
# OK closes the manager.
d_click "$OK_X" "$OK_Y"
j_wait_no_window '^Object Manager' || j_fail "OK did not close the object manager"
j_settle 0.1 0.5
j_grab closed
# Edit > Objects > Takes > Set as the original recording position: the
# time of the selected Intro object, 3 s typed.
j_open_menu e
j_key b t Down Down Return
d_dialog '^Original recording position of "Intro01"$'
j_grab original
# The field shows the object's start, selected: the typed time replaces it.
read -r tx ty tw th <<<"$D_RECT"
j_move $((tx + tw / 2)) $((ty + th / 2))
j_type 00:00:03.000
j_key Return
j_wait_no_window 'Intro' || j_fail "the time input stayed"
# Takes > To the original recording position.
j_open_menu e
j_key b t Down Return
j_settle 0.2 1
j_grab moved
out=$J_FILES/moved.wav
d_export "$out"
# The Intro tone (1 kHz) now plays from 3 s to 5 s, not at the start.
at_start=$(d_rms_db "$out" 0.2 0.8 sinc 800-1200)
at_three=$(d_rms_db "$out" 3.2 3.8 sinc 800-1200)
j_note "1 kHz at 0.2-0.8 s: $at_start dB, at 3.2-3.8 s: $at_three dB"
d_ge "$at_three" -20 || j_fail "the Intro tone does not play at 3 s ($at_three dB)"
d_ge -60 "$at_start" || j_fail "the Intro tone still plays at the start ($at_start dB)"
j_note "took ${SECONDS} s"
j_pass
