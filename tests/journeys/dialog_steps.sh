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
  j_settle 0.1 0.5
  # A window centred over its owner may still be moving into place on a
  # loaded machine: its place is taken once two looks agree.
  # (A window mapped again is missing from a look: two empty looks are no
  # place.)
  local seen="" i
  D_RECT=$(j_window_rect "$1")
  for i in $(seq 20); do
    [ -n "$D_RECT" ] && [ "$D_RECT" = "$seen" ] && break
    seen=$D_RECT
    sleep 0.25
    D_RECT=$(j_window_rect "$1")
  done
  [ -n "$D_RECT" ] || j_fail "the window \"$1\" has no place on the screen (windows: $(j_windows))"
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
  local caption='^Export project'
  d_export_name "$1"
  j_wait_file "$1" || j_fail "K wrote no file $1"
  j_wait_no_window "$caption" || j_fail "the file dialog stayed"
  j_settle 0.1 0.3
}
# K, and the path `$1` typed into the export's dialog with Return; what the
# program does then is the caller's to see (`$2` names the step in failures).
d_export_name() {
  local caption='^Export project'
  j_move 400 300
  j_key k
  # On a loaded machine a K pressed while an import still finished its work
  # was lost; pressed again, it lands in the dialog's name field at worst,
  # which the name typed next replaces.
  if ! j_wait_window "$caption" 15; then
    j_note "K showed no dialog within 15 s: pressed again"
    j_key k
    j_wait_window "$caption" || j_fail "${2:-export}: K asked for no file name ($(j_windows))"
  fi
  j_settle 0.1 0.3
  j_type_file_name "$(j_window_rect "$caption")" "$1"
}
# The SMPTE generator's new project: the file dialog answered with `$1`,
# the question which rate the arrangement plays at answered with Return,
# and its object waited for at the arrangement's start (the grab
# "before" taken first, "inserted" after). `$2` names what closed the
# generator, for failures.
d_smpte_new_project() {
  j_file_dialog '^File name for new project' "$1" || j_fail "$2 asked for no file name (windows: $(j_windows))"
  j_wait_dialog || j_fail "no question about the rates"
  local qx qy qw qh d
  read -r qx qy qw qh <<<"$J_DIALOG"
  j_move $((qx + qw / 2)) $((qy + qh / 2))
  j_key Return
  j_wait_no_dialog || j_fail "the rate question stayed"
  d=$(j_wait_differs before 126 128 10 170 inserted more 100) || j_fail "no object shows at the arrangement's start ($d pixels changed)"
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
  j_settle 0.1 0.5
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
  j_wait_window "^$J_POPUP_NAME - Project" || j_fail "File > New project made no arrangement (windows: $(j_windows))"
  j_settle 0.1 0.5
}
# Window > Mixer, with the mouse: the console opens; its frame's rectangle
# in mx my mw mh.
d_open_mixer() {
  j_click 640 39
  j_wait_popup || j_fail "the Window menu did not open"
  j_click 641 229
  j_wait_window '^Mixer$' || j_fail "Window > Mixer opened no mixer (windows: $(j_windows))"
  j_settle 0.1 0.8
  # The console can be between its first showing and its sized one for a
  # moment on a loaded machine: its rectangle is read once it is there.
  local i
  for i in $(seq 50); do
    read -r mx my mw mh <<<"$(j_window_rect '^Mixer$')"
    [ -n "$mw" ] && break
    sleep 0.2
  done
  [ -n "$mw" ] || j_fail "the mixer's window has no rectangle (windows: $(j_windows))"
  # The strip columns' width: the console holds the columns its strips
  # fill, between the 40-pixel head and the 200-pixel master and 95-pixel
  # tail, inside 8 pixels of frame.
  mstrips=$((mw - 8 - 335))
  j_note "mixer at $mx $my $mw $mh"
}

