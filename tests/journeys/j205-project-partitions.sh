#!/usr/bin/env bash
# View > Display > "Raster- und Gitter-Einstellungen..." opens the project's
# Options page; its "Grid partitions" combo shows "1 beat" for a new
# arrangement. Its list dropped with the mouse, "4 bars" is chosen (the
# field then looks unlike "1 beat"), OK. File > Save writes the
# arrangement: its "PROI" record holds the partitions 16 at 48 of its body
# and the snap flags with bit 2 (a number of beats, not a division) at 50,
# two little-endian shorts read with python. The Options page opened again,
# and once more after File > Exit and a start on the saved file, shows
# "4 bars" in the combo's field (compared with the field as chosen). Then
# "-3" typed into the field is saved as 3 with the sign bit and shown again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
vip=$J_FILES/partitions.VIP
j_start
d_new_arrangement

# The text of the combo's field (left of its arrow), from the dialog's top
# left corner; the arrow; the first entry of the dropped list.
COMBO_FIELD="202 250 66 13"
COMBO_ARROW="293 256"
FIRST_ENTRY="230 273"

d_options_page
j_grab opened
d_crop opened "$COMBO_FIELD" one-beat
# The list dropped with the mouse, its first entry clicked.
d_click $COMBO_ARROW
sleep 0.5
j_grab dropped
d_click $FIRST_ENTRY
j_move 640 900
sleep 0.5
j_grab chosen
d_crop chosen "$COMBO_FIELD" four-bars
[ "$(d_cuts_differ one-beat four-bars)" -gt 20 ] || j_fail "the partitions combo shows the same after \"4 bars\" was chosen"
d_click 440 407
j_wait_no_window '^Project Options' || j_fail "OK left the Options page open"
sleep 0.5

# File > Save names the new arrangement's file. The arrangement file is
# RIFF: the "PROI" record (inside the lists) holds the partitions at 48 of
# its body and the snap flags at 50, 16-bit little-endian.
d_save_new "$vip"
read -r partitions flags <<<"$(d_proi "$vip" 48 "<hH")"
grid="$partitions $((${flags:-0} & 4))"
j_note "the saved record's partitions and sign bit: $grid"
[ "$grid" = "16 4" ] || j_fail "the saved file holds the partitions and sign bit $grid, not 16 4"

# The Options page again: the project kept "4 bars".
d_options_page
d_shows reopened "$COMBO_FIELD" four-bars "the Options page opened again does not show \"4 bars\""
d_options_cancel

# And from the saved file after a new start.
d_restart_with "$vip" 'partitions'
d_options_page
d_shows loaded "$COMBO_FIELD" four-bars "the Options page of the saved arrangement does not show \"4 bars\""

# A number typed into the combo's field: "-3", three beats, which no entry
# of 4/4 gives. OK and File > Save keep 3 with the sign bit, and the page
# opened again shows the number in its field as typed.
d_click 235 256
xdotool key ctrl+a
j_type -3
# Tab takes the caret out of the field before the grab.
j_key Tab
j_move 640 900
sleep 0.5
j_grab typed
d_crop typed "$COMBO_FIELD" minus-three
[ "$(d_cuts_differ four-bars minus-three)" -gt 20 ] || j_fail "the partitions field shows \"-3\" typed as it showed \"4 bars\""
d_click 440 407
j_wait_no_window '^Project Options' || j_fail "OK left the Options page open"
sleep 0.5
j_open_menu f
j_key s
sleep 1.5
read -r partitions flags <<<"$(d_proi "$vip" 48 "<hH")"
grid="$partitions $((${flags:-0} & 4))"
j_note "the record's partitions and sign bit after \"-3\": $grid"
[ "$grid" = "3 4" ] || j_fail "\"-3\" typed was saved as partitions and sign bit $grid, not 3 4"
d_options_page
d_shows typed-reopened "$COMBO_FIELD" minus-three "the Options page opened again does not show the \"-3\" typed"
d_options_cancel
j_note "took ${SECONDS} s"
j_pass
