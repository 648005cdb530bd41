#!/usr/bin/env bash
# Restoration > FFT Equalizer... on a marked range of a 440 Hz tone under
# hiss: Settings ... shows its pane with every control inside its frames,
# and its Resolution list's last entry (131072 points, the finest) is
# chosen by keyboard; the filter curve drawn down over the band above about
# 2.5 kHz and OK take the hiss band (5-15 kHz) down by at least 6 dB while
# the tone keeps its level within 0.5 dB; outside the range the hiss stays;
# Undo brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/hissy.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/tone.wav" synth 10 sine 440 vol 0.5
sox -R -n -r 44100 -c 2 -b 16 "$J_FILES/hiss.wav" synth 10 whitenoise vol 0.05
sox -m -v 1 "$J_FILES/tone.wav" -v 1 "$J_FILES/hiss.wav" "$src"
d_open "$src"
d_mark 0.2 0.8
d_menu r f
d_dialog '^FFT Filter'
j_grab dialog
# Settings ...: the pane's labels, radios and lists show inside its frames.
d_click 350 385
j_wait_window '^Advanced Settings' || j_fail "Settings ... opened no pane"
j_settle 0.1 0.5
read -r px py pw ph <<<"$(j_window_rect '^Advanced Settings')"
j_grab pane
pane=$J_GRABS/pane.png
# Dark ink (text, radio rings) in the upper half of "Analysis Parameters"
# and around the Resolution list of "Filter Parameters".
[ "$(j_count pane $((px + 10)) $((py + 16)) 180 90 0,0,0)" -gt 40 ] ||
  j_fail "no controls show inside the pane's Analysis Parameters frame"
[ "$(j_count pane $((px + 210)) $((py + 50)) 180 30 0,0,0)" -gt 20 ] ||
  j_fail "no Resolution list shows inside the pane's Filter Parameters frame"
# The Resolution list opened by a click, its last entry taken by the keys.
j_click $((px + 330)) $((py + 64))
# Each key once the list has handled the one before: a Return given while
# the list still drew its End was lost on a loaded machine.
j_key End
j_key Return
sleep 2
j_grab resolution
j_click $((px + 352)) $((py + 245))
j_wait_no_window '^Advanced Settings' || j_fail "Close did not close the pane"
# The curve is drawn with the mouse across the graph's upper band.
read -r dx dy _ _ <<<"$D_RECT"
xdotool mousemove $((dx + 440)) $((dy + 250)) mousedown 1
sleep 0.2
for x in $(seq 450 10 600); do xdotool mousemove $((dx + x)) $((dy + 250)); sleep 0.03; done
xdotool mouseup 1
j_settle 0.15 0.5
j_grab drawn
d_click 614 508
j_wait_no_window '^FFT Filter' || j_fail "OK did not close the FFT filter"
# The filter ran at the size chosen: the state the dialog keeps says so.
state=$(find "$J_HOME" -name fftfilt.tfi | head -1)
[ -n "$state" ] || j_fail "the FFT filter kept no state file"
grep -q '^Resolution=131072' "$state" || j_fail "the state file says $(grep '^Resolution=' "$state")"
out=$J_FILES/filtered.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
hiss=$(d_sub "$(d_rms_db "$out" 3 7 sinc 5000-15000)" "$(d_rms_db "$src" 3 7 sinc 5000-15000)")
tone=$(d_sub "$(d_rms_db "$out" 3 7 sinc 400-480)" "$(d_rms_db "$src" 3 7 sinc 400-480)")
j_note "the hiss band changed by $hiss dB, the tone by $tone dB"
d_ge "$(d_sub -6 "$hiss")" 0 || j_fail "the hiss band is down by only $hiss dB"
j_near "$tone" 0 0.5 || j_fail "the tone changed by $tone dB"
outside=$(d_sub "$(d_rms_db "$out" 0 1.3 sinc 5000-15000)" "$(d_rms_db "$src" 0 1.3 sinc 5000-15000)")
j_near "$outside" 0 0.05 || j_fail "before the range the hiss changed by $outside dB"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
