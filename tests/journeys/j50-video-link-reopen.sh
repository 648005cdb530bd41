#!/usr/bin/env bash
# A video linked to an arrangement comes back with the arrangement's file:
# a sox-made tone imported with Ctrl+I into a new arrangement, an
# ffmpeg-made test video linked by File > Project > Media link... (its path
# typed, Tab, OK), the view spans the video's 10 s and the video strip
# above the tracks shows its frames along its width;
# the arrangement saved with Ctrl+S, the program left by File > Exit and
# started again on the saved file: the strip shows the frames again, and
# Space opens the video monitor on the linked file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
clip=$J_FILES/clip.avi
vip=$J_FILES/linked.VIP
sox -n -r 44100 -c 1 -b 16 "$J_FILES/tone.wav" synth 10 sine 330 vol 0.3
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=10 "$clip" ||
  j_fail "ffmpeg made no test video"
j_start
j_open_menu f
j_key n
j_wait_window '^restorix - Project' || j_fail "File > New project made no arrangement (windows: $(j_windows))"
j_settle 0.1 0.5
j_move 500 250
j_key ctrl+i
j_file_dialog '^Load Audio' "$J_FILES/tone.wav" || j_fail "Ctrl+I showed no open dialog or it stayed"
d_dialog '^restorix$'
d_click 50 72
j_wait_no_window '^restorix$' || j_fail "the question for the project kind stayed"
j_wait_window '^Format conversion' || j_fail "no name asked for the copy (windows: $(j_windows))"
j_answer '^Format conversion' Return || j_fail "the copy's name dialog stayed"
j_settle 0.2 1
j_grab imported

# The testsrc frame's yellow bar, a shade off in a scaled thumbnail.
near() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fuzz 12% -fill white -opaque "rgb($6)" \
    -fill black +opaque white -format "%[fx:int(w*h*mean)]" info:
}
# The arrangement's window below the main window's bars: the strip, when
# there is one, lies above its tracks.
read -r ax ay aw ah <<<"$(j_window_rect '^restorix - Project')"
j_note "arrangement at $ax $ay $aw $ah"
bare=$(near imported 0 100 1280 400 255,255,0)

j_move 500 300
j_open_menu f
j_key p
j_key Down Down Down Return
d_dialog '^Media link'
j_grab dialog
j_type "$clip"
# Leaving the name field takes the file: strip and frames checked.
j_key Tab
j_settle 0.1 0.5
j_grab dialog-typed
# OK, with the mouse: Return would press the button Tab went to.
d_click 320 380
j_wait_no_window '^Media link' || j_fail "OK did not close the media link dialog"
j_settle 0.3 1.5
j_grab linked
strip=$(near linked 0 100 1280 400 255,255,0)
j_note "yellow above the tracks: $bare before the link, $strip after"
[ "$strip" -gt $((bare + 300)) ] || j_fail "the arrangement shows no video strip after the link ($strip yellow pixels)"
# The view shows the video's 10 s: frames reach the strip's right half.
right=$(near linked 500 100 440 50 255,255,0)
[ "$right" -gt 200 ] || j_fail "the strip's right half shows no frames: the view does not span the video ($right yellow pixels)"

# Ctrl+S: a new arrangement asks for its file's name.
j_move 500 300
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
caption=$(j_windows)
j_note "save dialog: $caption"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
grep -q vlnk "$vip" || j_fail "the saved arrangement holds no video link"
j_exit_through_menu || true
# Whatever is left to answer on the way out (the monitor, a save question)
# must not keep the program from ending.
if kill -0 "$J_PID" 2>/dev/null; then
  j_grab exiting
  j_fail "File > Exit did not end the program (windows: $(j_windows))"
fi

# Started again on the saved file: the strip is back.
j_start "$vip"
j_wait_window 'linked' || j_fail "the saved arrangement did not open (windows: $(j_windows))"
j_settle 0.3 2
j_grab reopened
again=$(near reopened 0 100 1280 400 255,255,0)
j_note "yellow above the tracks after reopening: $again"
[ "$again" -gt $((bare + 300)) ] || j_fail "the reopened arrangement shows no video strip ($again yellow pixels)"

# Space plays: the monitor opens on the linked file and shows its frame.
read -r ax ay aw ah <<<"$(j_window_rect 'linked')"
j_click $((ax + aw / 2)) $((ay + 12))
j_move $((ax + aw / 2)) $((ay + ah * 3 / 4))
j_key space
j_wait_window '^clip.avi' || j_fail "play opened no video monitor on the linked file (windows: $(j_windows))"
sleep 1
j_grab playing
j_key space
read -r vx vy vw vh <<<"$(j_window_rect '^clip.avi')"
bars=$(near playing "$vx" "$vy" "$vw" "$vh" 255,255,0)
[ "$bars" -gt 3000 ] || j_fail "the video monitor shows no frame ($bars yellow pixels)"
j_pass
