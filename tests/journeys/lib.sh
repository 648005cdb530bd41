# Shared steps of the journeys: each journey is a bash script that sources
# this file, runs restorix under its own virtual X server with a fresh
# settings folder, acts only through the keys and mouse a user has
# (xdotool), and checks files with sox/soxi/ffprobe and the screen with
# grabs at known rectangles. A journey prints one line, "PASS name" or
# "FAIL name: why", and exits 0 or 1.
#
# A journey is started as  <journey> <restorix> <artefact folder>;  its
# grabs stay in <artefact folder>/<name>/ for a look.
set -euo pipefail

J_NAME=$(basename "$0" .sh)
J_PROGRAM=${1:?usage: $0 <restorix> <artefact folder>}
J_GRABS=${2:?usage: $0 <restorix> <artefact folder>}/$J_NAME
J_PID=
J_XPID=
J_SCREEN=${J_SCREEN:-1280x1024x24}
# A loaded machine (a sanitized build beside the unit tests) takes far longer
# than the usual second for a step: every wait polls up to this many seconds.
J_WAIT=${J_WAIT:-40}

j_cleanup() {
  if [ -n "$J_PID" ]; then kill "$J_PID" 2>/dev/null || true; wait "$J_PID" 2>/dev/null || true; fi
  if [ -n "$J_XPID" ]; then kill "$J_XPID" 2>/dev/null || true; wait "$J_XPID" 2>/dev/null || true; fi
  [ -n "${J_HOME:-}" ] && rm -rf "$J_HOME"
  return 0
}
trap j_cleanup EXIT

# The threads' stacks of a program that did not come up, kept beside the
# grabs (a start that hangs once in many runs must be readable afterwards).
j_stacks() {
  [ -n "$J_PID" ] && kill -0 "$J_PID" 2>/dev/null || { echo "the program is gone ($(tail -5 "$J_GRABS/program.log" 2>/dev/null))" >&2; return 0; }
  command -v gdb >/dev/null || return 0
  timeout 60 gdb -p "$J_PID" -batch -ex "thread apply all bt" >"$(dirname "$J_GRABS")/stacks-$J_NAME-$(date -u +%H%M%S).txt" 2>&1 || true
}
j_pass() { echo "PASS $J_NAME${1:+: $1}"; exit 0; }
j_fail() {
  j_grab "failed" 2>/dev/null || true
  echo "FAIL $J_NAME: $*"
  # Kept beside the grabs across runs: a series of runs overwrites the grabs,
  # and a failure seen once under load must still be readable afterwards.
  local at kept
  at=$(date -u +%FT%TZ)
  echo "$at FAIL $J_NAME: $*" >>"$(dirname "$J_GRABS")/failures.log" 2>/dev/null || true
  # With the program's own output and whether the X server still answered,
  # a failure to start can be told from a failure of the program.
  kept="$(dirname "$J_GRABS")/failed-$J_NAME-$(date -u +%H%M%S).log"
  {
    echo "$at FAIL $J_NAME: $*"
    echo "DISPLAY=$DISPLAY server $( [ -n "$J_XPID" ] && kill -0 "$J_XPID" 2>/dev/null && echo running || echo gone)," \
      "$(xdotool getdisplaygeometry 2>&1 | head -1)"
    cat "$J_GRABS/program.log" 2>/dev/null
  } >"$kept" 2>/dev/null || true
  exit 1
}
j_note() { echo "  $J_NAME: $*" >&2; }

# A server of its own: -displayfd lets the server choose a free number, so
# journeys run side by side never share one.
j_start_x() {
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$J_SCREEN" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  J_XPID=$!
  local i
  for i in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  [ -s "$fd_file" ] || { rm -f "$fd_file"; echo "FAIL $J_NAME: no X server"; exit 1; }
  export DISPLAY=":$(head -n 1 "$fd_file")"
  rm -f "$fd_file"
  for i in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "FAIL $J_NAME: the X server does not answer"
  exit 1
}

