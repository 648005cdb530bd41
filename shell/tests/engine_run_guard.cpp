/*
 * Copies the process-wide state that tests and a program start can change, and writes it back
 * afterwards. One snapshot type, Held, does the work for two users. EngineRunGuard wraps a single
 * scope inside a test, and a gtest listener wraps each test that runs in the binary. A snapshot
 * fills in two steps: constructing Held copies the records through its field initializers, and
 * Take then reads the tables that have to be walked entry by entry. PutBack writes both parts
 * back, so it must follow Take on the same object. The listener also resets audio output, mixers,
 * environment variables and the dialog resource module, which Held does not hold.
 */
#include "shell/tests/engine_run_guard.h"

// Before any header that brings the toolkit's "slots" keyword.
#include "effectui/denoise/region_cleaning_dialog.h"
#include "effectui/fftproc/realtime_filter_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <array>
#include <cstdint>
#include <vector>

#include "effects/convolution/convolution_settings.h"
#include "effects/convolution/room_sim_engine.h"
#include "effects/eq/eq_curve.h"
#include "effects/framework/effect_factory.h"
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
#include "engine/playback/play_speed.h"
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
#include "io/mixer/project_mixer.h"
#include "platform/base/strings.h"
#include "platform/ui/dlg/resources.h"
#include "shell/editdialogs/edit_dialogs.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_table.h"
#include "shell/services/fx_progress_window.h"

