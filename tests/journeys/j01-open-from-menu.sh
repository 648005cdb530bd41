#!/usr/bin/env bash
# Opening WAV files from inside the program, typing their paths into the
# open dialog: a 20 s file through File > Open by mouse, short ones through
# the toolbar's Open button and the OPEN button of the effect section's
# Import page, the 20 s one again through the O key ("Load project"), a
# 10 min file through the W key ("Load audio file"); each shows its
# waveform in its project window, which becomes the active one.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
short=$J_FILES/tone-20s.wav
long=$J_FILES/tone-10min.wav
sox -n -r 44100 -c 2 -b 16 "$short" synth 20 sine 220 vol 0.7
sox -n -r 44100 -c 2 -b 16 "$long" synth 600 sine 330 vol 0.6
five=$J_FILES/tone-5s.wav
three=$J_FILES/tone-3s.wav
sox -n -r 44100 -c 1 -b 16 "$five" synth 5 sine 550 vol 0.7
sox -n -r 48000 -c 2 -b 24 "$three" synth 3 sine 660 vol 0.7
# Each file's project window comes up at the top left of the work area,
# over the one before: only once its ruler differs from the one before
# (another file's times) are its lanes counted, so the window behind cannot
# pass for it. Both channels' lanes fill with the dense tone.
shown() {
  local grab=$1 before=$2 i
  for i in $(seq $((J_WAIT * 2))); do
    j_grab "$grab"
    if [ "$(j_differs "$before" 20 104 840 20 "$grab")" -gt 200 ] &&
      [ "$(j_count "$grab" 20 200 880 320 "$J_WAVE")" -ge 60000 ]; then
      return 0
    fi
    sleep 0.5
  done
  return 1
}

j_start
j_grab started

# File > Open with the mouse.
j_click 37 38
j_grab file-menu
j_click 44 99  # "Open...", the third row (below "New..." and "New project...")
j_wait_window '^Load Audio file' || j_fail "File > Open showed no open dialog"
j_grab open-dialog
j_file_dialog '^Load Audio file' "$short" || j_fail "the open dialog did not close"
j_wait_window 'tone-20s' || j_fail "File > Open did not open the file ($(j_windows))"
shown short-opened started || j_fail "no waveform of the 20 s file"

# The toolbar's Open and the OPEN button below the work area: the same
# dialog; the main window names the project opened, the active one.
j_click 33 60
j_file_dialog '^Load Audio file' "$five" || j_fail "the toolbar's Open showed no open dialog"
j_wait_window 'tone-5s' || j_fail "the toolbar's Open did not open the file ($(j_windows))"
shown five-opened short-opened || j_fail "no waveform of the 5 s file"
j_click 259 875
j_file_dialog '^Load Audio file' "$three" || j_fail "the OPEN button showed no open dialog"
j_wait_window 'tone-3s' || j_fail "the OPEN button did not open the file ($(j_windows))"
shown three-opened five-opened || j_fail "no waveform of the 3 s file"

# The O key: "Load project" closes what is open and asks for a project; a
# WAV file chosen there opens all the same.
j_move 600 700
j_key o
j_wait_window '^Load project' || j_fail "the O key showed no dialog"
j_file_dialog '^Load project' "$short" || j_fail "the load-project dialog did not close"
j_wait_window 'tone-20s' || j_fail "the O key's dialog did not open the WAV file ($(j_windows))"
shown reopened three-opened || j_fail "no waveform of the 20 s file again"

# The W key: "Load audio file", the same dialog.
j_move 600 700
j_key w
j_wait_window '^Load Audio file' || j_fail "the W key showed no open dialog"
j_file_dialog '^Load Audio file' "$long" || j_fail "the open dialog did not close"
j_wait_window 'tone-10min' || j_fail "the W key did not open the file ($(j_windows))"
# Its window takes the place of the 20 s one, over it.
shown long-opened reopened || j_fail "no waveform of the 10 min file"
j_pass