# melodrom, built beside restorix on the same shell. d_start_melodrom ARGS
# starts it (settings of its own below the journey's RESTORIX_HOME, the tools
# window closed as j_fresh_home leaves restorix's) and waits for its main
# window; its process in M_PID, ended with the journey. Its menus are
# looked for by its name from then on (d_as_restorix turns back).
D_MELODROM=$(cd "$(dirname "$J_PROGRAM")/.." && pwd)/melodrom/melodrom
M_PID=
d_melodrom_cleanup() {
  if [ -n "$M_PID" ]; then kill "$M_PID" 2>/dev/null || true; wait "$M_PID" 2>/dev/null || true; fi
  j_cleanup
}
d_start_melodrom() {
  [ -x "$D_MELODROM" ] || j_fail "no melodrom beside restorix ($D_MELODROM)"
  [ -f "$RESTORIX_HOME/melodrom/melodrom.ini" ] || d_melodrom_settings_without_tools
  trap d_melodrom_cleanup EXIT
  "$D_MELODROM" "$@" >"$J_GRABS/melodrom.log" 2>&1 &
  M_PID=$!
  # With no restorix of the journey's own running (none started, or it or
  # an earlier melodrom has ended), the waits after each key and click
  # watch melodrom, which handles them.
  if [ -z "$J_PID" ] || ! kill -0 "$J_PID" 2>/dev/null; then J_PID=$M_PID; fi
  d_as_melodrom
  j_wait_window '^melodrom' || j_fail "melodrom showed no main window ($(tail -3 "$J_GRABS/melodrom.log"))"
  d_settle_melodrom 0.2 1
}
d_as_melodrom() { J_POPUP_NAME=melodrom; }
# Waits as j_settle does, watching melodrom (a melodrom that restorix
# started handles the input while J_PID is restorix).
d_settle_melodrom() { local J_PID=${M_PID:-$J_PID}; j_settle "$@"; }
d_as_restorix() { J_POPUP_NAME=restorix; }
# Waits for a melodrom that restorix (J_PID) started: its process, a child
# of that restorix, in M_PID.
d_wait_melodrom_started() {
  d_as_melodrom
  j_wait_window '^melodrom' || j_fail "no melodrom window came up (windows: $(j_windows))"
  M_PID=$(pgrep -P "$J_PID" melodrom | head -1 || true)
  [ -n "$M_PID" ] && trap d_melodrom_cleanup EXIT
  d_settle_melodrom 0.2 1
}
# melodrom's settings as a start without the tools window (before restorix
# starts it).
d_melodrom_settings_without_tools() {
  mkdir -p "$RESTORIX_HOME/melodrom"
  printf '[Factors]\r\nToolsFlags=0\r\n' >"$RESTORIX_HOME/melodrom/melodrom.ini"
}
# The program started on a new arrangement with a sox-made 1 kHz tone at
# -12 dBFS imported and exported once as it is: level_plain holds its
# level (above -30 dB); d_export_over_plain NAME DB WHAT exports it again
# (its window clicked first) as NAME and fails with WHAT unless it is DB
# over the plain one.
d_tone_arrangement_exported() {
  sox -n -r 44100 -c 1 -b 16 "$J_FILES/tone.wav" synth 6 sine 1000 vol 0.25
  j_start
  d_new_arrangement
  j_move 500 250
  d_import "$J_FILES/tone.wav"
  plain=$J_FILES/plain.wav
  j_click 500 480
  d_export "$plain"
  level_plain=$(d_rms_db "$plain" 1 5)
  j_note "plain export: $level_plain dB"
  d_ge "$level_plain" -30 || j_fail "the export holds no tone ($level_plain dB)"
}
d_export_over_plain() {
  local file=$J_FILES/$1.wav level over
  j_click 500 480
  d_export "$file"
  level=$(d_rms_db "$file" 1 5)
  over=$(d_sub "$level" "$level_plain")
  j_note "$1: $level dB"
  j_near "$over" "$2" 0.05 || j_fail "$3: the export is $over dB over the tone, not $2"
}
# In the open console (strip origin ox oy, mstrips): the tail's "Reset FX"
# (its 28th button) clicked and its question answered "Continue", then
# Ctrl+Z and Ctrl+Y in the arrangement; after each the screen is grabbed as
# "reset", "undone" and "redone" and `$1` is called with that name.
d_reset_fx_undo_redo() {
  j_click $((ox + mstrips + 200 + 34)) $((oy + 4 + 27 * 16 + 7))
  d_dialog '^restorix$'
  j_grab question
  d_click 73 109
  # No window of that name stays: neither the question nor a menu (a
  # click of before still in the console's selection popped one up).
  j_wait_no_window '^restorix$' || j_fail "the reset question or a menu stayed (windows: $(j_windows))"
  j_settle 0.2 0.8
  j_grab reset
  "$1" reset
  local key
  for key in z:undone y:redone; do
    j_click 1000 480
    j_key "ctrl+${key%%:*}"
    j_settle 0.2 1.5
    j_grab "${key#*:}"
    "$1" "${key#*:}"
  done
}
# The console (d_open_mixer) with track 1's strip at ox oy: the slot
# menu button (49, 292 from there) inserts the first plug-in of the user's
# folder into track 1's first plug-in slot by the keys.
d_mixer_plugin_inserted() {
  d_open_mixer
  ox=$((mx + 3 + 40)) oy=$((my + 23))
  d_plugin_from_slot_menu
}
# In the open mixer (strip origin ox, oy), the test plug-in from track 1's
# slot menu button, or from the slot menu button at x y (`$1` `$2`).
d_plugin_from_slot_menu() {
  j_click "${1:-$((ox + 49))}" "${2:-$((oy + 292))}"
  j_wait_popup || j_fail "the slot's menu button opened no menu"
  j_settle 0.1 0.3
  j_key Down Down Right
  j_settle 0.1 0.3
  j_key Return
  j_wait_no_popup 2>/dev/null || sleep 1
  j_settle 0.1 0.5
}
# The pixels of the rectangle x y w h (`$2`..`$5`) of the grab `$1` near
# the colour `$6`.
d_near() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fuzz 8% -fill white -opaque "rgb($6)" \
    -fill black +opaque white -format "%[fx:int(w*h*mean)]" info:
}
# A right click on track 1's filled plug-in slot opens the plug-in's window
# captioned "x2 gain - Track 1"; its rectangle in ex ey ew eh.
d_plugin_window() {
  j_click $((ox + 49)) $((oy + 277)) 3
  j_wait_window '^x2 gain - Track 1' ||
    j_fail "a right click on the filled slot opened no plug-in window (windows: $(j_windows))"
  j_settle 0.1 1
  read -r ex ey ew eh <<<"$(j_window_rect '^x2 gain - Track 1')"
  j_note "plug-in window at $ex $ey $ew $eh"
}
# A right click on track 1's empty plug-in slot (the console open at ox oy)
# opens the chain editor "Plug-ins - Track 1"; its rectangle in cx cy cw
# ch, and d_chain_at X Y clicks a place of it from its top left corner.
d_chain_editor() {
  j_click $((ox + 49)) $((oy + 277)) 3
  j_wait_window '^Plug-ins - Track 1' || j_fail "a right click on the empty slot opened no chain editor (windows: $(j_windows))"
  j_settle 0.1 0.8
  read -r cx cy cw ch <<<"$(j_window_rect '^Plug-ins - Track 1')"
  j_note "chain editor at $cx $cy $cw $ch"
}
d_chain_at() { j_click $((cx + $1)) $((cy + $2)); }
# The master's chain editor, opened by a right click on the master's
# plug-in switch (after d_open_mixer: the master group follows the head (40)
# and the strip columns (mstrips)); its place goes to cx cy cw ch.
d_master_chain_editor() {
  master=$((mx + 40 + mstrips))
  caption='^DirectX / VST Plug-Ins Master'
  j_click $((master + 21)) $((my + 34)) 3
  j_wait_window "$caption" ||
    j_fail "a right click on the master's plug-in switch opened no chain editor (windows: $(j_windows))"
  j_settle 0.1 0.8
  read -r cx cy cw ch <<<"$(j_window_rect "$caption")"
  j_note "chain editor at $cx $cy $cw $ch"
}
# OK of a chain editor ($1: its "x y" in the editor), and the editor gone.
d_chain_editor_ok() {
  d_chain_at $1
  j_wait_no_window "$caption" || j_fail "OK left the chain editor open"
  j_settle 0.1 0.5
}
# Ctrl+I imports a file at the start of the range on the range's track; the
# program asks for the kind of project (the first answer, a hard-disk
# project, is taken) and the copy's name (the one offered).
d_import() {
  j_key ctrl+i
  # A key given while the last dialog was still going away can be lost.
  j_wait_window '^Load Audio' 15 || { j_note "Ctrl+I again"; j_key ctrl+i; }
  j_file_dialog '^Load Audio' "$1" || j_fail "Ctrl+I showed no open dialog or it stayed"
  # The question for the project kind is captioned with the program's name.
  d_dialog "^$J_POPUP_NAME\$"
  d_click 50 72
  # A click the question was not yet ready for is given again.
  if ! j_wait_no_window "^$J_POPUP_NAME\$" 5; then
    d_dialog "^$J_POPUP_NAME\$"
    d_click 50 72
    j_wait_no_window "^$J_POPUP_NAME\$" || j_fail "the question for the project kind stayed"
  fi
  j_wait_window '^Format conversion' || j_fail "no name asked for the copy (windows: $(j_windows))"
  j_answer '^Format conversion' Return || j_fail "the copy's name dialog stayed"
  j_settle 0.1 1
}
# Edit > Mouse mode > Field mode, and a range dragged in the second track's
# lane of a new arrangement from its start: the next import goes there.
d_range_on_second_track() {
  j_click 111 39
  j_wait_popup || j_fail "the Edit menu did not open"
  j_click 130 491
  j_settle 0.1 0.4
  j_click 374 635
  j_drag 128 480 400 480
}
# The dry and the wet export of the bursts (files $1 and $2): t0 the time
# the first burst starts, tone_dry/tone_wet the levels of its tone and
# gap_dry/gap_wet those of the silence after it (0.2-0.8 s and 1.05-1.5 s
# from its start).
d_burst_levels() {
  local lead
  lead=$(sox "$1" -t raw - silence 1 1 0.1% | wc -c)
  t0=$(awk -v f="$(j_frames "$1")" -v b="$lead" -v c="$(j_channels "$1")" 'BEGIN {printf "%.3f", (f - b / (2 * c)) / 44100}')
  _at() { awk -v t="$t0" -v d="$1" 'BEGIN {printf "%.3f", t + d}'; }
  tone_dry=$(d_rms_db "$1" "$(_at 0.2)" "$(_at 0.8)") tone_wet=$(d_rms_db "$2" "$(_at 0.2)" "$(_at 0.8)")
  gap_dry=$(d_rms_db "$1" "$(_at 1.05)" "$(_at 1.5)") gap_wet=$(d_rms_db "$2" "$(_at 1.05)" "$(_at 1.5)")
}
# The arrangement exported again (its window clicked first) as wet.wav
# holds a tail in the silence after the first burst, at least 20 dB over
# the dry export $1, which holds the tone and is silent there; else fails
# with "$2 the silence ... stays silent".
d_tail_after_burst() {
  local dry=$1 wet=$J_FILES/wet.wav
  j_click 500 480
  d_export "$wet"
  d_burst_levels "$dry" "$wet"
  j_note "first burst at $t0 s; tone dry $tone_dry wet $tone_wet dB; silence after it dry $gap_dry wet $gap_wet dB"
  d_ge "$tone_dry" -30 || j_fail "the dry export holds no tone ($tone_dry dB)"
  d_ge -80 "$gap_dry" || j_fail "the dry export is not silent after the burst ($gap_dry dB)"
  d_ge "$gap_wet" -65 && d_ge "$(d_sub "$gap_wet" "$gap_dry")" 20 ||
    j_fail "$2 the silence after the burst stays silent ($gap_wet dB, $gap_dry dB before)"
}
# The program started on a new arrangement with a sox-made 10 s 1 kHz tone
# at -12 dBFS (tone.wav) imported at the start of its second track.
d_tone_on_second_track() {
  sox -n -r 44100 -c 1 -b 16 "$J_FILES/tone.wav" synth 10 sine 1000 vol 0.25
  d_on_second_track "$J_FILES/tone.wav"
}
# The same with four 1 s bursts of 1 kHz at -6 dBFS, each followed by 1 s
# of silence (bursts.wav).
d_bursts_on_second_track() {
  sox -n -r 44100 -c 1 -b 16 "$J_FILES/bursts.wav" synth 1 sine 1000 gain -6 pad 0 1 repeat 3
  d_on_second_track "$J_FILES/bursts.wav"
}
d_on_second_track() {
  j_start
  d_new_arrangement
  d_range_on_second_track
  d_import "$1"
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
# d_tone_level NAME BAND: the RMS level in dB of seconds 3 to 9 of the
# export $J_FILES/NAME.wav within BAND (Hz, low-high).
d_tone_level() { d_rms_db "$J_FILES/$1.wav" 3 9 sinc "$2"; }
# d_two_tones_exported [MODULE]: the program started on the two tones
# (d_two_tones) on tracks 1 and 2 of a new arrangement, exported once as
# they are as "plain": low and high hold its 1 kHz and 3 kHz levels, both
# above -30 dB. With MODULE the user's plug-in folder holds that test
# plug-in as "x2 gain" first (d_gain_plugin_folder).
d_two_tones_exported() {
  [ -z "$1" ] || d_gain_plugin_folder "$1" "x2 gain"
  d_two_tones
  j_start
  d_two_tone_arrangement
  d_export_arrangement plain
  low=$(d_tone_level plain 800-1250) high=$(d_tone_level plain 2500-3500)
  d_ge "$low" -30 && d_ge "$high" -30 || j_fail "the first export lacks a tone ($low, $high dB)"
}
# Ctrl+S names the new arrangement's file `$1` and File > Exit ends the
# program.
d_save_exit() {
  j_move 500 250
  j_key ctrl+s
  j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
  j_file_dialog '^Save' "$1" || j_fail "the save dialog stayed"
  j_wait_file "$1" || j_fail "Ctrl+S wrote no $1"
  j_settle 0.1 1
  j_exit_through_menu
  if kill -0 "$J_PID" 2>/dev/null; then
    j_grab exiting
    j_fail "File > Exit did not end the program (windows: $(j_windows))"
  fi
}
# d_save_exit, and restorix starts again on the file: its window (caption
# matching `$2`) is open.
d_save_exit_reopen() {
  d_save_exit "$1"
  j_start "$1"
  j_wait_window "$2" || j_fail "the saved arrangement did not open (windows: $(j_windows))"
  j_settle 0.3 2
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
  j_settle 0.1 0.5
}
# Edit > Objects > Takes, and the item of row y (of the screen) of that
# list: the pointer goes along the Takes row into it. The screen before
# the click is grabbed as `$2`.
d_takes_item() {
  j_open_menu e
  j_key b
  j_settle 0.1 0.3
  j_move 396 993
  j_settle 0.1 0.6
  j_move 640 993
  j_move 690 "$1"
  j_settle 0.1 0.3
  j_grab "$2"
  j_click 690 "$1"
  j_wait_no_popup || j_fail "the Takes list stayed open"
  j_settle 0.1 0.5
}
# Edit > Objects > "Move to a position...": `$1` ms typed, OK.
d_move_objects_to_ms() {
  j_open_menu e
  j_key b
  j_settle 0.1 0.3
  j_click 394 795
  d_dialog '^Shift objects to'
  d_field 143 60 "$1"
  d_click 249 101
  j_wait_no_window '^Shift objects to' || j_fail "OK did not close the move-to dialog"
  j_settle 0.1 0.5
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
  j_settle 0.1 0.5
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
  j_settle 0.1 0.3
  j_click 396 654
  d_dialog '^Objects multiple Copy'
  d_field 152 184 "$1"
  [ "${2:-}" = ungrouped ] && d_click 202 183
  d_click 248 231
  j_wait_no_window '^Objects multiple Copy' || j_fail "OK did not close the repeated copy"
  j_settle 0.1 0.5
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
  j_settle 0.1 0.6
  j_click 850 "$1"
  j_settle 0.1 0.5
}

# Restoration > Effect section > Open mastering effects rack..., then EDIT
# of its sound-clone module: "FFT Filter Realtime" is open. Leaves the
# rack's corner in RACK_X RACK_Y.
d_fft_filter_realtime() {
  j_open_menu r
  j_key t
  j_key Down Return
  j_wait_window '^Effect rack' || j_fail "the menu opened no rack (windows: $(j_windows))"
  j_settle 0.2 1
  read -r RACK_X RACK_Y _ _ <<<"$(j_window_rect '^Effect rack')"
  j_click $((RACK_X + 90)) $((RACK_Y + 481))
  j_wait_window '^FFT Filter Realtime' || j_fail "EDIT opened no FFT filter (windows: $(j_windows))"
  j_settle 0.2 1
}

# A 30-second 440 Hz tone at 0.3 of full scale with a 4 ms click of white
# noise at 6, 11 and 16 s, made by sox as the mono WAV `$1`.
d_clicks_on_tone() {
  sox -n -r 44100 -c 1 -b 16 "$J_FILES/tone.wav" synth 30 sine 440 vol 0.3
  local at
  for at in 6 11 16; do
    sox -R -n -r 44100 -c 1 -b 16 "$J_FILES/click$at.wav" synth 0.004 whitenoise vol 0.6 pad "$at" "$((26 - at))"
  done
  sox -m -v 1 "$J_FILES/tone.wav" -v 1 "$J_FILES/click6.wav" -v 1 "$J_FILES/click11.wav" -v 1 "$J_FILES/click16.wav" "$1"
}
# File > Import > "Import sample into the project..." by the menu's keys
# on the file `$1`, into the start's arrangement: the hard disk project,
# converted into the file name offered.
d_import_sample() {
  j_open_menu f
  j_key i Down Down Down Return
  j_file_dialog '^Load Audio file' "$1" || j_fail "Import sample into the project... asked for no file (windows: $(j_windows))"
  j_settle 0.2 1
  j_key Return
  j_wait_window '^Format conversion' || j_fail "no name was asked for the converted file (windows: $(j_windows))"
  j_settle 0.1 0.5
  j_key Return
  j_wait_no_window '^Format conversion' || j_fail "the conversion's file dialog stayed"
  j_settle 0.2 1
}
# The program started on the tone with clicks (d_clicks_on_tone) made as
# `$1` (in src), imported into the start's arrangement (d_import_sample,
# grabbed as "imported") and exported once as it is as `original`.
d_clicks_on_tone_imported() {
  src=$1
  d_clicks_on_tone "$src"
  j_start
  d_import_sample "$src"
  j_grab imported
  original=$J_FILES/original.wav
  d_export "$original"
}
# A click in the arrangement's first lane puts the cursor on the object
# imported at its start, about 8 seconds in; Ctrl+D opens "Spectral
# cleaning" there. The dialog's rectangle in dx dy dw dh.
d_spectral_cleaning() {
  j_click 140 200
  j_settle 0.1 0.5
  j_key ctrl+d
  d_dialog '^Spectral cleaning'
  read -r dx dy dw dh <<<"$D_RECT"
  j_note "dialog at $D_RECT"
}
# A journey's own X server and settings, the tone with clicks imported
# (d_clicks_on_tone_imported as clicks.wav) and "Spectral cleaning" opened
# on it (d_spectral_cleaning); top and bottom: the rows of 12 and 4 kHz,
# the band the journeys' slices span.
d_cleaning_on_clicks() {
  j_start_x
  j_fresh_home
  d_clicks_on_tone_imported "$J_FILES/clicks.wav"
  d_spectral_cleaning
  top=$(d_plot_y 12000)
  bottom=$(d_plot_y 4000)
}
# The spectral cleaning dialog's plot spans the 20 seconds from x 6 to 926
# of the dialog, 46 pixels a second; 0 Hz lies at its bottom (y 536),
# 22050 Hz at its top (y 50). d_plot_x S: the x of second S; d_plot_y F:
# the y of F Hz.
d_plot_x() { awk -v s="$1" 'BEGIN {printf "%d", 6 + s * 46}'; }
d_plot_y() { awk -v f="$1" 'BEGIN {printf "%d", 536 - f / 22050 * 486}'; }
# d_framed GRAB X Y H: true when the frame of a region or slice, plain
# (100,100,150) or selected (124,130,180), shows in the 5-pixel column at
# x, y of the dialog at dx dy, h high, in the grab.
d_framed() {
  local colour
  for colour in 100,100,150 124,130,180; do
    [ "$(j_count "$1" $((dx + $2)) $((dy + $3)) 5 "$4" "$colour")" -gt 0 ] && return 0
  done
  return 1
}
# d_framed_in_band GRAB X Y H: as d_framed, for a frame under the marked
# range's light band, which lies over the slices: white at alpha 0x50 over
# the plain (149,149,183) or the selected frame (165,169,204).
d_framed_in_band() {
  local colour
  for colour in 149,149,183 165,169,204; do
    [ "$(j_count "$1" $((dx + $2)) $((dy + $3)) 5 "$4" "$colour")" -gt 0 ] && return 0
  done
  return 1
}
# d_slice_button_face GRAB X Y W H: the pixels of the built-in face of the
# spectral cleaning dialog's slice buttons (34,52,70) in the w x h
# rectangle at x, y of the dialog at dx dy, in the grab.
d_slice_button_face() { j_count "$1" $((dx + $2)) $((dy + $3)) "$4" "$5" 34,52,70; }
# The spectral cleaning dialog closed by its button at x `$1` of its
# bottom row (755 Calculate, 821 Cancel), named `$2`.
d_spectral_close() {
  d_click "$1" 559
  j_wait_no_window '^Spectral cleaning' || j_fail "$2 did not close the dialog"
  j_settle 0.1 1
}
# d_export_whole FILE WHEN: the arrangement exported with K as FILE, as
# many frames long as $original (WHEN names the moment in the failure).
d_export_whole() {
  d_export "$1"
  [ "$(j_frames "$1")" = "$(j_frames "$original")" ] ||
    j_fail "$2 the export holds $(j_frames "$1") frames, not $(j_frames "$original")"
}
# Bright pixels of the spectrogram's palette (yellow to red: much red,
# where the quiet background is cyan) in the w x h strip at x, y of the
# dialog at dx dy, in the grab `$1`: d_bright grab x y w h.
d_bright() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$((dx + $2))+$((dy + $3))" +repage -fx "r>0.7?1:0" \
    -format "%[fx:int(w*h*mean)]" info:
}