namespace rx {

namespace {

// The hooks the start installs that have no record to copy; the tests that
// hold a guard found none.
void RemoveStartHooks() {
  // Only the guard's destructor calls this function. The per-test listener restores copied records
  // and does not clear these hooks, so a test that installs them without a guard has to remove
  // them itself.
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
  // The two checks are single callbacks with a setter and no remove call, so passing null is how
  // they are taken out.
  SetOutputDeviceCheck(nullptr);
  SetProjektWritableCheck(nullptr);
}

}  // namespace

// A snapshot of the state, complete only after construction and Take. Anything new that a test can
// change needs two entries here: a field (or a line in Take) that copies it and a matching line in
// PutBack. With the second one missing, the value is copied and then silently lost. PutBack
// assigns from the fields without moving out of them, so the snapshot stays intact after use.
struct EngineRunGuard::Held {
  // The modules' settings records.
  WaveUndoSettings waveUndo_ = GetWaveUndoSettings();
  // The field has the record's own type, not a reference, so this is a copy made at construction.
  // PutBack later assigns it through the same accessor.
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
  // The hook records the start and the windows fill.
  RelinkHooks relink_ = GetRelinkHooks();
  ArrangementEditHooks arrangementEditHooks_ = GetArrangementEditHooks();
  SurroundRoomHooks surroundRoom_ = GetSurroundRoomHooks();
  CompactionHooks compaction_ = GetCompactionHooks();
  LoudnessHooks loudnessHooks_ = GetLoudnessHooks();
  EditNotifyHooks editNotify_ = GetEditNotifyHooks();
  projectfile::ObjectTempoRecordHooks objectTempoRecord_ = projectfile::GetObjectTempoRecordHooks();
  projectfile::ProjectFileHooks projectFileHooks_ = projectfile::GetProjectFileHooks();
  MasterPluginHooks masterPlugin_ = GetMasterPluginHooks();
  EffectSlotHooks effectSlots_ = GetEffectSlotHooks();
  MeterPaintHooks meterPaint_ = GetMeterPaintHooks();
  ObjectMouseHooks objectMouse_ = GetObjectMouseHooks();
  ObjectDisplayHooks objectDisplay_ = GetObjectDisplayHooks();
  ScrubHooks scrub_ = GetScrubHooks();
  PlayCursorHooks playCursor_ = GetPlayCursorHooks();
  VideoFollowHooks videoFollow_ = GetVideoFollowHooks();
  ShellHooks shellHooks_ = GetShellHooks();
  StorageHooks storageHooks_ = GetStorageHooks();
  ImportHooks importHooks_ = GetImportHooks();
  RackPageHooks rackPage_ = GetRackPageHooks();
  eq::EqCurveHooks eqCurve_ = eq::GetEqCurveHooks();
  ResampleViewHooks resampleView_ = GetResampleViewHooks();
  MixerShellHooks mixerShell_ = GetMixerShellHooks();
  AudioFXTransportHooks transportHooks_ = GetAudioFXTransportHooks();
  AfxGuiAddonHooks afxGuiAddon_ = GetAfxGuiAddonHooks();
  AudioFXPageAreaHooks pageAreas_ = GetAudioFXPageAreaHooks();
  PageHelpTextHooks pageHelpText_ = GetPageHelpTextHooks();
  HelpAssistantHooks helpAssistant_ = GetHelpAssistantHooks();
  // Zero in a process that never read an ini: edits then round without noise.
  std::vector<float> ditherNoise{DitherNoiseTable, DitherNoiseTable + kDitherNoiseTableSize};
  ProgramDefaults programDefaults = GetProgramDefaults();
  // The flag words are read with load and written with store, one whole word at a time. The two
  // words are separate operations, not one combined step.
  uint32_t runtimeFlags = RuntimeFlags.load();
  uint32_t runtimeFlags2 = RuntimeFlags2.load();
  // Option ids run from 0 to kLastOptionId inclusive, hence the extra element. The array holds
  // zeros until Take fills it, so calling PutBack without Take would write 0 over every option
  // that reads otherwise.
  std::array<int, kLastOptionId + 1> options{};
  // The words are numbered from 1, so index 0 is never used and the array is one longer than the
  // count. With 3 words it would have 4 elements, and indices 1 to 3 would be filled.
  std::array<uint32_t, kSettingsFlagWords + 1> flagWords{};
  std::vector<uint32_t> hiddenCommands = HiddenMenuCommands();
  std::vector<ACCEL> shortcuts = ShortcutTable();
  std::string language = platform::StringTableLanguage();
  // The effect kinds' dialog steps and offline processors: the start's
  // make a kind's command run (or ask) where the test found it refused.
  static constexpr int kKinds = 1024;
  // Sized up front because Take and PutBack index these vectors directly by kind and never append.
  std::vector<FxDialogStep> dialogSteps = std::vector<FxDialogStep>(kKinds);
  std::vector<FxProcessor> processors = std::vector<FxProcessor>(kKinds);
  // The effects' constructors: the start registers the simple effects, which
  // a test without it finds missing (an object's chain then gets none).
  std::vector<AudioEffectConstructor> constructors = std::vector<AudioEffectConstructor>(kKinds);

  // Reads what the field initializers cannot copy in one expression. It must run before the test
  // or the program start changes anything, as it records whatever is current at the time of the
  // call.
  void Take() {
    for (int n = 1; n <= kSettingsFlagWords; ++n) flagWords[static_cast<size_t>(n)] = GetSettingsFlags(n);
    for (int id = 0; id <= kLastOptionId; ++id) options[static_cast<size_t>(id)] = GetOptionValue(id);
    // Kinds from 0 to 1023 are covered. A step, processor or constructor set for a kind of 1024 or
    // above would be neither recorded nor restored, so kKinds has to stay above the highest kind
    // in use.
    for (int kind = 0; kind < kKinds; ++kind) {
      const size_t k = static_cast<size_t>(kind);
      // The setter hands back the step it replaces, and that is how the current one is read: an
      // empty step goes in, the old one comes out, and the next line installs it again. Without
      // that second call, taking the snapshot would itself strip the kind of its step.
      dialogSteps[k] = SetFxDialogStep(kind, {});
      (void)SetFxDialogStep(kind, dialogSteps[k]);
      // Same exchange as for the dialog step: the processor is swapped out to be read, then put
      // straight back.
      processors[k] = SetFxProcessor(kind, {});
      (void)SetFxProcessor(kind, processors[k]);
      // Constructors can be looked up directly, so nothing is replaced while reading them.
      constructors[k] = FindAudioEffectConstructor(kind);
    }
  }

