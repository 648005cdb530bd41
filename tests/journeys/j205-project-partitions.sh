#!/usr/bin/env bash
# View > Display > "Raster- und Gitter-Einstellungen..." opens the project's
# Options page; its "Grid partitions" combo shows "1 beat" for a new
# arrangement. Its list dropped with the mouse, "4 bars" is chosen (the
# field then looks unlike "1 beat"), OK. File > Save writes the
# arrangement: its "PROI" record holds the partitions 16 at 48 of its body
# and the snap flags with bit 2 (a number of beats, not a division) at 50,
# two little-endian shorts read with python. The Options page opened again,
# and once more after File > Exit and a start on the saved file, shows
# "4 bars" in the combo's field (compared with the field as chosen).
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
# The Options page through the menu bar; its rectangle in D_RECT.
options_page() {
  j_move 640 700
  d_menu v d s
  d_dialog '^Project Options'
  j_move 640 900
  sleep 0.3
}
# field GRAB "x y w h" NAME: the field's inside of a grab of the dialog
# found last, kept as NAME.png.
field() {
  local dx dy x y w h
  read -r dx dy _ _ <<<"$D_RECT"
  read -r x y w h <<<"$2"
  convert "$J_GRABS/$1.png" -crop "${w}x${h}+$((dx + x))+$((dy + y))" +repage "$J_GRABS/$3.png"
}
fields_differ() { compare -metric AE "$J_GRABS/$1.png" "$J_GRABS/$2.png" null: 2>&1 | awk '{print int($1)}' || true; }
# shows GRAB REFERENCE WHAT: grabs until the combo's field is the
# reference's (a loaded machine redraws late), else fails.
shows() {
  local i d=0
  for i in $(seq $((J_WAIT * 2))); do
    j_grab "$1"
    field "$1" "$COMBO_FIELD" "$1-field"
    d=$(fields_differ "$1-field" "$2")
    [ "$d" -eq 0 ] && return 0
    sleep 0.5
  done
  j_fail "$3 ($d pixels differ from the field as chosen)"
}

options_page
j_grab opened
field opened "$COMBO_FIELD" one-beat
# The list dropped with the mouse, its first entry clicked.
d_click $COMBO_ARROW
sleep 0.5
j_grab dropped
d_click $FIRST_ENTRY
j_move 640 900
sleep 0.5
j_grab chosen
field chosen "$COMBO_FIELD" four-bars
[ "$(fields_differ one-beat four-bars)" -gt 20 ] || j_fail "the partitions combo shows the same after \"4 bars\" was chosen"
d_click 440 407
j_wait_no_window '^Project Options' || j_fail "OK left the Options page open"
sleep 0.5

# File > Save names the new arrangement's file.
j_open_menu f
j_key s
j_wait_window '^Save' || j_fail "File > Save asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "File > Save wrote no $vip"
sleep 1
# The arrangement file is RIFF: the "PROI" record (inside the lists) holds
# the partitions at 48 of its body and the snap flags at 50, 16-bit
# little-endian.
grid=$(python3 - "$vip" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
def walk(start, end):
    at = start
    while at + 8 <= end:
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = at + 8
        if cid in (b"RIFF", b"LIST"):
            found = walk(body + 4, min(end, body + size))
            if found: return found
        elif cid == b"PROI":
            partitions, flags = struct.unpack_from("<hH", data, body + 48)
            return "%d %d" % (partitions, flags & 4)
        at = body + size + (size & 1)
    return None
print(walk(0, len(data)) or "none")
PY
)
j_note "the saved record's partitions and sign bit: $grid"
[ "$grid" = "16 4" ] || j_fail "the saved file holds the partitions and sign bit $grid, not 16 4"

# The Options page again: the project kept "4 bars".
options_page
shows reopened four-bars "the Options page opened again does not show \"4 bars\""
d_click 505 407
j_wait_no_window '^Project Options' || j_fail "Cancel left the Options page open"
sleep 0.5

# And from the saved file after a new start.
j_exit_through_menu
if kill -0 "$J_PID" 2>/dev/null; then j_fail "File > Exit did not end the program (windows: $(j_windows))"; fi
j_start "$vip"
j_wait_window 'partitions' || j_fail "the saved arrangement did not open (windows: $(j_windows))"
sleep 2
options_page
shows loaded four-bars "the Options page of the saved arrangement does not show \"4 bars\""
j_note "took ${SECONDS} s"
j_pass
