#!/usr/bin/env bash
# The video monitor's right-click menu sizes the monitor, and the media
# link dialog's page buttons lead to the other project pages: restorix
# opened on a sox-made tone, an ffmpeg-made 720 x 576 test video linked by
# File > Project > Media link... (its path typed, Return). A right click
# into the monitor opens its menu (Double, Original, Half, Quarter video
# size): Half makes the picture 360 x 288, Quarter 180 x 144, Original
# 720 x 576 again, each measured on the screen. Then the media link
# dialog again, and its "Status" page button: the dialog closes and the
# project's status page opens.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
wav=$J_FILES/tone.wav
clip=$J_FILES/pal.avi
sox -n -r 44100 -c 2 -b 16 "$wav" synth 10 sine 330 vol 0.3
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25:duration=10 "$clip" ||
  j_fail "ffmpeg made no test video"
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

link_dialog() {
  j_open_menu f
  j_key p
  j_key Down Down Down Return
  j_wait_window '^Media link' || j_fail "File > Project > Media link... opened no dialog (windows: $(j_windows))"
  j_settle 0.1 0.5
  j_grab "dialog-$1"
}
j_click 300 300
link_dialog first
j_type "$clip"
j_key Return
j_wait_no_window '^Media link' || j_fail "OK did not close the media link dialog"
j_wait_window '^pal.avi' || j_fail "no video monitor opened (windows: $(j_windows))"
j_settle 0.2 1
j_grab linked
read -r vx vy w0 h0 <<<"$(j_window_rect '^pal.avi')"
j_note "video monitor at $vx $vy, $w0 x $h0"
[ "$w0" -ge 720 ] && [ "$h0" -ge 576 ] || j_fail "the video monitor is $w0 x $h0, not the frame's 720 x 576"

# A right click into the picture, Down `$1` times, Return; the monitor's
# size afterwards.
choose_size() {
  local x y w h
  read -r x y w h <<<"$(j_window_rect '^pal.avi')"
  j_click $((x + w / 2)) $((y + h / 2)) 3
  j_wait_popup || j_fail "a right click into the video monitor opened no menu"
  j_settle 0.1 0.3
  j_grab "menu-$2"
  local k
  for k in $(seq "$1"); do j_key Down; done
  j_key Return
  j_wait_no_popup || j_fail "the monitor's menu stayed open"
  j_settle 0.2 1
  j_grab "sized-$2"
}
expect_size() {
  local x y w h
  read -r x y w h <<<"$(j_window_rect '^pal.avi')"
  j_note "$3: $w x $h"
  j_near "$w" $((w0 - 720 + $1)) 2 && j_near "$h" $((h0 - 576 + $2)) 2 ||
    j_fail "\"$3\" left the monitor at $w x $h, not a $1 x $2 picture in its frame"
}
choose_size 3 half
expect_size 360 288 "Half video size"
choose_size 4 quarter
expect_size 180 144 "Quarter video size"
choose_size 2 original
expect_size 720 576 "Original video size"

# The picture fills the monitor again: the test frame's yellow bar.
read -r x y w h <<<"$(j_window_rect '^pal.avi')"
yellow=$(convert "$J_GRABS/sized-original.png" -crop "${w}x${h}+$x+$y" +repage -fuzz 12% -fill white \
  -opaque "rgb(255,255,0)" -fill black +opaque white -format "%[fx:int(w*h*mean)]" info:)
[ "$yellow" -gt 20000 ] || j_fail "the monitor shows no frame at its original size ($yellow yellow pixels)"

# The dialog's page buttons stand beside OK; without a mixer page (a
# wave's link) "Status" is the fourth.
j_click 300 300
link_dialog pages
d_dialog '^Media link'
d_click 200 380
j_wait_no_window '^Media link' || j_fail "the \"Status\" page button did not close the media link dialog"
j_wait_window '^Project Status' || j_fail "the \"Status\" page button opened no status page (windows: $(j_windows))"
j_settle 0.1 0.5
j_grab status
j_answer '^Project Status' Escape || j_fail "the status page stayed"
j_pass
