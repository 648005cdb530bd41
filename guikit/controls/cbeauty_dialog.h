#pragma once
// The program's own dialog base: a thin layer over the toolkit's skinned
// dialog that adds one word of program-level behaviour (no non-client
// painting, a background from a registered skin picture with transparent
// controls over it, wheel forwarding to the window under the cursor, taking
// the focus on a click). Every program dialog passes 0x1C000.
//
// User-interface thread only.
#include "guikit/framework/beauty_dialog.h"

namespace rx {

struct SkinPicture;

enum : UINT {
  BDF_NO_NCPAINT = 0x8,
  BDF_TRANSPARENT_CONTROLS = 0x1000,
  BDF_SKIN_BACKGROUND = 0x2000,
  BDF_WHEEL_UNDER_CURSOR = 0x4000,
  BDF_TAKE_FOCUS = 0x8000,
  BDF_TEMPLATE_FONT = 0x10000,
  BDF_PROGRAM_DEFAULT = 0x1C000,
};

class CBeautyDialog : public CQV_BeautyDialog {
 public:
  CBeautyDialog(UINT templateId, CWnd* parent, UINT beautyFlags = BDF_PROGRAM_DEFAULT);
  ~CBeautyDialog() override = default;

  // A mask of 0 replaces the whole word. Nothing is redrawn.
  void ModifyBeautyFlags(UINT value, UINT mask);
  void SetSkinBackground(int skinPictureId) { skinBackgroundId_ = skinPictureId; }
  [[nodiscard]] UINT BeautyFlags() const { return beautyFlags_; }
  [[nodiscard]] UINT TemplateId() const { return templateId_; }

  // Loads the dialog's layout file from `subFolder` (ending with a
  // separator) of the skin folder, once the window exists and the dialog
  // has registered its controls. On failure, with `endOnFail`, the dialog
  // ends at once with IDCANCEL (no message). The designer's result.
  BOOL LoadDesignerLayout(const char* iniFile, BOOL endOnFail, const char* subFolder);

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // The registered picture of skinBackgroundId_: a skin background is in
  // effect only when there is one.
  [[nodiscard]] const SkinPicture* SkinBackground() const;

  UINT beautyFlags_ = 0;
  UINT templateId_ = 0;
  int skinBackgroundId_ = 0;
};

}  // namespace rx
