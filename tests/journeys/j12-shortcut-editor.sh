#!/usr/bin/env bash
# The shortcut editor from its menu (Options > Keyboard shortcuts and
# menus...): its search finds "Normalize", a new key (F7) is allocated to
# it, OK closes the editor; the Process menu then shows F7 beside
# Normalize..., and F7 pressed in the project window of a sox-made WAV
# opens the normalise dialog. The found command and, on the mouse page, a
# selected function show their descriptions.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
sox -n -r 44100 -c 2 -b 16 "$J_FILES/tone.wav" synth 4 sine 440 vol 0.4
j_start "$J_FILES/tone.wav"

# The Process menu as it opens before the change: its first row, the
# Normalize item, with its keys at the right.
j_open_menu p
read -r px py pw _ <<<"$(j_popup_rect)"
j_grab process-before
j_key Escape
j_wait_no_popup || j_fail "Escape left the Process menu open"

j_open_menu o
j_grab options-menu
j_key k
j_wait_window '^Keyboard shortcuts and menus' || j_fail "the shortcut editor did not open"
rect=$(j_window_rect '^Keyboard shortcuts and menus')
read -r ex ey _ _ <<<"$rect"
j_grab editor-opened

# Search: the text field under the tree, then Return.
j_click $((ex + 183)) $((ey + 424))
j_type "Normalize"
j_key Return
j_grab editor-found
# The found command's prompt stands in the description box under the keys
# list.
[ "$(j_count editor-found $((ex + 404)) $((ey + 202)) 228 54 "0,0,0")" -gt 10 ] ||
  j_fail "the description box stays empty for the found Normalize"
# The key field takes F7; Allocate gives it to the row found.
j_click $((ex + 518)) $((ey + 84))
j_key F7
j_click $((ex + 519)) $((ey + 111))
j_grab editor-allocated
# Its keys list now holds the new key (text in the white box below).
[ "$(j_count editor-allocated $((ex + 404)) $((ey + 131)) 230 54 "0,0,0")" -gt 10 ] ||
  j_fail "the key list of the found command stays empty after Allocate"
# The mouse page (its radio moved into the hidden MIDI radio's place):
# the wheel's second row, "Scroll", shows its description in the box
# under the keys list, which the page switch emptied.
j_click $((ex + 260)) $((ey + 39))
j_grab editor-mouse-page
j_click $((ex + 60)) $((ey + 82))
j_grab editor-mouse-scroll
[ "$(j_count editor-mouse-page $((ex + 404)) $((ey + 202)) 228 54 "0,0,0")" -lt 5 ] ||
  j_fail "the description box shows text before anything on the mouse page is selected"
[ "$(j_count editor-mouse-scroll $((ex + 404)) $((ey + 202)) 228 54 "0,0,0")" -gt 10 ] ||
  j_fail "the description box stays empty for the mouse page's Scroll"
j_click $((ex + 516)) $((ey + 488))
j_wait_no_window '^Keyboard shortcuts and menus' || j_fail "OK did not close the editor"

j_open_menu p
j_grab process-after
j_key Escape
[ "$(j_differs process-before "$px" "$py" "$pw" 22 process-after)" -gt 20 ] ||
  j_fail "the Normalize item shows no new key"

# The key in the project window opens the normalise dialog.
j_move 400 400
j_key F7
j_wait_window '^Normalization' || j_fail "F7 did not open the normalise dialog (windows: $(j_windows))"
j_grab normalise-dialog
j_key Escape
j_wait_no_window '^Normalization' || j_fail "Escape did not close the normalise dialog"
j_pass