# A loop of 40 clicks (10 ms of 2 kHz) at 120 BPM, 20 s of stereo, made by
# sox as `$1`.
d_clicks_120_bpm() {
  sox -n -r 44100 -c 2 -b 16 "$J_FILES/click.wav" synth 0.01 sine 2000 vol 0.9 pad 0 0.49
  sox $(for i in $(seq 40); do echo "$J_FILES/click.wav"; done) "$1"
  rm -f "$J_FILES/click.wav"
}
# The file `$1` as the tempo wizard's journeys make it: 40 clicks at 120
# BPM (d_clicks_120_bpm), its samples' sum in `before`, and the wizard
# opened on it (d_tempo_wizard).
d_tempo_wizard_on_clicks() {
  src=$1
  d_clicks_120_bpm "$src"
  before=$(d_samples_md5 "$src")
  d_tempo_wizard "$src"
}
# The wizard on the clicks (d_tempo_wizard_on_clicks) and its Yes: the
# analysis, which then plays them with the metronome.
d_tempo_wizard_analysed() {
  d_tempo_wizard_on_clicks "$1"
  d_click 442 380
  sleep 2
}
# The file `$1` opened and Process > "Tempo wizard..." chosen with the
# mouse: the wizard's rectangle in dx dy dw dh.
d_tempo_wizard() {
  d_open "$1"
  j_open_menu p
  local px py
  read -r px py _ _ <<<"$(j_popup_rect)"
  j_click $((px + 60)) $((py + 406))
  d_dialog '^Tempo and bar wizard'
  read -r dx dy dw dh <<<"$D_RECT"
  j_note "dialog at $D_RECT"
}
# From the wizard's bar start: Next to the manipulations, the check boxes
# of the rows at y `$@` of the dialog ticked ("Bar markers" 279, "Quarter
# markers" 299) and Apply, which closes the wizard.
d_tempo_wizard_apply_markers() {
  d_click 442 442
  j_settle 0.1 1
  j_grab manipulations
  local y
  for y in "$@"; do d_click 27 "$y"; done
  j_grab chosen
  d_click 442 442
  j_wait_no_window '^Tempo and bar wizard' || j_fail "Apply did not close the wizard"
  j_settle 0.1 0.5
  j_grab applied
}
# From the wizard's tempo correction: Next to the bar start, then
# "Quarter markers" applied (d_tempo_wizard_apply_markers).
d_tempo_wizard_quarter_markers() {
  d_click 442 442
  j_settle 0.1 1
  j_grab bar
  d_tempo_wizard_apply_markers 299
}
# Ctrl+S over the file's window (the screen grabbed as `$2`), then the
# markers and tempo of the WAVE file `$1` as "label position" lines in
# $J_FILES/`$3` (a copy beside the grabs).
d_save_read_markers() {
  j_move 400 300
  j_key ctrl+s
  j_settle 0.3 1.5
  j_grab "$2"
  python3 "$(dirname "${BASH_SOURCE[0]}")/wav_markers.py" "$1" >"$J_FILES/$3"
  cp "$J_FILES/$3" "$J_GRABS/"
  j_note "$3: $(head -c 160 "$J_FILES/$3" | tr '\n' ' ')"
}

