#include "shell/tests/engine_run_guard.h"

// Before any header that brings the toolkit's "slots" keyword.
#include "effectui/denoise/region_cleaning_dialog.h"
#include "effectui/fftproc/realtime_filter_window.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "effects/convolution/convolution_settings.h"
#include "effects/convolution/room_sim_engine.h"
#include "effects/eq/eq_curve.h"
#include "effects/framework/rack_page.h"
#include "effects/generators/smpte_generator.h"
#include "effects/generators/wave_generator.h"
#include "effects/resample/resample_projects.h"
#include "effects/reverb/comb_filter_bank.h"
#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/page_help_texts.h"
#include "effectui/services/afx_gui_addon.h"
#include "effectui/services/rack_transport.h"
#include "engine/core/runtime.h"
#include "engine/diskcache/cache_settings.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/compaction.h"
#include "engine/edit/dc_offset.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/fx_preview.h"
#include "engine/edit/loudness.h"
#include "engine/edit/normalise.h"
#include "engine/edit/relink.h"
#include "engine/edit/room_sim.h"
#include "engine/edit/silence_strip.h"
#include "engine/edit/wave_edits.h"
#include "engine/edit/wave_undo.h"
#include "engine/import/import_hooks.h"
#include "engine/mixing/effect_slots.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/object_selection.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/playback/video_follow.h"
#include "engine/project/project_shell.h"
#include "engine/projectfile/master_plugin_hooks.h"
#include "engine/projectfile/project_binding.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/storage_hooks.h"
#include "engine/storage/systembase.h"
#include "io/mixer/mixer_hooks.h"
#include "shell/services/auto_mixer.h"
#include "shell/services/option_table.h"
#include "shell/settings/program_settings.h"
#include "shell/video/video_link.h"
#include "effectui/dialogs/convolution_dialog.h"
#include "effectui/dialogs/echo_dialog.h"
#include "effectui/dialogs/grapheq_dialog.h"
#include "effectui/dialogs/paraeq_dialog.h"
#include "effectui/dialogs/roomsim_dialog.h"
#include "effectui/dynamics/dynamics_openers.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/services/project_checks.h"
#include "engine/services/settings_flags.h"
#include "shell/editdialogs/edit_dialogs.h"
#include "shell/services/fx_progress_window.h"

