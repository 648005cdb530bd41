#!/usr/bin/env bash
# Scrolling the console's strips in restorix. A mixer skin of one strip a
# column chosen in the settings; two sox-made tones, 1 kHz on track 1 and
# 3 kHz on track 2 of a new arrangement, played into the file output (P);
# Window > Mixer. The console's right border dragged left until one column
# is left: the frame snaps to that column beside the master and tail, and
# the scroll row appears below the strip. Its right arrow brings track 2's
# strip where track 1's stood, and the mute switch there mutes track 2:
# Space in the console plays the 1 kHz alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
skin=$(dirname "$J_PROGRAM")/bitmaps/j155-single-$$
trap 'rm -rf "$skin"; j_cleanup' EXIT
d_single_strip_skin "$skin"
j_start_x
j_fresh_home
j_ini_set "$RESTORIX_HOME/restorix.ini" Skins MixerSkin "$(basename "$skin")"
d_two_tones
j_start
d_two_tone_arrangement
d_file_output
d_mixer_strips
d_narrow_scroll_mute_play "$RESTORIX_HOME"
j_note "took ${SECONDS} s"
j_pass
