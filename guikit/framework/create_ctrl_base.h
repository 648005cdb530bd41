#pragma once
// The control factory of the effect dialogs: it belongs to one dialog for
// the span of its initialisation, opens the dialog's style file, loads the
// eight style pictures all controls cut their looks from, and creates or
// subclasses each skinned control in one call (an init record for the kind,
// the look of the asked variant, an optional placement from the style file).
// The controls it creates belong to the dialog and outlive the factory.
//
// User-interface thread only.
#include <memory>
#include <string>

#include "guikit/framework/allocator.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/dib.h"
#include "platform/ui/win/cmdtarget.h"

class CWnd;

namespace rx {

class CQVIniFileReader;
class CQV_ColorFrame;
class CQV_Static;
class CQV_UniButton;
class CQV_Fader;
class CQV_Edit;
class CQV_ComboBox;
class CQV_PeakMeterCtrl;
class CQV_Knob;
class CQV_PointField;
struct QVColorFrameInitData;
struct QVStaticInitData;
struct QVButtonInitData;
struct QVFaderInitData;
struct QVEditInitData;
struct QVComboBoxInitData;
struct QVPeakMeterInitData;
struct QVKnobInitData;
struct QVPointFieldInitData;

// Factory flags.
enum : UINT {
  QVCC_DISABLED = 0x1,
  QVCC_PLACEMENT_OVERRIDE = 0x2,
  QVCC_REPORT_FAILURES = 0x8,
  QVCC_KEEP_BITMAPS = 0x20,
  QVCC_SYSTEM_PROFILE = 0x40,
  QVCC_PLACEMENT_OVERRIDE2 = 0x80,
};

// The style pictures, in their order.
enum : int {
  QVCC_DIB_DEFAULT = 0,
  QVCC_DIB_PRESSED,
  QVCC_DIB_DISABLED,
  QVCC_DIB_HIGHLIGHTED,
  QVCC_DIB_DIALOG_DEFAULT,
  QVCC_DIB_DIALOG_PRESSED,
  QVCC_DIB_DIALOG_DISABLED,
  QVCC_DIB_DIALOG_HIGHLIGHTED,
  QVCC_DIB_COUNT,
};

class CQV_CreateCtrlBase : public CQVGUIAllocer<CObject, 14>, public CIQV_ControlIdentification {
 public:
  CQV_CreateCtrlBase();
  ~CQV_CreateCtrlBase() override;
  CQV_CreateCtrlBase(const CQV_CreateCtrlBase&) = delete;
  CQV_CreateCtrlBase& operator=(const CQV_CreateCtrlBase&) = delete;

  // builtIn: the file names of the eight pictures in their order (null
  // counts as empty). A missing required picture reports "Dialog bitmap
  // missing: " + folder + name + "!" and fails; pictures loaded so far stay
  // cached until the next release.
  [[nodiscard]] BOOL LoadStyleBitmaps(const char* section, CWnd* parent, UINT flags, const char* fallbackSection,
                                      const char* styleFile, const char* folder,
                                      const char* const builtIn[QVCC_DIB_COUNT]);
  void ReleaseStyleBitmaps();
  virtual void MakeSectionName(std::string* out, const char* name);
  virtual void MakeKeyName(std::string* out, const char* prefix, const char* suffix);
  // Shown in a message box with QVCC_REPORT_FAILURES; always kept as the
  // last report.
  void ReportFailure(const char* a, const char* b, const char* c, const char* d);
  [[nodiscard]] const std::string& LastReport() const { return lastReport_; }

  // The look of a variant; nonzero when the record was filled. The base
  // fills nothing.
  virtual int FillColorFrameInit(int variant, QVColorFrameInitData* init);
  virtual int FillStaticInit(int variant, QVStaticInitData* init);
  virtual int FillUniButtonInit(int variant, QVButtonInitData* init);
  virtual int FillFaderInit(int variant, QVFaderInitData* init);
  virtual int FillEditInit(int variant, QVEditInitData* init);
  virtual int FillComboBoxInit(int variant, QVComboBoxInitData* init);
  virtual int FillPeakMeterInit(int variant, QVPeakMeterInitData* init);
  virtual int FillKnobInit(int variant, QVKnobInitData* init);
  virtual int FillPointFieldInit(int variant, QVPointFieldInitData* init);

