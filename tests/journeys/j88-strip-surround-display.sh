#!/usr/bin/env bash
# A sox-made 1 kHz tone imported with Ctrl+I onto track 2 of a new
# arrangement (as j38 does) and put into surround with Window > Surround >
# "Surround mode". Window > Mixer: track 2's strip shows the surround pan
# display where track 1's shows its pan knob, with the red source point
# half way across, a fifth up from its bottom (the panner's start). A right
# click on the display opens the Surround Editor of track 2; the source
# dragged to the field's left front corner and OK: the display's point
# moves to its top left, and the export carries the tone on the left
# channel alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_on_second_track
plain=$J_FILES/plain.wav
j_click 500 480
d_export "$plain"
d_window_surround_item 345
j_note "surround mode chosen (windows: $(j_windows))"
d_open_mixer
# The strips' client origin: inside the frame's edge and caption, after
# the 40-pixel head, 60 pixels a strip; the display at the strip's top.
ox=$((mx + 3 + 40)) oy=$((my + 23))
RED=230,30,30 DOT=255,50,50
dx0=$((ox + 60 + 6)) dy0=$((oy + 2)) dw=48 dh=34
j_grab console
read -r sx sy sw sh <<<"$(j_box console "$dx0" "$dy0" "$dw" "$dh" $DOT)"
[ -n "$sx" ] || j_fail "track 2's strip shows no surround display with a red source"
j_note "display source at $sx $sy ${sw}x$sh in $dx0 $dy0"
read -r kx _ _ _ <<<"$(j_box console $((ox + 6)) "$dy0" "$dw" "$dh" $DOT)"
[ -z "$kx" ] || j_fail "track 1's strip, not in surround, shows a surround display"
j_near $((sx - dx0)) $((dw / 2)) 4 || j_fail "the display's source stands at x $((sx - dx0)) of $dw, not in the middle"
d_ge $((sy - dy0)) $((dh / 2)) || j_fail "the display's source stands at y $((sy - dy0)) of $dh, not in the back half"
# A right click on the display opens the panner of its track.
PANNER='^Surround Editor'
j_click $((dx0 + dw / 2)) $((dy0 + dh / 2)) 3
j_wait_window "$PANNER" || j_fail "a right click on the surround display opened no panner (windows: $(j_windows))"
j_settle 0.2 0.8
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_grab panner
read -r fx fy fw fh <<<"$(j_box panner "$px" "$py" "$pw" "$ph" 18,26,44)"
[ -n "$fx" ] || j_fail "the panner shows no field"
read -r rx ry rw rh <<<"$(j_box panner "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$rx" ] || j_fail "the field shows no red source point"
j_drag $((rx + rw / 2)) $((ry + rh / 2)) 2 $((fy - 40))
j_settle 0.1 0.5
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
j_settle 0.3 1.5
j_grab moved
read -r mx2 my2 _ _ <<<"$(j_box moved "$dx0" "$dy0" "$dw" "$dh" $DOT)"
[ -n "$mx2" ] || j_fail "after the drag the display shows no source"
j_note "display source after the drag at $mx2 $my2"
d_ge $((sx - mx2)) $((dw / 3)) || j_fail "the display's source did not move to the left ($sx to $mx2)"
d_ge $((sy - my2)) $((dh / 3)) || j_fail "the display's source did not move to the front ($sy to $my2)"
left=$J_FILES/left.wav
j_click 1000 480
d_export "$left"
rms() { d_rms_db "$1" 2 8 remix "$2"; }
pl=$(rms "$plain" 1) pr=$(rms "$plain" 2) ll=$(rms "$left" 1) lr=$(rms "$left" 2)
j_note "plain L $pl R $pr dB; after the drag L $ll R $lr dB"
d_ge "$pl" -30 || j_fail "the first export holds no tone ($pl dB)"
j_near "$pl" "$pr" 0.05 || j_fail "the first export's channels differ ($pl, $pr dB)"
d_ge "$ll" -40 || j_fail "with the source at the left front the left channel is at $ll dB"
d_ge "$(d_sub "$ll" "$lr")" 40 || j_fail "with the source at the left front the left channel is only $(d_sub "$ll" "$lr") dB above the right"
j_note "took ${SECONDS} s"
j_pass
