/*
 * Asks for a new sample rate and a quality and converts a project to them. The choices live in the
 * program-wide PolyphaseState: the dialog writes them there as they are made, and
 * ChangeSampleRateCommand reads them after OK. The command has to store the source rate before it
 * opens the dialog, because RateTyped judges from both rates which qualities can be chosen. A wave
 * project is converted into a new project under a name the user picks; a wave view goes to
 * ConvertViewMaterial, which renders its sound, converts that and puts the result back as one
 * object.
 */
#include "effectui/resample/sample_rate_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numeric>
#include <string>
#include <strings.h>

#include "effects/resample/range_processing.h"
#include "effects/resample/resample_projects.h"
#include "effects/resample/resample_settings.h"
#include "effectui/resample/resample_dialog_items.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/length_limits.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/track_meters.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/progress.h"
#include "engine/project/project_io.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

using rx::ProjektInfo;

namespace {

// The tables share an index i, and the state keeps i + 1: preset 3 is kRates[2], 44100 Hz, behind
// the button k44, and quality 3 is kQualityButtons[2]. Reordering one table alone would check the
// wrong buttons.
constexpr int kRates[5] = {96000, 48000, 44100, 32000, 22050};
constexpr int kRateButtons[5] = {CDSP8::k96, CDSP8::k48, CDSP8::k44, CDSP8::k32, CDSP8::k22};
constexpr int kQualityButtons[5] = {CDSP8::kQuality1, CDSP8::kQuality2, CDSP8::kQuality3, CDSP8::kQuality4,
                                    CDSP8::kQuality5};

bool& FirstOpening() {
  static bool first = true;
  return first;
}

rx::ui::dlg::DialogTemplate RateTemplate() {
  using namespace resample_dialog;
  rx::ui::dlg::DialogTemplate t = Frame("Adapt sample-rate", 250, 170);
  t.items = {
      Label(1000, "New Sample-rate:", 8, 8, 80),
      EditBox(CDSP8::kRateEdit, 90, 6, 60),
      RateButton(CDSP8::k96, "&96 kHz", 8, 24, 44),
      RateButton(CDSP8::k48, "4&8 kHz", 54, 24, 44),
      RateButton(CDSP8::k44, "&44.1 kHz", 100, 24, 44),
      RateButton(CDSP8::k32, "&32 kHz", 146, 24, 44),
      RateButton(CDSP8::k22, "&22.05 kHz", 192, 24, 50),
      Label(1001, "Quality:", 8, 46, 80),
      AutoCheck(CDSP8::kQuality1, "Standard (Fast)", 8, 58, 230),
      AutoCheck(CDSP8::kQuality2, "High", 8, 70, 230),
      AutoCheck(CDSP8::kQuality3, "Very high (Slow)", 8, 82, 230),
      AutoCheck(CDSP8::kQuality4, "Ultra high 1 (slow)", 8, 94, 230),
      AutoCheck(CDSP8::kQuality5, "Ultra high 2  (very slow - only useful for 32 bit float files)", 8, 106, 236),
      DefaultButton(IDOK, "&OK", 40, 146, 50),
      PushButton(IDCANCEL, "&Break", 100, 146, 50),
      PushButton(CDSP8::kHelp, "&Help", 160, 146, 50),
  };
  return t;
}

// Text without a leading number gives 0, and a minus sign is kept, so callers have to expect
// values that are no rate; RateTyped stops at those.
int RateFromEdit(HWND dialog) {
  std::string text = ::GetDlgItemString(dialog, CDSP8::kRateEdit);
  if (text.size() > 10) text.resize(10);
  // Ten digits reach past the integers: such a rate is the largest one,
  // not whatever its low bits wrap to.
  const long long typed = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(typed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// Replaces an extension or adds one; an empty ext just strips it. A dot in a folder name does not
// count, so "a.b/c" with ".HDP" becomes "a.b/c.HDP".
std::string WithExtension(std::string path, const char* ext) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ext;
}

std::string OwnFile(const ProjektInfo* p) {
  std::string folder = p->pi_Folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + p->pi_Name;
}

// The accepted path of the new project, or "" when the user cancelled.
std::string AskTargetFile(ProjektInfo* project, int targetRate) {
  char suffix[32];
  // The division drops the fraction: 44100 gives "_44KHz" and 22050 gives "_22KHz".
  std::snprintf(suffix, sizeof suffix, "_%dKHz", targetRate / 1000);
  std::string folder = project->pi_Folder;
  std::string name = BaseName(project->pi_Name) + suffix;
  for (;;) {
    std::string chosen;
    std::string f = folder, n = name;
    if (!rx::ShowFileDialog(311, f, n, "", 0, 0x1, nullptr, &chosen)) return {};
    if (chosen.empty()) chosen = (f.empty() || f.back() == '/' ? f : f + "/") + n;
    chosen = WithExtension(chosen, ".HDP");
    // Compared without extension and letter case, since the converted project's wave shares its
    // base name: for "Song.wav" the answer "song.HDP" is refused and asked again.
    if (strcasecmp(WithExtension(chosen, "").c_str(), WithExtension(OwnFile(project), "").c_str()) == 0) {
      (void)rx::ShowMessageText(rx::LoadResString(kSameNameTextId, kSameNameText), 0);
      continue;
    }
    std::error_code ec;
    if (std::filesystem::exists(chosen, ec)) {
      if (!rx::TwoReqText(rx::AlreadyExistsText(chosen).c_str(), 333, 21368, nullptr, 0)) continue;
      std::filesystem::remove(chosen, ec);
      std::filesystem::remove(WithExtension(chosen, ".wav"), ec);
    }
    return chosen;
  }
}

// A result name beside the wave file that no open project and no file
// holds yet: an earlier run's result on disk is never written over.
std::string FreeNumberedName(const ProjektInfo* wave, const char* ext) {
  std::string folder = wave->pi_Folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // Counts up from 0 until a name is free in three places: among the open projects, as a file, and
  // as a .wav of the same base name. So an existing "x.wav" blocks "x.HDP" too.
  for (int n = 0;; ++n) {
    const std::string name = rx::MakeNumberedProjektFileName(wave, n, ext);
    std::error_code ec;
    if (rx::FindProjekt(name.c_str(), 3, 0, folder.empty() ? nullptr : folder.c_str()) == nullptr &&
        !std::filesystem::exists(folder + name, ec) && !std::filesystem::exists(folder + WithExtension(name, ".wav"), ec))
      return name;
  }
}

// The arrangement shown as its wave gets its whole sound at the new rate
// as its only material, in one undo step. Until the conversion succeeded
// nothing of the arrangement stays changed (the rendering that gathers its
// sound is taken back when the conversion fails).
ProjektInfo* ConvertViewMaterial(ProjektInfo* view, int quality, int taps, double ratio) {
  ProjektInfo* wave = rx::periphery::GetLinkedWaveProjekt(view);
  rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&view->pi_Samples);
  if (wave == nullptr || track == nullptr) return nullptr;
  // The undo step opens before the rendering, so that step.Fail can also take back what the
  // rendering did to the view.
  rx::ArrangementEditStep step;
  if (!step.BeginWithMarkers(view)) return nullptr;
  view->pi_RangeInfo.ri_Left = 0;
  view->pi_RangeInfo.ri_Right = view->pi_Length;
  rx::periphery::RenderedRange r;
  constexpr uint32_t kWholeSound =
      rx::periphery::kRenderPartialObject | rx::periphery::kRenderNoSplit | rx::periphery::kRenderUnsaved;
  if (rx::periphery::RenderRangeToNewWave(view, kWholeSound, &r, 0, view->pi_Length) != 1 || r.source == nullptr ||
      r.end <= r.start) {
    step.Fail(nullptr);
    return nullptr;
  }
  const rx::SampleInfo* first = rx::ListFirstAs<rx::SampleInfo>(&r.source->pi_Samples);
  const std::string name = FreeNumberedName(wave, first && (first->si_Flags & rx::kSiRam) ? ".rap" : ".HDP");
  std::string folder = wave->pi_Folder;
  ProjektInfo* rendered = r.source;
  // The converter is run with the rendered part marked; the range found before is put back before
  // the result is tested, so it returns on failure too.
  const rx::RangeInfo kept = rendered->pi_RangeInfo;
  rendered->pi_RangeInfo.ri_Left = r.start;
  rendered->pi_RangeInfo.ri_Right = r.end;
  // Qualities 3 to 5 take the polyphase converter, 1 and 2 go to ResampleToNewProjekt.
  // ChangeSampleRateCommand splits them the same way.
  ProjektInfo* made = quality > 2 ? PolyphaseResampleToNewProjekt(rendered, ratio, name, folder, 0, taps, 0, 0)
                                  : ResampleToNewProjekt(rendered, ratio, name, folder, 0, taps, 0);
  rendered->pi_RangeInfo = kept;
  if (made == nullptr) {
    step.Fail(nullptr);
    return nullptr;
  }
  const int32_t oldRate = view->pi_Rate;
  // Registered before the rate is touched, so that a later step.Fail brings the old rate back.
  step.OnRollBack([view, oldRate] { (void)rx::SetProjectSampleRate(view, oldRate); });
  (void)rx::SetProjectSampleRate(view, made->pi_Rate);
  // Markers keep their moment in time: from 44100 to 48000 Hz the one at sample 44100 moves to
  // 48000.
  ScaleMarkerPositions(view, static_cast<float>(ratio));
  // Each step runs only if the one before it worked: the old objects go, the length becomes that
  // of the new wave, then one object is inserted at 0.
  const bool cleared = rx::DeleteObjectsInRange(view, track, 0, view->pi_Length, 0, 0) != 0;
  const bool sized = cleared && rx::SetProjektLength(view, made->pi_Length) != 0;
  rx::SetActiveProject(made);
  made->pi_RangeInfo.ri_Left = 0;
  made->pi_RangeInfo.ri_Right = made->pi_Length;
  rx::PlayListEntry* object =
      sized ? rx::InsertNewObject(view, 0, 0, 0xC0C0C0, 0x804000, 0, "", 0, nullptr, rx::kFadeDefaults, 0) : nullptr;
  // The view becomes active again before the new project is closed, so that the active project is
  // not one that is gone.
  if (object == nullptr) {
    step.Fail(nullptr);
    rx::SetActiveProject(view);
    rx::CloseProjektAndFiles(made);
    return nullptr;
  }
  object->ple_Colour = 0xC0C0C0;
  rx::SetObjectName(object, "");
  view->pi_RangeInfo.ri_Left = 0;
  view->pi_RangeInfo.ri_Right = view->pi_Length;
  view->pi_ChangeCount += 1;
  if (!step.Commit({rx::kFxUndoTextEffect, "Effect"})) {
    rx::SetActiveProject(view);
    rx::CloseProjektAndFiles(made);
    return nullptr;
  }
  rx::NotifyObjectChanged(view, nullptr, 1);
  return made;
}

// What every way out of the command leaves.
struct CommandEnd {
  ~CommandEnd() { rx::ProcessRunFlag.store(1); }
};

}  // namespace

