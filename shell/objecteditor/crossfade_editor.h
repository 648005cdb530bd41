#pragma once
// The crossfade editor: one crossfade of an arrangement shaped in a modal
// dialog - its length (samples, milliseconds, time code, bars), the shape
// and cosine variant of each side, the fade offsets, symmetric or
// asymmetric, its position - every change applied to the objects at once,
// so it is heard and seen while the dialog is open. OK leaves the whole
// edit as one undo step, Cancel gives every object back as it was; the
// next and previous buttons go on with the neighbouring crossfade.
//
// User-interface thread only.
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kCrossFadeEditorDialog = 1543;
inline constexpr unsigned kCmdCrossFadeEditor = 32921;

// The current fade sides onto the selected fades (offsets 0..1, negative
// for unchanged), then the crossfade's length from `oldLength` to
// `newLength`. `final` is the last apply of an edit (the arrangement is
// redrawn at once when the length changed); otherwise the caller redraws.
// The length change applied; 0 for a project that is no arrangement.
int64_t ApplyCrossFadeSettings(ProjektInfo* project, int64_t newLength, int64_t oldLength, bool final,
                               double fadeInOffset, double fadeOutOffset);

class CCrossFadeOneTrack : public CBeautyDialog {
 public:
  CCrossFadeOneTrack(ProjektInfo* project, PlayListEntry* fadeIn, PlayListEntry* fadeOut, CWnd* parent = nullptr);

  // Set before the dialog runs (RunCrossFadeEditor's rules).
  int64_t length = 0, previousLength = 0;
  int64_t position = 0, initialFadeIn = 0;
  double fadeInOffsetPercent = 0.0, fadeOutOffsetPercent = 0.0;
  // 0 a normal end, 1 go to the previous crossfade, 2 to the next.
  int result = 0;

  [[nodiscard]] PlayListEntry* FadeInObject() const { return in_; }
  [[nodiscard]] PlayListEntry* FadeOutObject() const { return out_; }
  // The preview area in client pixels (frame 606 less its border).
  [[nodiscard]] RECT PreviewArea();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void ShowLength(int64_t n);
  void ApplyLength();
  void StepLength(int64_t delta);
  void ReadLengthField(int id);
  void MoveBy(int64_t amount);
  void GetFieldLength();
  void ApplyShapes();
  void ShapeEdited(int edit);
  void ShapePreset(int button);
  void Fader(int id);
  void OffsetEdited(int edit);
  void ShowOffsets();
  void AsymmetricClicked();
  void GetDefaults();
  void SetDefaults();
  void CrossFadeOff();
  void ShowSides();
  void StartRedrawTimer();
  void UpdateNavigationButtons();
  void DrawCrossFadePreview(HDC dc, const RECT& r);
  void Repaint();
  void SetInt(int id, int v);
  void Finish(int withResult);

  ProjektInfo* project_;
  PlayListEntry* in_;
  PlayListEntry* out_;
  bool edited_ = false;
  int editedField_ = 0;
  bool filling_ = false;
  UINT_PTR timer_ = 0;
};

// Command 32921 on an arrangement: the editor over the crossfade the
// marked range, the visible section or the selection picks, repeated on
// the neighbouring crossfade while the user asks for it. 1 when an edit
// was kept (an undo step taken), else 0.
int RunCrossFadeEditor(ProjektInfo* project);

// The editor that runs now, null when none (the arrangement view asks).
[[nodiscard]] CCrossFadeOneTrack* CurrentCrossFadeEditor();

}  // namespace rx
