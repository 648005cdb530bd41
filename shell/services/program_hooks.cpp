#include "shell/view/track_devices.h"
#include "shell/services/program_hooks.h"

#include "shell/menus/command_keys_window.h"
#include "engine/mixing/effect_slots.h"
#include "shell/dialogs/arrangement_removal.h"
#include "shell/app/use_counts.h"
#include "shell/services/please_wait.h"
#include "shell/services/fx_progress_window.h"
#include "shell/editdialogs/edit_dialogs.h"
#include "shell/wizards/start_markers.h"

#include <signal.h>

#include "effects/tempo/object_tempo.h"
#include "platform/base/profile.h"
#include "effects/dsp/declip_offline.h"
#include "effects/dynamics/declip_material.h"
#include "effects/restoration/cleaning_analyser.h"
#include "effects/restoration/denoiser_companion_records.h"
#include "engine/project/projects.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/eq/sound_range_runs.h"
#include "effects/beats/beat_input_analysis.h"
#include "effects/beats/wizard_playback.h"
#include "effectui/controls/list_combo_dialogs.h"
#include "effectui/dialogs/convolution_dialog.h"
#include "effectui/dialogs/roomsim_dialog.h"
#include "effectui/dialogs/echo_dialog.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "effectui/dialogs/grapheq_dialog.h"
#include "effectui/dialogs/paraeq_dialog.h"
#include "effectui/dynamics/dynamics_openers.h"
#include "effectui/fftproc/realtime_filter_window.h"
#include "effectui/resample/resample_dialog.h"
#include "effectui/resample/stretch_dialog.h"
#include "effectui/graphs/noise_curve_view.h"
#include "effectui/services/graph_drawing.h"
#include "effectui/services/meter_bars.h"
#include "effectui/denoise/noise_removal_window.h"
#include "effectui/denoise/region_cleaning_dialog.h"
#include "effectui/fftfilter/fft_dialogs_start.h"
#include "shell/view/curve_ruler_hooks.h"
#include "engine/diskcache/cache_settings.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/wave_edits.h"
#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/output/mixdown.h"
#include "engine/output/multichannel_export.h"
#include "engine/playback/dither.h"
#include "engine/playback/playback_setup.h"
#include "engine/playback/transport.h"
#include "engine/projectfile/project_binding.h"
#include "engine/recording/record_take.h"
#include "engine/services/mix_state.h"
#include "engine/services/storage_recentfolders.h"
#include "engine/storage/systembase.h"
#include "io/export/audio_exporters.h"
#include "engine/project/project_io.h"
#include "io/surround/surround_mix.h"
#include "platform/base/folders.h"
#include "platform/dsp/shared_fft.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/destruct_effect_options.h"
#include "shell/document/vel4_doc.h"
#include "effects/compute/distortion_curve.h"
#include "shell/services/import_dialogs.h"
#include "shell/services/option_table.h"
#include "engine/periphery/periph_cmsync.h"
#include "shell/siblings/edit_requests.h"
#include "shell/siblings/melodrom_edit.h"
#include "shell/services/play_options_dialog.h"
#include "shell/services/projfile_document.h"
#include "shell/services/record_status_dialogs.h"
#include "engine/core/runtime.h"
#include "shell/services/track_cursor.h"
#include "shell/services/video_program.h"
#include "shell/video/video_display.h"
#include "shell/services/view_options.h"
#include "engine/edit/wave_undo.h"
#include "shell/view/arrangement_view_hooks.h"
#include "effects/framework/rack_page.h"
#include "effects/beats/beat_input_analysis.h"
#include "effects/beats/wizard_playback.h"
#include "shell/view/markers.h"
#include "shell/dialogs/browse_for_folder.h"
#include "shell/settings/program_settings.h"
#include "shell/services/storage_colourwave.h"
#include "shell/services/storage_filedialog.h"

