#!/usr/bin/env bash
# The menu bar by keyboard, with a sox-made WAV open: Alt+F opens File below
# its lit entry, Down walks its rows, Right and Left go to the neighbouring
# menus, a letter opens a submenu and Escape steps back out of it and then
# closes the menu; Down and Return choose Process > Normalize..., a letter
# chooses Restoration > Denoiser..., and each dialog opens.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
sox -n -r 44100 -c 2 -b 16 "$J_FILES/music.wav" synth 4 sine 440 vol 0.4
j_start "$J_FILES/music.wav"
highlight="10,36,106"
j_move 640 700
j_grab closed

j_key alt+f
j_wait_popup || j_fail "Alt+F opened no menu"
read -r fx fy fw fh <<<"$(j_popup_rect)"
[ "$fx" -lt 40 ] || j_fail "the File menu opened at x $fx, not below File"
j_grab file-open
[ "$(j_differs closed 0 28 90 22 file-open)" -gt 30 ] || j_fail "the File entry is not lit while its menu is open"
[ -z "$(j_box file-open "$fx" "$fy" "$fw" "$fh" "$highlight")" ] || j_fail "a row is lit before any key"

j_key Down
j_grab file-down1
read -r _ y1 _ h1 <<<"$(j_box file-down1 "$fx" "$fy" "$fw" "$fh" "$highlight")"
[ -n "${y1:-}" ] || j_fail "Down lit no row"
[ $((y1 - fy)) -lt 8 ] || j_fail "Down lit a row $((y1 - fy)) pixels down, not the first"
j_key Down
j_grab file-down2
read -r _ y2 _ _ <<<"$(j_box file-down2 "$fx" "$fy" "$fw" "$fh" "$highlight")"
[ -n "${y2:-}" ] && [ "$y2" -ge $((y1 + h1)) ] || j_fail "the second Down did not light the next row ($y1 -> ${y2:-none})"

j_key Right
j_grab edit-open
read -r ex _ _ _ <<<"$(j_popup_rect)"
[ "$ex" -gt $((fx + 40)) ] || j_fail "Right did not move to the Edit menu (popup at x $ex)"
j_key Left
j_grab file-again
read -r bx _ _ _ <<<"$(j_popup_rect)"
[ "$bx" = "$fx" ] || j_fail "Left did not come back to the File menu (popup at x $bx)"
j_key Escape
j_wait_no_popup || j_fail "Escape left the File menu open"
j_grab escaped
[ "$(j_differs closed 0 28 90 22 escaped)" -lt 10 ] || j_fail "the File entry stays lit after Escape"

# A letter opens the submenu it marks; Escape closes it, then the menu.
j_key alt+v
j_wait_popup || j_fail "Alt+V opened no menu"
j_key z
j_wait_popup_count 2 || j_fail "Z did not open View > Zoom level"
j_grab view-zoom-level
j_key Escape
j_wait_popup_count 1 || j_fail "Escape did not close only the submenu"
j_key Escape
j_wait_no_popup || j_fail "the second Escape left the View menu open"

# Every menu of the bar, one grab each for a look: each opens on the
# screen, below its own entry, right of the one before.
read -r sw sh <<<"$(xdotool getdisplaygeometry)"
last=-1
for letter in f e v p r c d o w h; do
  j_key "alt+$letter"
  j_wait_popup || j_fail "Alt+$letter opened no menu"
  # A popup the program maps again at its place can miss one look.
  for ((i = 0; i < 50; i++)); do
    read -r mx my mw mh <<<"$(j_popup_rect)"
    [ -n "$mx" ] && break
    sleep 0.1
  done
  [ -n "$mx" ] || j_fail "the menu of Alt+$letter has no place on the screen"
  j_grab "menu-$letter"
  j_key Escape
  j_wait_no_popup || j_fail "Escape left the menu of Alt+$letter open"
  [ "$mx" -gt "$last" ] || j_fail "the menu of Alt+$letter opened left of the one before"
  [ "$my" -ge 0 ] && [ $((my + mh)) -le "$sh" ] && [ $((mx + mw)) -le "$sw" ] ||
    j_fail "the menu of Alt+$letter does not fit on the screen ($mx $my $mw $mh)"
  last=$mx
done

# Down and Return choose Process > Normalize...
j_key alt+p
j_wait_popup || j_fail "Alt+P opened no menu"
j_key Down Return
j_wait_window '^Normalization' || j_fail "Process > Normalize... opened no dialog (windows: $(j_windows))"
j_grab normalise-dialog
j_key Escape
j_wait_no_window '^Normalization' || j_fail "Escape did not close the normalise dialog"

# A letter chooses Restoration > Denoiser...
j_move 640 700
j_key alt+r
j_wait_popup || j_fail "Alt+R opened no menu"
j_key i
j_wait_no_popup || j_fail "I did not choose from the Restoration menu"
j_wait_window '^Noise Reduction' || j_fail "Restoration > Denoiser... opened no dialog (windows: $(j_windows))"
j_grab denoiser
j_pass
