#pragma once
// "Declipping": the settings of the offline declipper before it repairs the
// clipped passages of the marked range (or, from the batch page, of a batch
// preset), with a preview, the clip level taken from the marked height,
// and ".dcl" presets.
//
// User-interface thread only.
#include <string>

#include "effects/dsp/declip_offline.h"
#include "effectui/services/effect_preset_list.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}

// Reads a ".dcl" preset (outside bytes) into the offline declipper's
// settings, each value held to the range its edit offers.
void ReadDeclipPreset(const std::string& path);

class CDeclip : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 1561,
    kGroup = 971, kCaption = 970, kLevel = 324, kSamples = 323, kSmooth = 326, kAdjust = 325,
    kLevelFromHeight = 173, kModeCaption = 845, kPresetList = 981, kLoad = 190, kSave = 191, kDelete = 194,
    kPreview = 3, kHelp = 57670, kCreateCopy = 302, kCrossfade = 4054, kDestructOptions = 4144,
  };
  // context: 1 the destructive processing, 6 the batch page (no project).
  CDeclip(rx::ProjektInfo* project, int context);

  bool createCopy = false;
  bool crossfade = false;
  // Previews computed and replayed in this opening.
  [[nodiscard]] int previewRuns() const { return previewRuns_; }
  [[nodiscard]] int previewReplays() const { return previewReplays_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  // The controls' colours: list boxes their own, edits the edit colours,
  // the two captions white on grey, the rest the dialog face.
  // The writer of this dialog's preset files: its keys into the work file
  // of `write`; false when a key could not be written.
  bool WritePresetFile(PresetWrite& write) const;
  void ShowValues();
  void Changed(const OfflineDeclipSettings& next);
  void LevelLeft();
  void OnLevelFromHeight();
  void Preview();

  rx::ProjektInfo* project_;
  int context_;
  EffectPresetList presets_;
  bool initialised_ = false;
  bool showing_ = false;
  int previewRuns_ = 0, previewReplays_ = 0;
};

// Runs the dialog; TRUE after OK (the two option bits of the declipper
// then take the check boxes). Cancel puts the settings back as they were.
bool ShowDeclipDialog(rx::ProjektInfo* project, int context);

// Whether the last preview still stands for the current settings.
bool DeclipPreviewValid();

// Forgets the preset chosen last, as at the program's start.
void ResetDeclipPresetMemory();
