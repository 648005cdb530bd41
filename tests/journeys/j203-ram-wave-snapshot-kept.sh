#!/usr/bin/env bash
# A RAM wave project keeps its window's snapshots in its file. With audio
# files opening as wave projects and the start's empty arrangement closed,
# File > Import > Import sample brings a sox-made WAV in; asked which
# project type, the user takes the RAM wave project. A range is dragged in
# the middle of the lane, View > Range as section zooms to it, View >
# Snapshots > Store track state 1 keeps that view, A zooms out to the whole
# file. Ctrl+S saves it under a name typed into the save dialog, File >
# Close project closes it, File > Import > RAM wave project opens the
# saved file again: it shows the whole file until View > Snapshots > Track
# state 1 brings the stored section back, its ruler the same pixels as
# when it was stored and its waveform the same shape. The saved file holds
# the snapshot: a "stve" record of pane 0, slot 0 marked used, its section
# that of the range dragged, and no other slot used.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
kept=$J_FILES/kept.rap
# A fading tone: every section of it shows a waveform of its own height.
sox -n -r 44100 -c 1 -b 16 "$tone" synth 4 sine 300 vol 0.6 fade t 0 4 4
frames=$(j_frames "$tone")
j_ini_set "$RESTORIX_HOME/restorix.ini" Factors Flags3 1073741824

# The wave window's ruler (its section's read-out) and the lane under it.
RULER="10 104 810 18"
LANE="20 140 900 400"
RANGE_WAVE_RGB=126,127,0
# The pixels of one colour in the lane of a grab as a black and white
# image, so a waveform drawn in the range's colour and one drawn in the
# plain colour compare by their shape.
shape() {
  read -r x y w h <<<"$LANE"
  convert "$J_GRABS/$1.png" -crop "${w}x${h}+$x+$y" +repage -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" \
    "$J_GRABS/$3.png"
}
shape_differs() { compare -metric AE "$J_GRABS/$1.png" "$J_GRABS/$2.png" null: 2>&1 | awk '{print int($1)}' || true; }
# Chooses an item of View > Snapshots by its place (Down presses from the
# first item).
snapshot_item() {
  j_open_menu v
  j_key p
  local downs=() i
  for ((i = 0; i < $1; i++)); do downs+=(Down); done
  j_key "${downs[@]}" Return
  j_wait_no_popup || j_fail "the Snapshots menu stayed open"
  j_settle 0.1 0.5
}

j_start
# The empty arrangement of the start would take the sample as an object.
j_open_menu f
j_key c
j_wait_window '^restorix$' || j_fail "File > Close project left $(j_windows)"
j_open_menu f
j_key i
j_key Down Down Down Return
j_file_dialog '^Load Audio file' "$tone" || j_fail "Import sample showed no open dialog ($(j_windows))"
j_wait_dialog || j_fail "no question of the project type ($(j_windows))"
# "Which project type?": the hard-disk project first, the RAM project second;
# Tab takes the focus to it and Space presses it.
j_grab project-type
j_key Tab space
j_wait_window 'restorix - tone\.rap$' || j_fail "no RAM wave project tone.rap opened ($(j_windows))"
j_wait_pixels opened $LANE "$J_WAVE_RGB" 20000 || j_fail "the RAM wave project shows no waveform"

# From about 40 % to 62 % of the lane: a range, then the section.
j_drag 400 400 600 400
j_open_menu v
j_key r
j_wait_no_popup || j_fail "the View menu stayed open"
j_wait_pixels stored $LANE "$RANGE_WAVE_RGB" 20000 || j_fail "Range as section shows no zoomed range"
sleep 0.5
j_grab stored
snapshot_item 0
j_move 500 400
j_key a
j_wait_differs stored $RULER zoomed-out more 500 >/dev/null || j_fail "A did not zoom out to the whole file"
j_grab zoomed-out
shape stored "$RANGE_WAVE_RGB" stored-shape
shape zoomed-out "$J_WAVE_RGB" whole-shape
whole=$(shape_differs stored-shape whole-shape)
[ "$whole" -gt 5000 ] || j_fail "the whole file's waveform looks like the section's ($whole pixels differ)"

j_key ctrl+s
j_file_dialog '^Save project as' "$kept" || j_fail "Ctrl+S showed no save dialog ($(j_windows))"
j_wait_file "$kept" || j_fail "Ctrl+S wrote no kept.rap ($(ls "$J_FILES" | tr '\n' ' '))"
j_wait_window 'restorix - kept\.rap$' || j_fail "after the save the caption names no kept.rap ($(j_windows))"
j_open_menu f
j_key c
j_wait_window '^restorix$' || j_fail "File > Close project left $(j_windows)"
[ -n "$(j_wait_dialog 2 && echo asked)" ] && j_fail "closing the saved project asked something ($(j_windows))"

# What the file holds: the "stve" records (pane, slot, two value words, the
# section's start and end, the used flag ...), read by their bytes.
read -r start end others < <(python3 - "$kept" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
slot0, others, at = None, 0, data.find(b"stve")
while at >= 0 and at + 8 + 28 <= len(data):
    pane, slot, _, _, first, last, used = struct.unpack_from("<7i", data, at + 8)
    if pane == 0 and slot == 0 and used:
        slot0 = (first, last)
    elif used:
        others += 1
    at = data.find(b"stve", at + 4)
print(*(slot0 or (-1, -1)), others)
EOF
) || j_fail "kept.rap could not be read"
[ "$start" -ge 0 ] || j_fail "kept.rap holds no used snapshot of slot 1"
# The range dragged from x 400 to 600 of the lane that spans the file.
lo=$((frames * 35 / 100)) hi=$((frames * 67 / 100))
[ "$start" -gt "$lo" ] && [ "$end" -lt "$hi" ] && [ $((end - start)) -gt $((frames / 6)) ] ||
  j_fail "the stored section is $start..$end of $frames frames, not the range dragged"
[ "$others" = 0 ] || j_fail "kept.rap holds $others more used snapshot records"

j_open_menu f
j_key i
j_key Return
j_file_dialog '^Open$' "$kept" || j_fail "Import > RAM wave project showed no open dialog ($(j_windows))"
j_wait_window 'restorix - kept\.rap$' || j_fail "kept.rap did not open again ($(j_windows))"
j_wait_pixels reopened $LANE "$J_WAVE_RGB" 20000 || j_fail "the reopened project shows no waveform"
sleep 0.5
j_grab reopened
[ "$(j_differs zoomed-out $RULER reopened)" -lt 50 ] || j_fail "the reopened project does not show the whole file"
snapshot_item 4
d=$(j_wait_differs stored $RULER restored less 20) ||
  j_fail "Track state 1 did not bring the stored section back ($d ruler pixels differ)"
shape restored "$J_WAVE_RGB" restored-shape
d=$(shape_differs stored-shape restored-shape)
[ "$d" -lt 200 ] || j_fail "the restored section's waveform is not the stored one ($d pixels differ)"
j_note "took ${SECONDS} s; section $start..$end of $frames frames"
j_pass "a RAM wave project's snapshot saved in its file and restored after reopening"
