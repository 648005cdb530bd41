# Steps shared by the dialog journeys (sourced after lib.sh): a sox-made
# WAV opened from the command line, a range marked by a drag in its lane,
# a command chosen in a menu of the bar by its letters, the project
# exported as a WAV with K (to be read by sox), and Undo checked by an
# export that holds the file's samples again.

# The lane of the file's window: the whole of a file opened from the
# command line spans its 744 pixels from x 7.
D_LANE_X=7
D_LANE_W=744
D_LANE_Y=300

# Opens the file and waits for its waveform.
d_open() {
  j_start "$1"
  j_wait_pixels opened 8 128 740 230 "$J_WAVE_RGB" 5000 || j_fail "the file shows no waveform"
}
# Marks the range from fraction a to fraction b of the file (0..1) by a
# drag in its lane; the pointer then rests on the lane, off the range.
d_mark() {
  local x0 x1
  x0=$(awk -v f="$1" -v x="$D_LANE_X" -v w="$D_LANE_W" 'BEGIN {printf "%d", x + f * w}')
  x1=$(awk -v f="$2" -v x="$D_LANE_X" -v w="$D_LANE_W" 'BEGIN {printf "%d", x + f * w}')
  j_drag "$x0" "$D_LANE_Y" "$x1" "$D_LANE_Y"
  j_move 700 200
}
# Opens the menu of the bar with Alt+letter and chooses by the keys given
# (item letters, Down, Return).
d_menu() {
  local letter=$1
  shift
  j_open_menu "$letter"
  j_key "$@"
}
# Waits for a dialog window by its caption; "x y w h" in D_RECT.
d_dialog() {
  j_wait_window "$1" || j_fail "no window \"$1\" opened (windows: $(j_windows))"
  sleep 0.5
  # A window centred over its owner may still be moving into place on a
  # loaded machine: its place is taken once two looks agree.
  local seen="" i
  D_RECT=$(j_window_rect "$1")
  for i in $(seq 20); do
    [ "$D_RECT" = "$seen" ] && break
    seen=$D_RECT
    sleep 0.25
    D_RECT=$(j_window_rect "$1")
  done
}
# A click at x, y inside the window found last by d_dialog.
d_click() {
  local dx dy
  read -r dx dy _ _ <<<"$D_RECT"
  j_click $((dx + $1)) $((dy + $2))
}
# A click into an edit field at x, y of the dialog, its text replaced by
# the one given, then Tab so that the dialog reads it.
d_field() {
  d_click "$1" "$2"
  xdotool key ctrl+a
  j_type "$3"
  j_key Tab
}
# Exports the project with K into the file named; waits until it is there.
# It asks for the name in "Export project...".
d_export() {
  rm -f "$1"
  j_move 400 300
  j_key k
  local caption='^Export project'
  j_wait_window "$caption" || j_fail "K asked for no file name (windows: $(j_windows))"
  sleep 0.3
  j_type_file_name "$(j_window_rect "$caption")" "$1"
  j_wait_file "$1" || j_fail "K wrote no file $1"
  j_wait_no_window "$caption" || j_fail "the file dialog stayed"
  sleep 0.3
}
# Clicks row y (pixels from the popup's top) of the open popup menu.
d_menu_row() {
  local px py
  read -r px py _ _ <<<"$(j_popup_rect)"
  [ -n "$px" ] || j_fail "no menu is open"
  j_click $((px + 80)) $((py + $1))
}
# The samples of a WAV (no header) as an md5 sum.
d_samples_md5() { sox "$1" -t raw - | md5sum | awk '{print $1}'; }
# Ctrl+Z, then an export whose samples and format must be the file's.
d_undo_check() {
  local original=$1
  j_move 400 300
  j_key ctrl+z
  sleep 0.5
  d_export "$J_FILES/undone.wav"
  [ "$(j_rate "$J_FILES/undone.wav")" = "$(j_rate "$original")" ] || j_fail "after Undo the rate is $(j_rate "$J_FILES/undone.wav")"
  [ "$(d_samples_md5 "$J_FILES/undone.wav")" = "$(d_samples_md5 "$original")" ] ||
    j_fail "after Undo the export differs from the file (RMS $(j_diff_rms "$J_FILES/undone.wav" "$original"))"
}
# Peak (dBFS) and RMS (dB) of seconds a..b of a file, optionally after a
# sox effect chain (a band filter to look at one tone).
d_peak_db() {
  local file=$1 a=$2 b=$3
  shift 3
  sox "$file" -n trim "$a" "=$b" "$@" stat 2>&1 | awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3}
    END {p = (m > n ? m : n); if (p <= 0) print -999; else printf "%.3f\n", 20 * log(p) / log(10)}'
}
d_rms_db() {
  local file=$1 a=$2 b=$3
  shift 3
  sox "$file" -n trim "$a" "=$b" "$@" stat 2>&1 | awk '/RMS +amplitude/ {r = $3}
    END {if (r <= 0) print -999; else printf "%.3f\n", 20 * log(r) / log(10)}'
}
# A - B in dB, and a >= test.
d_sub() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f\n", a - b}'; }
d_ge() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a >= b)}'; }
# The dominant frequency (Hz) of seconds a..b of the left channel: its
# upward zero crossings per second.
d_freq() {
  sox "$1" -t dat - trim "$2" "=$3" remix 1 2>/dev/null | awk -v d="$(awk -v a="$2" -v b="$3" 'BEGIN {print b - a}')" '
    /^;/ {next} {if (n++ && prev < 0 && $2 >= 0) c++; prev = $2} END {printf "%.3f\n", c / d}'
}

