#!/usr/bin/env bash
# Process > Generate > Wellenform Generator... without a project window: the
# dialog shows every control inside its frames; 440 Hz at -10 dB, mono,
# 2500 ms typed at 44.1 kHz and then 48 kHz chosen (the length keeps its
# duration: 120000 samples), OK and a file name make a new project window
# with the tone; File > Export > Wave file... writes it, and sox reads 48
# kHz, one channel, 16 bits, 120000 frames, 440 Hz, a -10 dB peak. The
# project's own file holds the same samples. Break in a second run makes
# nothing.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_start
# The start's empty arrangement goes, so that the main frame runs the command.
d_menu f c
j_wait_no_window '^restorix - ' || j_fail "File > Close project left $(j_windows)"
d_menu p g Return
d_dialog '^Wave generator'
j_grab dialog
read -r dx dy dw dh <<<"$D_RECT"
# Dark ink (labels, radio rings) inside the Waveform and Format frames, the
# white of the five edits in the Signal and Length frames.
[ "$(j_count dialog $((dx + 12)) $((dy + 50)) 140 120 0,0,0)" -gt 150 ] || j_fail "no waveform choices show in their frame"
[ "$(j_count dialog $((dx + 12)) $((dy + 205)) 460 80 0,0,0)" -gt 300 ] || j_fail "no format choices show in their frame"
[ "$(j_count dialog $((dx + 298)) $((dy + 50)) 86 34 255,255,255)" -gt 1500 ] || j_fail "the frequency and level edits do not show"
[ "$(j_count dialog $((dx + 190)) $((dy + 148)) 288 10 255,255,255)" -gt 1500 ] || j_fail "the three length edits do not show"
d_field 343 59 440
d_field 343 83 -10
d_click 115 221
d_field 289 157 2500
d_click 355 243
j_grab set
d_click 209 327
j_file_dialog '^File name for new project' "$J_FILES/tone440.wav" || j_fail "OK asked for no file name (windows: $(j_windows))"
j_wait_window '^restorix - tone440' || j_fail "no window of the new project (windows: $(j_windows))"
j_wait_pixels made 8 128 740 230 "$J_WAVE_RGB" 5000 || j_fail "the new project shows no waveform"
out=$J_FILES/exported.wav
d_menu f e w
j_file_dialog '^Export project' "$out" || j_fail "File > Export > Wave file... asked for no file (windows: $(j_windows))"
j_wait_file "$out" || j_fail "the export wrote no file"
[ "$(j_rate "$out")" = 48000 ] || j_fail "the rate is $(j_rate "$out")"
[ "$(j_channels "$out")" = 1 ] || j_fail "the channels are $(j_channels "$out")"
[ "$(soxi -b "$out")" = 16 ] || j_fail "the bits are $(soxi -b "$out")"
[ "$(j_frames "$out")" = 120000 ] || j_fail "the length is $(j_frames "$out") frames"
freq=$(d_freq "$out" 0.5 2.0)
j_near "$freq" 440 1 || j_fail "the tone is at $freq Hz"
peak=$(j_peak_db "$out")
j_near "$peak" -10 0.05 || j_fail "the peak is $peak dB"
rms=$(d_rms_db "$out" 0 2.5)
j_near "$rms" -13.01 0.05 || j_fail "the RMS level is $rms dB"
own=$J_FILES/tone440.wav
[ "$(ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_sample -of csv=p=0 "$own")" = "48000,1,16" ] ||
  j_fail "the project's file reads $(ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_sample -of csv=p=0 "$own")"
[ "$(d_samples_md5 "$own")" = "$(d_samples_md5 "$out")" ] || j_fail "the project's file holds other samples than the export"
j_note "440 Hz tone: $freq Hz, peak $peak dB, RMS $rms dB"
# Break: no file question, no project, no file.
files=$(ls "$J_FILES" | wc -l)
d_menu p g Return
d_dialog '^Wave generator'
d_click 293 327
j_wait_no_window '^Wave generator' || j_fail "Break did not close the dialog"
j_settle 0.2 1
[ -z "$(j_window_id '^File name')" ] || j_fail "Break asked for a file"
[ "$(ls "$J_FILES" | wc -l)" = "$files" ] || j_fail "Break left files: $(ls "$J_FILES")"
j_wait_window '^restorix - tone440' 2 || j_fail "Break changed the windows: $(j_windows)"
j_note "took ${SECONDS} s"
j_pass
