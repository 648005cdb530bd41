/*
 * Loads the eight pictures of a dialog's style and turns one call per control into a finished,
 * skinned control. LoadStyleBitmaps has to come first: it stores the parent and the flags that the
 * creators test, and points the key lookup at the style file that the placement override reads.
 * Each creator then passes its kind's fill operation, move option, allocation and set-up step to
 * the shared MakeControl. The fill operations here leave the record alone, so the looks come from
 * a derived factory that overrides them.
 */
#include "guikit/framework/create_ctrl_base.h"

#include <new>

#include "guikit/controls/color_frame.h"
#include "guikit/controls/combobox.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/controls/point_plane.h"
#include "guikit/controls/static.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/dib_list.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/text_parsers.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Indexed by the QVCC_DIB_ values, so the order must follow that enum. The first four are the
// control pictures, the last four the dialog's own pictures of the same states, each four places
// further on.
constexpr const char* kBitmapKeys[QVCC_DIB_COUNT] = {
    "bitmap_default",        "bitmap_pressed",        "bitmap_disabled",        "bitmap_highlighted",
    "bitmap_dialog_default", "bitmap_dialog_pressed", "bitmap_dialog_disabled", "bitmap_dialog_highlighted",
};
// Bits of a record's options word. MakeControl adds the subclass bit when the create bit is
// missing, so a caller who asks for neither gets subclassing.
constexpr UINT kSubclass = 0x1;
constexpr UINT kCreate = 0x2;

// Building a std::string from a null pointer is undefined, so the optional C strings of this file
// pass through here first.
std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

CQV_CreateCtrlBase::CQV_CreateCtrlBase() = default;

// The reader goes with the object; the identification's own destructor
// never reads through it.
CQV_CreateCtrlBase::~CQV_CreateCtrlBase() { ReleaseStyleBitmaps(); }

// The base takes the name as it stands; an override can map it to another section.
// LoadStyleBitmaps sends the result to the lookup, while StyleSection() keeps returning the name
// the caller gave.
void CQV_CreateCtrlBase::MakeSectionName(std::string* out, const char* name) {
  if (out) *out = Text(name);
}

// Joins the two parts, a null part adding nothing. ReadPlacementOverride passes the control's name
// with an empty suffix, so here the key is just that name.
void CQV_CreateCtrlBase::MakeKeyName(std::string* out, const char* prefix, const char* suffix) {
  if (out) *out = Text(prefix) + Text(suffix);
}

// The text is stored before the flag is tested, so a silent factory can still be asked for it
// through LastReport. LoadStyleBitmaps sets the flags before its first possible report, so the
// flags of the current load decide.
void CQV_CreateCtrlBase::ReportFailure(const char* a, const char* b, const char* c, const char* d) {
  lastReport_ = Text(a) + Text(b) + Text(c) + Text(d);
  if (flags_ & QVCC_REPORT_FAILURES)
    ::MessageBox(parent_ ? parent_->GetSafeHwnd() : nullptr, lastReport_.c_str(), "", MB_OK);
}

// Gives back the pictures held in the cache slots. The copies in bitmaps_ are not touched here;
// the end of a successful load replaces them.
void CQV_CreateCtrlBase::ReleaseStyleBitmaps() {
  for (CQV_DIB*& cached : cached_)
    if (cached) QVGUIUtils().Pictures()->Release(&cached);
}

