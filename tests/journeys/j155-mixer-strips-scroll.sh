#!/usr/bin/env bash
# Scrolling the console's strips. A mixer skin of one strip a column (the
# shipped one with "tracks_single" and 60-pixel columns) chosen in the
# settings; two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of
# a new arrangement, played into the file output (P); Window > Mixer. The
# console's right border dragged left until one column is left: the frame
# snaps to that column beside the master and tail, and the scroll row
# appears below the strip. Its right arrow brings track 2's strip where
# track 1's stood, and the mute switch there mutes track 2: Space in the
# console plays the 1 kHz alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
skin=$(dirname "$J_PROGRAM")/bitmaps/j155-single-$$
trap 'rm -rf "$skin"; j_cleanup' EXIT
mkdir -p "$skin"
shipped=$(dirname "$J_PROGRAM")/bitmaps
sed 's/^\[dialog\]\r\?$/[dialog]\ntracks_single=1\ntrack_width=60/' "$shipped/mixer.ini" >"$skin/mixer.ini"
for f in $(grep -o '[A-Za-z0-9_]*\.bmp' "$shipped/mixer.ini" | sort -u); do
  [ -f "$shipped/$f" ] && cp "$shipped/$f" "$skin/"
done
j_start_x
j_fresh_home
j_ini_set "$RESTORIX_HOME/restorix.ini" Skins MixerSkin "$(basename "$skin")"
d_two_tones
j_start
d_two_tone_arrangement
d_file_output
d_mixer_strips
j_grab wide
# The right border, dragged left in steps as a hand does.
bx=$((mx + mw - 2)) by=$((my + 300))
xdotool mousemove "$bx" "$by" mousedown 1
sleep 0.3
for x in $(seq $((bx - 40)) -40 $((mx + 400))); do
  xdotool mousemove "$x" "$by"
  sleep 0.05
done
xdotool mouseup 1
sleep 1
j_grab narrow
read -r nx ny nw nh <<<"$(j_window_rect '^Mixer$')"
j_note "narrowed to $nx $ny $nw $nh"
# Head 40, one column of 60, master 200 and tail 95, in its borders.
[ "$nw" -ge 395 ] && [ "$nw" -le 405 ] || j_fail "the console did not snap to one column of strips (width $nw)"
[ "$nh" -ge 680 ] || j_fail "the console is not tall enough for its scroll row (height $nh)"
row() { echo $((ox)) $((oy + 642)) 60 14; }
[ "$(j_differs wide $(row) narrow)" -gt 100 ] || j_fail "no scroll row appeared below the strip"
j_click $((ox + 53)) $((oy + 649))
sleep 0.8
j_grab scrolled
[ "$(j_differs narrow $((ox)) $((oy + 610)) 60 50 scrolled)" -gt 20 ] || j_fail "the right arrow brought no other strip into view"
j_click $((ox + 16)) $((oy + 585))
sleep 0.5
j_grab muted
rm -f "$RESTORIX_HOME/played.wav"
j_move $((ox + 200)) $((oy + 100))
j_key space
sleep 3
j_key space
sleep 1
d_played scrolled "Space in the console"
p=$J_GRABS/scrolled.wav
band() { d_rms_db "$p" 0.3 2 sinc "$1"; }
j_note "played: $(j_duration "$p") s; 1 kHz band $(band 800-1250) dB, 3 kHz band $(band 2500-3500) dB"
d_ge "$(band 800-1250)" -30 || j_fail "track 1's 1 kHz is not heard ($(band 800-1250) dB): its strip's mute was clicked"
d_ge "$(d_sub "$(band 800-1250)" "$(band 2500-3500)")" 30 ||
  j_fail "track 2's 3 kHz is heard ($(band 2500-3500) dB): the mute of the strip scrolled into view did not mute it"
j_note "took ${SECONDS} s"
j_pass