# Process > Effects > "Apply all real-time effects" by the menu's keys, its
# question answered with a click on Continue.
d_apply_realtime_effects() {
  j_open_menu p
  j_key e
  j_key Up
  j_key Return
  j_wait_window '^restorix$' || j_fail "the apply asked nothing"
  j_settle 0.1 0.3
  local qx qy qw qh
  read -r qx qy qw qh <<<"$(j_window_rect '^restorix$')"
  j_click $((qx + qw * 2 / 5)) $((qy + qh - 28))  # Continue, left of Cancel
  j_wait_no_window '^restorix$' || j_fail "Continue did not close the question"
  j_settle 0.3 1.5
}

# Window > Mixer, and the strips' client origin in ox oy: inside the
# frame's edge and caption, after the 40-pixel head, 60 pixels a strip.
# The console as it opened is grabbed as "console".
# A new arrangement of a sox-made tone (10 s, 1 kHz, stereo) in a fresh
# program, its console opened with d_mixer_strips.
d_tone_console() {
  j_start_x
  j_fresh_home
  src=$J_FILES/tone.wav
  sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 1000
  j_start
  d_arrangement_of "$src"
  d_mixer_strips
}
# The two tones (d_two_tones) on tracks 1 and 2 of a new arrangement in a
# fresh program, its console opened with d_mixer_strips.
d_two_tone_console() {
  j_start_x
  j_fresh_home
  d_two_tones
  j_start
  d_two_tone_arrangement
  d_mixer_strips
}
# View > "Project window skin...": the list of skins, its place in px py pw
# ph, grabbed as "skins". "Default Skin" comes first (the program's own
# folder has its vip.ini), then the skins by name; the rows are 20 pixels
# high.
d_skins_popup() {
  j_open_menu v
  j_key j
  j_settle 0.1 0.5
  j_wait_popup || j_fail "View > Project window skin... lists no skins"
  read -r px py pw ph < <(j_popup_rect)
  j_grab skins
  j_note "skins popup at $px $py ${pw}x$ph"
}
d_mixer_strips() {
  d_open_mixer
  ox=$((mx + 3 + 40)) oy=$((my + 23))
  j_grab console
}
# A knob of the console dragged by the mouse: pressed at x y (`$1` `$2`),
# the pointer led through the offsets "dx dy" that follow, released.
d_knob_drag() {
  local kx=$1 ky=$2 p ox_ oy_
  shift 2
  xdotool mousemove "$kx" "$ky" mousedown 1
  j_settle 0.1 0.2
  for p in "$@"; do
    read -r ox_ oy_ <<<"$p"
    xdotool mousemove $((kx + ox_)) $((ky + oy_))
    j_settle 0.03 0.1
  done
  xdotool mouseup 1
  j_settle 0.15 0.5
}

