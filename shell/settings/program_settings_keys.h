#pragma once
// The keys of the program ini that the settings block holds, each with its
// section, its text form and its built-in default, in reading order. A key
// whose default or limit depends on the machine or on another key is read
// by code of its own in program_settings.cpp and is not listed here.
//
// Forms: I the profile integer, T a decimal text ("%ld"), F a floating text
// written "%f", D a double written "%lf".

// 32-bit integers: X(section, key, form, default)
#define RX_SETTINGS_INT_KEYS(X)                                   \
  X("Effects", RemoveDCStereoSeparate, I, 1)                      \
  X("Factors", TransportWindowLeft, I, -1)                        \
  X("Factors", TransportWindowTop, I, -1)                         \
  X("Factors", TransportWindowRight, I, -1)                       \
  X("Factors", TransportWindowBottom, I, -1)                      \
  X("Factors", ToolsWindowLeft, I, -1)                            \
  X("Factors", ToolsWindowTop, I, -1)                             \
  X("Factors", ToolsWindowRight, I, -1)                           \
  X("Factors", ToolsWindowBottom, I, -1)                          \
  X("Factors", MixerWindowLeft, I, 10)                            \
  X("Factors", MixerWindowTop, I, 10)                             \
  X("Factors", MixerWindowRight, I, 650)                          \
  X("Factors", MixerWindowBottom, I, 490)                         \
  X("Factors", SmallMixerWindowLeft, I, 10)                       \
  X("Factors", SmallMixerWindowTop, I, 10)                        \
  X("Factors", SmallMixerWindowRight, I, 650)                     \
  X("Factors", SmallMixerWindowBottom, I, 490)                    \
  X("Factors", VerticalViewSplit, I, 50)                          \
  X("Factors", ScrubbingMode, I, 3)                               \
  X("Factors", FadeStartFaktor, I, 100)                           \
  X("Factors", FadeEndFaktor, I, 100)                             \
  X("Factors", MixStartFaktor, I, 0)                              \
  X("Factors", MixEndFaktor, I, 0)                                \
  X("Factors", ResaAlgorithmus, I, 1)                             \
  X("Factors", ResaDelta, I, 0)                                   \
  X("Factors", HallAnteil, I, 80)                                 \
  X("Factors", HallDecay, I, 100)                                 \
  X("Factors", HallRaum, I, 100)                                  \
  X("Factors", EchoDelay, I, 300)                                 \
  X("Factors", EchoDecay, I, 80)                                  \
  X("Factors", LowPassCenter, I, 4000)                            \
  X("Factors", HighPassCenter, I, 1000)                           \
  X("Factors", BandPassCenter, I, 2000)                           \
  X("Factors", BandPassWidth, I, 1000)                            \
  X("Factors", PassSelect, I, 0)                                  \
  X("Special", DrawModeDef2_1, I, 6)                              \
  X("Special", DrawModeDef2_2, I, 2)                              \
  X("Special", MoveThresholdMillis1, I, 200)                      \
  X("Special", MoveThresholdMillis2, I, 200)                      \
  X("Special", MouseModeOld, I, 0)                                \
  X("Special", MouseMode, I, 6)                                   \
  X("Factors", AddSamplesForRemoveUnused, T, 22050)               \
  X("Factors", MilliSecondsAfterObject, T, 5000)                  \
  X("Factors", AlgorithmixDescratcherLatency, T, 14336)           \
  X("Factors", Resampling_HighQualityFlags, T, 0)                 \
  X("Factors", RecordTransferBuffer, I, 16384)                    \
  X("Factors", RecordWhilePlayOffset, I, 0)                       \
  X("Factors", RecordLengthTime, I, 3600000)                      \
  X("Factors", RecordStartTime, I, 43200)                         \
  X("Factors", UndoLevels, I, 20)                                 \
  X("Factors", PhysicalUndoLevels, I, 10)                         \
  X("Factors", UndoFlags, I, 35)                                  \
  X("Factors", UndoFunctionFlags, T, -1)                          \
  X("CrossFadePrefs", CrossFadePrefHZoom, T, 30)                  \
  X("CrossFadePrefs", CrossFadePrefHMinZoom, T, 5)                \
  X("CrossFadePrefs", CrossFadePrefHMaxZoom, T, 70)               \
  X("CrossFadePrefs", CrossFadePrefMoveMode, T, 0)                \
  X("CrossFadePrefs", CrossFadePrefRippleMode, T, 2)              \
  X("CrossFadePrefs", CrossFadePrefFlags, T, 13)                  \
  X("Factors", SourceDestTrackNumber, T, 1)                       \
  X("Factors", ObjectEditorID, T, 0)                              \
  X("Factors", TrackinfoDlgMode, T, 0)                            \
  X("Factors", StatusStoreFlags, T, 0xF000)                       \
  X("Factors", ZoomStatusStoreFlags, T, 0x1000)                   \
  X("Factors", VisualizerFlags, T, 0)                             \
  X("Factors", VisualizerTimeOutMuteSendingMillis, T, 1000)       \
  X("Factors", VisualizerTimeForReturnMillis, T, 0)               \
  X("Factors", VisualizerRefreshTimeMillis, T, 0)                 \
  X("Factors", VisualizerRefreshTimeMillis2, T, 0)                \
  X("Factors", ObjectReplaceFlags, T, 1024)                       \
  X("Factors", NewVipFlags, T, 82052)                             \
  X("Factors", NewVipSampleRate, T, 44100)                        \
  X("Factors", CDPauseInSamples, T, 88200)                        \
  X("Factors", CDAutoTimeOffset, T, 0)                            \
  X("Factors", CDImportDriveIndex, T, 0)                          \
  X("Factors", StartPauseSamples, T, 88200)                       \
  X("Factors", VideoHeight, T, 50)                                \
  X("Factors", VisualisationEnabled, T, 1)                        \
  X("Factors", TransportFlags, T, 0)                              \
  X("Factors", ToolsFlags, T, 1)                                  \
  X("Factors", Spurenzahl, I, 2)                                  \
  X("Factors", VariableSpurenAnzahl, I, 16)                       \
  X("Factors", NewVipLengthNumber, I, 0)                          \
  X("Factors", DefaultVIPLength, I, 74)                           \
  X("Factors", NewGridType, I, 2)                                 \
  X("Factors", ImportFileOffset, I, 44)                           \
  X("Special", MidiInDevice, I, 0)                                \
  X("Special", MidiOutDevice, I, 0)                               \
  X("Record", HD, I, 0)                                           \
  X("Record", RecordSampleRate, I, 44100)                         \
  X("Record", Mono, I, 2)                                         \
  X("Sync", DitherFlags, T, 3)                                    \
  X("Sync", SyncSMPTEOffset, T, 0)                                \
  X("Sync", SyncSMPTEOffsetCorrection, T, 0)                      \
  X("Sync", SyncOutBPM, T, 0)                                     \
  X("Sync", SyncPreRollFrames, T, 0)                              \
  X("Sync", SyncBPM, I, 0)                                        \
  X("Sync", SyncSMPTEType, I, 4)                                  \
  X("Sync", SyncFlags, I, 0)                                      \
  X("Factors", CacheReadPageReserve, I, 40)                       \
  X("Factors", VIPTracksForBufferUse, I, 0)                       \
  X("Factors", CachingTime, I, 6)                                 \
  X("Factors", PreloadingTime, I, 0)                              \
  X("Factors", CDMarkerManager_FilterFlags, I, 0x1C00000)         \
  X("Factors", EffectCrossfadeLen, I, 200)                        \
  X("SpectralClean", ssb_SpectralDesigner_rcWindowLeft, I, 0)     \
  X("SpectralClean", ssb_SpectralDesigner_rcWindowTop, I, 0)      \
  X("SpectralClean", ssb_SpectralDesigner_rcWindowRight, I, 1)    \
  X("SpectralClean", ssb_SpectralDesigner_rcWindowBottom, I, 1)   \
  X("Special", CDMediumType, T, 0)                                \
  X("Special", CDMediumFlags, T, 0)                               \
  X("Colors_PickerDlg", Color0, T, 0xDCD4C2)                      \
  X("Colors_PickerDlg", Color1, T, 0x71D08E)                      \
  X("Colors_PickerDlg", Color2, T, 0xE4B160)                      \
  X("Colors_PickerDlg", Color3, T, 0x9F6DB7)                      \
  X("Colors_PickerDlg", Color4, T, 0x5C77F4)                      \
  X("Colors_PickerDlg", Color5, T, 0x5DD3F9)                      \
  X("Colors_PickerDlg", Color6, T, 0xDCD4C2)                      \
  X("Colors_PickerDlg", Color7, T, 0xDBC478)                      \
  X("Colors_PickerDlg", Color8, T, 0x80B7AA)                      \
  X("Colors_PickerDlg", Color9, T, 0xA4E5C3)                      \
  X("Colors_PickerDlg", Color10, T, 0xECCC9A)                     \
  X("Colors_PickerDlg", Color11, T, 0xBE98CF)                     \
  X("Colors_PickerDlg", Color12, T, 0x9BABF8)                     \
  X("Colors_PickerDlg", Color13, T, 0x9DE3F5)                     \
  X("Colors_PickerDlg", Color14, T, 0xC3E0DF)                     \
  X("Colors_PickerDlg", Color15, T, 0xCDD6A0)                     \
  X("Factors", VoiceOverSpeed, T, 50)                             \
  X("Factors", VoiceOverLevel, T, 20)                             \
  X("Record", RecordAutoMixerFlags, T, 0)                         \
  X("Factors", LatencyShiftUnit, I, 1)                            \
  X("Factors", DefaultRecordFormatType, I, 0)