// Works in two passes: the first resolves and acquires the eight pictures, the second copies them
// to where the controls' looks are cut from. A failure in the first pass returns before the
// second, so bitmaps_ then still holds what the previous load left there.
BOOL CQV_CreateCtrlBase::LoadStyleBitmaps(const char* section, CWnd* parent, UINT flags,
                                          const char* fallbackSection, const char* styleFile, const char* folder,
                                          const char* const builtIn[QVCC_DIB_COUNT]) {
  if (!parent) return FALSE;
  parent_ = parent;
  flags_ = flags;
  const std::string folderText = Text(folder);
  // Without a file name the path stays empty, so the bare folder is never opened as if it were a
  // style file.
  const std::string path = Text(styleFile).empty() ? std::string() : folderText + Text(styleFile);
  std::string styleSection;
  MakeSectionName(&styleSection, section);
  SetIniFileAndSection(path.c_str(), styleSection.c_str());
  // The identification must never read through a reader that is gone.
  SetIniReader(nullptr);
  if (!(flags & QVCC_SYSTEM_PROFILE) && !path.empty()) {
    // The assignment destroys the reader of an earlier load, which is why the lookup was detached
    // from it just before. The new reader is attached only once it has opened its file.
    reader_ = std::make_unique<CQVIniFileReader>();
    if (reader_->Open(path.c_str())) SetIniReader(reader_.get());
  }
  section_ = Text(section);
  folder_ = folderText;
  // The slots are overwritten below, so the pictures of an earlier load have to be given back
  // before the loop starts.
  ReleaseStyleBitmaps();

  auto name = [&](int i) { return Text(builtIn ? builtIn[i] : nullptr); };
  for (int i = 0; i < QVCC_DIB_COUNT; ++i) {
    // The dialog's own pictures are looked up without a fallback section, so the shared section
    // cannot give a dialog a picture that it did not name itself.
    const bool dialogBitmap = i >= QVCC_DIB_DIALOG_DEFAULT;
    std::string value;
    GetProfileString(&value, name(i).c_str(), kBitmapKeys[i], "", "", dialogBitmap ? "" : Text(fallbackSection).c_str());
    // Style pictures are names inside the bitmaps folder: one that steps out
    // of it is not read (and so counts as missing).
    if (!value.empty() && !QVNameLeavesFolder(value))
      cached_[i] = QVGUIUtils().Pictures()->Acquire((folder_ + value).c_str(), (flags & QVCC_KEEP_BITMAPS) != 0);
    // The pressed, disabled and highlighted control pictures are required
    // only when the dialog has its own picture of that state.
    const std::string test = (i >= QVCC_DIB_PRESSED && i <= QVCC_DIB_HIGHLIGHTED) ? name(i + 4) : name(i);
    // For i = 1, the pressed control picture, the tested name is that of entry 5, the dialog's
    // pressed picture. When entry 5 is empty, a missing pressed picture is accepted and its slot
    // stays empty. Entries 0 and 4 to 7 are tested by their own built-in names.
    if (!cached_[i] && !test.empty()) {
      ReportFailure("Dialog bitmap missing: ", folder_.c_str(), test.c_str(), "!");
      return FALSE;
    }
  }
  // Reached only when no required picture is missing. A slot without a picture is freed, so
  // nothing of an earlier style remains in it.
  for (int i = 0; i < QVCC_DIB_COUNT; ++i) {
    if (cached_[i])
      bitmaps_[i] = *cached_[i];
    else
      bitmaps_[i].Free();
  }
  return TRUE;
}

bool CQV_CreateCtrlBase::ReadPlacementOverride(const char* name, RECT* rect) {
  if (!(flags_ & (QVCC_PLACEMENT_OVERRIDE | QVCC_PLACEMENT_OVERRIDE2)) || !rect) return false;
  std::string key;
  MakeKeyName(&key, name, "");
  // Read into a local first, so a missing or incomplete rectangle leaves the one from the template
  // or the variant in place.
  RECT r{};
  if (!GetProfileRect(&r, "", key.c_str())) return false;
  *rect = r;
  return true;
}

// MakeControl ignores the result of a fill, so a kind that is not overridden is still created,
// from the template and the caller's words alone.
int CQV_CreateCtrlBase::FillColorFrameInit(int, QVColorFrameInitData*) { return 0; }
int CQV_CreateCtrlBase::FillStaticInit(int, QVStaticInitData*) { return 0; }
int CQV_CreateCtrlBase::FillUniButtonInit(int, QVButtonInitData*) { return 0; }
int CQV_CreateCtrlBase::FillFaderInit(int, QVFaderInitData*) { return 0; }
int CQV_CreateCtrlBase::FillEditInit(int, QVEditInitData*) { return 0; }
int CQV_CreateCtrlBase::FillComboBoxInit(int, QVComboBoxInitData*) { return 0; }
int CQV_CreateCtrlBase::FillPeakMeterInit(int, QVPeakMeterInitData*) { return 0; }
int CQV_CreateCtrlBase::FillKnobInit(int, QVKnobInitData*) { return 0; }
int CQV_CreateCtrlBase::FillPointFieldInit(int, QVPointFieldInitData*) { return 0; }