# The user's record folder `$1`, made and kept in the settings (before
# j_start).
d_record_folder() {
  mkdir -p "$1"
  j_ini_set "$RESTORIX_HOME/restorix.ini" Paths RecordDirectory "$1/"
}
# Record pressed in the record window whose corner is D_RECT's: the first
# take that appears in the folder `$1` is in `take`.
d_record_take() {
  local x y i
  read -r x y _ _ <<<"$D_RECT"
  j_click $((x + 55)) $((y + 46))
  take=
  for i in $(seq $((J_WAIT * 5))); do
    take=$(find "$1" -name '*.wav' | head -n 1)
    [ -n "$take" ] && break
    sleep 0.2
  done
  [ -n "$take" ] || j_fail "Record wrote no take into the record folder"
}

# View > Analyzer > "FFT parameters..." by the menu's keys (the letter
# opens the submenu on its first entry, the set-up is 16 entries further),
# the window list's first entry "Rectangle" and OK.
d_fft_rectangle() {
  j_open_menu v
  j_key a
  j_settle 0.1 0.3
  j_key Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down
  j_grab analyser-menu
  j_key Return
  j_wait_window "FFT parameters" || j_fail "no FFT set-up opened: $(j_windows)"
  j_grab fft-dialog
  j_key Tab Tab Home
  j_grab fft-rectangle
  j_key Return
  j_wait_no_window "FFT parameters" || j_fail "OK left the FFT set-up open"
}

# d_gain_plugin_folder MODULE NAME: the plug-in folder $vst ($J_HOME/vst) with
# the test plug-in MODULE (built in io/vst_test_plugins/) as "NAME.so" and its
# default bank: one program ("Double") whose gain parameter is 1.0 (gain 2);
# the bank's numbers are big-endian. restorix.ini names the folder.
d_gain_plugin_folder() {
  local module
  module=$(cd "$(dirname "$J_PROGRAM")/.." && pwd)/io/vst_test_plugins/$1
  [ -f "$module" ] || j_fail "no test plug-in at $module"
  vst=$J_HOME/vst
  mkdir -p "$vst"
  cp "$module" "$vst/$2.so"
  {
    printf 'CcnK\0\0\0\0FxBk\0\0\0\x02RxGn\0\0\x04\x4c\0\0\0\x01\0\0\0\0'
    head -c 124 /dev/zero
    printf 'CcnK\0\0\0\0FxCk\0\0\0\0RxGn\0\0\x04\x4c\0\0\0\x04Double'
    head -c 22 /dev/zero
    printf '\x3f\x80\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
  } >"$vst/$2.QUOVI_DEFAULT.fxb"
  j_ini_set "$RESTORIX_HOME/restorix.ini" Paths VSTPluginsDirectory "$vst"
}

# d_meter_db GRAB X Y W: the level a horizontal bar of the peak meter stands at, in dB: on row y
# of a grab between x and x + w, the plot begins at the first column not
# the background (59,66,81) at -60 dB; the grid's columns (40,40,40) stand
# every 10 dB; the bar ends at the last column that is neither.
d_meter_db() {
  convert "$J_GRABS/$1.png" -crop "$4x1+$2+$3" +repage -depth 8 txt:- |
    awk -F'[ ,:()]+' -v x0="$2" 'NR > 1 {
      c = $3 "," $4 "," $5; x = $1
      if (c == "59,66,81") next
      if (c == "40,40,40") { if (g1 == "") g1 = x; else if (g2 == "") g2 = x; next }
      if (first == "") first = x
      last = x
    } END {
      if (first == "" || g2 == "" || g2 <= g1) { print "none"; exit }
      printf "%.1f\n", -60 + (last - first) * 10 / (g2 - g1)
    }'
}

# d_spectroscope_as_peak_meter: Y opens the spectroscope over the program's
# window, whose menu's third entry makes it a peak meter; wx wy ww wh are
# the window's rectangle.
d_spectroscope_as_peak_meter() {
  j_key y
  j_wait_window "^Spectroscope" || j_fail "Y opened no analyser window: $(j_windows)"
  read -r wx wy ww wh <<<"$(j_window_rect "^Spectroscope")"
  j_click $((wx + ww / 2)) $((wy + wh / 2)) 3
  j_wait_popup || j_fail "a right click opened no menu in the analyser window"
  j_key Down Down Down Return
  j_wait_window "^Peak meter" || j_fail "the menu's Peak meter did not change the window: $(j_windows)"
  read -r wx wy ww wh <<<"$(j_window_rect "^Peak meter")"
}

