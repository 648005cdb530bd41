#!/usr/bin/env bash
# View > Display > "Raster- und Gitter-Einstellungen..." opens the project's
# Options page. Its time signature is held to its bounds as a user leaves
# a field: 100 beats per bar typed and Tab pressed shows 64, a beat unit of
# 32 shows 16 (each compared with the field showing 64 and 16 as typed,
# after 5 and 3 typed in between).
# After OK, File > Save writes the arrangement; its "PROI" record holds 64
# beats per bar and a beat unit of 16 (read with python). The Options page
# opened again, and once more after File > Exit and a start on the saved
# file, shows 64 and 16.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
vip=$J_FILES/signature.VIP
j_start
d_new_arrangement

# The white insides of the two fields, from the dialog's top left corner.
NUM_FIELD="199 160 58 17"
DEN_FIELD="199 189 58 17"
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
# How many pixels two kept field insides differ in.
fields_differ() { compare -metric AE "$J_GRABS/$1.png" "$J_GRABS/$2.png" null: 2>&1 | awk '{print int($1)}' || true; }
# type_into "x y w h" TEXT: the field clicked, its text replaced, Tab.
type_into() {
  local x y w h
  read -r x y w h <<<"$1"
  d_field $((x + w / 2)) $((y + h / 2)) "$2"
  j_move 640 900
  sleep 0.5
}
# shows GRAB FIELD REFERENCE WHAT: grabs until the field's inside is the
# reference's (a loaded machine redraws late), else fails.
shows() {
  local i d=0
  for i in $(seq $((J_WAIT * 2))); do
    j_grab "$1"
    field "$1" "$2" "$1-field"
    d=$(fields_differ "$1-field" "$3")
    [ "$d" -eq 0 ] && return 0
    sleep 0.5
  done
  j_fail "$4 ($d pixels differ from the field showing it typed)"
}

options_page
j_grab opened
field opened "$NUM_FIELD" num-four
field opened "$DEN_FIELD" den-four
# The fields as they look with the values typed in range: the references.
type_into "$NUM_FIELD" 64
type_into "$DEN_FIELD" 16
j_grab typed
field typed "$NUM_FIELD" num-64
field typed "$DEN_FIELD" den-16
[ "$(fields_differ num-four num-64)" -gt 20 ] || j_fail "the beats per bar field shows 64 typed as it showed 4"
[ "$(fields_differ den-four den-16)" -gt 20 ] || j_fail "the beat unit field shows 16 typed as it showed 4"
[ "$(fields_differ num-64 den-16)" -gt 20 ] || j_fail "64 and 16 look alike in the fields"
# Other values in range first, so that a field keeping what it held before
# cannot pass for one held to its bound.
type_into "$NUM_FIELD" 5
type_into "$DEN_FIELD" 3
j_grab in-range
field in-range "$NUM_FIELD" num-5
field in-range "$DEN_FIELD" den-3
[ "$(fields_differ num-5 num-64)" -gt 20 ] || j_fail "the beats per bar field shows 5 typed as it showed 64"
[ "$(fields_differ den-3 den-16)" -gt 20 ] || j_fail "the beat unit field shows 3 typed as it showed 16"
# Past the bounds: each field shows its bound once the focus leaves it.
type_into "$NUM_FIELD" 100
shows num-left "$NUM_FIELD" num-64 "100 beats per bar, Tab: the field does not show 64"
type_into "$DEN_FIELD" 32
shows den-left "$DEN_FIELD" den-16 "a beat unit of 32, Tab: the field does not show 16"
d_click 440 407
j_wait_no_window '^Project Options' || j_fail "OK left the Options page open"
j_settle 0.1

# File > Save names the new arrangement's file.
j_open_menu f
j_key s
j_wait_window '^Save' || j_fail "File > Save asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "File > Save wrote no $vip"
j_settle 0.2
# The arrangement file is RIFF: the "PROI" record (inside the lists) holds
# beats per bar at 24 and the beat unit at 28 of its body, 32-bit
# little-endian.
signature=$(python3 - "$vip" <<'EOF'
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
            return "%d %d" % struct.unpack_from("<ii", data, body + 24)
        at = body + size + (size & 1)
    return None
print(walk(0, len(data)) or "none")
EOF
)
j_note "the saved record's signature: $signature"
[ "$signature" = "64 16" ] || j_fail "the saved file holds the signature $signature, not 64 16"

# The Options page again: the project kept 64 and 16.
options_page
shows reopened-num "$NUM_FIELD" num-64 "the Options page opened again shows no 64 beats per bar"
shows reopened-den "$DEN_FIELD" den-16 "the Options page opened again shows no beat unit of 16"
d_click 505 407
j_wait_no_window '^Project Options' || j_fail "Cancel left the Options page open"
j_settle 0.1

# And from the saved file after a new start.
j_exit_through_menu
if kill -0 "$J_PID" 2>/dev/null; then j_fail "File > Exit did not end the program (windows: $(j_windows))"; fi
j_start "$vip"
j_wait_window 'signature' || j_fail "the saved arrangement did not open (windows: $(j_windows))"
j_settle 0.3
options_page
shows loaded-num "$NUM_FIELD" num-64 "the Options page of the saved arrangement shows no 64 beats per bar"
shows loaded-den "$DEN_FIELD" den-16 "the Options page of the saved arrangement shows no beat unit of 16"
j_note "took ${SECONDS} s"
j_pass
