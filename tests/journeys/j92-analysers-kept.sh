#!/usr/bin/env bash
# Three analysers of a sox-made file at -6 dBFS (8 s of 50 Hz, then a
# sweep from 200 Hz to 1 kHz) played into the file output, and the same
# three again at the next start. Y opens the spectroscope; View > Analyzer
# > "One more like the last" opens two further windows, dragged aside by
# their captions, whose right-click menus make them an oscillograph and a
# peak meter. At 50 Hz the oscillograph's trace from a rising edge late in
# its frame ends where the frame's samples end, short of the plot's right
# edge. While the sweep plays the meter's bars end at -6 dB of its -60 dB
# scale and the oscillograph's trace swings over half of the plot's half
# height (0 dB Max: full scale at its edges). The meter's menu Value Range
# / Display > "-30 dB Min" moves the bars' end to -6 dB of the shorter
# scale. The FFT parameters set a rectangular window on the spectroscope:
# the sweep's leakage lights its bands far below the sweep. The played
# file peaks at -6 dB. After File > Exit a new start opens the three
# windows where they were, the meter still on its -30 dB scale and the
# spectroscope with its rectangle.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home

LANE="8 128 740 230"  # the waveform of the file's window
BACK="59,66,81"       # the analysers' plot and box background
src=$J_FILES/sweep.wav
# Eight seconds of 50 Hz, then a sweep from 200 Hz to 1 kHz.
sox -n -r 44100 -c 2 -b 16 "$J_FILES/low.wav" synth 8 sine 50 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$J_FILES/rise.wav" synth 52 sine 200-1000 vol 0.5
sox "$J_FILES/low.wav" "$J_FILES/rise.wav" "$src"
OSCI="775 361 340 113"  # the oscillograph's plot

# The last x of a grab's row, between x0 and x1, that is not background:
# the end of a meter's bar.
bar_end() {
  convert "$J_GRABS/$1.png" -crop "$(($4 - $2))x1+$2+$3" +repage txt:- |
    awk -v x0="$2" -v bg="srgb($BACK)" 'NR > 1 && $NF != bg {split($1, p, ","); last = x0 + p[1]} END {print last + 0}'
}
# Rows of a grab's column band holding the oscillograph's trace colour:
# "first last" (screen rows), empty when none.
trace_rows() {
  local y
  for y in $(seq "$3" $(($3 + $5 - 1))); do
    [ "$(j_count "$1" "$2" "$y" "$4" 1 "191,223,255")" -gt 0 ] && echo "$y"
  done | awk 'NR == 1 {f = $1} {l = $1} END {if (NR) print f, l}'
}
# The rightmost column of the oscillograph's plot holding its trace,
# counted from the plot's left edge (-1 without a trace).
trace_right() {
  read -r x y w h <<<"$OSCI"
  convert "$J_GRABS/$1.png" -crop "${w}x$h+$x+$y" +repage -fill black +opaque "rgb(191,223,255)" \
    -fill white -opaque "rgb(191,223,255)" -scale "${w}x1!" -threshold 0 txt:- |
    awk 'BEGIN {r = -1} NR > 1 && /#FFFFFF/ {split($1, p, ","); r = p[1]} END {print r}'
}
# Pixels of a rectangle neither background nor black: lit bands.
lit() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fill white -opaque "rgb(0,0,0)" -opaque "rgb($BACK)" \
    -opaque "rgb(40,40,40)" -fill black +opaque white -negate -format "%[fx:int(w*h*mean)]" info:
}
# The meter's bars stand at -6 dB of a scale from `min` to 0 dB: the plot
# runs from 50 to 359 pixels right of the window's left edge; one row of
# the upper bar is read until the end stays put.
meter_at() {
  local grab=$1 min=$2 want end i
  want=$(awk -v m="$min" 'BEGIN {printf "%d", 750 + 50 + 309 * (-6 - m) / (0 - m)}')
  for i in $(seq $((J_WAIT * 2))); do
    j_grab "$grab"
    end=$(bar_end "$grab" 800 640 1110)
    [ $((end - want)) -le 5 ] && [ $((want - end)) -le 5 ] && return 0
    sleep 0.5
  done
  j_fail "on a $min dB scale the meter's bars end at $end, not at $want (-6 dB)"
}
# View > Analyzer > "One more like the last" (the submenu opens on its
# first entry; this is the tenth).
another_window() {
  j_open_menu v
  j_key a
  sleep 0.3
  j_key Down Down Down Down Down Down Down Down Down Return
}
# The newest analyser window dragged by its caption to x y, its kind
# chosen from its menu (the n-th entry).
place_as() {
  local x=$1 y=$2 entry=$3 caption=$4 nx ny downs
  read -r nx ny _ _ <<<"$(j_mapped_windows | awk -F'\t' 'NR == 1 {print $2}')"
  j_drag $((nx + 100)) $((ny + 10)) $((x + 100)) $((y + 10))
  j_click $((x + 200)) $((y + 100)) 3
  j_wait_popup || j_fail "a right click opened no menu in the analyser window"
  downs=$(printf 'Down %.0s' $(seq "$entry"))
  # shellcheck disable=SC2086
  j_key $downs Return
  j_wait_window "^$caption \\(Master\\)" || j_fail "the menu made no $caption: $(j_windows)"
  [ "$(j_window_rect "^$caption")" = "$x $y 400 200" ] || j_fail "the $caption is at $(j_window_rect "^$caption")"
}
play_stop() {
  j_move 700 200
  j_key space
  PLAY_AT=$(date +%s)
}
# Waits until the play has run `$1` seconds.
played_for() {
  while [ $(($(date +%s) - PLAY_AT)) -lt "$1" ]; do sleep 0.2; done
}