# The first column (grab x) within the w x h rectangle at x, y in which
# more than `least` pixels differ between the grabs `$1` and `$2`; the
# rectangle's right edge when there is none: d_first_changed a b x y w h least.
d_first_changed() {
  convert "$J_GRABS/$1.png" "$J_GRABS/$2.png" -compose difference -composite -crop "$5x$6+$3+$4" +repage \
    -colorspace gray -threshold 3% -scale "$5x1!" -depth 8 txt:- |
    awk -F'[,:]' -v x="$3" -v w="$5" -v h="$6" -v least="$7" '
      NR > 1 && !done { split($0, p, "[()]"); if (p[2] / 255 * h > least) {print x + $1; done = 1} }
      END {if (!done) print x + w}'
}

# In the panner at px, py (pw x ph): its field (fx fy fw fh) and red source
# point (sx sy sw sh) found on a grab, the point dragged past the field's
# left front corner.
d_panner_source_to_left_front() {
  j_grab panner
  read -r fx fy fw fh <<<"$(j_box panner "$px" "$py" "$pw" "$ph" "${FIELD:-18,26,44}")"
  [ -n "$fx" ] || j_fail "the panner shows no field"
  read -r sx sy sw sh <<<"$(j_box panner "$fx" "$fy" "$fw" "$fh" "${RED:-230,30,30}")"
  [ -n "$sx" ] || j_fail "the field shows no red source point"
  j_drag $((sx + sw / 2)) $((sy + sh / 2)) 2 $((fy - 40))
  j_settle 0.1 0.5
}

# The largest difference between the exports "$original" and "$applied"
# over [from, to) seconds (`$1` `$2`), after an optional sox filter (`$3`).
d_diff_peak() {
  sox "$original" "$J_FILES/a.wav" trim "$1" =$2
  sox "$applied" "$J_FILES/b.wav" trim "$1" =$2
  sox -m -v 1 "$J_FILES/a.wav" -v -1 "$J_FILES/b.wav" "$J_FILES/d.wav" ${3:+$3}
  sox "$J_FILES/d.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} END {print (m > n ? m : n)}'
}

# Calculate applies a slice of 5-11 kHz over the click at `$1` s; the export
# (`applied`, compared with `original`) may change only there: before `$2` s
# and after `$3` s it is the same, and over the click within the band only:
# d_slice_applied_only_there 16 15.5 16.5.
d_slice_applied_only_there() {
  local at=$1 span f t most lo hi inside below above
  d_spectral_close 755 Calculate
  applied=$J_FILES/applied.wav
  d_export_whole "$applied" "with the slice applied"
  for span in "0 $2" "$3 30"; do
    read -r f t <<<"$span"
    most=$(d_diff_peak "$f" "$t")
    j_note "from $f to $t s the exports differ by up to $most"
    j_near "$most" 0 0.01 || j_fail "from $f to $t s, outside the slice, the export differs by up to $most"
  done
  lo=$(awk -v a="$at" 'BEGIN {print a - 0.1}')
  hi=$(awk -v a="$at" 'BEGIN {print a + 0.1}')
  inside=$(d_diff_peak "$lo" "$hi" "sinc 5000-11000")
  below=$(d_diff_peak "$lo" "$hi" "sinc -2000")
  above=$(d_diff_peak "$lo" "$hi" "sinc 15000")
  j_note "over the $at s click the exports differ by $inside within 5-11 kHz, $below below 2 kHz, $above above 15 kHz"
  awk -v i="$inside" 'BEGIN {exit !(i > 0.05)}' || j_fail "the slice did not change the $at s click within its band (difference $inside)"
  awk -v b="$below" -v i="$inside" 'BEGIN {exit !(b < 0.1 * i)}' || j_fail "below the slice's band the export changed by $below"
  awk -v a="$above" -v i="$inside" 'BEGIN {exit !(a < 0.1 * i)}' || j_fail "above the slice's band the export changed by $above"
}

# A click on track 2's header makes it the current track, which Window >
# Surround > AUX Bus makes the AUX bus; opened again, the item is checked.
d_second_track_aux_bus() {
  j_click 90 377
  j_click 640 39
  j_wait_popup || j_fail "the Window menu did not open"
  j_move 660 324
  j_settle 0.1 0.8
  j_move 835 324
  j_click 835 496
  j_wait_no_popup || j_fail "the Surround menu stayed"
  j_click 640 39
  j_wait_popup || j_fail "the Window menu did not open"
  j_move 660 324
  j_settle 0.1 0.8
  j_grab aux_checked
  j_key Escape
  j_key Escape
  [ "$(j_count aux_checked 796 488 14 16 0,0,0)" -gt 8 ] || j_fail "Window > Surround > AUX Bus is not checked after it was chosen"
}
# The file output chosen in the play parameters (P, its device list by
# mouse, OK): what plays from here on lands in the settings folder's
# played.wav.
d_file_output() {
  j_move 700 200
  j_key p
  j_wait_window '^Play parameters' || j_fail "P opened no play parameters"
  local dx dy
  read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
  j_click $((dx + 213)) $((dy + 71))   # the device list's arrow
  j_click $((dx + 50)) $((dy + 102))   # its second entry, "File output"
  j_click $((dx + 321)) $((dy + 361))  # OK
  j_wait_no_window '^Play parameters' || j_fail "OK did not close the play parameters"
}
# The chain editor of destructive processing on the marked range: Process >
# Effects > "DirectX plug-Ins...", its rectangle in cx cy cw ch; the test
# plug-in inserted (a row under the VST header shown).
D_CHAIN_INSERT="270 62" D_CHAIN_OK="406 299" D_CHAIN_CANCEL="487 299"
D_CHAIN_PREVIEW="213 299" D_CHAIN_TEST="294 299"
d_destructive_chain_inserted() {
  j_open_menu p
  j_key e
  j_key Up Up
  j_key Return
  j_wait_window "$1" || j_fail "Process > Effects > DirectX plug-Ins... opened no chain editor (windows: $(j_windows))"
  j_settle 0.1 0.8
  read -r cx cy cw ch <<<"$(j_window_rect "$1")"
  j_note "chain editor at $cx $cy $cw $ch"
  j_grab chain-editor
  d_chain_at $D_CHAIN_INSERT
  j_settle 0.1 0.5
  j_grab chain-inserted
  local d
  d=$(j_differs chain-editor $((cx + 20)) $((cy + 40)) 200 60 chain-inserted)
  [ "$d" -gt 20 ] || j_fail "Insert put no row into the chain ($d pixels changed)"
}
# The arrangement played for `$1` seconds: a click into its window, space,
# the wait, space again.
d_play_for() {
  j_click 1000 480
  j_key space
  sleep "$1"
  j_key space
}
# The played file of the file output once it is whole, kept with the grabs
# as `$1`.wav.
d_played() {
  local played=$RESTORIX_HOME/played.wav
  j_wait_file "$played" || j_fail "$2 left no $played"
  sleep 1
  cp "$played" "$J_GRABS/$1.wav"
}
# Window > Mixer again: the open console closes.
# The console's tail button of row `$1` (d_open_mixer's console): the tail
# follows the 40-pixel head, the strip columns (mstrips) and the master (200);
# its buttons stand 16 pixels apart from the top, the first row 0.
d_tail_button() {
  j_click $((mx + 3 + 40 + mstrips + 200 + 34)) $((my + 23 + 4 + $1 * 16 + 7))
}
# The tail's "Save Set-up" (row 16) clicked and the file `$1` named in its
# "Memory Mixer..." dialog.
d_save_setup() {
  d_tail_button 16
  j_wait_window '^Memory Mixer' || j_fail "Save Set-up asked for no file name (windows: $(j_windows))"
  j_file_dialog '^Memory Mixer' "$1" || j_fail "the set-up's file dialog stayed"
  j_settle 0.1 1
}
d_close_mixer() {
  j_click 640 39
  j_wait_popup || j_fail "the Window menu did not open"
  j_click 641 229
  j_wait_no_window '^Mixer$' || j_fail "Window > Mixer did not close the console (windows: $(j_windows))"
  j_settle 0.1 0.5
}