namespace rx {

void KeepFFTWisdomInDataFolder() {
  if (rx::platform::EnsureDataFolder()) SetFFTWisdomFile(rx::platform::DataFolder() + "/fft_wisdom");
}

bool StartEngine(const std::string& programIni) {
  // A file that reaches the process's size limit must fail its write
  // (EFBIG), which the recorder, bounce and savers report and end on, and
  // not end the program with the take's header unwritten.
  ::signal(SIGXFSZ, SIG_IGN);
  ApplyProgramIni(programIni);
  // restorix always takes part in the sync messages with its sibling programs.
  SetRuntimeFlag(kRuntimeSyncMessages, true);
  ReadTransportSettings(programIni);
  // The settings block, the flag words (over the transport's copy) and the
  // option table, in one pass.
  ReadProgramSettings(programIni, CurrentSettingsMachine());
  ApplyMouseActionTables();
  // This start joins the stored usage counts, which lie packed between runs;
  // the engine's dialogs and edits report their uses through the hook.
  UnpackUsageStatistics();
  PackUsageStatistics(true);
  GetEffectSlotHooks().recordUsageEvent = [](const char* name) {
    if (name != nullptr) RecordUsageEvent(name);
  };
  ReadMixdownSettings(programIni);
  // The cache sizes start from the installed memory; the ini has the last word.
  InitCacheMemoryDefaults();
  ReadCacheMemorySettings(programIni);
  // Before any sample cursor asks whether to feed the colour waveform.
  ReadColourWaveformSetting();
  if (!InitSystemBase()) return false;
  // The planner's kept results are read here; the shared transforms are
  // planned from them by the engines, stretches and dialogs as they are
  // prepared, each for the orders it uses, so no audio thread waits for
  // the planner and a run pays only for the sizes it transforms.
  KeepFFTWisdomInDataFolder();
  StartSharedFFTPlanning();
  // Before any chain is made or read, so that every stored effect finds its class.
  RegisterSimpleEffects();
  // The built-in distortion's transfer tables, made by the dynamics set-up.
  InstallDistortionCurveBuilder();
  InstallGraphDrawing();
  InstallDenoiserGraphPainter();
  // The denoiser's companion finds the project worked on and the rack's display.
  DenoiserCompanionHooks companion;
  companion.activeProject = &GetActiveProject;
  companion.activateProjectWindow = [](ProjektInfo* p) { return ActivateProjektWindow(p, 0) != 0; };
  companion.repaintDenoiserGraph = &InvalidateRackDenoiserGraph;
  companion.refreshEffectRack = [] { RefreshAudioFXRack(0, 0); };
  SetDenoiserCompanionHooks(companion);
  // The analysis engines' noise-profile and hum passes of the automatic cleaning.
  InstallCleaningAnalyser();
  // Combo-box lists bound to a dialog reach its controls.
  InstallComboBoxListDialogs();
  InstallProjectFileSave();
  // Destructive edits of hard-disk wave projects rewrite their header at
  // once, so that the file on disk always describes the samples.
  InstallDocumentSaves();
  InstallCmSyncShellHook();
  // Sources handed to melodrom come back when it reports them or goes.
  InstallMelodromEdit();
  // A file a peer hands over opens here with its range and section.
  InstallEditRequests();
  // Destructive edits of wave projects keep their range steps in the shell.
  InstallWaveRangeUndo();
  // An undo copy without room asks for another folder for the temporary
  // files; the settings keep the choice for the next start.
  InstallTempFolderChooser();
  // A compaction leaves alone what saved, closed arrangements still play.
  InstallSavedArrangementCheck();
  // The editing commands ask their dialogs instead of taking the stored settings.
  InstallEditDialogs();
  // The loudness adaption splits long takes at the wizards' track starts.
  InstallWizardStartMarkers();
  ReadWaveEditSettings(programIni);
  // The same range edits on an arrangement move its objects.
  InstallArrangementRangeEdits();
  // Their redraws, selection marks, snapping, centring and colour choice
  // reach the project windows.
  InstallArrangementViewHooks();
  // The curve windows' ruler strips work on the project's ruler.
  InstallCurveRulerHooks();
  // The mixdown's multichannel and DVD-Audio output, and the compressed
  // formats of exports and recordings.
  InstallMultichannelBounce();
  InstallAudioExporters();
  // The format dialogs of raw import, dump export, conversion, header
  // repair and the join of two mono projects.
  InstallImportDialogs();
  // The DVD export tells the family's video program about its disc project.
  InstallVideoProgram();
  // The linked videos of projects follow the playback and the cursor.
  InstallVideoDisplay();
  // The surround panner of tracks and objects, before any track is made.
  InstallSurroundPanner();
  // The object renderer asks for option 65 and whether Shift is held.
  SetShellStateHooks({&GetOptionValue, [] { return GetAsyncKeyState(VK_SHIFT) < 0; }});
  InstallObjectTempoRecordHooks();
  // The tempo engine's beat input runs the onset tracker, which fills its
  // ring of beat positions.
  InstallBeatInputAnalysis();
  InstallWizardPlayback();
  // An arrangement being loaded opens the wave projects it plays from; a
  // sound file the user points at, when a project's sound went missing,
  // opens as a hard-disk wave project of its own.
  projectfile::GetProjectFileHooks().openWave = [](const std::string& path, int) {
    projectfile::WaveProjectHeader header;
    if (ReadWaveProjectHeader(path, &header)) return LoadWaveProjectFile(path, true);
    std::string name = path;
    return LoadHDProjekt(name, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
  };
  // Wave projects' files carry the colour waveform of their samples.
  InstallColourChunkHooks();
  // The sample cursors feed the colour waveform as they write, and the
  // engine's file questions open the program's file dialog.
  InstallColourWaveformHooks();
  InstallVelFileDialog();
  // A declipper measures its clipping level on the material of the project
  // the user works in.
  SetDeclipMaterialPeakHook([](CAudioEffect* effect, float* peak) {
    return DeclipMaterialPeak(effect, GetActiveProject(), peak);
  });
  // The effect dialogs' level routines draw their meter bars.
  InstallMeterBarPainter();
  // The peak meters of the track headers paint their segments.
  InstallMeterSegmentPainter();
  // The play cursor of the follow-up and the pre-load wait of the transport.
  InstallPlayCursorDrawing();
  InstallPreloadWait();
  // An arrangement plays through one output device.
  InstallOutputDeviceCheck();
  // A recording whose blocks cannot be written is ended by the window that
  // runs it.
  SetRecordStopHandler(&StopRecordingThatCannotGoOn);
  // The offline declipper reports its count of repaired runs on the status line.
  SetDeclipStatusHook(&PostStatusText);
  // The offline FFT filter and dehisser: dialogs, processors, test playback.
  InstallOfflineSpectralDialogs();
  // The effect dialogs' "Options..." opens the destructive-effect options;
  // the engine's crossfade time and preview length come from the settings.
  InstallDestructEffectOptions();
  // The offline denoiser: its dialog chooses the noise sample the run takes.
  InstallOfflineDenoiserDialog();
  InstallResampleDialogs();
  // The equaliser, echo, convolution and room simulation range runs, and
  // the comb filter bank's preview fill; the convolution chooses its
  // impulse response in its dialog.
  InstallSoundRangeRuns();
  // Long destructive runs show the window whose Cancel stops them.
  InstallFxProgressWindow();
  InstallBeatInputAnalysis();
  InstallWizardPlayback();
  InstallConvolutionDialog();
  InstallRoomSimDialog();
  // A message box about to appear takes the busy box away first.
  InstallPleaseWaitCloser();
  // The mixer's dynamics and distortion slots and the declipper.
  InstallDynamicsDialogs();
  // The echo of a range and of a track's echo slot.
  InstallEchoDialogs();
  // The equalisers' response curves on screen; the parametric equaliser
  // of a range and of the EQ slots, the graphic one of a range.
  InstallEqCurvePainter();
  InstallParaEqDialogs();
  InstallGraphEqDialog();
  InstallFftProcessorDialog();
  // The tempo/pitch/resample container's own dialog (effect 150).
  InstallStretchDialog();
  // Spectral cleaning is the designer of the spectral repair effect.
  InstallSpectralCleaningDialog();
  SetSpectralCleaningMarkerSetter([](ProjektInfo* project, int64_t position) {
    (void)SetMarker(project, NextFreeMarkerNumber(project), position);
  });
  // Without a sound card the device list still ends with the null output,
  // so this only fails when the playback thread cannot start.
  if (!InitPlayback()) return false;
  return true;
}

bool StopEngine(const std::string& programIni) {
  ExitPlayback();
  SetRecordStopHandler(nullptr);
  SetShellStateHooks({});
  RemoveFxProgressWindow();
  RemoveDynamicsDialogs();
  bool written = false;
  {
    // Every changed key in one replacement of the file, not one per key.
    platform::ProfileWriteBatch batch(programIni);
    written = WriteProgramSettings(programIni);
    WriteRecentFolders(programIni);
    WriteWaveEditSettings(programIni);
    written = WriteCacheMemorySettings(programIni) && written;
    written = batch.Commit() && written;
  }
  // After the settings: the counts are never the reason they are not saved.
  GetEffectSlotHooks().recordUsageEvent = nullptr;
  WriteUsageStatistics();
  PackUsageStatistics(true);
  SetDeclipMaterialPeakHook(nullptr);
  SetDeclipStatusHook(nullptr);
  RemoveSpectralCleaningDialog();
  SetSpectralCleaningMarkerSetter(nullptr);
  SetDestructEffectOptionsRunner(nullptr);
  SetPleaseWaitCloser(nullptr);
  // The clipboard's chains and buffers go before the memory they came from.
  FreeMixClipboards();
  FreeSystemBase();
  RemoveWaveRangeUndo();
  return written;
}

}  // namespace rx