j_start "$src"
j_wait_pixels opened $LANE $J_WAVE_RGB 20000 || j_fail "the file shows no waveform"
# The file output, chosen in the play parameters' device list: what plays
# lands in played.wav of the settings folder.
j_move 700 200
j_key p
j_wait_window '^Play parameters' || j_fail "P opened no play parameters"
read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
j_click $((dx + 213)) $((dy + 71))
j_click $((dx + 50)) $((dy + 102))
j_click $((dx + 321)) $((dy + 361))
j_wait_no_window '^Play parameters' || j_fail "OK did not close the play parameters"
j_move 700 200
j_key y
j_wait_window "^Spectroscope" || j_fail "Y opened no analyser window: $(j_windows)"
[ "$(j_window_rect "^Spectroscope")" = "0 300 400 200" ] || j_fail "the spectroscope is at $(j_window_rect "^Spectroscope")"
another_window
sleep 1
[ "$(j_mapped_windows | grep -c 'Spectroscope (Master)')" = 2 ] || j_fail "no second analyser window: $(j_windows)"
place_as 750 300 1 Oscillograph
another_window
sleep 1
[ "$(j_mapped_windows | grep -c 'Oscillograph (Master)')" = 2 ] || j_fail "no third analyser window: $(j_windows)"
place_as 750 550 3 "Peak meter"
j_grab three

play_stop
# 50 Hz: a frame of 800 samples often finds its rising edge late, and the
# trace from there ends where the frame's samples end, short of the
# plot's right edge.
short=-1 i=0
while [ $(($(date +%s) - PLAY_AT)) -lt 7 ]; do
  i=$((i + 1))
  j_grab low-$i
  r=$(trace_right "low-$i")
  if [ "$r" -ge 0 ] && [ "$r" -lt 300 ]; then short=$r; break; fi
  sleep 0.1
done
[ "$short" -ge 0 ] || j_fail "at 50 Hz every trace of the oscillograph runs to the plot's right edge ($r)"
j_note "a late edge's trace ends at column $short"
meter_at playing -60
played_for 10  # into the sweep
j_grab oscillograph
# The trace: centre row 417, half height 56; a -6 dB sine swings 28 rows.
read -r first last <<<"$(trace_rows oscillograph 770 361 320 112)"
j_note "the oscillograph's trace spans rows $first..$last"
[ -n "$first" ] || j_fail "the oscillograph shows no trace while playing"
j_near "$first" 389 4 && j_near "$last" 445 4 ||
  j_fail "the oscillograph's trace spans rows $first..$last, not 389..445 (half of the half height)"

# The meter's menu: Value Range / Display (the sixth entry) > -30 dB Min.
j_click 950 650 3
j_wait_popup || j_fail "a right click opened no menu in the peak meter"
j_key Down Down Down Down Down Down Right
sleep 0.3
j_key Down Down
j_grab range-menu
j_key Return
meter_at thirty -30

# The spectroscope: its bands from 40 to 100 Hz, below the sweep.
SX=25; SY=365; SW=45; SH=90
j_grab hann
HANN_AT=$(($(date +%s) - PLAY_AT))
n=$(lit hann $SX $SY $SW $SH)
j_note "von Hann: $n pixels lit far below the sweep"
hann=$n
[ "$n" -lt 200 ] || j_fail "with the von Hann window the bands far below the sweep are lit ($n pixels)"
# Activated by a click, the spectroscope is what View > Analyzer > FFT
# parameters... (17th entry) sets up.
j_click 200 320
d_fft_rectangle
wait_lit() {
  local i n=0
  for i in $(seq $((J_WAIT * 2))); do
    j_grab "$1"
    n=$(lit "$1" $SX $SY $SW $SH)
    [ "$n" -ge $((hann + 300)) ] && return 0
    sleep 0.5
  done
  j_fail "with the rectangular window the bands far below the sweep stay dark ($n pixels)"
}
wait_lit rectangle
play_stop
sleep 0.5
j_grab stopped
played=$RESTORIX_HOME/played.wav
[ -s "$played" ] || j_fail "the play wrote no $played"
peak=$(j_peak_db "$played")
j_near "$peak" -6 0.5 || j_fail "the played file peaks at $peak dB, not at the -6 dB the meter showed"

j_exit_through_menu || j_fail "File > Exit did not end the program"
j_start "$src"
for w in "Spectroscope:0 300" "Oscillograph:750 300" "Peak meter:750 550"; do
  j_wait_window "^${w%%:*} \\(Master\\)" || j_fail "the ${w%%:*} did not open again at the next start: $(j_windows)"
  [ "$(j_window_rect "^${w%%:*}")" = "${w#*:} 400 200" ] ||
    j_fail "the ${w%%:*} came back at $(j_window_rect "^${w%%:*}"), not at ${w#*:}"
done
j_wait_pixels reopened $LANE $J_WAVE_RGB 20000 || j_fail "the file shows no waveform after the restart"
play_stop
meter_at restarted -30
# As far into the sweep as the von Hann window's picture was: the 50 Hz
# lit the low bands through any window.
played_for "$HANN_AT"
wait_lit restarted-rectangle
play_stop
j_pass