// Numbers kept as 32-bit floats: X(section, key, form, default)
#define RX_SETTINGS_FLOAT_KEYS(X)                    \
  X("Effects", RemoveDCThreshold, D, -90.0)          \
  X("Factors", ScrubbingSpeed, D, 0.25)              \
  X("Factors", PreViewTime, F, 4.0)                  \
  X("CrossFadePrefs", CrossFadePrefStep1, F, 1.0)    \
  X("CrossFadePrefs", CrossFadePrefStep2, F, 10.0)   \
  X("CrossFadePrefs", CrossFadePrefStep3, F, 100.0)  \
  X("CrossFadePrefs", CrossFadePrefAbsHZoom, F, 10.0)\
  X("Sync", DitherBits, D, 0.5)                      \
  X("Factors", ZoomSetup1, D, 0.5)                   \
  X("Factors", ZoomSetup2, D, 1.0)                   \
  X("Factors", ZoomSetup3, D, 2.0)                   \
  X("Factors", ZoomSetup4, D, 5.0)                   \
  X("Factors", ZoomInOutPoint, D, 2.0)               \
  X("PitchAndFamily", StandardPitch, D, 440.0)

// Numbers kept as doubles: X(section, key, form, default)
#define RX_SETTINGS_DOUBLE_KEYS(X) \
  X("Factors", ResaFaktor, D, 1.0) \
  X("Sync", SyncFX, D, 0.0)        \
  X("Sync", SyncFX2, D, 0.0)