  // Creators: a null control is allocated and handed to the dialog (which
  // must then be a skinned dialog); null for a disabled factory, no parent,
  // or a failed creation. A control made here stays the dialog's even when
  // its creation failed.
  CQV_ColorFrame* CreateColorFrame(const char* name, CQV_ColorFrame* ctrl, UINT id, int variant, UINT flags,
                                   UINT xflags, UINT options, const QVColorFrameInitData* tmpl);
  CQV_Static* CreateStatic(const char* name, CQV_Static* ctrl, UINT id, int variant, UINT flags, UINT xflags,
                           UINT options, const QVStaticInitData* tmpl);
  CQV_UniButton* CreateUniButton(const char* name, CQV_UniButton* ctrl, UINT id, int variant, UINT flags,
                                 UINT xflags, UINT options, const QVButtonInitData* tmpl);
  CQV_Fader* CreateFader(const char* name, CQV_Fader* ctrl, UINT id, int variant, UINT flags, UINT xflags,
                         UINT options, const QVFaderInitData* tmpl);
  CQV_Edit* CreateEdit(const char* name, CQV_Edit* ctrl, UINT id, int variant, UINT flags, UINT xflags,
                       UINT options, const QVEditInitData* tmpl);
  CQV_ComboBox* CreateComboBox(const char* name, CQV_ComboBox* ctrl, UINT id, UINT buttonId, int variant,
                               UINT flags, UINT ignored, UINT options, const QVComboBoxInitData* tmpl);
  CQV_PeakMeterCtrl* CreatePeakMeter(const char* name, CQV_PeakMeterCtrl* ctrl, UINT id, int variant, UINT flags,
                                     UINT xflags, UINT options, const QVPeakMeterInitData* tmpl);
  CQV_Knob* CreateKnob(const char* name, CQV_Knob* ctrl, UINT id, int variant, UINT flags, UINT xflags,
                       UINT options, const QVKnobInitData* tmpl);
  CQV_PointField* CreatePointField(const char* name, CQV_PointField* ctrl, UINT id, int variant, UINT flags,
                                   UINT xflags, UINT options, const QVPointFieldInitData* tmpl);

  [[nodiscard]] CWnd* Parent() const { return parent_; }
  [[nodiscard]] UINT Flags() const { return flags_; }
  [[nodiscard]] const std::string& Folder() const { return folder_; }
  [[nodiscard]] const std::string& StyleSection() const { return section_; }
  [[nodiscard]] const CQV_DIB& StyleBitmap(int index) const { return bitmaps_[index]; }

 protected:
  // The style file's rectangle named after the control replaces the
  // record's window rectangle and sets its move option, only with
  // QVCC_PLACEMENT_OVERRIDE(2) and only when all four numbers are there.
  bool ReadPlacementOverride(const char* name, RECT* rect);

  CQV_DIB bitmaps_[QVCC_DIB_COUNT];

 private:
  // What every creator does: the control (made and owned by the dialog
  // when none is given), a copy of the template with the caller's option,
  // flag and extended-flag words added (the last only where the record has
  // them), the style's look for the variant, the placement override, and
  // the control's own set-up from the record.
  template <class Ctrl, class Record, class Make, class Build>
  Ctrl* MakeControl(const char* name, Ctrl* ctrl, UINT id, int variant, UINT flags, UINT xflags, UINT options,
                    const Record* tmpl, int (CQV_CreateCtrlBase::*fill)(int, Record*), UINT moveOption, Make make,
                    Build build);

  CQV_DIB* cached_[QVCC_DIB_COUNT] = {};
  CWnd* parent_ = nullptr;
  UINT flags_ = 0;
  std::string section_;
  std::string folder_;
  std::unique_ptr<CQVIniFileReader> reader_;
  std::string lastReport_;
};

}  // namespace rx
