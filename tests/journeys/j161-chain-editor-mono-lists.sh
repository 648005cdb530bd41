#!/usr/bin/env bash
# Force Mono and the installed list's two switches in the master's plug-in
# chain editor. A sox-made stereo file, a 1 kHz tone at -12 dBFS on the
# left channel and silence on the right, is imported into a new
# arrangement and exported once as it is (the right channel silent). The
# test gain plug-in (its default bank doubles its gain) lies in the user's
# VST folder. In Window > Mixer a right click on the master's plug-in
# switch opens the chain editor "DirectX / VST Plug-Ins Master":
#   - DirectX empties the installed list (this system has no DirectX
#     plug-ins), and Insert then inserts nothing; VST shows the plug-in
#     again;
#   - Insert puts the plug-in into the chain: after OK the export's left
#     channel is 6.02 dB over the plain one and the right one silent;
#   - Force Mono Processing, checked in the editor opened again: the chain
#     hears (L + R) / 2, so both channels hold the tone at the plain left
#     level (its half, doubled) and are alike;
#   - unchecked again: the left channel is 6.02 dB up and the right one
#     silent as before; the box shows the slot's choice each time the
#     editor opens.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
sox -n -r 44100 -c 1 -b 16 "$J_FILES/left.wav" synth 6 sine 1000 vol 0.25
sox -n -r 44100 -c 1 -b 16 "$J_FILES/right.wav" trim 0 6
sox -M "$J_FILES/left.wav" "$J_FILES/right.wav" "$J_FILES/stereo.wav"
j_start
d_new_arrangement
j_move 500 250
d_import "$J_FILES/stereo.wav"
plain=$J_FILES/plain.wav
j_click 500 480
d_export "$plain"
[ "$(j_channels "$plain")" = 2 ] || j_fail "the plain export has $(j_channels "$plain") channel(s), not 2"
left_plain=$(d_rms_db "$plain" 1 5 remix 1)
right_plain=$(d_rms_db "$plain" 1 5 remix 2)
j_note "plain export: left $left_plain dB, right $right_plain dB"
d_ge "$left_plain" -30 || j_fail "the export's left channel holds no tone ($left_plain dB)"
d_ge -60 "$right_plain" || j_fail "the export's right channel is not silent ($right_plain dB)"
# Exports again as $1: its left channel $2 dB over the plain left one; its
# right channel at $3 dB over the plain left one ("silent": below -60 dB).
heard() {
  local file=$J_FILES/$1.wav left right
  j_click 500 480
  d_export "$file"
  left=$(d_rms_db "$file" 1 5 remix 1)
  right=$(d_rms_db "$file" 1 5 remix 2)
  j_note "$1: left $left dB, right $right dB"
  j_near "$(d_sub "$left" "$left_plain")" "$2" 0.05 ||
    j_fail "$4: the left channel is $(d_sub "$left" "$left_plain") dB over the plain one, not $2"
  if [ "$3" = silent ]; then
    d_ge -60 "$right" || j_fail "$4: the right channel is not silent ($right dB)"
  else
    j_near "$(d_sub "$right" "$left_plain")" "$3" 0.05 ||
      j_fail "$4: the right channel is $(d_sub "$right" "$left_plain") dB over the plain left one, not $3"
    local diff
    diff=$(sox "$file" -n trim 1 =5 remix 1,2v-1 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
    awk -v d="$diff" 'BEGIN {exit !(d < 0.0005)}' || j_fail "$4: the two channels differ (RMS of L - R $diff)"
  fi
}
d_open_mixer
master=$((mx + 40 + mstrips))
caption='^DirectX / VST Plug-Ins Master'
open_chain_editor() { d_master_chain_editor; }
at() { j_click $((cx + $1)) $((cy + $2)); }
close_chain_editor() { d_chain_editor_ok "$OK"; }
INSERT="270 62" OK="406 299" DIRECTX="433 39" VST="492 39" MONO="375 328"
# The installed list's first line, the active list's rows below the
# headers, the Force Mono box.
installed() { echo "$((cx + 305)) $((cy + 52)) 200 12"; }
active() { echo "$((cx + 17)) $((cy + 78)) 200 60"; }
mono_box() { echo "$((cx + 369)) $((cy + 322)) 12 12"; }

open_chain_editor
j_grab vst_list
at $DIRECTX
j_settle 0.1 0.5
j_grab directx_list
d=$(j_differs vst_list $(installed) directx_list)
j_note "DirectX changed $d pixels of the installed list's first line"
[ "$d" -gt 20 ] || j_fail "DirectX left the VST plug-in in the installed list ($d pixels changed)"
at $INSERT
j_settle 0.1 0.5
j_grab directx_insert
d=$(j_differs directx_list $(active) directx_insert)
[ "$d" -lt 20 ] || j_fail "Insert from the empty DirectX list changed the chain's rows ($d pixels)"
at $VST
j_settle 0.1 0.5
j_grab vst_again
d=$(j_differs vst_list $(installed) vst_again)
[ "$d" -lt 20 ] || j_fail "VST did not bring the installed list back as at first ($d pixels differ)"
at $INSERT
j_settle 0.1 0.5
close_chain_editor
heard inserted 6.02 silent "with the plug-in in the master's chain"

open_chain_editor
j_grab mono_off
at $MONO
j_settle 0.1 0.5
j_grab mono_checked
d=$(j_differs mono_off $(mono_box) mono_checked)
[ "$d" -gt 5 ] || j_fail "a click on Force Mono Processing did not check it ($d pixels changed)"
close_chain_editor
heard mono 0 0 "with Force Mono Processing"

open_chain_editor
j_grab mono_reopened
d=$(j_differs mono_checked $(mono_box) mono_reopened)
[ "$d" -lt 5 ] || j_fail "the editor opened again does not show Force Mono checked ($d pixels differ)"
at $MONO
j_settle 0.1 0.5
close_chain_editor
heard stereo_again 6.02 silent "with Force Mono Processing unchecked"
j_note "took ${SECONDS} s"
j_pass
