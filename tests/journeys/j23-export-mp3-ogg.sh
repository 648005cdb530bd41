#!/usr/bin/env bash
# Export as MP3 and Ogg Vorbis from the export dialog. A sox-made WAV
# opened from the command line is exported with K into a name typed with
# ".mp3": ffprobe reads an MP3 stream of the file's channels and rate whose
# length is the file's, padded to whole frames as MP3 pads (the encoder's
# delay and the last frame's rest), and that decodes to the file's length.
# Then the Export step's SAVE: the type chosen in the dialog's "Files of
# type" list is Ogg Vorbis and the name is typed without an extension:
# the file gets ".ogg" and holds a Vorbis stream of the file's exact length.
# The next SAVE starts with the type chosen last: a bare name becomes an
# Ogg file again. The opened WAV is never written.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
wav=$J_FILES/song.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 6 sine 440 sine 660 vol 0.4
original=$(j_md5 "$wav")
frames=$(j_frames "$wav")
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

# ffprobe's view of a stream: "codec rate channels".
stream() { ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,channels,sample_rate -of csv=p=0 "$1" | tr ',' ' '; }
# The frames a decoder gives back (ffmpeg, mono 16-bit).
decoded() { ffmpeg -v error -i "$1" -ac 1 -f s16le - | wc -c | awk '{print int($1 / 2)}'; }

# K, the name typed with ".mp3".
j_move 400 300
j_key k
j_wait_window '^Export project' || j_fail "K asked for no file name ($(j_windows))"
j_grab mp3-dialog
j_file_dialog '^Export project' "$J_FILES/song.mp3" || j_fail "the export dialog did not close"
j_wait_file "$J_FILES/song.mp3" || j_fail "no MP3 file was written ($(ls "$J_FILES"))"
j_settle 0.2 0.5
read -r codec rate channels <<<"$(stream "$J_FILES/song.mp3")"
[ "$codec $rate $channels" = "mp3 44100 2" ] || j_fail "the MP3 file holds \"$codec $rate $channels\""
# 1152 frames a Layer III frame; the encoder's and the decoder's delay
# (576 + 529) come first, the last frame is filled up.
padded=$(awk -v n="$frames" 'BEGIN {f = int((n + 1105 + 1151) / 1152); printf "%.6f\n", f * 1152 / 44100}')
duration=$(j_duration "$J_FILES/song.mp3")
j_near "$duration" "$padded" 0.0262 || j_fail "the MP3 lasts $duration s, not $padded s (the file's $frames frames in whole frames)"
got=$(decoded "$J_FILES/song.mp3")
[ $((got - frames)) -le 1152 ] && [ $((frames - got)) -le 1152 ] || j_fail "the MP3 decodes to $got frames, not $frames"

# Export > SAVE: a bare name and the type chosen in the list.
j_click 1100 14
j_click 305 875
j_wait_dialog || j_fail "SAVE asked for no file name"
read -r dx dy dw dh <<<"$J_DIALOG"
j_move $((dx + dw / 2)) $((dy + 150))
sleep 0.3
xdotool key ctrl+a
# The dialog stands in the folder of the last export: a bare name, which
# the name field's folder completion leaves alone (a typed path opens its
# list over "Files of type" on a slow machine).
j_type "mix"
j_settle 0.2 1
j_grab save-dialog
# "Files of type" lies under the name field; its list holds WAV, MP3, Ogg.
j_click $((dx + 280)) $((dy + 360))
j_grab type-list
j_key Down Down Return
j_grab ogg-chosen
j_key Return
j_wait_file "$J_FILES/mix.ogg" || j_fail "no Ogg file was written ($(ls "$J_FILES"))"
j_wait_no_dialog || j_fail "a dialog stayed after the export"
j_settle 0.1 0.5
read -r codec rate channels <<<"$(stream "$J_FILES/mix.ogg")"
[ "$codec $rate $channels" = "vorbis 44100 2" ] || j_fail "the Ogg file holds \"$codec $rate $channels\""
# An Ogg stream's last page says the exact length.
duration=$(j_duration "$J_FILES/mix.ogg")
exact=$(awk -v n="$frames" 'BEGIN {printf "%.6f\n", n / 44100}')
j_near "$duration" "$exact" 0.0005 || j_fail "the Ogg file lasts $duration s, not $exact s"
got=$(decoded "$J_FILES/mix.ogg")
[ "$got" = "$frames" ] || j_fail "the Ogg file decodes to $got frames, not $frames"

# SAVE again: the dialog starts with Ogg Vorbis; a bare name is an Ogg file.
j_click 305 875
j_wait_dialog || j_fail "the second SAVE asked for no file name"
j_grab again-dialog
j_file_dialog_name "$J_FILES/again"
j_wait_file "$J_FILES/again.ogg" || j_fail "the second SAVE wrote no Ogg file ($(ls "$J_FILES"))"
j_wait_no_dialog || j_fail "a dialog stayed after the second export"
[ "$(stream "$J_FILES/again.ogg")" = "vorbis 44100 2" ] || j_fail "the second export is no Vorbis stream"
[ "$(j_md5 "$wav")" = "$original" ] || j_fail "the opened file was written"
j_note "took ${SECONDS} s"
j_pass
