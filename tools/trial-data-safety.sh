#!/usr/bin/env bash
# tools/trial-data-safety.sh <build-dir>: the long trials of opening and
# saving a user's files, too slow for the test suite, with their figures.
#  1. 100 kills (kill -9) at random moments of a Save that writes markers
#     back into a WAVE file, through the program's save path, each result
#     read by ffmpeg, sox, ffprobe and a fresh open of the program; and 100
#     kills of the marker write itself.
#  2. A full disk (a small tmpfs, root only) at five amounts of room during
#     the marker write-back and during a view save.
#  3. Opening reads only: the program opening a WAV from the command line
#     and an arrangement whose files lie beside it, through "../" and at an
#     absolute path, under strace: no open of those files for writing
#     (O_RDWR, O_WRONLY), and their modification times as before.
# Prints one line per figure and "FAIL ..." for anything wrong; exits 1
# when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 <build-dir>}" && pwd)
shell_tests=$build/shell/rx_shell_tests
engine_tests=$build/engine/rx_engine_tests
program=$build/shell/restorix
[ -x "$program" ] || program=$(find "$build" -maxdepth 3 -name restorix -type f -perm -u+x | head -n 1)
work=$(mktemp -d /tmp/rx-trials-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

gtest() {  # <binary> <filter> [env...]: runs one filter, prints what it printed
  local bin=$1 filter=$2
  shift 2
  if ! env "$@" "$bin" --gtest_filter="$filter" >"$work/gtest.log" 2>&1; then
    grep -E "Failure|killed|FAILED|Which is|opens|holds" "$work/gtest.log" | head -n 20
    fail "$filter"
  fi
  grep -E "^[0-9]+ (kills|old)|^room " "$work/gtest.log"
}

echo "== 1. kills during the save"
gtest "$shell_tests" 'MarkerSaveSafety.AKill*' RX_SAVE_TRIALS=100
gtest "$engine_tests" 'WaveMarkerSafety.AKill*'

echo "== 2. a full disk at five levels"
if [ "$(id -u)" = 0 ]; then
  gtest "$shell_tests" 'MarkerSaveSafety.AFullDisk*:MarkerSaveSafety.AViewSave*'
  gtest "$engine_tests" 'WaveMarkerSafety.ASmallFilesystem*'
else
  echo "skipped: mounting a tmpfs needs root"
fi

echo "== 3. opening reads only"
# An arrangement through the program's open path, in the test binary: the
# children it starts (sox, touch) write the files and are left out.
strace -f -qq -e trace=openat,execve -o "$work/vip.trace" "$shell_tests" \
  --gtest_filter='OpenReadsOnly.*' >"$work/vip.log" 2>&1 || fail "the arrangement opens (see its test)"
children=$(awk '$2 ~ /^execve\(/ && NR > 1 {print $1}' "$work/vip.trace" | sort -u | tr '\n' ' ')
written=$(grep -E 'openat\(.*\.wav".*O_(RDWR|WRONLY)' "$work/vip.trace" | grep -v O_CREAT |
  awk -v skip=" $children" 'index(skip, " " $1 " ") == 0' || true)
opened=$(grep -cE 'openat\(.*(beside|next-door|far)\.wav"' "$work/vip.trace")
echo "arrangement: $opened opens of its three files, $(printf '%s' "$written" | grep -c . || true) for writing"
[ -z "$written" ] || fail "the arrangement's files were opened for writing: $written"
[ "$opened" -gt 0 ] || fail "the trace shows no open of the arrangement's files"

# The real program from the command line under a virtual X server, ended
# through File > Exit.
if [ -n "$program" ] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  wrapper=$work/traced-restorix
  printf '#!/bin/sh\nexec strace -f -qq -e trace=openat -o %s %s "$@"\n' "$work/cli.trace" "$program" >"$wrapper"
  chmod +x "$wrapper"
  cat >"$work/open-and-exit.sh" <<'JOURNEY'
. "$RX_LIB"
j_start_x
j_fresh_home
wav=$J_FILES/only-opened.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 4 sine 440 vol 0.7
touch -d '2021-03-04 05:06:07' "$wav"
before=$(stat -c '%Y %s' "$wav") sum=$(j_md5 "$wav")
j_start "$wav"
j_wait_window 'only-opened' || j_fail "the file shows in no window"
j_wait_pixels opened 20 200 880 320 "$J_WAVE_RGB" 40000 || j_fail "no waveform"
j_click 37 38
j_key Up Return
j_wait_exit || j_fail "the program did not end through File > Exit"
[ "$(stat -c '%Y %s' "$wav")" = "$before" ] || j_fail "the modification time or size changed"
[ "$(j_md5 "$wav")" = "$sum" ] || j_fail "the bytes changed"
j_pass
JOURNEY
  RX_LIB=$root/tests/journeys/lib.sh bash "$work/open-and-exit.sh" "$wrapper" "$work/grabs" || fail "command-line open"
  written=$(grep -E 'openat\(.*only-opened\.wav".*O_(RDWR|WRONLY)' "$work/cli.trace" || true)
  opened=$(grep -cE 'openat\(.*only-opened\.wav"' "$work/cli.trace")
  echo "command line: $opened opens of the file, $(printf '%s' "$written" | grep -c . || true) for writing"
  [ -z "$written" ] || fail "the file opened from the command line was opened for writing: $written"
else
  echo "skipped: no program, Xvfb or xdotool"
fi
exit $failed
