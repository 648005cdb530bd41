#!/usr/bin/env bash
# The main window's placement stays on the screen: a first start opens
# maximised; a double click on the caption gives the window its own size,
# a drag on the caption moves it, and after File > Exit the next start
# opens it where it was left. A window dragged above the screen's top,
# and placements in the ini that lie off the screen (a user's settings
# from a bigger screen), open with the caption and the menu bar on the
# screen. A dialog opened from the menu (the FFT filter) comes up centred
# over the program's window, maximised or moved.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
INI=$RESTORIX_HOME/restorix.ini
rect() { j_window_rect '^restorix'; }

j_start
why=$(j_frame_on_screen first) || j_fail "first start: $why"
# The frame is shown first and maximised a moment later: a slow machine can
# look in between.
for ((i = 0; i < 50; i++)); do [ "$(rect)" = "0 0 1280 1024" ] && break; sleep 0.2; done
[ "$(rect)" = "0 0 1280 1024" ] || j_fail "the first start is not maximised: $(rect)"

# A double click on the caption leaves the maximised mode.
xdotool mousemove 700 10 click --repeat 2 --delay 80 1
sleep 0.5
read -r x y w h < <(rect)
[ "$w" -lt 1280 ] || j_fail "the double click kept the window maximised: $(rect)"
why=$(j_frame_on_screen restored) || j_fail "restored: $why"

# A drag on the caption moves it.
j_drag $((x + 400)) $((y + 10)) $((x + 500)) $((y + 90))
moved="$((x + 100)) $((y + 80)) $w $h"
[ "$(rect)" = "$moved" ] || j_fail "the drag left the window at $(rect), not at $moved"
j_grab moved
j_exit_through_menu || j_fail "File > Exit did not end the program"
j_start
[ "$(rect)" = "$moved" ] || j_fail "after the restart the window is at $(rect), not at $moved"
why=$(j_frame_on_screen restarted) || j_fail "restarted: $why"

# Dragged above the top, the caption goes out of sight; the next start
# brings it back.
read -r x y w h < <(rect)
j_drag $((x + 400)) $((y + 12)) $((x + 400)) 0
read -r x y w h < <(rect)
[ "$y" -lt 0 ] || j_fail "the drag did not take the window above the screen: $(rect)"
j_grab above
j_exit_through_menu || j_fail "File > Exit above the screen did not end the program"
grep -q "^MainTopEdge=-" "$INI" || j_fail "the exit did not store the placement above the screen"
j_start
why=$(j_frame_on_screen back-from-above) || j_fail "after a placement above the screen: $why"

# Placements from a bigger screen, written before the start: beyond the
# right and bottom edges, far above and left, and larger than this screen.
j_exit_through_menu || j_fail "File > Exit did not end the program"
while read -r left top right bottom what; do
  j_ini_set "$INI" Windows MainLeftEdge "$left"
  j_ini_set "$INI" Windows MainTopEdge "$top"
  j_ini_set "$INI" Windows MainRightEdge "$right"
  j_ini_set "$INI" Windows MainBottomEdge "$bottom"
  j_start
  why=$(j_frame_on_screen "ini-$what") || j_fail "a placement $what: $why"
  j_exit_through_menu || j_fail "File > Exit did not end the program ($what)"
done <<'CASES'
3000 1500 4010 2200 beyond-the-right-and-bottom
-2500 -1800 -1490 -1100 above-and-left
-200 -300 2400 1700 larger-than-the-screen
CASES

# A dialog opens over the window it came from, wherever that window is.
rm -rf "${RESTORIX_HOME:?}"/*
sox -n -r 44100 -c 2 -b 16 "$J_FILES/tone.wav" synth 5 sine 440 vol 0.5
d_open "$J_FILES/tone.wav"
centred() {
  local what=$1 mx my mw mh dx dy dw dh
  read -r mx my mw mh < <(rect)
  d_menu r f
  d_dialog '^FFT Filter'
  read -r dx dy dw dh <<<"$D_RECT"
  j_grab "dialog-$what"
  j_near "$((dx + dw / 2))" "$((mx + mw / 2))" 2 && j_near "$((dy + dh / 2))" "$((my + mh / 2))" 2 ||
    j_fail "$what: the dialog at $D_RECT is not centred over the window at $mx $my $mw $mh"
  j_key Escape
  j_wait_no_window '^FFT Filter' || j_fail "$what: Escape left the dialog open"
}
centred maximised
xdotool mousemove 700 10 click --repeat 2 --delay 80 1
sleep 0.5
read -r x y w h < <(rect)
j_drag $((x + 400)) $((y + 10)) $((x + 300)) $((y + 60))
centred moved
j_pass
