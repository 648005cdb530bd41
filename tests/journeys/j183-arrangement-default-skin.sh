#!/usr/bin/env bash
# The project windows' skin goes back to the built-in look, and a skin
# that has gone is forgotten. A skin folder beside the program's own whose
# "vip.ini" draws the ruler's plain marker as a red block is the one the
# settings choose ("Skins", "VIPSkin"). A marker set with Alt+M and saved
# shows red. View > "Project window skin..." lists "Default Skin" first:
# picked, the marker shows its built-in gold flag at once; at exit the
# settings keep no skin, and the next start draws the gold flag. Then the
# skin is chosen again in the settings and its folder removed: the start
# draws the gold flag and the exit clears the name; with the folder back,
# the next start still draws the gold flag.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
name=j183-red-$$
skin=$(dirname "$J_PROGRAM")/bitmaps/$name
trap 'rm -rf "$skin"; j_cleanup' EXIT
make_skin() {
  mkdir -p "$skin"
  convert -size 11x8 xc:'rgb(224,16,16)' -type truecolor "BMP3:$skin/mark.bmp"
  printf '[MARKER_NORMAL]\r\nbitmap0=mark.bmp\r\n' >"$skin/vip.ini"
}
make_skin
j_start_x
j_fresh_home
ini=$RESTORIX_HOME/restorix.ini
j_ini_set "$ini" Skins VIPSkin "$name"
wav=$J_FILES/skinned.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 6 sine 440 vol 0.7
# The marker's glyph stands at the ruler's top above the cursor (x 300);
# the window may come up wider at a later start: there it is looked for
# along the ruler.
glyph="292 100 16 14" ruler="20 98 880 18"
kept_skin() { tr -d '\r' <"$ini" | awk -F= '$1 == "VIPSkin" {print $2; exit}'; }

j_start "$wav"
j_wait_window 'skinned' || j_fail "the file shows in no window ($(j_windows))"
j_wait_pixels opened 20 200 880 320 "$J_WAVE_RGB" 40000 || j_fail "no waveform of the opened file"
j_click 300 250
j_key alt+m
j_wait_pixels red $glyph "224,16,16" 80 || j_fail "the marker is not drawn in the skin the settings chose"
j_key ctrl+s
j_settle 0.2 1

d_skins_popup
# "Default Skin" is the first entry.
j_click $((px + 30)) $((py + 10))
j_wait_no_popup || j_fail "the skins popup stays open"
j_wait_pixels default $glyph "255,215,0" 5 || j_fail "Default Skin does not bring back the built-in gold flag"
[ "$(j_count default $glyph 224,16,16)" -eq 0 ] || j_fail "the skin's red block stays after Default Skin"
j_exit_through_menu || j_fail "the program did not end"
[ -z "$(kept_skin)" ] || j_fail "the settings keep the skin \"$(kept_skin)\" after Default Skin"
j_start "$wav"
j_wait_window 'skinned' || j_fail "the saved file shows in no window ($(j_windows))"
j_wait_pixels restarted $ruler "255,215,0" 5 || j_fail "the next start does not draw the built-in gold flag"
[ "$(j_count restarted $ruler 224,16,16)" -eq 0 ] || j_fail "the next start draws the skin's red block"
j_exit_through_menu || j_fail "the program did not end"

# The skin chosen again, its folder gone at the start.
j_ini_set "$ini" Skins VIPSkin "$name"
rm -rf "$skin"
j_start "$wav"
j_wait_window 'skinned' || j_fail "the file shows in no window without the skin ($(j_windows))"
j_wait_pixels gone $ruler "255,215,0" 5 || j_fail "without its skin the marker is not drawn in the built-in look"
j_exit_through_menu || j_fail "the program did not end"
[ -z "$(kept_skin)" ] || j_fail "the settings keep the skin \"$(kept_skin)\" whose folder has gone"
make_skin
j_start "$wav"
j_wait_window 'skinned' || j_fail "the file shows in no window ($(j_windows))"
j_wait_pixels back $ruler "255,215,0" 5 || j_fail "with the folder back the marker is not in the built-in look"
[ "$(j_count back $ruler 224,16,16)" -eq 0 ] || j_fail "the skin forgotten at the last start is chosen again"
j_note "took ${SECONDS} s"
j_pass
