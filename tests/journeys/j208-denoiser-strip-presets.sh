#!/usr/bin/env bash
# The denoiser strip's preset button in the effect section offers the
# denoiser's settings files of the user's preset folder and loads the one
# chosen. Three ".nrd" settings files lie in the preset folder with the
# noise sample they name: "Buzz 50Hz shellac" (mix 2), "Hum 60Hz ..." (the
# other mains frequency, the longest name) and "Tape hiss" (mix 40, the
# fader's far end). A sox-made tone opened from the command line, the
# Cleaning step in the caption shows the effect section; a click on the
# denoiser strip's preset button opens a menu of two rows, the buzz's wider
# one above the hiss's, and not the 60 Hz file at the program's 50 Hz
# mains, nor the noise sample of the noise-print folder.
# A click on the second row takes "Tape hiss": the menu closes, the button
# names the preset (its caption wider than "User"), the denoiser's lamp
# lights and its fader's thumb stands at the right end of its track.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

# The effect section's strip of the denoiser (the section's top at y 834).
PRESET_BTN="354 884 52 16"
FADER="354 860 52 18"
ONOFF="356 840 18 14"
read -r fx fy fw fh <<<"$FADER"

presets=$RESTORIX_HOME/fx-preset
mkdir -p "$presets/NoisePrintSamples"
sox -R -n -r 44100 -c 1 -b 16 "$presets/NoisePrintSamples/Shellac.wav" synth 1 whitenoise vol 0.1
# A settings file as the denoiser's own preset save writes it.
settings() {
  printf '[Denoising]\r\nMode=0\r\nQuality=0\r\nAudioType=3\r\nFlagHumTracking=0\r\nFlagAdaptiveThreshold=0\r\n'
  printf 'FlagSubBassFilter=0\r\nStrength=%s\r\nMixVel50=%s\r\nFilterMode=11\r\nNoiseSample=Shellac\r\n' "$1" "$2"
}
settings 60.000000 2.000000 >"$presets/Buzz 50Hz shellac.nrd"
settings 45.000000 20.000000 >"$presets/Hum 60Hz of an old amplifier in the cellar.nrd"
settings 30.000000 40.000000 >"$presets/Tape hiss.nrd"

src=$J_FILES/tone.wav
sox -R -n -r 44100 -c 2 -b 16 "$src" synth 3 sine 440 vol 0.3
j_start "$src"
j_wait_pixels opened 8 128 740 230 $J_WAVE_RGB 20000 || j_fail "the file shows no waveform"
j_click 1000 14  # the Cleaning step
j_move 700 200
sleep 0.5
j_grab section

# The thumb's bright middle line on the fader's middle row: its column in
# the track, empty when none shows.
thumb_line() {
  convert "$J_GRABS/$1.png" -crop "${fw}x1+${fx}+$((fy + fh / 2))" +repage -colorspace gray -threshold 97% txt:- |
    awk -F'[,:]' '/#FFFFFF/ {print $1; exit}'
}
# The width of the yellow caption of the preset button.
caption_width() {
  local box
  box=$(j_box "$1" $PRESET_BTN 255,232,23)
  [ -n "$box" ] && echo "$box" | awk '{print $3}' || echo 0
}
# How much warmer than blue the on/off lamp is (lit it glows amber).
lamp_warmth() {
  read -r lx ly lw lh <<<"$ONOFF"
  convert "$J_GRABS/$1.png" -crop "$((lw - 4))x$((lh - 4))+$((lx + 2))+$((ly + 2))" +repage \
    -format "%[fx:int(255*(mean.r-mean.b))]" info:
}
line_before=$(thumb_line section)
width_before=$(caption_width section)
j_note "before: thumb line at $line_before, caption $width_before wide, lamp warmth $(lamp_warmth section)"
[ -n "$line_before" ] && [ "$line_before" -lt 30 ] || j_fail "the denoiser fader's thumb is not where its default puts it ($line_before)"
[ "$(lamp_warmth section)" -lt 0 ] || j_fail "the denoiser is on before any preset was chosen"

read -r bx by bw bh <<<"$PRESET_BTN"
j_click $((bx + bw / 2)) $((by + bh / 2))
j_wait_popup 10 || j_fail "the denoiser strip's preset button opened no menu"
j_settle 0.2 0.5
j_grab menu
read -r mx my mw mh <<<"$(j_popup_rect)"
j_note "the menu stands at $mx $my, $mw x $mh"
# A menu row is 19 pixels high inside the menu's two-pixel frame.
ROW=19
rows=$(((mh - 4) / ROW))
[ "$rows" -eq 2 ] && [ $((mh - 4 - rows * ROW)) -eq 0 ] ||
  j_fail "the menu is $mh pixels high: $rows rows, not the two settings files of the 50 Hz mains"
# The dark text of each row: the buzz's longer name above the hiss's.
row_text() {
  convert "$J_GRABS/menu.png" -crop "$((mw - 4))x${ROW}+$((mx + 2))+$((my + 2 + ROW * ($1 - 1)))" +repage \
    -colorspace gray -threshold 30% "$J_GRABS/row$1.png"
  if [ "$(convert "$J_GRABS/row$1.png" -negate -format "%[fx:int(w*h*mean+0.5)]" info:)" -lt 20 ]; then
    echo 0
  else
    convert "$J_GRABS/row$1.png" -trim -format "%w" info:
  fi
}
first=$(row_text 1)
second=$(row_text 2)
j_note "the rows' texts are $first and $second pixels wide"
[ "$second" -gt 20 ] && [ "$first" -gt $((second + 20)) ] ||
  j_fail "the rows' texts ($first, $second pixels wide) are not \"Buzz 50Hz shellac\" above \"Tape hiss\""

j_click $((mx + mw / 2)) $((my + 2 + ROW + ROW / 2))
j_wait_no_popup 5 || j_fail "the click on \"Tape hiss\" left the menu open"
j_move 700 200
sleep 0.5
j_grab chosen
line=$(thumb_line chosen)
width=$(caption_width chosen)
j_note "after: thumb line at $line, caption $width wide, lamp warmth $(lamp_warmth chosen)"
[ "$width" -gt $((width_before + 10)) ] ||
  j_fail "the preset button's caption did not become \"Tape hiss\" ($width_before, then $width pixels wide)"
[ "$(lamp_warmth chosen)" -gt 20 ] || j_fail "the denoiser was not switched on by the preset"
# Mix 40 is the fader's far end: the thumb's line five pixels from the
# track's right end.
[ -n "$line" ] && [ "$line" -ge $((fw - 8)) ] ||
  j_fail "the denoiser fader's thumb stands at $line, not at the far end the preset's mix puts it"
j_pass
