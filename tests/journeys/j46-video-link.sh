#!/usr/bin/env bash
# A video linked to a project follows the playback: restorix opened on a
# sox-made 10 s tone, an ffmpeg-made 10 s test video (its frame counter
# changes every second, its gradient every frame) linked by File > Project
# > Media link..., its path typed into the dialog and Return (OK). The
# video monitor opens with the first frame; Space plays, and the monitor's
# frames change while the audio runs; Space stops, and the monitor keeps
# the frame where the play stopped.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/tone.wav
clip=$J_FILES/clip.avi
sox -n -r 44100 -c 2 -b 16 "$wav" synth 10 sine 330 vol 0.3
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=10 "$clip" ||
  j_fail "ffmpeg made no test video"
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

# Pixels near a colour in a rectangle of a grab: the monitor's overlay
# shows the frame through YUY2, a shade off the file's own colours.
near() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fuzz 12% -fill white -opaque "rgb($6)" \
    -fill black +opaque white -format "%[fx:int(w*h*mean)]" info:
}
link_dialog() {
  j_open_menu f
  j_key p
  j_key Down Down Down Return
  j_wait_window '^Media link' || j_fail "File > Project > Media link... opened no dialog (windows: $(j_windows))"
  j_settle 0.1 0.5
  j_grab "dialog-$1"
}
# Keys and clicks go to the file's window.
ARR_X=300 ARR_Y=300
j_click $ARR_X $ARR_Y
link_dialog first
j_type "$clip"
j_settle 0.1 0.5
j_grab dialog-typed
# Return in the file name is OK, the dialog's default button.
j_key Return
j_wait_no_window '^Media link' || j_fail "OK did not close the media link dialog"
j_wait_window '^clip.avi' || j_fail "no video monitor opened (windows: $(j_windows))"
j_settle 0.2 1
j_grab linked
read -r vx vy vw vh <<<"$(j_window_rect '^clip.avi')"
j_note "video monitor at $vx $vy $vw $vh"
[ "$vw" -ge 320 ] && [ "$vh" -ge 240 ] || j_fail "the video monitor is $vw x $vh, not the frame's 320 x 240"
bars=$(near linked "$vx" "$vy" "$vw" "$vh" 255,255,0)
[ "$bars" -gt 3000 ] || j_fail "the monitor shows no frame ($bars yellow pixels)"

# Play: the frames in the monitor change while the tone plays.
j_move $ARR_X $ARR_Y
j_key space
sleep 1
j_grab playing-1
sleep 1
j_grab playing-2
j_key space
sleep 0.5
changed=$(j_differs playing-1 "$vx" "$vy" "$vw" "$vh" playing-2)
[ "$changed" -gt 200 ] || j_fail "the monitor's frame did not change while playing ($changed pixels)"
moved=$(j_differs linked "$vx" "$vy" "$vw" "$vh" playing-2)
[ "$moved" -gt 200 ] || j_fail "the monitor still shows the first frame after 2 s of play ($moved pixels)"

# Stopped: the monitor keeps its frame.
j_grab stopped-1
sleep 1
j_grab stopped-2
still=$(j_differs stopped-1 "$vx" "$vy" "$vw" "$vh" stopped-2)
[ "$still" -lt 50 ] || j_fail "the monitor's frame kept changing after the stop ($still pixels)"
j_pass