void ResetSampleRateDialogRun() {
  FirstOpening() = true;
  ProgramPolyphaseState() = PolyphaseState{};
}

CDSP8::CDSP8(CWnd* parent) : rx::CBeautyDialog(kTemplateId, parent, rx::BDF_PROGRAM_DEFAULT) {
  InitModalIndirect(RateTemplate(), parent);
}

BOOL CDSP8::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  rx::ProcessRunFlag.store(1);
  PolyphaseState& s = ProgramPolyphaseState();
  if (FirstOpening()) {
    s.quality = s.rememberedQuality = 3;
    s.targetRate = 44100;
    // Preset 3 is the 1-based place of 44100 in kRates, so it has to agree with targetRate.
    s.preset = 3;
    FirstOpening() = false;
  }
  ShowChoices();
  return TRUE;
}

void CDSP8::ShowChoices() {
  HWND d = GetSafeHwnd();
  const PolyphaseState& s = ProgramPolyphaseState();
  for (int i = 0; i < 5; ++i) {
    ::CheckDlgButton(d, kRateButtons[i], s.preset == i + 1 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(d, kQualityButtons[i], s.quality == i + 1 ? BST_CHECKED : BST_UNCHECKED);
  }
  // The text is set last: its change notification runs RateTyped, which may lower the quality or
  // enable the slow ones, and the checks set above must not overwrite that.
  char text[32];
  std::snprintf(text, sizeof text, "%d", s.targetRate);
  ::SetDlgItemText(d, kRateEdit, text);
}

void CDSP8::SyncRateButtons() {
  PolyphaseState& s = ProgramPolyphaseState();
  HWND d = GetSafeHwnd();
  s.preset = -3;
  for (int i = 0; i < 5; ++i) {
    ::CheckDlgButton(d, kRateButtons[i], BST_UNCHECKED);
    if (s.targetRate == kRates[i]) s.preset = i + 1;
  }
  // The test keeps -3, a rate without a button, from being used as an index.
  if (s.preset > 0) ::CheckDlgButton(d, kRateButtons[s.preset - 1], BST_CHECKED);
}

void CDSP8::RateTyped() {
  PolyphaseState& s = ProgramPolyphaseState();
  HWND d = GetSafeHwnd();
  s.targetRate = RateFromEdit(d);
  SyncRateButtons();
  // Zero or negative rates would divide by zero or give no meaningful ratio; the quality buttons
  // stay as they are.
  if (s.sourceRate <= 0 || s.targetRate <= 0) return;
  // The quotients are the two rates reduced by their common divisor: 44100 and 48000 give 160 and
  // 147, which fits, while 44100 and 44101 share none but 1 and give 44101. Computed in 64 bits,
  // as the multiple of two int rates can pass the int range.
  const long long lcm = std::lcm(static_cast<long long>(s.sourceRate), static_cast<long long>(s.targetRate));
  const bool exactTooLong = lcm / s.sourceRate > 1280 || lcm / s.targetRate > 1280;
  if (exactTooLong) {
    if (s.quality != 1) {
      ::CheckDlgButton(d, kQuality2, BST_CHECKED);
      // rememberedQuality is left alone: with a 44100 Hz source, typing "4" gives 11025 and drops
      // quality 3 to 2, and the finished "44100" brings 3 back.
      s.quality = 2;
    }
    for (int id : {kQuality3, kQuality4, kQuality5}) {
      ::CheckDlgButton(d, id, BST_UNCHECKED);
      ::EnableWindow(::GetDlgItem(d, id), FALSE);
    }
  } else {
    for (int id : {kQuality3, kQuality4, kQuality5}) ::EnableWindow(::GetDlgItem(d, id), TRUE);
    s.quality = s.rememberedQuality;
    for (int i = 0; i < 5; ++i)
      ::CheckDlgButton(d, kQualityButtons[i], s.quality == i + 1 ? BST_CHECKED : BST_UNCHECKED);
  }
}

BOOL CDSP8::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  PolyphaseState& s = ProgramPolyphaseState();
  for (int i = 0; i < 5; ++i) {
    if (id == kRateButtons[i] && code == BN_CLICKED) {
      s.preset = i + 1;
      s.targetRate = kRates[i];
      char text[32];
      std::snprintf(text, sizeof text, "%d", s.targetRate);
      ::SetDlgItemText(GetSafeHwnd(), kRateEdit, text);  // the edit's change runs the rest
      SyncRateButtons();
      return TRUE;
    }
    if (id == kQualityButtons[i] && code == BN_CLICKED) {
      // A click is the user's own choice, so it is remembered too; these buttons do not check
      // themselves, hence the loop.
      s.quality = s.rememberedQuality = i + 1;
      for (int k = 0; k < 5; ++k)
        ::CheckDlgButton(GetSafeHwnd(), kQualityButtons[k], k == i ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
  }
  if (id == kRateEdit && code == EN_CHANGE) {
    RateTyped();
    return TRUE;
  }
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}

void CDSP8::OnCancel() {
  PolyphaseBuffers none;
  PolyphaseFree(ProgramPolyphaseState(), none);
  rx::CBeautyDialog::OnCancel();
}

ProjektInfo* ChangeSampleRateCommand(ProjektInfo* project, int newProjectFlag) {
  if (!project) return nullptr;
  CommandEnd end;
  const bool waveView = project->pi_Kind != rx::kProjektWave && (project->pi_Flags & rx::kPiWaveView);
  if (project->pi_Kind != rx::kProjektWave && !waveView) {
    (void)rx::ShowMessageText(rx::LoadResString(kOnlyWaveProjectsTextId, kOnlyWaveProjectsText), 0);
    return nullptr;
  }
  const rx::SampleInfo* first = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples);
  // A wave project without a sample entry is refused here too, so first is not null where its
  // flags are read below; a wave view has left by then.
  if (!waveView && (!first || first->si_Bits <= 8)) {
    (void)rx::ShowMessageText(rx::LoadResString(kOnly16BitTextId, kOnly16BitText), 0);
    return nullptr;
  }
  PolyphaseState& s = ProgramPolyphaseState();
  s.sourceRate = project->pi_Rate;
  rx::ProcessRunFlag.store(1);
  {
    CDSP8 dialog;
    if (dialog.DoModal() != IDOK) return nullptr;
  }
  const int quality = std::clamp(s.quality, 1, 5);
  const int taps = quality == 1 ? 0 : PolyphaseTapsForQuality(quality);
  s.tapsPerPhase = taps;
  // The edit takes any number, so the limits are applied here: 0 becomes 1000 and 500000 becomes
  // 192000.
  s.targetRate = std::clamp(s.targetRate, 1000, 192000);
  // From 48000 to 44100 the ratio is 0.91875; a project rate of 0 is taken as 1 rather than
  // divided by.
  const double ratio = static_cast<double>(s.targetRate) / std::max(project->pi_Rate, 1);
  ResampleRatio = ratio;
  s.ratio = ratio;
  if (waveView) return ConvertViewMaterial(project, quality, taps, ratio);
  const std::string path = AskTargetFile(project, s.targetRate);
  if (path.empty()) return nullptr;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  name = WithExtension(name, (first->si_Flags & rx::kSiRam) ? ".rap" : ".HDP");
  const rx::RangeInfo range = project->pi_RangeInfo;
  // The whole project is marked for the conversion. The user's range comes back only on failure;
  // after a success the source stays marked from start to end.
  project->pi_RangeInfo.ri_Left = 0;
  project->pi_RangeInfo.ri_Right = project->pi_Length;
  ProjektInfo* made = quality > 2
                          ? PolyphaseResampleToNewProjekt(project, ratio, name, folder, 0, taps, 0, newProjectFlag)
                          : ResampleToNewProjekt(project, ratio, name, folder, 0, taps, newProjectFlag);
  if (!made) project->pi_RangeInfo = range;
  return made;
}
