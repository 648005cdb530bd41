#!/usr/bin/env bash
# Choosing the project windows' skin in restorix. A skin folder beside the
# program's own whose "vip.ini" gives the ruler's plain marker a picture of
# its own (a red block). A marker set with Alt+M shows its built-in gold
# flag; View > "Project window skin..." lists the skins at the pointer
# after "Default Skin", and picking the red one draws the marker in its
# picture at once, the gold flag gone. At exit the choice is kept in the settings ("Skins", "VIPSkin"), and
# the next start shows the saved marker in it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
skin=$(dirname "$J_PROGRAM")/bitmaps/j174-red-$$
trap 'rm -rf "$skin"; j_cleanup' EXIT
mkdir -p "$skin"
convert -size 11x8 xc:'rgb(224,16,16)' -type truecolor "BMP3:$skin/mark.bmp"
printf '[MARKER_NORMAL]\r\nbitmap0=mark.bmp\r\n' >"$skin/vip.ini"
j_start_x
j_fresh_home
wav=$J_FILES/skinned.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 6 sine 440 vol 0.7

j_start "$wav"
j_wait_window 'skinned' || j_fail "the file shows in no window ($(j_windows))"
j_wait_pixels opened 20 200 880 320 "$J_WAVE_RGB" 40000 || j_fail "no waveform of the opened file"
j_click 300 250
j_key alt+m
# The marker's glyph stands at the ruler's top above the cursor (x 300),
# its number label right of it.
glyph="292 100 16 14"
j_wait_pixels marker $glyph "255,215,0" 5 || j_fail "the marker's built-in gold flag does not show"
[ "$(j_count marker $glyph 224,16,16)" -eq 0 ] || j_fail "the ruler shows the red block before any choice"

d_skins_popup
# This skin is the second entry, after "Default Skin".
j_click $((px + 30)) $((py + 30))
j_wait_no_popup || j_fail "the skins popup stays open"
j_wait_pixels skinned $glyph "224,16,16" 80 ||
  j_fail "the marker is not drawn in the chosen skin's picture ($(j_count skinned $glyph 224,16,16) red pixels)"
[ "$(j_count skinned $glyph 255,215,0)" -eq 0 ] || j_fail "the built-in gold flag stays beside the skin's picture"
[ "$(j_count skinned 20 200 880 320 "$J_WAVE_RGB")" -ge 40000 ] || j_fail "the waveform is gone after the skin change"

# The marker saved with the file; at exit the choice goes into the
# settings, and the next start draws in the chosen skin from the first.
j_key ctrl+s
j_settle 0.2 1
j_exit_through_menu || j_fail "the program did not end"
grep -q "^VIPSkin=$(basename "$skin")"$'\r'"\?$" "$RESTORIX_HOME/restorix.ini" ||
  j_fail "the settings keep no arrangement skin: $(grep -a VIPSkin "$RESTORIX_HOME/restorix.ini")"
j_start "$wav"
j_wait_window 'skinned' || j_fail "the saved file shows in no window ($(j_windows))"
# The window may come up wider: the marker is looked for along the ruler.
j_wait_pixels restarted 20 98 880 18 "224,16,16" 80 || j_fail "the next start does not draw the marker in the chosen skin"
j_note "took ${SECONDS} s"
j_pass
