#include "shell/view/session_commands.h"

#include <cstdio>
#include <string>

#include "effectui/services/visualisation_opening.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/services/strings.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/win/app.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"
#include "shell/settings/settings_groups.h"
#include "shell/view/layout_file.h"

namespace rx {
namespace {

constexpr int kStringSessionFilter = 21354;
constexpr int kStringLoadSessionTitle = 21355;
constexpr int kStringSaveSessionTitle = 21356;
constexpr uint32_t kSaveDialog = 0x1;
constexpr char kFactors[] = "Factors";


// The name the dialogs last worked with, proposed as a session name.
std::string ProposedName() {
  std::string name = LastPathBuffer();
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (!name.empty()) SetExtensionVEL(name, true);
  return name;
}

// One replacement of the file for all keys, so that a failure leaves
// nothing half written.
bool WriteToolWindowSections(const std::string& file) {
  platform::ProfileWriteBatch batch(file);
  ProgramSettings& s = Settings();
  // There are no visualisation windows to collect the slots from yet: the
  // slots are written as the settings hold them.
  for (int k = 0; k < kPlaybackVisSlots; ++k)
    SaveVisuSettings(s.PlaybackVis[k], nullptr, {'P', k + 1}, file, 0, 0);
  for (int k = 0; k < kRecordVisSlots; ++k)
    SaveVisuSettings(s.RecordVis[k], nullptr, {'R', k + 1}, file, 0, 0);
  bool ok = WriteIniInt(kFactors, "VisualisationEnabled", FindVisualisationDialog(0, 0) != nullptr ? 1 : 0, file);
  // The mixer and the time display have no windows in this version: their
  // rectangles come from the settings and they are written closed.
  ok = WriteIniInt(kFactors, "MixerLeft", s.SmallMixerWindowLeft, file) && ok;
  ok = WriteIniInt(kFactors, "MixerRight", s.SmallMixerWindowRight, file) && ok;
  ok = WriteIniInt(kFactors, "MixerTop", s.SmallMixerWindowTop, file) && ok;
  ok = WriteIniInt(kFactors, "MixerBottom", s.SmallMixerWindowBottom, file) && ok;
  ok = WriteIniInt(kFactors, "MixerEnabled", 0, file) && ok;
  ok = WriteIniInt(kFactors, "TimeLeft", s.TimeWindowLeft, file) && ok;
  ok = WriteIniInt(kFactors, "TimeRight", s.TimeWindowRight, file) && ok;
  ok = WriteIniInt(kFactors, "TimeTop", s.TimeWindowTop, file) && ok;
  ok = WriteIniInt(kFactors, "TimeBottom", s.TimeWindowBottom, file) && ok;
  ok = WriteIniInt(kFactors, "TimeEnabled", 0, file) && ok;
  WriteTimeDisplaySettings(s.TimeDisplays, nullptr, file);
  return batch.Commit() && ok;
}

// The visualisation windows and the time display have no windows in this
// version, so there is none to close before their settings are replaced.
void ReadToolWindowSections(const std::string& file) {
  ProgramSettings& s = Settings();
  const SettingsMachine machine = CurrentSettingsMachine();
  const VisWorkArea area{machine.workAreaRight, machine.workAreaBottom};
  bool anySaved = false;
  for (int k = 0; k < kPlaybackVisSlots; ++k) {
    (void)LoadVisuSettings(s.PlaybackVis[k], {'P', k + 1}, file, -1, kVisModePlayback, area);
    anySaved = anySaved || s.PlaybackVis[k].type != -1;
  }
  for (int k = 0; k < kRecordVisSlots; ++k)
    (void)LoadVisuSettings(s.RecordVis[k], {'R', k + 1}, file, -1, kVisModeRecord, area);
  // Only saved windows are reopened; a session that kept none opens none.
  if (ReadIniInt(kFactors, "VisualisationEnabled", 1, file) != 0 && anySaved)
    (void)OpenVisualisationWindows(AfxGetMainWnd(), 1, 1, 2);
  s.SmallMixerWindowLeft = ReadIniInt(kFactors, "MixerLeft", s.SmallMixerWindowLeft, file);
  s.SmallMixerWindowRight = ReadIniInt(kFactors, "MixerRight", s.SmallMixerWindowRight, file);
  s.SmallMixerWindowTop = ReadIniInt(kFactors, "MixerTop", s.SmallMixerWindowTop, file);
  s.SmallMixerWindowBottom = ReadIniInt(kFactors, "MixerBottom", s.SmallMixerWindowBottom, file);
  // Read as the file has it; a session never reopens the mixer.
  (void)ReadIniInt(kFactors, "MixerEnabled", 0, file);
  s.TimeWindowLeft = ReadIniInt(kFactors, "TimeLeft", s.TimeWindowLeft, file);
  s.TimeWindowRight = ReadIniInt(kFactors, "TimeRight", s.TimeWindowRight, file);
  s.TimeWindowTop = ReadIniInt(kFactors, "TimeTop", s.TimeWindowTop, file);
  s.TimeWindowBottom = ReadIniInt(kFactors, "TimeBottom", s.TimeWindowBottom, file);
  // The time display has no window to open in this version; its rows are
  // taken so that it shows them once it has.
  if (ReadIniInt(kFactors, "TimeEnabled", 0, file) != 0) ReadTimeDisplaySettings(s.TimeDisplays, file);
}

void AddToRecentFiles(const std::string& path) {
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path.c_str());
}

}  // namespace

std::string SessionFolder() {
  std::string folder = Settings().SessionDirectory;
  if (folder.empty()) folder = platform::ProgramFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool SaveSessionCommand() {
  std::string folder = SessionFolder(), name = ProposedName(), chosen;
  if (ShowFileDialog(kStringSaveSessionTitle, folder, name, "", kStringSessionFilter,
                     kSaveDialog | kFileDialogAskReplace, nullptr, &chosen) != 1 ||
      chosen.empty()) {
    return false;
  }
  ChangeFileExtension(chosen, ".vel", true);
  // The old file is replaced only by a whole one, and only a whole one is
  // offered again in the recent-file list.
  if (!WriteLayoutFile(chosen, true, WriteToolWindowSections)) return false;
  AddToRecentFiles(chosen);
  return true;
}

bool LoadSessionCommand() {
  std::string folder = SessionFolder(), name, chosen;
  if (ShowFileDialog(kStringLoadSessionTitle, folder, name, "", kStringSessionFilter, 0, nullptr, &chosen) != 1 ||
      chosen.empty()) {
    return false;
  }
  MmioHandle file = MyOpen(chosen, kMmioRead, true);
  if (file == nullptr) return false;
  MyClose(file);
  (void)ReadLayoutFile(chosen, true, true);
  AddToRecentFiles(chosen);
  ReadToolWindowSections(chosen);
  return true;
}

}  // namespace rx