namespace rx {

namespace {

// The hooks the start installs that have no record to copy; the tests that
// hold a guard found none.
void RemoveStartHooks() {
  RemoveEditDialogs();
  RemoveParaEqDialogs();
  RemoveGraphEqDialog();
  RemoveEchoDialogs();
  RemoveConvolutionDialog();
  RemoveRoomSimDialog();
  RemoveFftProcessorDialog();
  RemoveSpectralCleaningDialog();
  RemoveDynamicsDialogs();
  RemoveFxProgressWindow();
  SetOutputDeviceCheck(nullptr);
  SetProjektWritableCheck(nullptr);
}

}  // namespace

struct EngineRunGuard::Held {
  WaveUndoSettings waveUndo_ = GetWaveUndoSettings();
  DcOffsetSettings dcOffset_ = GetDcOffsetSettings();
  FilterSettings filter_ = GetFilterSettings();
  PreviewSettings preview_ = GetPreviewSettings();
  StripSilenceSettings stripSilence_ = GetStripSilenceSettings();
  NormaliseSettings normalise_ = GetNormaliseSettings();
  ArrangementEditSettings arrangementEdit_ = GetArrangementEditSettings();
  WaveEditSettings waveEdit_ = GetWaveEditSettings();
  LoudnessSettings loudness_ = GetLoudnessSettings();
  DiskCacheSettings diskCache_ = GetDiskCacheSettings();
  CacheMemorySettings cacheMemory_ = GetCacheMemorySettings();
  PluginBufferSettings pluginBuffer_ = GetPluginBufferSettings();
  RecordTransportSettings recordTransport_ = GetRecordTransportSettings();
  RecordQuerySettings recordQuery_ = GetRecordQuerySettings();
  PunchSettings punch_ = GetPunchSettings();
  TransportSettings transport_ = GetTransportSettings();
  ObjectEditSettings objectEdit_ = GetObjectEditSettings();
  ProjectSettings project_ = GetProjectSettings();
  MixdownSettings mixdown_ = GetMixdownSettings();
  FxFileNameSettings fxFileNames_ = GetFxFileNameSettings();
  ConvolutionSettings convolution_ = GetConvolutionSettings();
  RoomSimSettings roomSim_ = GetRoomSimSettings();
  SmpteGeneratorSettings smpte_ = GetSmpteGeneratorSettings();
  GeneratorSettings generator_ = GetGeneratorSettings();
  CombBankSettings combBank_ = GetCombBankSettings();
  AutoMixerSettings autoMixer_ = GetAutoMixerSettings();
  VideoLinkSettings videoLink_ = GetVideoLinkSettings();
  DitherSettings dither_ = GetDitherSettings();
  ProgramSettings settings = Settings();
  RelinkHooks hooks0_ = GetRelinkHooks();
  ArrangementEditHooks hooks1_ = GetArrangementEditHooks();
  SurroundRoomHooks hooks2_ = GetSurroundRoomHooks();
  CompactionHooks hooks3_ = GetCompactionHooks();
  LoudnessHooks hooks4_ = GetLoudnessHooks();
  EditNotifyHooks hooks5_ = GetEditNotifyHooks();
  projectfile::ObjectTempoRecordHooks hooks6_ = projectfile::GetObjectTempoRecordHooks();
  projectfile::ProjectFileHooks hooks7_ = projectfile::GetProjectFileHooks();
  MasterPluginHooks hooks8_ = GetMasterPluginHooks();
  EffectSlotHooks hooks9_ = GetEffectSlotHooks();
  MeterPaintHooks hooks10_ = GetMeterPaintHooks();
  ObjectMouseHooks hooks11_ = GetObjectMouseHooks();
  ObjectDisplayHooks hooks12_ = GetObjectDisplayHooks();
  ScrubHooks hooks13_ = GetScrubHooks();
  PlayCursorHooks hooks14_ = GetPlayCursorHooks();
  VideoFollowHooks hooks15_ = GetVideoFollowHooks();
  ShellHooks hooks16_ = GetShellHooks();
  StorageHooks hooks17_ = GetStorageHooks();
  ImportHooks hooks18_ = GetImportHooks();
  RackPageHooks hooks19_ = GetRackPageHooks();
  eq::EqCurveHooks hooks20_ = eq::GetEqCurveHooks();
  ResampleViewHooks hooks21_ = GetResampleViewHooks();
  MixerShellHooks hooks22_ = GetMixerShellHooks();
  AudioFXTransportHooks hooks23_ = GetAudioFXTransportHooks();
  AfxGuiAddonHooks hooks24_ = GetAfxGuiAddonHooks();
  AudioFXPageAreaHooks hooks25_ = GetAudioFXPageAreaHooks();
  PageHelpTextHooks hooks26_ = GetPageHelpTextHooks();
  HelpAssistantHooks hooks27_ = GetHelpAssistantHooks();
  // Zero in a process that never read an ini: edits then round without noise.
  std::vector<float> ditherNoise{DitherNoiseTable, DitherNoiseTable + kDitherNoiseTableSize};
  ProgramDefaults programDefaults = GetProgramDefaults();
  uint32_t runtimeFlags = RuntimeFlags.load();
  uint32_t runtimeFlags2 = RuntimeFlags2.load();
  std::array<int, kLastOptionId + 1> options{};
  std::array<uint32_t, kSettingsFlagWords + 1> flagWords{};
  // The effect kinds' dialog steps and offline processors: the start's
  // make a kind's command run (or ask) where the test found it refused.
  static constexpr int kKinds = 1024;
  std::vector<FxDialogStep> dialogSteps = std::vector<FxDialogStep>(kKinds);
  std::vector<FxProcessor> processors = std::vector<FxProcessor>(kKinds);

  void Take() {
    for (int n = 1; n <= kSettingsFlagWords; ++n) flagWords[static_cast<size_t>(n)] = GetSettingsFlags(n);
    for (int id = 0; id <= kLastOptionId; ++id) options[static_cast<size_t>(id)] = GetOptionValue(id);
    for (int kind = 0; kind < kKinds; ++kind) {
      const size_t k = static_cast<size_t>(kind);
      dialogSteps[k] = SetFxDialogStep(kind, {});
      (void)SetFxDialogStep(kind, dialogSteps[k]);
      processors[k] = SetFxProcessor(kind, {});
      (void)SetFxProcessor(kind, processors[k]);
    }
  }