# File > New project: an empty arrangement of two tracks.
d_new_arrangement() {
  j_open_menu f
  j_key n
  j_wait_window '^restorix - Project' || j_fail "File > New project made no arrangement (windows: $(j_windows))"
  sleep 0.5
}
# Window > Mixer, with the mouse: the console opens; its frame's rectangle
# in mx my mw mh.
d_open_mixer() {
  j_click 640 39
  j_wait_popup || j_fail "the Window menu did not open"
  j_click 641 229
  j_wait_window '^Mixer$' || j_fail "Window > Mixer opened no mixer (windows: $(j_windows))"
  sleep 0.8
  read -r mx my mw mh <<<"$(j_window_rect '^Mixer$')"
  j_note "mixer at $mx $my $mw $mh"
}
# Ctrl+I imports a file at the start of the range on the range's track; the
# program asks for the kind of project (the first answer, a hard-disk
# project, is taken) and the copy's name (the one offered).
d_import() {
  j_key ctrl+i
  # A key given while the last dialog was still going away can be lost.
  j_wait_window '^Load Audio' 15 || { j_note "Ctrl+I again"; j_key ctrl+i; }
  j_file_dialog '^Load Audio' "$1" || j_fail "Ctrl+I showed no open dialog or it stayed"
  d_dialog '^restorix$'
  d_click 50 72
  # A click the question was not yet ready for is given again.
  if ! j_wait_no_window '^restorix$' 5; then
    d_dialog '^restorix$'
    d_click 50 72
    j_wait_no_window '^restorix$' || j_fail "the question for the project kind stayed"
  fi
  j_wait_window '^Format conversion' || j_fail "no name asked for the copy (windows: $(j_windows))"
  j_answer '^Format conversion' Return || j_fail "the copy's name dialog stayed"
  sleep 1
}
# Edit > Mouse mode > Field mode, and a range dragged in the second track's
# lane of a new arrangement from its start: the next import goes there.
d_range_on_second_track() {
  j_click 111 39
  j_wait_popup || j_fail "the Edit menu did not open"
  j_click 130 491
  sleep 0.4
  j_click 374 635
  j_drag 128 480 400 480
}
# The two mono tones of the mixer journeys, made by sox: ten seconds at a
# quarter of full scale of 1 kHz in low.wav and of 3 kHz in high.wav.
d_two_tones() {
  sox -n -r 44100 -c 1 -b 16 "$J_FILES/low.wav" synth 10 sine 1000 vol 0.25
  sox -n -r 44100 -c 1 -b 16 "$J_FILES/high.wav" synth 10 sine 3000 vol 0.25
}
# File > New project, low.wav imported on track 1 and, after a range
# dragged in its lane, high.wav on track 2.
d_two_tone_arrangement() {
  d_new_arrangement
  j_move 500 250
  d_import "$J_FILES/low.wav"
  d_range_on_second_track
  d_import "$J_FILES/high.wav"
}
# Ctrl+S names the new arrangement's file `$1`, File > Exit ends the
# program, and restorix starts again on the file: its window (caption
# matching `$2`) is open.
d_save_exit_reopen() {
  j_move 500 250
  j_key ctrl+s
  j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
  j_file_dialog '^Save' "$1" || j_fail "the save dialog stayed"
  j_wait_file "$1" || j_fail "Ctrl+S wrote no $1"
  sleep 1
  j_exit_through_menu
  if kill -0 "$J_PID" 2>/dev/null; then
    j_grab exiting
    j_fail "File > Exit did not end the program (windows: $(j_windows))"
  fi
  j_start "$1"
  j_wait_window "$2" || j_fail "the saved arrangement did not open (windows: $(j_windows))"
  sleep 2
}
# The arrangement window clicked (the console may have the keys) and its
# mix exported with K as "$J_FILES/$1.wav".
d_export_arrangement() {
  j_click 1000 480
  d_export "$J_FILES/$1.wav"
}
# A new arrangement holding the file `$1` on its first track, all of it in
# view (A) and the object selected by a click.
d_arrangement_of() {
  d_new_arrangement
  j_move 500 250
  d_import "$1"
  j_move 500 250
  j_key a
  sleep 0.5
}
# Edit > Objects > Takes, and the item of row y (of the screen) of that
# list: the pointer goes along the Takes row into it. The screen before
# the click is grabbed as `$2`.
d_takes_item() {
  j_open_menu e
  j_key b
  sleep 0.3
  j_move 396 993
  sleep 0.6
  j_move 640 993
  j_move 690 "$1"
  sleep 0.3
  j_grab "$2"
  j_click 690 "$1"
  j_wait_no_popup || j_fail "the Takes list stayed open"
  sleep 0.5
}
# Edit > Objects > "Move to a position...": `$1` ms typed, OK.
d_move_objects_to_ms() {
  j_open_menu e
  j_key b
  sleep 0.3
  j_click 394 795
  d_dialog '^Shift objects to'
  d_field 143 60 "$1"
  d_click 249 101
  j_wait_no_window '^Shift objects to' || j_fail "OK did not close the move-to dialog"
  sleep 0.5
}
# Record > Record... by the menu's keys, the device list's last entry (the
# file input) chosen, and with `$1` a timed length typed: the window's
# rectangle in D_RECT.
d_record_window_file_input() {
  j_open_menu c
  j_key r
  j_wait_window '^Record$' || j_fail "Record > Record... opened no record window (windows: $(j_windows))"
  D_RECT=$(j_window_rect '^Record$')
  local x y
  read -r x y _ _ <<<"$D_RECT"
  j_grab opened
  j_click $((x + 173)) $((y + 220))
  j_key End Return
  sleep 0.5
  if [ -n "${1:-}" ]; then
    j_click $((x + 23)) $((y + 377))
    j_click $((x + 188)) $((y + 377))
    xdotool key ctrl+a
    j_type "$1"
    j_key Tab
  fi
}
# The RMS of seconds a..b of an export; "on" a tone is there, "off" none.
rms() { d_rms_db "$1" "$2" "$3"; }
on() { d_ge "$(rms "$@")" -12; }
off() { d_ge -60 "$(rms "$@")"; }
# Edit > Objects > "Copy several times..." on the selected objects: `$1`
# copies, with `ungrouped` the group check cleared, OK.
d_copy_several() {
  j_open_menu e
  j_key b
  sleep 0.3
  j_click 396 654
  d_dialog '^Objects multiple Copy'
  d_field 152 184 "$1"
  [ "${2:-}" = ungrouped ] && d_click 202 183
  d_click 248 231
  j_wait_no_window '^Objects multiple Copy' || j_fail "OK did not close the repeated copy"
  sleep 0.5
}
# Window > Surround > the item at screen height $1 (345 "Surround mode",
# 326 "Surround Editor"), with the mouse.
d_window_surround_item() {
  j_click 640 39
  # Right after a dialog closed the first click may only bring the frame
  # forward.
  j_wait_popup 3 || j_click 640 39
  j_wait_popup || j_fail "the Window menu did not open"
  j_click 650 324
  sleep 0.6
  j_click 850 "$1"
  sleep 0.5
}

# Restoration > Effect section > Open mastering effects rack..., then EDIT
# of its sound-clone module: "FFT Filter Realtime" is open. Leaves the
# rack's corner in RACK_X RACK_Y.
d_fft_filter_realtime() {
  j_open_menu r
  j_key t
  j_key Down Return
  j_wait_window '^Effect rack' || j_fail "the menu opened no rack (windows: $(j_windows))"
  sleep 1
  read -r RACK_X RACK_Y _ _ <<<"$(j_window_rect '^Effect rack')"
  j_click $((RACK_X + 90)) $((RACK_Y + 481))
  j_wait_window '^FFT Filter Realtime' || j_fail "EDIT opened no FFT filter (windows: $(j_windows))"
  sleep 1
}