  // Writes everything back by replacing whole values, which undoes additions and removals alike.
  // The tables and options follow the records, so where a setter further down also touches a
  // record restored above it, the later call has the last word.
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
    // Dither goes back through a setter, while the neighbouring records are assigned through their
    // accessors. The noise table is copied back further down, so its saved contents stand whatever
    // happens here.
    SetDitherSettings(dither_);
    Settings() = settings;
    GetRelinkHooks() = relink_;
    GetArrangementEditHooks() = arrangementEditHooks_;
    GetSurroundRoomHooks() = surroundRoom_;
    GetCompactionHooks() = compaction_;
    GetLoudnessHooks() = loudnessHooks_;
    GetEditNotifyHooks() = editNotify_;
    projectfile::GetObjectTempoRecordHooks() = objectTempoRecord_;
    projectfile::GetProjectFileHooks() = projectFileHooks_;
    GetMasterPluginHooks() = masterPlugin_;
    GetEffectSlotHooks() = effectSlots_;
    GetMeterPaintHooks() = meterPaint_;
    GetObjectMouseHooks() = objectMouse_;
    GetObjectDisplayHooks() = objectDisplay_;
    GetScrubHooks() = scrub_;
    GetPlayCursorHooks() = playCursor_;
    GetVideoFollowHooks() = videoFollow_;
    GetShellHooks() = shellHooks_;
    GetStorageHooks() = storageHooks_;
    GetImportHooks() = importHooks_;
    GetRackPageHooks() = rackPage_;
    eq::GetEqCurveHooks() = eqCurve_;
    GetResampleViewHooks() = resampleView_;
    GetMixerShellHooks() = mixerShell_;
    GetAudioFXTransportHooks() = transportHooks_;
    GetAfxGuiAddonHooks() = afxGuiAddon_;
    GetAudioFXPageAreaHooks() = pageAreas_;
    GetPageHelpTextHooks() = pageHelpText_;
    GetHelpAssistantHooks() = helpAssistant_;
    // The vector was built from the full table, kDitherNoiseTableSize floats, so this overwrites
    // every entry and a table that was all zeros becomes all zeros again.
    std::copy(ditherNoise.begin(), ditherNoise.end(), DitherNoiseTable);
    GetProgramDefaults() = programDefaults;
    // Storing the whole word drops raised bits and brings back cleared ones. If the word was 0x1
    // and a test raised 0x4, it reads 0x5 here and ends as 0x1.
    RuntimeFlags.store(runtimeFlags);
    RuntimeFlags2.store(runtimeFlags2);
    for (int kind = 0; kind < kKinds; ++kind) {
      (void)SetFxDialogStep(kind, dialogSteps[static_cast<size_t>(kind)]);
      (void)SetFxProcessor(kind, processors[static_cast<size_t>(kind)]);
      const AudioEffectConstructor make = constructors[static_cast<size_t>(kind)];
      // Registers only where the current constructor differs from the recorded one, so kinds the
      // test left alone are not registered again. A kind that had none at Take gets back the value
      // the lookup returned then.
      if (FindAudioEffectConstructor(kind) != make) RegisterAudioEffectConstructor(kind, make);
    }
    for (int n = 1; n <= kSettingsFlagWords; ++n) SetSettingsFlags(n, flagWords[static_cast<size_t>(n)]);
    // The saved list replaces the live one entirely, so commands hidden during the test do not
    // linger beside the earlier ones.
    HiddenMenuCommands() = hiddenCommands;
    ShortcutTable() = shortcuts;
    if (platform::StringTableLanguage() != language) (void)platform::SetStringTableLanguage(language);
    // An option the test found unread reads 0, as a set 0 does.
    for (int id = 0; id <= kLastOptionId; ++id) {
      const int was = options[static_cast<size_t>(id)];
      // Options come last and are compared with their current value, after the records and flag
      // words above are back. Only those that still differ are set.
      if (GetOptionValue(id) != was) (void)SetOptionValue(id, was);
    }
  }
};