# The columns of row 388 of the spectral cleaning dialog that the grab `$2`
# shows lighter than the grab `$1` (the light band of the marked range),
# as "first last" dialog x, "none" for none: d_range_band BEFORE AFTER.
d_range_band() {
  local g
  for g in "$1" "$2"; do
    convert "$J_GRABS/$g.png" -crop "920x1+$((dx + 6))+$((dy + 388))" +repage -colorspace gray -depth 8 txt:- |
      awk -F'[,:() ]+' 'NR > 1 {print $1, $4}' >"$J_FILES/band_$g.txt"
  done
  paste -d' ' "$J_FILES/band_$1.txt" "$J_FILES/band_$2.txt" |
    awk '$4 > $2 + 20 {x = $1 + 6; if (!n++) f = x; l = x} END {print (n ? f " " l : "none")}'
}
# Two sox-made tones, 500 Hz (a, low.wav) and 3000 Hz (b, high.wav), of two
# seconds each, imported with Ctrl+I as hard disk projects into the start's
# arrangement: the first at the start of the first track, the second
# placed by a click one second in, so that they overlap by a second.
d_two_tones_overlapping() {
  a=$J_FILES/low.wav
  b=$J_FILES/high.wav
  sox -R -n -r 44100 -b 16 -c 1 "$a" synth 2 sine 500 vol 0.5
  sox -R -n -r 44100 -b 16 -c 1 "$b" synth 2 sine 3000 vol 0.5
  j_start
  j_grab start
  j_key ctrl+i
  j_file_dialog '^Load Audio file' "$a" || j_fail "Ctrl+I asked for no file (windows: $(j_windows))"
  j_settle 0.2 1
  j_grab first
  d_imported_as_hard_disk_project
  j_move 400 200
  j_key a
  # The first tone shows at the start of the first track (the view follows
  # it: 88200 samples from x 128 to 251).
  j_wait_pixels first_placed 200 170 400 80 "$J_WAVE_RGB" 4000 || j_fail "the first tone shows no object"
  # One second in on the first track's lane.
  j_click 420 120
  j_settle 0.1 0.5
  j_grab cursor
  j_key ctrl+i
  j_file_dialog '^Load Audio file' "$b" || j_fail "Ctrl+I asked for no file (windows: $(j_windows))"
  d_imported_as_hard_disk_project
  j_grab second
}
# The import's question answered with its first answer (a hard disk
# project) and the converted file named as the program offers.
d_imported_as_hard_disk_project() {
  j_wait_dialog || j_fail "no question of the project type"
  local qx qy qw qh
  read -r qx qy qw qh <<<"$J_DIALOG"
  j_move $((qx + qw / 2)) $((qy + qh / 2))
  j_key Return
  j_wait_window '^Format conversion' || j_fail "no name asked for the converted file (windows: $(j_windows))"
  j_settle 0.1 0.3
  j_answer '^Format conversion' || j_fail "the name of the converted file was not taken"
  j_settle 0.2 1
}
# The later tone selected by a click, Objects > Curves and crossfades >
# Crossfade editor...; the editor's rectangle in D_RECT, its corner in dx dy.
d_crossfade_editor() {
  j_click 580 200
  j_open_menu e
  j_key b c Down Down Down Return
  d_dialog '^Crossfade-Editor'
  read -r dx dy _ _ <<<"$D_RECT"
}
# In the open crossfade editor: 500 ms typed into the length in
# milliseconds, both sides "Exp." by their buttons.
d_crossfade_500_exp() {
  d_field 148 64 500
  d_click 128 162
  d_click 293 162
  j_settle 0.1 0.5
}
# The crossfade editor closed with OK.
d_crossfade_ok() {
  d_click 431 403
  j_wait_no_window '^Crossfade-Editor' || j_fail "OK did not close the editor"
  j_settle 0.1 0.5
}

