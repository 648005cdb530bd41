#pragma once
// The options of destructive (offline) effect processing: the crossfade at
// the range edges, where and in which format the result is made, and the
// preview length. The effect dialogs' "Options..." button runs it through
// the runner the engine keeps (SetDestructEffectOptionsRunner), which the
// shell installs at start.
//
// The values live in the settings block ("EffectCrossfadeLen",
// "PreViewTime") and the flag words "Flags5" / "Flags7"; the destructive
// engine and the preview read their own records, which
// ApplyDestructEffectSettings fills from the block, so the block is the one
// place they come from.
//
// User-interface thread only.
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "guikit/controls/edit.h"

namespace rx {

inline constexpr UINT kDestructEffectOptionsDialog = 707;

// Flag bits the dialog edits.
inline constexpr uint32_t kFlags5ResultMode1 = 0x100000;     // "Flags5"
inline constexpr uint32_t kFlags5ResultMode2 = 0x200000;     // "Flags5": numbered result files
inline constexpr uint32_t kFlags5FloatResult = 0x400000;     // "Flags5": 32-bit float results
inline constexpr uint32_t kFlags5DatedResult = 0x4000000;    // "Flags5": date and time in the name
inline constexpr uint32_t kFlags7Result24Bit = 0x20000000;   // "Flags7": 24-bit results

class CDestructEffectOptions : public CBeautyDialog {
 public:
  enum Ids : int {
    kCrossfadeEdit = 151,
    kPreviewEdit = 146,
    kResultMode = 4143,
    kFormatSource = 4753,
    kFormat24 = 4754,
    kFormatFloat = 4755,
    kFloatCheck = 4145,  // a second float choice some layouts carry; used when present
    kDatedName = 4166,
  };
  CDestructEffectOptions();
  ~CDestructEffectOptions() override;

  // Seconds; the runner puts "PreViewTime" in and takes it back after OK.
  float previewTime = 4.0f;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Enables and checks the format choices and the dated-name box for the
  // result mode now selected (from the stored bits, as the dialog opened).
  void UpdateDestructFormatControls();
  [[nodiscard]] int SelectedMode() const;
  [[nodiscard]] bool Checked(int id) const;

  CQV_Edit crossfade_;
  CQV_Edit preview_;
  CColorButton buttons_[3];
  CColoredFrame frames_[2];
};

// Runs the dialog without parent on the settings in force; after OK the
// settings hold the new values and the engine's records are refreshed.
// True for OK.
bool EditDestructEffectOptions();

// The destructive engine's crossfade time and the preview length from the
// settings block, and the result-file naming from the flag words.
void ApplyDestructEffectSettings();

// At start: installs the runner of the effect dialogs' options button and
// applies the settings read.
void InstallDestructEffectOptions();

}  // namespace rx