EngineRunGuard::EngineRunGuard() : held_(std::make_unique<Held>()) { held_->Take(); }

// Hooks are removed first and the snapshot is written second. In the opposite order, a remove call
// that clears a recorded hook would wipe the value just restored. The destructor is defined here
// because the unique_ptr needs the complete Held to delete it, and the header only declares that
// type.
EngineRunGuard::~EngineRunGuard() {
  RemoveStartHooks();
  held_->PutBack();
}

namespace {

// Every test of the binary finds the records as the one before it found
// them, whatever it changed on the way and wherever it stopped (a failed
// assertion skips the rest of its body, and with it the lines that would
// have put things back): one process runs them all, in any order.
class RecordsPerTest : public ::testing::EmptyTestEventListener {
  // The variables the tests point the program's folders, audio and sibling
  // programs with; one left set sends the next test's files elsewhere.
  static constexpr const char* kVariables[] = {"RESTORIX_HOME", "RX_AUDIO", "RX_LOGON_MODE", "RX_LOGON_OUT",
                                               "XDG_RUNTIME_DIR", "RX_MELODROM_RUNTIME", "RX_MELODROM_LOG"};
  // gtest sends this event before it constructs the fixture, so changes made by a fixture's
  // constructor or SetUp are undone as well. Whatever SetUpTestSuite changed is already in place
  // by then and becomes part of the snapshot.
  void OnTestStart(const ::testing::TestInfo&) override {
    held_ = std::make_unique<EngineRunGuard::Held>();
    held_->Take();
    variables_.clear();
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The flag keeps an unset variable apart from one set to an empty string, since both are
      // stored with empty text.
      variables_.emplace_back(value != nullptr, value != nullptr ? value : "");
    }
  }
  // Runs after the fixture is destroyed, so an EngineRunGuard inside the test has already restored
  // its own, later snapshot. This earlier one is then applied over it. Records go back before the
  // audio units are closed, so closing runs with the restored hooks and not the test's.
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (held_ != nullptr) held_->PutBack();
    held_.reset();
    // A play or preview a test started keeps its output unit, its device
    // thread and its place in the speed control past its windows: the next
    // test's speed would go nowhere, and a test that forks would copy a
    // device lock its thread holds.
    CloseAllAudioOutUnits();
    // Follows the closing of the output units, so no unit the test left open is still running when
    // the speed control is reset.
    ResetPlaySpeedControl();
    // The mixers of the projects the test closed.
    DestroyMixersOfClosedProjects();
    // Entry i belongs to kVariables[i], because OnTestStart adds one entry per name in that order.
    // If nothing was recorded, the loop does nothing.
    for (size_t i = 0; i < variables_.size() && i < std::size(kVariables); ++i) {
      if (variables_[i].first) {
        setenv(kVariables[i], variables_[i].second.c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    // Held keeps no copy of the resource module, so it is reset to null and not to an earlier
    // value. A test that needs a module has to set it itself.
    ui::dlg::SetResourceModule(nullptr);
  }
  // Exists only between the start and the end of one test.
  std::unique_ptr<EngineRunGuard::Held> held_;
  std::vector<std::pair<bool, std::string>> variables_;
};

// The constant is there for its initializer, which runs during static initialization, before main
// starts the tests. No test has to ask for the listener. gtest takes ownership of the appended
// object and deletes it, so nothing here may free it.
const bool kRecordsPerTestInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RecordsPerTest);
  return true;
}();

}  // namespace

}  // namespace rx
