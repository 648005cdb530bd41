#!/usr/bin/env bash
# Installs the peers the benchmarks compare against (never linked into a
# program): libsamplerate for bench/playback_bench and bench/resample_bench, libsoxr for bench/resample_bench, sox and ffmpeg for bench/mixrun, bench/mixdown_run and the restoration comparisons (bench/fxrun_compare.sh, bench/declick_compare.sh, bench/restoration/run.sh, with bc); rubberband, soundstretch and
# espeak-ng (with libsamplerate) for bench/tempo_bench and the speech of bench/restoration; Qt's UI loader (qt6-tools-dev, with
# the OpenGL widgets it names) for
# bench/layout_dialog_bench; numpy for the float64 reference curves of bench/crossfade_bench. Idempotent.
set -euo pipefail
packages=(libsamplerate0-dev libsoxr-dev sox ffmpeg bc rubberband-cli soundstretch espeak-ng qt6-tools-dev libqt6opengl6-dev python3-numpy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