# A fresh settings folder and a scratch folder for the journey's files.
# The tools window opens at a first start under the main window's menu
# bar, over the project windows' captions that journeys click, and would
# count as a dialog; journeys not about it start as after a run that
# closed it.
j_settings_without_tools() { printf '[Factors]\r\nToolsFlags=0\r\n' >"$RESTORIX_HOME/restorix.ini"; }
j_fresh_home() {
  J_HOME=$(mktemp -d)
  mkdir -p "$J_HOME/settings" "$J_HOME/files"
  export RESTORIX_HOME=$J_HOME/settings QT_QPA_PLATFORM=xcb
  unset XDG_CONFIG_HOME
  # In a sanitized build: the X keyboard library hands strndup buffers that
  # are longer than the length it gives but not terminated.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
  J_FILES=$J_HOME/files
  j_settings_without_tools
  mkdir -p "$J_GRABS"
  rm -f "$J_GRABS"/*.png
}

# j_memory_cap KB: the program started after this may take at most KB of
# memory, so a start that fills memory fails here instead of taking the
# machine down. A sanitized program reserves terabytes of address space for
# its shadow at start, so there the sanitizer's own resident limit stands in.
j_memory_cap() {
  # The list is taken whole first: grep -q leaving early would end ldd on a
  # broken pipe, which pipefail reports as no match.
  local libs
  libs=$(ldd "$J_PROGRAM" 2>/dev/null) || true
  if [[ $libs == *libasan* ]]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=$(($1 / 1024))"
  else
    ulimit -v "$1"
  fi
}

# Starts restorix with the given arguments and waits for its main window;
# J_STARTED_AT holds the time (date +%s.%N) the window was seen.
j_start() {
  local try
  for try in 1 2 3; do
    "$J_PROGRAM" "$@" >"$J_GRABS/program.log" 2>&1 &
    J_PID=$!
    j_wait_window '^restorix' && break
    # Under heavy load the connection to a server that has just answered
    # xdotool was refused now and then; that is the machine, not the
    # program, so the start is tried again (and noted in the failures log).
    if ! kill -0 "$J_PID" 2>/dev/null && grep -q 'could not connect to display' "$J_GRABS/program.log" 2>/dev/null; then
      echo "$(date -u +%FT%TZ) NOTE $J_NAME: start $try could not connect to $DISPLAY" \
        >>"$(dirname "$J_GRABS")/failures.log" 2>/dev/null || true
      wait "$J_PID" 2>/dev/null || true
      continue
    fi
    j_stacks
    j_fail "no main window"
  done
  # The frame can be made again right after it is first shown (maximised at
  # the first start): one look missing it then is no failure.
  j_wait_window '^restorix' || { j_stacks; j_fail "no main window"; }
  J_STARTED_AT=$(date +%s.%N)
  j_settle 0.2 0.5
}

# The mapped top-level windows, one a line: "id<TAB>x y w h<TAB>name". The
# program's windows carry their caption in _NET_WM_NAME only, which
# xdotool's name search does not read; xwininfo does.
j_mapped_windows() {
  local line id name
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) \(.*\)$/\1 \2/p' | while read -r id line; do
    case "$line" in '"'*) name=${line#\"}; name=${name%%\": (*}; name=${name%%\":*} ;; *) name= ;; esac
    local info
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    echo "$info" | grep -q 'Map State: IsViewable' || continue
    local x y w h
    x=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
    y=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
    w=$(echo "$info" | awk '/Width:/ {print $2}')
    h=$(echo "$info" | awk '/Height:/ {print $2}')
    printf '%s\t%s %s %s %s\t%s\n' "$id" "$x" "$y" "$w" "$h" "$name"
  done
}
# The id of the first mapped window whose name matches the (grep -E) pattern.
j_window_id() { j_mapped_windows | awk -F'\t' -v p="$1" '$3 ~ p {print $1; exit}'; }
# "x y w h" of the first mapped window whose name matches.
j_window_rect() { j_mapped_windows | awk -F'\t' -v p="$1" '$3 ~ p {print $2; exit}'; }
# True once the first mapped window whose name matches stands at "x y w h"
# (a window brought to the front is mapped again, and a look in between
# finds it missing).
j_wait_window_rect() {
  local pattern=$1 rect=$2 limit=${3:-$J_WAIT} i
  for i in $(seq $((limit * 10))); do
    [ "$(j_window_rect "$pattern")" = "$rect" ] && return 0
    sleep 0.1
  done
  return 1
}
# The names of every mapped window (for messages).
j_windows() { j_mapped_windows | awk -F'\t' '{printf "%s|", $3}'; }
# True once a window whose name matches the pattern is mapped.
j_wait_window() {
  local pattern=$1 limit=${2:-$J_WAIT} i
  for i in $(seq $((limit * 10))); do
    [ -n "$(j_window_id "$pattern")" ] && return 0
    [ -n "$J_PID" ] && { kill -0 "$J_PID" 2>/dev/null || return 1; }
    sleep 0.1
  done
  return 1
}
# A window the program maps again (a size or look applied late) is missing
# from one look for a moment: gone means gone in two looks in a row.
j_wait_no_window() {
  local pattern=$1 limit=${2:-$J_WAIT} i gone=0
  for i in $(seq $((limit * 10))); do
    if [ -z "$(j_window_id "$pattern")" ]; then
      gone=$((gone + 1))
      [ "$gone" -ge 2 ] && return 0
    else
      gone=0
    fi
    sleep 0.1
  done
  return 1
}

# Waits until the program has ended; its exit status in J_STATUS.
j_wait_exit() {
  local limit=${1:-$J_WAIT} i
  for i in $(seq $((limit * 10))); do
    if ! kill -0 "$J_PID" 2>/dev/null; then
      J_STATUS=0
      wait "$J_PID" || J_STATUS=$?
      J_PID=
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The CPU time (ns) the program and the X server have used so far, in
# J_CPU_NS, and in J_RUNNING how many of their threads are running or wait
# for a processor; read with builtins only, as it is read many times a
# second.
j_cpu_sample() {
  local f line state
  J_CPU_NS=0 J_RUNNING=0
  # A program that ends meanwhile takes its files with it: read nothing then.
  for f in /proc/$J_PID/task/*/schedstat /proc/$J_XPID/task/*/schedstat; do
    { read -r line _ <"$f"; } 2>/dev/null && J_CPU_NS=$((J_CPU_NS + line))
  done
  for f in /proc/$J_PID/task/*/stat /proc/$J_XPID/task/*/stat; do
    { read -r line <"$f"; } 2>/dev/null || continue
    state=${line##*) }
    [ "${state%% *}" = R ] && J_RUNNING=$((J_RUNNING + 1))
  done
  return 0
}
# Waits until the program and its X server have finished what the last
# input gave them: at least `least` seconds, then until two samples in a
# row find no thread running and under a millisecond of CPU time used,
# at most `most` seconds (the program's own timers keep using a little).
# Fixed pauses were too long on an idle machine and too short on a loaded
# one. It waits no longer than the fixed pause did (`most`), so that what
# shows only while the program works (a progress window, a playing
# transport) is still there for the step after the input, as before; what
# a step needs to see, it waits for by itself (j_wait_window...).
J_SETTLE_STEP=0.02
j_settle() {
  local least=${1:-0.1} most=${2:-1} quiet=0 last start now most_us
  [ -n "$J_PID" ] && [ -d "/proc/$J_PID" ] || { sleep "$least"; return 0; }
  most_us=$(awk -v s="$most" 'BEGIN {printf "%d", s * 1000000}')
  start=${EPOCHREALTIME/./}
  sleep "$least"
  j_cpu_sample
  last=$J_CPU_NS
  while :; do
    now=${EPOCHREALTIME/./}
    [ $((now - start)) -ge "$most_us" ] && return 0
    sleep "$J_SETTLE_STEP"
    j_cpu_sample
    if [ "$J_RUNNING" -eq 0 ] && [ $((J_CPU_NS - last)) -lt 1000000 ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 2 ] && return 0
    else
      quiet=0
    fi
    last=$J_CPU_NS
  done
}

# Input as a user gives it. Keys go to the window under the pointer (no
# window manager), so the pointer is moved into the window first. After
# each the program is given the time it takes to handle it (j_settle).
j_key() { xdotool key --delay 20 "$@"; j_settle 0.1 0.3; }
j_type() { xdotool type --delay 15 -- "$1"; j_settle 0.1 0.3; }
# Two clicks of the program's double-click time (500 ms) at one place make a
# double click; two j_clicks never do (a double click is asked for as such,
# with xdotool's --repeat).
J_LAST_CLICK=
j_click() {
  local x=$1 y=$2 button=${3:-1} lx ly lb lt wait
  if [ -n "$J_LAST_CLICK" ]; then
    read -r lx ly lb lt <<<"$J_LAST_CLICK"
    if [ "$lb" = "$button" ] && [ $(((x - lx) * (x - lx) + (y - ly) * (y - ly))) -le 64 ]; then
      wait=$((lt + 600000 - ${EPOCHREALTIME/./}))
      [ "$wait" -gt 0 ] && sleep "$(printf '0.%06d' "$wait")"
    fi
  fi
  xdotool mousemove "$x" "$y" click "$button"
  J_LAST_CLICK="$x $y $button ${EPOCHREALTIME/./}"
  j_settle 0.15 0.4
}
j_move() { xdotool mousemove "$1" "$2"; j_settle 0.03 0.1; }
j_drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4 k steps=8
  xdotool mousemove "$x0" "$y0" mousedown 1
  j_settle 0.1 0.2
  for k in $(seq $steps); do
    xdotool mousemove $((x0 + (x1 - x0) * k / steps)) $((y0 + (y1 - y0) * k / steps))
    j_settle 0.03 0.05
  done
  j_settle 0.1 0.2
  xdotool mouseup 1
  j_settle 0.15 0.4
}

# Grabs of the whole screen, kept for a look.
j_grab() { import -window root "$J_GRABS/$1.png"; }
# How many pixels of colour "r,g,b" the w x h rectangle at x, y of a grab holds.
j_count() {
  # Every other colour made transparent, the alpha counted: a recolouring
  # to black and white would count every pixel when the colour is black.
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -alpha off +transparent "rgb($6)" -alpha extract \
    -format "%[fx:int(w*h*mean+0.5)]" info:
}
# How many pixels differ between two grabs inside the rectangle.
j_differs() {
  compare -metric AE -crop "$4x$5+$2+$3" "$J_GRABS/$1.png" "$J_GRABS/$6.png" null: 2>&1 | awk '{print int($1)}' || true
}
# "r,g,b" of one pixel.
j_pixel() {
  convert "$J_GRABS/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
# Grabs until the count of a colour in a rectangle reaches a minimum; true
# when it did within the wait.
j_wait_pixels() {
  local grab=$1 x=$2 y=$3 w=$4 h=$5 rgb=$6 least=$7 limit=${8:-$J_WAIT} i
  for i in $(seq $((limit * 2))); do
    j_grab "$grab"
    [ "$(j_count "$grab" "$x" "$y" "$w" "$h" "$rgb")" -ge "$least" ] && return 0
    sleep 0.5
  done
  return 1
}

# Grabs until the rectangle differs from an earlier grab in more than
# `least` pixels ("more") or in fewer ("less"): a loaded machine redraws
# late. Prints the last count; true when it got there within the wait.
j_wait_differs() {
  local before=$1 x=$2 y=$3 w=$4 h=$5 grab=$6 way=$7 least=$8 limit=${9:-$J_WAIT} i d=0
  for i in $(seq $((limit * 2))); do
    j_grab "$grab"
    d=$(j_differs "$before" "$x" "$y" "$w" "$h" "$grab")
    if [ "$way" = more ]; then [ "$d" -gt "$least" ] && break; else [ "$d" -lt "$least" ] && break; fi
    sleep 0.5
  done
  echo "$d"
  if [ "$way" = more ]; then [ "$d" -gt "$least" ]; else [ "$d" -lt "$least" ]; fi
}

# A four-second 220 Hz stereo tone at 44.1 kHz with seven clicks planted at
# $J_CLICKS (two full samples of +0.6 and -0.6 each, which add to the tone's
# sign either way, so a kept click stands at least 0.6 high, at frames off
# the tone's zero crossings and well apart, so that each is found alone),
# written to $1.
J_CLICKS="15500 37600 59700 81800 103900 126000 148100"
j_clicked_tone() {
  local out=$1 rate=44100 frames=$((4 * 44100)) at=0 c
  sox -n -r $rate -c 2 -b 16 "$J_FILES/tone.wav" synth 4 sine 220 vol 0.3
  : >"$J_FILES/clicks.raw"
  for c in $J_CLICKS; do
    head -c $(((c - at) * 4)) /dev/zero >>"$J_FILES/clicks.raw"
    printf '\x33\x4c\x33\x4c\xcd\xb3\xcd\xb3' >>"$J_FILES/clicks.raw"
    at=$((c + 2))
  done
  head -c $(((frames - at) * 4)) /dev/zero >>"$J_FILES/clicks.raw"
  sox -t raw -r $rate -e signed -b 16 -c 2 "$J_FILES/clicks.raw" "$J_FILES/clicks-only.wav"
  sox -m -v 1 "$J_FILES/tone.wav" -v 1 "$J_FILES/clicks-only.wav" "$out"
}

# Files, read with outside tools.
j_md5() { md5sum "$1" | awk '{print $1}'; }
j_frames() { soxi -s "$1"; }
j_rate() { soxi -r "$1"; }
j_channels() { soxi -c "$1"; }
# Peak of a file in dBFS (sox stat's maximum amplitude).
j_peak_db() {
  sox "$1" -n stat 2>&1 | awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} END {p = (m > n ? m : n); if (p <= 0) print -999; else printf "%.3f\n", 20 * log(p) / log(10)}'
}
# RMS amplitude of the sample-by-sample difference of two files of one format.
j_diff_rms() {
  sox -m -v 1 "$1" -v -1 "$2" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
# Duration in seconds as ffprobe reads it.
j_duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
# Floating-point comparison: j_near value target tolerance.
j_near() { awk -v v="$1" -v t="$2" -v d="$3" 'BEGIN {exit !((v - t) <= d && (t - v) <= d)}'; }

# Menus. An open popup menu is a window without a caption (so bearing the
# program's name) above the main window, which lies below every window the
# program opens later: "x y w h" of the topmost, empty when none is open.
# J_POPUP_NAME is the program whose menus are looked for (melodrom's bear
# its own name).
J_POPUP_NAME=${J_POPUP_NAME:-restorix}
j_popup_rect() {
  j_mapped_windows | awk -F'\t' -v p="$J_POPUP_NAME" '{id[NR] = $1; rect[NR] = $2; name[NR] = $3}
    END {for (i = 1; i < NR; i++) if (name[i] == p) {print rect[i]; exit}}'
}
# How many popup menus are open (a submenu is one more).
j_popup_count() { j_mapped_windows | awk -F'\t' -v p="$J_POPUP_NAME" '{name[NR] = $3} END {n = 0; for (i = 1; i < NR; i++) if (name[i] == p) n++; print n}'; }
j_wait_popup() {
  local limit=${1:-$J_WAIT} i
  for i in $(seq $((limit * 10))); do
    [ -n "$(j_popup_rect)" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits until N popups of the menus are mapped (a submenu opened or closed
# by a key comes a moment after it).
j_wait_popup_count() {
  local n=$1 limit=${2:-$J_WAIT} i
  for i in $(seq $((limit * 10))); do
    [ "$(j_popup_count)" -eq "$n" ] && return 0
    sleep 0.1
  done
  return 1
}
j_wait_no_popup() {
  local limit=${1:-$J_WAIT} i
  for i in $(seq $((limit * 10))); do
    [ -z "$(j_popup_rect)" ] && return 0
    sleep 0.1
  done
  return 1
}
# Opens a menu of the bar by its letter (Alt+letter, the pointer over the
# main window) and waits for its popup.
j_open_menu() {
  j_move 640 700
  j_key "alt+$1"
  j_wait_popup || j_fail "Alt+$1 opened no menu"
}
# "left top width height" (grab coordinates) of the pixels of colour "r,g,b"
# in the w x h rectangle at x, y of a grab; empty when there are none.
j_box() {
  [ "$(j_count "$1" "$2" "$3" "$4" "$5" "$6")" -gt 0 ] || return 0
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fill black +opaque "rgb($6)" -fill white -opaque "rgb($6)" \
    -trim -format "%X %Y %w %h" info: | awk -v x="$2" -v y="$3" '{gsub(/\+/, "", $1); gsub(/\+/, "", $2); print $1 + x, $2 + y, $3, $4}'
}

# Sets key=value in [section] of an ini file, adding the section or the key
# when missing (a user's old settings written before a start).
j_ini_set() {
  local file=$1 section=$2 key=$3 value=$4 tmp
  tmp=$(mktemp)
  [ -f "$file" ] || : >"$file"
  # The program writes its ini with CR LF line ends; the lines keep theirs.
  awk -v s="[$section]" -v k="$key" -v v="$value" '
    function put() { if (!done) { print k "=" v eol; done = 1 } }
    { line = $0; eol = ""; if (sub(/\r$/, "", line)) eol = "\r" }
    line == s { print; inside = 1; seen = 1; next }
    line ~ /^\[/ { if (inside) put(); inside = 0 }
    inside && index(line, k "=") == 1 { put(); next }
    { print }
    END { if (inside) put(); if (!seen) { print s eol; print k "=" v eol } }' "$file" >"$tmp"
  mv "$tmp" "$file"
}

# The main window's skinned caption (28 rows) and menu bar (the 22 rows
# under it) are on the screen: at least 60 % of each strip, across the
# window's width, shows its colour. False with a reason on stdout.
J_CAPTION_RGB=60,74,90
J_MENUBAR_RGB=200,208,216
j_frame_on_screen() {
  local grab=$1 x y w h sw sh
  read -r x y w h < <(j_window_rect '^restorix')
  read -r sw sh < <(xdotool getdisplaygeometry)
  [ -n "$x" ] || { echo "no main window"; return 1; }
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$sw" ] || [ $((y + h)) -gt "$sh" ]; then
    echo "the main window lies at $x $y ($w x $h), past the screen's edge"
    return 1
  fi
  j_grab "$grab"
  local caption menu
  caption=$(j_count "$grab" "$x" "$((y + 2))" "$w" 24 "$J_CAPTION_RGB")
  menu=$(j_count "$grab" "$x" "$((y + 30))" "$w" 18 "$J_MENUBAR_RGB")
  [ "$caption" -ge $((w * 24 * 6 / 10)) ] || { echo "no caption at the window's top ($caption pixels)"; return 1; }
  [ "$menu" -ge $((w * 18 * 6 / 10)) ] || { echo "no menu bar under the caption ($menu pixels)"; return 1; }
  return 0
}

# File > Exit through the menu bar of the main window wherever it stands.
j_exit_through_menu() {
  local x y w h
  read -r x y w h < <(j_window_rect '^restorix')
  j_click $((x + 37)) $((y + 38))
  j_key Up Return
  j_wait_exit
}

# The program's own windows besides its main one: dialogs and questions
# are top-level windows of their own, all captioned like the program.
# The main window is the largest one mapped.
j_main_id() {
  j_mapped_windows | awk -F'\t' '{split($2, r, " "); a = r[3] * r[4]; if (a > best) {best = a; id = $1}} END {print id}'
}
# Waits for another window of the program (larger than 50 x 50) to be
# mapped; its "x y w h" goes to J_DIALOG.
j_wait_dialog() {
  local limit=${1:-$J_WAIT} i main
  main=$(j_main_id)
  for i in $(seq $((limit * 10))); do
    J_DIALOG=$(j_mapped_windows | awk -F'\t' -v m="$main" \
      '$1 != m {split($2, r, " "); if (r[3] > 50 && r[4] > 50) {print $2; exit}}')
    [ -n "$J_DIALOG" ] && return 0
    [ -n "$J_PID" ] && { kill -0 "$J_PID" 2>/dev/null || return 1; }
    sleep 0.1
  done
  return 1
}
# Waits until no window besides the main one is left.
j_wait_no_dialog() {
  local limit=${1:-$J_WAIT} i main
  for i in $(seq $((limit * 10))); do
    main=$(j_main_id)
    [ -z "$(j_mapped_windows | awk -F'\t' -v m="$main" \
      '$1 != m {split($2, r, " "); if (r[3] > 50 && r[4] > 50) print $1}')" ] && return 0
    sleep 0.1
  done
  return 1
}
# A click at x, y inside the dialog found last (J_DIALOG).
j_dialog_click() {
  local dx dy dw dh
  read -r dx dy dw dh <<<"$J_DIALOG"
  j_click $((dx + $1)) $((dy + $2))
}
# The program's question "Save project / Do not save / Cancel" (a box of
# three buttons in a row at the bottom): answers it with the button's
# place, 1 to 3 from the left.
j_answer_three() {
  local dx dy dw dh
  read -r dx dy dw dh <<<"$J_DIALOG"
  j_click $((dx + dw * (2 * $1 - 1) / 6)) $((dy + dh - 28))
}
# A file dialog at "x y w h" takes the keys in its name field from the
# start, as a user expects: the pointer over the dialog (keys go to the
# window under it), its name replaced by the path typed, then Return; no
# click into the field.
j_type_file_name() {
  local dx dy dw dh
  read -r dx dy dw dh <<<"$1"
  j_move $((dx + dw / 2)) $((dy + 150))
  j_settle 0.15 0.3
  xdotool key ctrl+a
  j_type "$2"
  j_key Return
}
# The program's file dialog found last (J_DIALOG): the path typed, Return.
j_file_dialog_name() { j_type_file_name "$J_DIALOG" "$1"; }
# Waits until the file's md5 is no longer the given one.
j_wait_md5_change() {
  local file=$1 old=$2 limit=${3:-$J_WAIT} i
  for i in $(seq $((limit * 10))); do
    [ -f "$file" ] && [ "$(j_md5 "$file")" != "$old" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits until the file is there and its size stays the same for a moment.
j_wait_file() {
  local file=$1 limit=${2:-$J_WAIT} i size=-1 now
  for i in $(seq $((limit * 5))); do
    if [ -f "$file" ]; then
      now=$(stat -c %s "$file")
      [ "$now" = "$size" ] && [ "$now" -gt 44 ] && return 0
      size=$now
    fi
    sleep 0.2
  done
  return 1
}
# The colour the program draws waveforms in.
J_WAVE_RGB="129,128,255"

# The program's file dialog (its window named by the pattern, e.g. "^Load
# Audio file"): the path typed into its name field, Enter; true once the
# dialog has closed.
j_file_dialog() {
  local pattern=$1 path=$2
  j_wait_window "$pattern" || return 1
  j_settle 0.15 0.3
  j_type_file_name "$(j_window_rect "$pattern")" "$path"
  j_wait_no_window "$pattern" 15 && return 0
  # On a loaded machine the keys can reach the dialog before it takes them;
  # the dialog is still there, so the name is typed once more.
  j_note "the file dialog stayed; its name typed again"
  j_type_file_name "$(j_window_rect "$pattern")" "$path"
  j_wait_no_window "$pattern"
}
# Answers a message or question window (named by the pattern) with a key,
# Enter unless told; true once it has closed.
j_answer() {
  local pattern=$1 key=${2:-Return} x y w h i
  # A window the program maps again can miss one look.
  for ((i = 0; i < 50; i++)); do
    read -r x y w h <<<"$(j_window_rect "$pattern")"
    [ -n "$x" ] && break
    sleep 0.1
  done
  [ -n "$x" ] || return 1
  j_move $((x + w / 2)) $((y + h / 2))
  j_key "$key"
  j_wait_no_window "$pattern" 15 && return 0
  # On a loaded machine the key can reach the window before it takes keys;
  # it is still there, so the key is given once more.
  j_note "the window stayed; its key given again"
  read -r x y w h <<<"$(j_window_rect "$pattern")"
  [ -n "$x" ] || return 0
  j_move $((x + w / 2)) $((y + h / 2))
  j_key "$key"
  j_wait_no_window "$pattern"
}
# The wave colour of the project windows' lanes (both names are used).
J_WAVE=$J_WAVE_RGB
# The right edge of the project window on a grab: the rightmost pixel of
# the windows' frame colour in its caption's row (y, 92 unless told), with
# only the grey of the empty client area right of it (the main window's own
# edge at the screen's right is left out). Empty when none.
J_FRAME_RGB=212,208,200
j_child_right() {
  local grab=$1 y=${2:-92}
  convert "$J_GRABS/$grab.png" -crop "1060x1+100+$y" +repage txt:- |
    awk -F'[,:]' -v c="($J_FRAME_RGB)" 'index($0, c) {x = $1 + 100} END {if (x) print x}'
}
# N, as the shortcut table gives it: the normalise dialog, answered with
# its OK (Return) at the level it offers.
j_normalise() {
  j_key n
  j_wait_window '^Normalization' || j_fail "N opened no normalise dialog"
  j_key Return
  j_wait_no_window '^Normalization' || j_fail "Return did not close the normalise dialog"
  sleep 0.5
}
