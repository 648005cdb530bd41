#!/usr/bin/env bash
# The video monitor follows the edit position: restorix opened on a 10 s
# tone, an ffmpeg-made 10 s test video (a new picture each frame) linked by
# File > Project > Media link... (its path typed, Return). A click into the
# time ruler moves the edit position; without playing, the monitor shows
# the very frame ffmpeg decodes at that time, and a second click further
# right shows a later frame.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
wav=$J_FILES/tone.wav
clip=$J_FILES/clip.avi
sox -n -r 44100 -c 2 -b 16 "$wav" synth 10 sine 330 vol 0.3
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=10 "$clip" ||
  j_fail "ffmpeg made no test video"
mkdir -p "$J_FILES/frames"
ffmpeg -nostdin -loglevel error -y -i "$clip" "$J_FILES/frames/%03d.png" || j_fail "ffmpeg decoded no frames"
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"
j_click 300 300
j_open_menu f
j_key p
j_key Down Down Down Return
d_dialog '^Media link'
j_type "$clip"
j_key Return
j_wait_no_window '^Media link' || j_fail "OK did not close the media link dialog"
j_wait_window '^clip.avi' || j_fail "no video monitor opened (windows: $(j_windows))"
j_settle 0.2 1
read -r vx vy vw vh <<<"$(j_window_rect '^clip.avi')"
j_note "video monitor at $vx $vy $vw $vh"

# The decoded frame (numbered from 0) nearest to the monitor's picture in
# a grab, and how near: "frame rmse".
shown_frame() {
  convert "$J_GRABS/$1.png" -crop "320x240+$((vx + 4))+$((vy + 19))" +repage "$J_FILES/shown.png"
  local f best=-1 least=1
  for f in "$J_FILES"/frames/*.png; do
    local d
    d=$(compare -metric RMSE "$J_FILES/shown.png" "$f" null: 2>&1 | sed -E 's/.*\(([0-9.e-]+)\).*/\1/')
    if awk -v a="$d" -v b="$least" 'BEGIN {exit !(a < b)}'; then
      least=$d
      best=$(basename "$f" .png)
    fi
  done
  echo "$((10#$best - 1)) $least"
}
j_grab linked
read -r first_frame first_rmse <<<"$(shown_frame linked)"
j_note "after the link: frame $first_frame ($first_rmse)"

# Clicks into the ruler of the wave window: about 5.3 s and 7.9 s in.
RULER_Y=122
j_click 400 $RULER_Y
j_settle 0.3 1.5
j_grab moved-1
read -r f1 d1 <<<"$(shown_frame moved-1)"
j_note "after the click at x 400: frame $f1 ($d1)"
awk -v d="$d1" 'BEGIN {exit !(d < 0.03)}' || j_fail "the monitor shows no frame of the video after the click (nearest $f1, $d1)"
[ "$f1" -ge 120 ] && [ "$f1" -le 145 ] ||
  j_fail "after a click at about 5.3 s the monitor shows frame $f1, not one near 132 (it showed $first_frame before)"
j_click 600 $RULER_Y
j_settle 0.3 1.5
j_grab moved-2
read -r f2 d2 <<<"$(shown_frame moved-2)"
j_note "after the click at x 600: frame $f2 ($d2)"
awk -v d="$d2" 'BEGIN {exit !(d < 0.03)}' || j_fail "the monitor shows no frame of the video after the second click ($f2, $d2)"
[ "$f2" -gt $((f1 + 25)) ] || j_fail "a click further right shows frame $f2, not one later than $f1"
j_pass