# A mixer skin of its own named `$1`: the shipped skin's text and every
# picture copied beside the shipped one, and taken away at exit. Sets
# `skin` (its folder) and `name`.
d_copied_mixer_skin() {
  local shipped
  shipped=$(dirname "$J_PROGRAM")/bitmaps
  name=$1
  skin=$shipped/$name
  trap 'rm -rf "$skin"; j_cleanup' EXIT
  mkdir -p "$skin"
  # From the sources: tests running beside this one make and remove files
  # in the program's own folder while the copy lists it.
  cp "$(dirname "${BASH_SOURCE[0]}")"/../../data/bitmaps/mixer.ini "$(dirname "${BASH_SOURCE[0]}")"/../../data/bitmaps/*.bmp "$skin"/
}
# A mixer skin of one strip a column: the shipped skin with "tracks_single"
# and 60-pixel columns, in the folder `$1` (made, its pictures copied from
# the skin folder beside it); the caller removes it.
d_single_strip_skin() {
  local shipped f
  shipped=$(dirname "$1")
  mkdir -p "$1"
  sed 's/^\[dialog\]\r\?$/[dialog]\ntracks_single=1\ntrack_width=60/' "$shipped/mixer.ini" >"$1/mixer.ini"
  for f in $(grep -o '[A-Za-z0-9_]*\.bmp' "$shipped/mixer.ini" | sort -u); do
    [ -f "$shipped/$f" ] && cp "$shipped/$f" "$1/"
  done
  return 0
}
# On the open console of a one-strip-a-column skin (d_mixer_strips) of the
# two tones played into the file output: the right border dragged left
# until one column is left, where the frame snaps (head 40, one column of
# 60, master 200 and tail 95 in its borders) with the scroll row below the
# strip; the row's right arrow brings track 2's strip into view, its mute
# clicked, and Space in the console plays into `$1`/played.wav (the
# program's settings folder): the 1 kHz of track 1 alone.
d_narrow_scroll_mute_play() {
  local home=$1
  j_grab wide
  # The right border, dragged left in steps as a hand does.
  bx=$((mx + mw - 2)) by=$((my + 300))
  xdotool mousemove "$bx" "$by" mousedown 1
  j_settle 0.1 0.3
  for x in $(seq $((bx - 40)) -40 $((mx + 400))); do
    xdotool mousemove "$x" "$by"
    sleep 0.05
  done
  xdotool mouseup 1
  j_settle 0.2 1
  j_grab narrow
  read -r nx ny nw nh <<<"$(j_window_rect '^Mixer$')"
  j_note "narrowed to $nx $ny $nw $nh"
  # Head 40, one column of 60, master 200 and tail 95, in its borders.
  [ "$nw" -ge 395 ] && [ "$nw" -le 405 ] || j_fail "the console did not snap to one column of strips (width $nw)"
  [ "$nh" -ge 680 ] || j_fail "the console is not tall enough for its scroll row (height $nh)"
  row() { echo $((ox)) $((oy + 642)) 60 14; }
  [ "$(j_differs wide $(row) narrow)" -gt 100 ] || j_fail "no scroll row appeared below the strip"
  j_click $((ox + 53)) $((oy + 649))
  j_settle 0.1 0.8
  j_grab scrolled
  [ "$(j_differs narrow $((ox)) $((oy + 610)) 60 50 scrolled)" -gt 20 ] || j_fail "the right arrow brought no other strip into view"
  j_click $((ox + 16)) $((oy + 585))
  j_settle 0.1 0.5
  j_grab muted
  rm -f "$home/played.wav"
  j_move $((ox + 200)) $((oy + 100))
  j_key space
  sleep 3
  j_key space
  j_settle 0.2 1
  j_wait_file "$home/played.wav" || j_fail "Space in the console played no $home/played.wav"
  sleep 1
  p=$J_GRABS/scrolled.wav
  cp "$home/played.wav" "$p"
  band() { d_rms_db "$p" 0.3 2 sinc "$1"; }
  j_note "played: $(j_duration "$p") s; 1 kHz band $(band 800-1250) dB, 3 kHz band $(band 2500-3500) dB"
  d_ge "$(band 800-1250)" -30 || j_fail "track 1's 1 kHz is not heard ($(band 800-1250) dB): its strip's mute was clicked"
  d_ge "$(d_sub "$(band 800-1250)" "$(band 2500-3500)")" 30 ||
    j_fail "track 2's 3 kHz is heard ($(band 2500-3500) dB): the mute of the strip scrolled into view did not mute it"
}

# The project's Options page through View > Display > "Raster- und
# Gitter-Einstellungen..."; its rectangle in D_RECT.
d_options_page() {
  j_move 640 700
  d_menu v d s
  d_dialog '^Project Options'
  j_move 640 900
  sleep 0.3
}
# d_crop GRAB "x y w h" NAME: that rectangle of the dialog found last (from
# its top left corner) cut from a grab, kept as NAME.png.
d_crop() {
  local dx dy x y w h
  read -r dx dy _ _ <<<"$D_RECT"
  read -r x y w h <<<"$2"
  convert "$J_GRABS/$1.png" -crop "${w}x${h}+$((dx + x))+$((dy + y))" +repage "$J_GRABS/$3.png"
}
# How many pixels two kept cuts differ in.
d_cuts_differ() { compare -metric AE "$J_GRABS/$1.png" "$J_GRABS/$2.png" null: 2>&1 | awk '{print int($1)}' || true; }
# d_shows GRAB "x y w h" REFERENCE WHY: grabs until that rectangle of the
# dialog is the reference cut (a loaded machine redraws late), else fails
# with WHY.
d_shows() {
  local i d=0
  for i in $(seq $((J_WAIT * 2))); do
    j_grab "$1"
    d_crop "$1" "$2" "$1-cut"
    d=$(d_cuts_differ "$1-cut" "$3")
    [ "$d" -eq 0 ] && return 0
    sleep 0.5
  done
  j_fail "$4 ($d pixels differ from $3)"
}
# d_save_new FILE: File > Save of a project that has no file yet, named
# FILE in the save dialog; waits until it is written.
d_save_new() {
  j_open_menu f
  j_key s
  j_wait_window '^Save' || j_fail "File > Save asked for no file name (windows: $(j_windows))"
  j_file_dialog '^Save' "$1" || j_fail "the save dialog stayed"
  j_wait_file "$1" || j_fail "File > Save wrote no $1"
  sleep 1
}
# d_proi FILE OFFSET FORMAT: the values (python struct FORMAT, blank
# between) at OFFSET of the body of the "PROI" record of the RIFF project
# FILE, found inside its lists; "none" without one.
d_proi() {
  python3 - "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, form = int(sys.argv[2]), sys.argv[3]
def walk(start, end):
    at = start
    while at + 8 <= end:
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = at + 8
        if cid in (b"RIFF", b"LIST"):
            found = walk(body + 4, min(end, body + size))
            if found: return found
        elif cid == b"PROI":
            return " ".join(str(v) for v in struct.unpack_from(form, data, body + offset))
        at = body + size + (size & 1)
    return None
print(walk(0, len(data)) or "none")
PY
}
# Cancel on the Options page found last; it closes.
d_options_cancel() {
  d_click 505 407
  j_wait_no_window '^Project Options' || j_fail "Cancel left the Options page open"
  sleep 0.5
}
# d_restart_with FILE CAPTION: File > Exit ends the program, a new start
# opens FILE; waits for its window, whose caption holds CAPTION.
d_restart_with() {
  j_exit_through_menu
  if kill -0 "$J_PID" 2>/dev/null; then j_fail "File > Exit did not end the program (windows: $(j_windows))"; fi
  j_start "$1"
  j_wait_window "$2" || j_fail "the saved project did not open (windows: $(j_windows))"
  sleep 2
}

# d_view_and_wave_dialogs SRC TITLE KEY...: the effect dialog that the menu
# keys KEY... open (captioned TITLE) on a range of the file SRC, first with
# SRC opened as its wave view, then, at a next start with audio files
# opening as wave projects, as a wave project; each grab cropped to the
# dialog ($J_GRABS/view-dialog.png, wave-dialog.png) and the dialog left
# with Escape. The two must have one size and differ in one patch, which is
# set here (bw bh bx by, of a ww x wh dialog), and there the view's dialog
# shows nothing but its plain face.
d_view_and_wave_dialogs() {
  local src=$1 title=$2
  shift 2
  local keys=("$@") kind
  for kind in view wave; do
    if [ "$kind" = wave ]; then
      kill "$J_PID"
      wait "$J_PID" 2>/dev/null || true
      J_PID=
      j_ini_set "$RESTORIX_HOME/restorix.ini" Factors Flags3 1073741824
    fi
    d_open "$src"
    if [ "$kind" = view ]; then
      j_wait_window "restorix - $(basename "$src" | sed 's/\./\\./g')" ||
        j_fail "the file's window is not named after it ($(j_windows))"
    fi
    d_mark 0.2 0.6
    d_menu "${keys[@]}"
    d_dialog "$title"
    sleep 0.5
    j_grab "$kind"
    local x y w h
    read -r x y w h <<<"$D_RECT"
    convert "$J_GRABS/$kind.png" -crop "${w}x${h}+$x+$y" +repage "$J_GRABS/$kind-dialog.png"
    j_key Escape
    j_wait_no_window "$title" || j_fail "Escape left the dialog \"$title\" open (windows: $(j_windows))"
  done
  local vw vh
  read -r vw vh < <(identify -format '%w %h\n' "$J_GRABS/view-dialog.png")
  read -r ww wh < <(identify -format '%w %h\n' "$J_GRABS/wave-dialog.png")
  [ "$vw x $vh" = "$ww x $wh" ] || j_fail "the dialogs differ in size: $vw x $vh on the view, $ww x $wh on the wave"
  local box
  box=$(compare "$J_GRABS/view-dialog.png" "$J_GRABS/wave-dialog.png" -compose src -highlight-color black \
    -lowlight-color white "$J_GRABS/difference.png" 2>/dev/null; convert "$J_GRABS/difference.png" -trim \
    -format '%w %h %X %Y' info: 2>/dev/null)
  read -r bw bh bx by <<<"$box"
  bx=${bx#+}
  by=${by#+}
  j_note "the dialogs differ in ${bw}x${bh} at +$bx+$by of ${ww}x${wh}"
  [ -n "$bw" ] && [ "$bw" -gt 10 ] && [ "$bh" -gt 5 ] || j_fail "the dialog on the view looks like the one on the wave"
  local colours
  colours=$(convert "$J_GRABS/view-dialog.png" -crop "${bw}x${bh}+$bx+$by" +repage -unique-colors -format '%k' info:)
  [ "$colours" = 1 ] || j_fail "the view's dialog shows $colours colours where the wave's has its copy box"
}