// The order decides who wins: the template is copied first, the caller's bits are added, the
// variant's look is written over that, and the style file's rectangle comes last. The subclass bit
// is settled after these steps because they may change the options.
template <class Ctrl, class Record, class Make, class Build>
Ctrl* CQV_CreateCtrlBase::MakeControl(const char* name, Ctrl* ctrl, UINT id, int variant, UINT flags, UINT xflags,
                                      UINT options, const Record* tmpl, int (CQV_CreateCtrlBase::*fill)(int, Record*),
                                      UINT moveOption, Make make, Build build) {
  if (!parent_ || (flags_ & QVCC_DISABLED)) return nullptr;
  if (!ctrl) {
    // The cast is needed only to hand over a new control. A caller who brings a control of its own
    // can use a parent that is not a skinned dialog.
    auto* dialog = dynamic_cast<CQV_BeautyDialog*>(parent_);
    if (!dialog) return nullptr;
    try {
      ctrl = make();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    // Handed over before the set-up runs, so when that fails and null is returned the caller has
    // nothing to delete.
    dialog->AddOwnedControl(ctrl);
  }
  ctrl->SetIdentName(name);
  // A copy, so a template can serve several calls without collecting their flags and rectangles.
  // Without a template the record starts zeroed or at its members' defaults.
  Record record = tmpl ? *tmpl : Record{};
  record.options |= options;
  record.flags |= flags;
  if constexpr (requires { record.xflags; }) record.xflags |= xflags;
  (this->*fill)(variant, &record);
  if (ReadPlacementOverride(name, &record.rect)) record.options |= moveOption;
  // Options 0 become 0x1 here, while options 0x2 stay as they are. If the control already has a
  // window, the next step takes 0x1 back to 0.
  if (!(record.options & kCreate)) record.options |= kSubclass;
  // A control that already has its window is never subclassed again.
  if (ctrl->GetSafeHwnd()) record.options &= ~kSubclass;
  return build(ctrl, parent_, id, &record) ? ctrl : nullptr;
}

CQV_ColorFrame* CQV_CreateCtrlBase::CreateColorFrame(const char* name, CQV_ColorFrame* ctrl, UINT id, int variant,
                                                     UINT flags, UINT xflags, UINT options,
                                                     const QVColorFrameInitData* tmpl) {
  // The first lambda runs only when ctrl is null; the second gets the finished record, after the
  // look and the placement have been applied.
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, tmpl, &CQV_CreateCtrlBase::FillColorFrameInit,
      QVCOLF_OPT_MOVEWINDOW, [] { return new CQV_ColorFrame; },
      [](CQV_ColorFrame* c, CWnd* p, UINT i, auto* r) { return c->CreateFromInit(p, i, r); });
}

CQV_Static* CQV_CreateCtrlBase::CreateStatic(const char* name, CQV_Static* ctrl, UINT id, int variant, UINT flags,
                                             UINT xflags, UINT options, const QVStaticInitData* tmpl) {
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, tmpl, &CQV_CreateCtrlBase::FillStaticInit, QVS_OPT_MOVEWINDOW,
      [] { return new CQV_Static; }, [](CQV_Static* c, CWnd* p, UINT i, auto* r) { return c->Setup(p, i, r); });
}

CQV_UniButton* CQV_CreateCtrlBase::CreateUniButton(const char* name, CQV_UniButton* ctrl, UINT id, int variant,
                                                   UINT flags, UINT xflags, UINT options,
                                                   const QVButtonInitData* tmpl) {
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, tmpl, &CQV_CreateCtrlBase::FillUniButtonInit,
      QVB_OPT_MOVEWINDOW, [] { return new CQV_UniButton; },
      [](CQV_UniButton* c, CWnd* p, UINT i, auto* r) { return c->Setup(p, i, r); });
}

