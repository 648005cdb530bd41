#!/usr/bin/env bash
# Two sox-made tones on the two tracks of a new arrangement (as j59 makes
# it), seen whole with A. Edit > Tracks > "Track Information..." opens the
# dialog of the second track with its "Record" button raised; a click on
# it leaves it down, and after OK the track's header shows its R button
# lit red, the first track's staying as it was. Opened again, the dialog
# shows "Record" down. Saved with Ctrl+S, the file keeps the arm in the
# second track's record, and the arrangement opened again after File >
# Exit shows the header lit and "Record" down still. A click on "Record"
# there raises it, and after OK the header is as before the arm; saved
# again, the file holds no arm.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
vip=$J_FILES/armed.VIP
# The whole arrangement in view, the pointer away from the headers.
seen_whole() {
  j_move 600 250
  j_key a
  j_settle 0.2 1
  j_move 1100 700
  sleep 0.5
  j_grab "$1"
}
seen_whole before
# The R buttons of the two track headers; armed, one is lit red.
rec1() { echo 48 147 16 14; }
rec2() { echo 48 386 16 14; }
lit() { j_count "$1" $($2) "192,32,32"; }
# Edit > Tracks > the last item, by its place: the track dialog.
# The opened file's dialog starts on the first track: "Next >>" steps it.
track_dialog() {
  j_open_menu e
  j_key s Up Return
  d_dialog '^Track Information for track'
  if [[ "$(j_windows)" != *"Track Information for track 2"* ]]; then
    d_click 149 294
    j_wait_window '^Track Information for track 2' || j_fail "\"Next >>\" showed no dialog of the second track ($(j_windows))"
    d_dialog '^Track Information for track 2'
  fi
  j_move 1100 700
  sleep 0.3
  j_grab "$1"
}
# "Record" at 240,112 dialog units is 366,205 px into the dialog, 70 px
# wide: down, its top edge is dark; raised, light.
record_down() {
  local dx dy
  read -r dx dy _ _ <<<"$D_RECT"
  [ "$(j_count "$1" $((dx + 376)) $((dy + 203)) 50 4 "64,64,64")" -gt 40 ]
}
click_record() {
  d_click 399 214
  j_move 1100 700
  sleep 0.3
  j_grab "$1"
}
# OK, the pointer away, a grab.
track_dialog_ok() {
  d_click 280 355
  j_wait_no_window '^Track Information' || j_fail "OK did not close the track dialog"
  j_move 1100 700
  sleep 0.5
  j_grab "$1"
}
# Whether the saved file's "trci" record of track $1 (from 1) holds the
# arm (the track flags word at 40, bit 0x100, or 0x10000000).
saved_armed() {
  python3 - "$vip" "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
records = []
def walk(at, end):
    while at + 8 <= end:
        kind, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if kind in (b"RIFF", b"LIST"):
            walk(at + 12, at + 8 + size)
        elif kind == b"trci":
            records.append(at + 8)
        at += 8 + size + (size & 1)
walk(0, len(data))
flags = struct.unpack_from("<I", data, records[int(sys.argv[2]) - 1] + 40)[0]
sys.exit(0 if flags & 0x10000100 else 1)
PY
}
save() {
  j_move 500 250
  j_key ctrl+s
  if [ ! -f "$vip" ]; then
    j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
    j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
  fi
  j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
  j_settle 0.2 1
}
[ "$(lit before rec2)" -eq 0 ] || j_fail "the second track's header shows it armed before any click"
track_dialog dialog_unarmed
record_down dialog_unarmed && j_fail "\"Record\" stands down for a track that is not armed"
click_record dialog_clicked
record_down dialog_clicked || j_fail "\"Record\" did not stay down when clicked"
track_dialog_ok armed
[ "$(lit armed rec2)" -gt 80 ] || j_fail "the second track's header does not show it armed ($(lit armed rec2) red pixels)"
[ "$(j_differs before $(rec1) armed)" -lt 3 ] || j_fail "the first track's header changed with the second's arm"
track_dialog dialog_armed
record_down dialog_armed || j_fail "the dialog of an armed track shows \"Record\" raised"
track_dialog_ok armed_again
[ "$(lit armed_again rec2)" -gt 80 ] || j_fail "OK in the dialog of an armed track disarmed it"
save
saved_armed 2 || j_fail "the saved arrangement does not keep the second track armed"
saved_armed 1 && j_fail "the saved arrangement arms the first track too"
j_exit_through_menu || true
kill -0 "$J_PID" 2>/dev/null && j_fail "File > Exit did not end the program (windows: $(j_windows))"
j_start "$vip"
j_wait_window 'armed' || j_fail "the saved arrangement did not open (windows: $(j_windows))"
j_settle 0.3 2
seen_whole reopened
[ "$(lit reopened rec2)" -gt 80 ] || j_fail "the reopened arrangement does not show the second track armed"
[ "$(lit reopened rec1)" -eq 0 ] || j_fail "the reopened arrangement shows the first track armed"
track_dialog dialog_reopened
record_down dialog_reopened || j_fail "the reopened arrangement's dialog shows \"Record\" raised"
click_record dialog_disarmed
record_down dialog_disarmed && j_fail "\"Record\" stayed down when clicked on an armed track"
track_dialog_ok disarmed
[ "$(lit disarmed rec2)" -eq 0 ] || j_fail "the second track's header still shows it armed"
[ "$(j_differs before $(rec2) disarmed)" -lt 3 ] || j_fail "the second track's R button is not as before the arm"
save
saved_armed 2 && j_fail "the arrangement saved after the disarm keeps the track armed"
j_note "took ${SECONDS} s"
j_pass
