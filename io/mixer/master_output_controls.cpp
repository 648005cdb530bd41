/*
 * Builds the master's output buttons for the bounce, mix to file, its file name and the output
 * device, and carries out their clicks. The mix-to-file switch lives in the master mix state and
 * is undoable, while the bounce, the file name and the device menu go through settings, output
 * recording and the shell hooks. A missing hook is tolerated throughout.
 * RefreshMasterOutputControls brings the lamp and the device label back in line with the state
 * after a change.
 */
#include "io/mixer/master_output_controls.h"

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/master_outputs.h"
#include "engine/playback/play_project.h"
#include "engine/periphery/folders.h"
#include "engine/playback/output_recording.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_checks.h"
#include "engine/services/settings_flags.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/projectpaths.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/sctrl_control.h"
#include "engine/services/strings.h"

namespace rx {

namespace {

MasterMixState* Master(ProjektInfo* p) { return p ? GetMasterMixState(p, false) : nullptr; }

void BouncePressed(SctrlControl*, ProjektInfo* p, int, int, float) { (void)StartMasterBounce(p); }
// The only handler here that uses the value: its button stays in or out, while the others only
// report a click.
void MixToFileChanged(SctrlControl*, ProjektInfo* p, int, int, float value) { SetMasterMixToFile(p, value != 0.0f); }
void MixToNamePressed(SctrlControl*, ProjektInfo* p, int, int, float) { (void)AskMixFileName(p); }
void OutputPressed(SctrlControl*, ProjektInfo* p, int, int, float) { (void)ShowMasterOutputPopup(p); }

// A null or empty text leaves the control without a caption.
SctrlControl* Make(SctrlGroup* group, int kind, int id, int x, int y, int w, int h, const char* text) {
  SctrlControl* c = SctrlCreateControl(group, kind, x, y, w, h);
  if (!c) return nullptr;
  SctrlSetId(c, id, kSctrlNoTrack, 0);
  c->sc_group = 3;
  if (text && text[0]) SctrlSetText(c, text, -1, -1);
  return c;
}

// Falls back to a fixed name when the hook is missing or returns null or an empty string, so the
// result is never empty.
std::string LastMixFileName() {
  const MixerShellHooks& h = GetMixerShellHooks();
  const char* last = h.outputProjectName ? h.outputProjectName() : nullptr;
  return last && last[0] ? last : "MixToFile.wav";
}

}  // namespace

void SetMasterMixToFile(ProjektInfo* p, bool on) {
  MasterMixState* s = Master(p);
  // Setting the state it already has records no undo step. The refresh still runs, since the
  // clicked button may show something other than the flag.
  if (!s || ((s->flags & kMasterMixToFile) != 0) == on) {
    (void)RefreshMasterOutputControls(p);
    return;
  }
  (void)HoldStateBefore(p);
  if (on)
    s->flags |= kMasterMixToFile;
  else
    s->flags &= ~kMasterMixToFile;
  (void)RefreshMasterOutputControls(p);
  (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

// Prepares the channel settings, then posts the bounce command; 1 means it was posted, not that a
// bounce has finished.
int StartMasterBounce(ProjektInfo* p) {
  const MasterMixState* s = Master(p);
  if (!s) return 0;
  // The channel bits of both settings words are cleared first, so a choice left from an earlier
  // bounce can't combine with this one. The mono bit is then set only if the master is mono.
  SetSettingsFlagBits(3, kBounceChannelBits3, false);
  SetSettingsFlagBits(7, kBounceChannelBits7, false);
  if (s->flags & kMasterMono) SetSettingsFlagBits(3, kBounceMonoBit, true);
  const MixerShellHooks& h = GetMixerShellHooks();
  if (!h.postMainCommand) return 0;
  h.postMainCommand(kBounceCommand);
  return 1;
}

// Only the file name of last is used, never its folder; uniqueness is sought in the given folder.
// An empty last starts from MixToFile.wav.
std::string SuggestMixFileName(const std::string& folder, const std::string& last) {
  std::string name = GetPathFileName(last);
  if (name.empty()) name = "MixToFile.wav";
  ChangeFileExtension(name, ".wav", true);
  MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
  return name;
}

// Returns 1 only when a name was taken. On cancel, an empty choice or a path that is not allowed,
// it returns 0 before anything is stored.
int AskMixFileName(ProjektInfo* p) {
  if (!p) return 0;
  std::string folder = periphery::GetDefaultFolder(periphery::kFolderKindOutput, p);
  // A default folder that is not allowed is dropped, and the dialog is opened with an empty one.
  if (!folder.empty() && !IsPathAllowed(folder, 1)) folder.clear();
  std::string name = SuggestMixFileName(folder, LastMixFileName());
  std::string chosen;
  if (ShowFileDialog(kMixFileTitleId, folder, name, "", kMixFileFilterId, kFileDialogSave | kFileDialogAskReplace,
                     nullptr, &chosen) != 1 ||
      chosen.empty() || !IsPathAllowed(chosen, 1)) {
    return 0;
  }
  // Done before the path is split and stored, so the recording and the shell hook receive the same
  // final name.
  ChangeFileExtension(chosen, ".wav", true);
  std::string chosenFolder, file;
  SplitPathFolderAndFile(chosen, &chosenFolder, &file);
  periphery::SetDefaultFolder(periphery::kFolderKindOutput, p, chosenFolder);
  SetOutputTakePath(chosen);
  if (const MixerShellHooks& h = GetMixerShellHooks(); h.setOutputProjectName) h.setOutputProjectName(chosen.c_str());
  return 1;
}

// A negative device index skips the name lookup; the formatter then gets an empty name along with
// the index and still supplies the text.
std::string MasterOutputLabel() {
  const int device = MasterOutputDeviceIndex();
  char name[128] = "";
  if (device >= 0) (void)GetWaveOutDeviceName(device, name, sizeof name, 0);
  char text[160];
  FormatMasterOutputLabel(device, name, text, sizeof text);
  return text;
}

// 1 means that the menu was shown, whether or not another device was picked. The label is
// refreshed after the hook returns.
int ShowMasterOutputPopup(ProjektInfo* p) {
  if (!p || !Master(p)) return 0;
  const MixerShellHooks& h = GetMixerShellHooks();
  if (!h.showMasterOutputMenu) return 0;
  h.showMasterOutputMenu(p);
  (void)RefreshMasterOutputControls(p);
  return 1;
}

void BuildMasterOutputControls(ProjectMixer* m) {
  if (!m || !m->project) return;
  SctrlGroup& group = m->master;
  // Below the module column, as the skin's master places them.
  constexpr int L = 120;
  // Under the output rows the button that names the master's device (a
  // long name shows its first 9 and last 6 characters).
  if (SctrlControl* c = Make(&group, SCTRL_BUTTON, kMasterOutputButton, L + 4, 500, 72, 14, "?")) {
    if (SctrlButton* b = SctrlAsButton(c)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    c->sc_on_change = OutputPressed;
    c->sc_on_context = OutputPressed;
  }
  if (SctrlControl* c = Make(&group, SCTRL_BUTTON, kMasterBounceButton, L + 4, 452, 72, 14, "Bounce")) {
    if (SctrlButton* b = SctrlAsButton(c)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    c->sc_on_change = BouncePressed;
  }
  // The caption comes from the string resources, with a fixed English text when that string is
  // empty.
  const std::string text = ResString(kMixToFileTextId);
  if (SctrlControl* c =
          Make(&group, SCTRL_BUTTON, kMixToFileButton, L + 4, 468, 72, 14, text.empty() ? "Mix in file..." : text.c_str()))
    c->sc_on_change = MixToFileChanged;
  if (SctrlControl* c = Make(&group, SCTRL_BUTTON, kMixToNameButton, L + 4, 484, 72, 14, "set filename")) {
    if (SctrlButton* b = SctrlAsButton(c)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    c->sc_on_change = MixToNamePressed;
  }
  (void)RefreshMasterOutputControls(m->project);
}

// Returns 0 to 2, the number of controls that changed. Without a mixer or a master state nothing
// is touched.
int RefreshMasterOutputControls(ProjektInfo* p) {
  ProjectMixer* m = GetProjectMixer(p);
  const MasterMixState* s = Master(p);
  if (!m || !s) return 0;
  int changed = 0;
  SctrlControl* c = SctrlFindControl(&m->master, kMixToFileButton, kSctrlNoTrack, 0);
  const int lit = (s->flags & kMasterMixToFile) ? 1 : 0;
  if (c && c->sc_variant != lit) {
    c->sc_variant = lit;
    SctrlInvalidate(c);
    ++changed;
  }
  if (SctrlControl* out = SctrlFindControl(&m->master, kMasterOutputButton, kSctrlNoTrack, 0)) {
    // Redraws and counts the button only when SctrlUpdateText reports true.
    if (SctrlUpdateText(out, MasterOutputLabel().c_str(), -1)) {
      SctrlInvalidate(out);
      ++changed;
    }
  }
  return changed;
}

}  // namespace rx