CQV_Fader* CQV_CreateCtrlBase::CreateFader(const char* name, CQV_Fader* ctrl, UINT id, int variant, UINT flags,
                                           UINT xflags, UINT options, const QVFaderInitData* tmpl) {
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, tmpl, &CQV_CreateCtrlBase::FillFaderInit, QVF_OPT_MOVEWINDOW,
      [] { return new CQV_Fader; }, [](CQV_Fader* c, CWnd* p, UINT i, auto* r) { return c->InitFromData(p, i, r); });
}

CQV_Edit* CQV_CreateCtrlBase::CreateEdit(const char* name, CQV_Edit* ctrl, UINT id, int variant, UINT flags,
                                         UINT xflags, UINT options, const QVEditInitData* tmpl) {
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, tmpl, &CQV_CreateCtrlBase::FillEditInit, QVE_OPT_MOVEWINDOW,
      [] { return new CQV_Edit(nullptr, 8, 0); },
      [](CQV_Edit* c, CWnd* p, UINT i, auto* r) { return c->InitFromData(p, i, r); });
}

CQV_ComboBox* CQV_CreateCtrlBase::CreateComboBox(const char* name, CQV_ComboBox* ctrl, UINT id, UINT buttonId,
                                                 int variant, UINT flags, UINT xflags, UINT options,
                                                 const QVComboBoxInitData* tmpl) {
  // MakeControl has no parameter for the button's id, so it travels in a local copy of the
  // template. The copy only has to live until the call returns, since MakeControl copies it again.
  QVComboBoxInitData withButton = tmpl ? *tmpl : QVComboBoxInitData{};
  withButton.buttonId = buttonId;
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, &withButton, &CQV_CreateCtrlBase::FillComboBoxInit,
      QVCB_OPT_MOVEWINDOW, [] { return new CQV_ComboBox; },
      [](CQV_ComboBox* c, CWnd* p, UINT i, auto* r) { return c->InitFromData(p, i, r); });
}

CQV_PeakMeterCtrl* CQV_CreateCtrlBase::CreatePeakMeter(const char* name, CQV_PeakMeterCtrl* ctrl, UINT id,
                                                       int variant, UINT flags, UINT xflags, UINT options,
                                                       const QVPeakMeterInitData* tmpl) {
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, tmpl, &CQV_CreateCtrlBase::FillPeakMeterInit,
      QVPM_OPT_MOVEWINDOW, [] { return new CQV_PeakMeterCtrl; },
      [](CQV_PeakMeterCtrl* c, CWnd* p, UINT i, auto* r) { return c->InitFromData(p, i, r); });
}

CQV_Knob* CQV_CreateCtrlBase::CreateKnob(const char* name, CQV_Knob* ctrl, UINT id, int variant, UINT flags,
                                         UINT xflags, UINT options, const QVKnobInitData* tmpl) {
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, tmpl, &CQV_CreateCtrlBase::FillKnobInit, QVK_OPT_MOVEWINDOW,
      [] { return new CQV_Knob; }, [](CQV_Knob* c, CWnd* p, UINT i, auto* r) { return c->InitFromData(p, i, r); });
}

CQV_PointField* CQV_CreateCtrlBase::CreatePointField(const char* name, CQV_PointField* ctrl, UINT id, int variant,
                                                     UINT flags, UINT xflags, UINT options,
                                                     const QVPointFieldInitData* tmpl) {
  // CQV_CreateCtrl does not override this fill, so with that factory a point field takes its look
  // from the template and the caller's flags, whatever the variant.
  return MakeControl(
      name, ctrl, id, variant, flags, xflags, options, tmpl, &CQV_CreateCtrlBase::FillPointFieldInit,
      QVPF_OPT_MOVEWINDOW, [] { return new CQV_PointField(nullptr, nullptr, nullptr); },
      [](CQV_PointField* c, CWnd* p, UINT i, auto* r) { return c->InitFromData(p, i, r); });
}

}  // namespace rx