  void PutBack() {
    GetWaveUndoSettings() = waveUndo_;
    GetDcOffsetSettings() = dcOffset_;
    GetFilterSettings() = filter_;
    GetPreviewSettings() = preview_;
    GetStripSilenceSettings() = stripSilence_;
    GetNormaliseSettings() = normalise_;
    GetArrangementEditSettings() = arrangementEdit_;
    GetWaveEditSettings() = waveEdit_;
    GetLoudnessSettings() = loudness_;
    GetDiskCacheSettings() = diskCache_;
    GetCacheMemorySettings() = cacheMemory_;
    GetPluginBufferSettings() = pluginBuffer_;
    GetRecordTransportSettings() = recordTransport_;
    GetRecordQuerySettings() = recordQuery_;
    GetPunchSettings() = punch_;
    GetTransportSettings() = transport_;
    GetObjectEditSettings() = objectEdit_;
    GetProjectSettings() = project_;
    GetMixdownSettings() = mixdown_;
    GetFxFileNameSettings() = fxFileNames_;
    GetConvolutionSettings() = convolution_;
    GetRoomSimSettings() = roomSim_;
    GetSmpteGeneratorSettings() = smpte_;
    GetGeneratorSettings() = generator_;
    GetCombBankSettings() = combBank_;
    GetAutoMixerSettings() = autoMixer_;
    GetVideoLinkSettings() = videoLink_;
    SetDitherSettings(dither_);
    Settings() = settings;
    GetRelinkHooks() = hooks0_;
    GetArrangementEditHooks() = hooks1_;
    GetSurroundRoomHooks() = hooks2_;
    GetCompactionHooks() = hooks3_;
    GetLoudnessHooks() = hooks4_;
    GetEditNotifyHooks() = hooks5_;
    projectfile::GetObjectTempoRecordHooks() = hooks6_;
    projectfile::GetProjectFileHooks() = hooks7_;
    GetMasterPluginHooks() = hooks8_;
    GetEffectSlotHooks() = hooks9_;
    GetMeterPaintHooks() = hooks10_;
    GetObjectMouseHooks() = hooks11_;
    GetObjectDisplayHooks() = hooks12_;
    GetScrubHooks() = hooks13_;
    GetPlayCursorHooks() = hooks14_;
    GetVideoFollowHooks() = hooks15_;
    GetShellHooks() = hooks16_;
    GetStorageHooks() = hooks17_;
    GetImportHooks() = hooks18_;
    GetRackPageHooks() = hooks19_;
    eq::GetEqCurveHooks() = hooks20_;
    GetResampleViewHooks() = hooks21_;
    GetMixerShellHooks() = hooks22_;
    GetAudioFXTransportHooks() = hooks23_;
    GetAfxGuiAddonHooks() = hooks24_;
    GetAudioFXPageAreaHooks() = hooks25_;
    GetPageHelpTextHooks() = hooks26_;
    GetHelpAssistantHooks() = hooks27_;
    std::copy(ditherNoise.begin(), ditherNoise.end(), DitherNoiseTable);
    GetProgramDefaults() = programDefaults;
    RuntimeFlags.store(runtimeFlags);
    RuntimeFlags2.store(runtimeFlags2);
    for (int kind = 0; kind < kKinds; ++kind) {
      (void)SetFxDialogStep(kind, dialogSteps[static_cast<size_t>(kind)]);
      (void)SetFxProcessor(kind, processors[static_cast<size_t>(kind)]);
    }
    for (int n = 1; n <= kSettingsFlagWords; ++n) SetSettingsFlags(n, flagWords[static_cast<size_t>(n)]);
    // An option the test found unread reads 0, as a set 0 does.
    for (int id = 0; id <= kLastOptionId; ++id) {
      const int was = options[static_cast<size_t>(id)];
      if (GetOptionValue(id) != was) (void)SetOptionValue(id, was);
    }
  }
};

EngineRunGuard::EngineRunGuard() : held_(std::make_unique<Held>()) { held_->Take(); }

EngineRunGuard::~EngineRunGuard() {
  RemoveStartHooks();
  held_->PutBack();
}

}  // namespace rx