// Texts: X(section, key, default)
#define RX_SETTINGS_TEXT_KEYS(X)                       \
  X("Factors", NewVIPMixerSetup, "")                   \
  X("Paths", MidiProjectName, "")                      \
  X("Paths", MidiDirectoryName, "")                    \
  X("Paths", OutputProjectName, "MixToFile.wav")       \
  X("Paths", OutputDirectoryName, "")                  \
  X("SpectralClean", ssb_SpectralDesigner_PresetName, "") \
  X("Record", TakeName, "Take")

// Folders and files of section "Paths" whose defaults are the folders the
// start chose (f: the ProgramFolders, program: the program's folder):
// X(key, default)
#define RX_SETTINGS_PATH_KEYS(X)                                         \
  X(ImportDirectory, f.import)                                           \
  X(OpenWaveDirectory, f.import)                                         \
  X(HDDirectory, f.audio)                                                \
  X(AltHDDirectory, f.audio)                                             \
  X(VipDirectory, f.projectFiles)                                        \
  X(FTPDirectory, f.ftp)                                                 \
  X(RamDirectory, f.ramProjects)                                         \
  X(AltRamDirectory, f.ramProjects)                                      \
  X(NewVIPBaseDirectory, f.audio)                                        \
  X(VSTPluginsDirectory, f.audio)                                        \
  X(ProjectFilesDirectory, f.projectFiles)                               \
  X(SessionDirectory, program)                                           \
  X(RecordDirectory, f.record)                                           \
  X(ExternalProgramName1, MelodromBeside(program))                       \
  X(ExternalProgramName2, std::string("C:\\"))                          \
  X(CDAudioFileName, std::string("C:\\point\\cdaudio\\cdaudio.exe"))
