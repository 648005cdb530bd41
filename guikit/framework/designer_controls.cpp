// Turning the control records of a layout file into live controls: the
// object by its type, then its window and look from its template.
#include <functional>

#include "guikit/controls/color_frame.h"
#include "guikit/controls/colour_table.h"
#include "guikit/controls/combobox.h"
#include "guikit/controls/common_wrappers.h"
#include "guikit/controls/date_time.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/list_box.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/controls/point_plane.h"
#include "guikit/controls/rich_edit.h"
#include "guikit/controls/scroll_bar.h"
#include "guikit/controls/spin_button.h"
#include "guikit/controls/static.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/control_templates.h"
#include "guikit/framework/designer.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

bool PlaceableRect(const RECT& r);

namespace {

// The eighteen classes the designer makes by name.
struct DesignerClass {
  const char* name;
  std::function<CWnd*()> make;
};

const std::vector<DesignerClass>& Classes() {
  // Never destroyed: a dialog deleted at exit (by a static owner or an exit
  // handler) still looks its controls' classes up to release them.
  static const auto* const classes = new std::vector<DesignerClass>{
      {"CQV_UniButton", [] { return static_cast<CWnd*>(new CQV_UniButton); }},
      {"CQV_Static", [] { return static_cast<CWnd*>(new CQV_Static); }},
      {"CQV_ColorFrame", [] { return static_cast<CWnd*>(new CQV_ColorFrame); }},
      {"CQV_Edit", [] { return static_cast<CWnd*>(new CQV_Edit(nullptr, 8, 0)); }},
      {"CQV_ComboBox", [] { return static_cast<CWnd*>(new CQV_ComboBox); }},
      {"CQV_Fader", [] { return static_cast<CWnd*>(new CQV_Fader); }},
      {"CQV_Knob", [] { return static_cast<CWnd*>(new CQV_Knob); }},
      {"CQV_PeakMeterCtrl", [] { return static_cast<CWnd*>(new CQV_PeakMeterCtrl); }},
      {"CQV_PointField", [] { return static_cast<CWnd*>(new CQV_PointField(nullptr, nullptr, 0)); }},
      {"CQV_ScrollBar", [] { return static_cast<CWnd*>(new CQV_ScrollBar); }},
      {"CQV_ListBox", [] { return static_cast<CWnd*>(new CQV_ListBox); }},
      {"CQV_FarbTafelCtrl", [] { return static_cast<CWnd*>(new CQV_FarbTafelCtrl); }},
      {"CQV_ListCtrl", [] { return static_cast<CWnd*>(new CQV_ListCtrl); }},
      {"CQV_RichEditCtrlEx", [] { return static_cast<CWnd*>(new CQV_RichEditCtrlEx); }},
      {"CQV_SpinButtonCtrl", [] { return static_cast<CWnd*>(new CQV_SpinButtonCtrl); }},
      {"CQV_StatusBarCtrl", [] { return static_cast<CWnd*>(new CQV_StatusBarCtrl); }},
      {"CQV_TabCtrl", [] { return static_cast<CWnd*>(new CQV_TabCtrl); }},
      {"CQV_DateTimeCtrl", [] { return static_cast<CWnd*>(new CQV_DateTimeCtrl); }},
  };
  return *classes;
}

const DesignerClass* FindClass(const std::string& type) {
  for (const DesignerClass& c : Classes())
    if (QVIniSameNoCase(type, c.name)) return &c;
  return nullptr;
}

void ReplaceStyle(HWND h, int which, DWORD value) {
  ::SetWindowLong(h, which, LONG(value));
  ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Copies a caption into the record's field, cut at the field's size.
void CaptionInto(std::string* field, const std::string& text, size_t size) { *field = text.substr(0, size - 1); }

}  // namespace

bool CQV_BeautyDialogDesigner::CreateControl(int index) {
  if (index < 0 || size_t(index) >= controls_.size()) return false;
  DesignerControlRecord& r = controls_[size_t(index)];
  CWnd* registered = GetControlWnd(r.name.c_str());
  if (r.valid && r.type != "unknown") {
    r.owned = false;
    const DesignerClass* c = FindClass(r.type);
    if (c == nullptr) return false;
    if (registered != nullptr) {
      r.wnd = registered;
    } else {
      r.wnd = c->make();
      r.owned = true;
    }
    return true;
  }
  if (r.type == "unknown" && registered == nullptr) {
    CWnd* window = nullptr;
    CreateUnknownControl(&sender_, r.name, r.position, r.create, &window);
    r.wnd = window;
    r.owned = true;
    return window != nullptr;
  }
  r.wnd = registered;
  r.owned = registered == nullptr;
  return false;
}

namespace {

// One row of the initialisation table: the record, its option bits and how
// the control applies it.
template <class Ctrl, class Record>
struct InitRow {
  const char* type;
  UINT createBit, subclassBit, moveBit;
  size_t captionSize;  // 0: the record has no caption
  std::function<void(CQV_BeautyDialogDesigner*, Record*, int*, std::string*)> hook;
  std::function<BOOL(Ctrl*, CWnd*, UINT, const Record*)> apply;
};

}  // namespace

// Records that carry their own parent and id get them from the layout.
template <class Ctrl, class Record>
static BOOL InitPlaced(Ctrl* ctrl, CWnd* parent, UINT id, const Record* init) {
  Record placed = *init;
  placed.parent = parent;
  placed.id = id;
  return ctrl->InitFromData(&placed);
}

// The option word of a record; the scroll bar's is called its mask.
template <class Record>
static auto& OptionWord(Record& r) {
  if constexpr (requires { r.options; }) return r.options;
  else return r.mask;
}

template <class Ctrl, class Record, class Row>
static int InitTyped(CQV_BeautyDialogDesigner* d, DesignerControlRecord& r, CWnd* parent, UINT iniFlags,
                     const Record* look, const Row& row, int registeredId, int subclassId) {
  Record init = *look;
  int id = -1;
  if (r.create) {
    OptionWord(init) |= row.createBit;
    id = registeredId;
    if (id == -1) id = QVGUIUtils().GetFreeCtrlID(parent->GetSafeHwnd());
  } else {
    OptionWord(init) |= row.subclassBit;
    id = subclassId;
    if (id == -1) return 0;
  }
  if (r.style != 0) init.style = r.style;
  else if (r.create) return 0;
  if (PlaceableRect(r.position)) {
    init.rect = r.position;
    OptionWord(init) |= row.moveBit;
  } else if (r.create) {
    return 0;
  }
  if constexpr (requires(std::string* caption) { caption = &init.text; }) {
    if (row.captionSize != 0 && r.hasText && !r.text.empty()) CaptionInto(&init.text, r.text, row.captionSize);
  }
  auto* ctrl = dynamic_cast<Ctrl*>(r.wnd);
  if (ctrl == nullptr) return 0;
  if (ctrl->GetSafeHwnd() != nullptr) OptionWord(init) &= ~row.subclassBit;
  std::string name = r.name;
  if (row.hook) row.hook(d, &init, &id, &name);
  (void)row.apply(ctrl, parent, UINT(id), &init);
  if (ctrl->GetSafeHwnd() != nullptr) {
    RECT w{};
    ctrl->GetWindowRect(&w);
    parent->ScreenToClient(&w);
    r.position = w;
  }
  if (r.create) (void)d->RegisterControl(r.name.c_str(), id, nullptr, nullptr);
  else if (init.style != 0 && ctrl->GetSafeHwnd() != nullptr) ReplaceStyle(ctrl->GetSafeHwnd(), GWL_STYLE, init.style);
  if (row.captionSize != 0 && r.hasText && !r.text.empty() && ctrl->GetSafeHwnd() != nullptr)
    ctrl->SetWindowText(r.text.substr(0, row.captionSize - 1).c_str());
  if (r.styleEx != 0 && ctrl->GetSafeHwnd() != nullptr) ReplaceStyle(ctrl->GetSafeHwnd(), GWL_EXSTYLE, r.styleEx);
  (void)iniFlags;
  return 1;
}

bool CQV_BeautyDialogDesigner::InitControl(int index) {
  if (index < 0 || size_t(index) >= controls_.size()) return false;
  DesignerControlRecord& r = controls_[size_t(index)];
  CWnd* parent = GetControlParent(r.name.c_str());
  if (parent == nullptr) parent = dialog_;
  if (parent == nullptr || parent->GetSafeHwnd() == nullptr) return false;
  const auto toBottom = [&](HWND h) {
    if ((dialogIniFlags_ & kQVDesignerControlsToBottom) && h != nullptr)
      ::SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  };
  if (!r.valid || r.type == "unknown") {
    if (r.type != "unknown") return false;
    int id = GetControlId(r.name.c_str());
    if (id != -1) {
      if (HWND child = ::GetDlgItem(parent->GetSafeHwnd(), id)) {
        r.hwnd = child;
        if (PlaceableRect(r.position))
          ::MoveWindow(child, r.position.left, r.position.top, r.position.right - r.position.left,
                       r.position.bottom - r.position.top, TRUE);
        if (r.hasText && !r.text.empty()) ::SetWindowText(child, r.text.c_str());
        if (r.style != 0) ReplaceStyle(child, GWL_STYLE, r.style);
        if (r.styleEx != 0) ReplaceStyle(child, GWL_EXSTYLE, r.styleEx);
        toBottom(child);
      }
    }
    CQVControlTemplateCacheEntry* set = FindTemplateSet(r.templateName.c_str());
    int reserved = 0;
    InitUnknownControl(&sender_, r.name, r.templateName, r.position, r.create, &reserved, &id, set);
    if (r.create) (void)RegisterControl(r.name.c_str(), id, nullptr, nullptr);
    return true;
  }
  CQVControlTemplateCacheEntry* set = nullptr;
  if (!FindTemplateRecord(r.templateName, &set)) return false;
  const TemplateSlot slot = set->GetTemplateSlot(set->FindTemplate(r.templateName.c_str()));
  const int registeredId = GetControlId(r.name.c_str());
  const int subclassId = registeredId;
  auto typed = [&](auto* ctrlTag, auto* recordTag, const auto& row) -> int {
    using Ctrl = std::remove_pointer_t<decltype(ctrlTag)>;
    using Record = std::remove_pointer_t<decltype(recordTag)>;
    if (r.type != row.type) return -1;
    if (slot.className != row.type || slot.record == nullptr) return 0;
    return InitTyped<Ctrl, Record>(this, r, parent, dialogIniFlags_, static_cast<const Record*>(slot.record), row,
                                   registeredId, subclassId);
  };
  using Self = CQV_BeautyDialogDesigner;
  const InitRow<CQV_UniButton, QVButtonInitData> button{
      "CQV_UniButton", QVB_OPT_CREATE, QVB_OPT_SUBCLASS, QVB_OPT_MOVEWINDOW, 512,
      [](Self* d, QVButtonInitData* i, int* id, std::string* n) { d->InitUniButton(d->Sender(), i, id, n); },
      [](CQV_UniButton* c, CWnd* p, UINT id, const QVButtonInitData* i) { return c->Setup(p, id, i); }};
  const InitRow<CQV_Static, QVStaticInitData> label{
      "CQV_Static", QVS_OPT_CREATE, QVS_OPT_SUBCLASS, QVS_OPT_MOVEWINDOW, 2048,
      [](Self* d, QVStaticInitData* i, int* id, std::string* n) { d->InitStatic(d->Sender(), i, id, n); },
      [](CQV_Static* c, CWnd* p, UINT id, const QVStaticInitData* i) { return c->Setup(p, id, i); }};
  const InitRow<CQV_ColorFrame, QVColorFrameInitData> frame{
      "CQV_ColorFrame", QVCOLF_OPT_CREATE, QVCOLF_OPT_SUBCLASS, QVCOLF_OPT_MOVEWINDOW, 256, nullptr,
      [](CQV_ColorFrame* c, CWnd* p, UINT id, const QVColorFrameInitData* i) { return c->CreateFromInit(p, id, i); }};
  const InitRow<CQV_Edit, QVEditInitData> edit{
      "CQV_Edit", QVE_OPT_CREATE, QVE_OPT_SUBCLASS, QVE_OPT_MOVEWINDOW, 0,
      [](Self* d, QVEditInitData* i, int* id, std::string* n) { d->InitEdit(d->Sender(), i, id, n); },
      [](CQV_Edit* c, CWnd* p, UINT id, const QVEditInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_Fader, QVFaderInitData> fader{
      "CQV_Fader", QVF_OPT_CREATE, QVF_OPT_SUBCLASS, QVF_OPT_MOVEWINDOW, 0,
      [](Self* d, QVFaderInitData* i, int* id, std::string* n) { d->InitFader(d->Sender(), i, id, n); },
      [](CQV_Fader* c, CWnd* p, UINT id, const QVFaderInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_ComboBox, QVComboBoxInitData> combo{
      "CQV_ComboBox", QVCB_OPT_CREATE, QVCB_OPT_SUBCLASS, QVCB_OPT_MOVEWINDOW, 0, nullptr,
      [](CQV_ComboBox* c, CWnd* p, UINT id, const QVComboBoxInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_PeakMeterCtrl, QVPeakMeterInitData> meter{
      "CQV_PeakMeterCtrl", QVPM_OPT_CREATE, QVPM_OPT_SUBCLASS, QVPM_OPT_MOVEWINDOW, 0, nullptr,
      [](CQV_PeakMeterCtrl* c, CWnd* p, UINT id, const QVPeakMeterInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_Knob, QVKnobInitData> knob{
      "CQV_Knob", QVK_OPT_CREATE, QVK_OPT_SUBCLASS, QVK_OPT_MOVEWINDOW, 0, nullptr,
      [](CQV_Knob* c, CWnd* p, UINT id, const QVKnobInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_ListBox, QVListBoxInitData> list{
      "CQV_ListBox", QVL_OPT_CREATE, QVL_OPT_SUBCLASS, QVL_OPT_MOVEWINDOW, 0, nullptr,
      [](CQV_ListBox* c, CWnd* p, UINT id, const QVListBoxInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_ScrollBar, QVScrollBarInitData> bar{
      "CQV_ScrollBar", QVSB_OPT_CREATE, QVSB_OPT_SUBCLASS, QVSB_OPT_MOVEWINDOW, 0, nullptr,
      [](CQV_ScrollBar* c, CWnd* p, UINT id, const QVScrollBarInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_SpinButtonCtrl, QVSpinInitData> spin{
      "CQV_SpinButtonCtrl", QVSP_OPT_CREATE, QVSP_OPT_SUBCLASS, QVSP_OPT_MOVEWINDOW, 0, nullptr,
      [](CQV_SpinButtonCtrl* c, CWnd* p, UINT id, const QVSpinInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_RichEditCtrlEx, QVRichEditInitData> rich{
      "CQV_RichEditCtrlEx", QVRE_OPT_CREATE, QVRE_OPT_SUBCLASS, QVRE_OPT_MOVEWINDOW, 0, nullptr,
      [](CQV_RichEditCtrlEx* c, CWnd* p, UINT id, const QVRichEditInitData* i) { return c->InitFromData(p, id, i); }};
  const InitRow<CQV_DateTimeCtrl, QVDateTimeInitData> dateTime{
      "CQV_DateTimeCtrl", QVDTC_OPTION_CREATE, QVDTC_OPTION_SUBCLASS, QVDTC_OPTION_MOVEWINDOW, 0, nullptr,
      InitPlaced<CQV_DateTimeCtrl, QVDateTimeInitData>};
  const InitRow<CQV_FarbTafelCtrl, QVFarbTafelInitData> colourTable{
      "CQV_FarbTafelCtrl", QVFTC_OPTION_CREATE, QVFTC_OPTION_SUBCLASS, QVFTC_OPTION_MOVEWINDOW, 0, nullptr,
      InitPlaced<CQV_FarbTafelCtrl, QVFarbTafelInitData>};
  int result = -1;
  if (result < 0) result = typed((CQV_UniButton*)nullptr, (QVButtonInitData*)nullptr, button);
  if (result < 0) result = typed((CQV_Static*)nullptr, (QVStaticInitData*)nullptr, label);
  if (result < 0) result = typed((CQV_ColorFrame*)nullptr, (QVColorFrameInitData*)nullptr, frame);
  if (result < 0) result = typed((CQV_Edit*)nullptr, (QVEditInitData*)nullptr, edit);
  if (result < 0) result = typed((CQV_Fader*)nullptr, (QVFaderInitData*)nullptr, fader);
  if (result < 0) result = typed((CQV_ComboBox*)nullptr, (QVComboBoxInitData*)nullptr, combo);
  if (result < 0) result = typed((CQV_ListBox*)nullptr, (QVListBoxInitData*)nullptr, list);
  if (result < 0) result = typed((CQV_PeakMeterCtrl*)nullptr, (QVPeakMeterInitData*)nullptr, meter);
  if (result < 0) result = typed((CQV_ScrollBar*)nullptr, (QVScrollBarInitData*)nullptr, bar);
  if (result < 0) result = typed((CQV_SpinButtonCtrl*)nullptr, (QVSpinInitData*)nullptr, spin);
  if (result < 0) result = typed((CQV_RichEditCtrlEx*)nullptr, (QVRichEditInitData*)nullptr, rich);
  if (result < 0) result = typed((CQV_DateTimeCtrl*)nullptr, (QVDateTimeInitData*)nullptr, dateTime);
  if (result < 0) result = typed((CQV_FarbTafelCtrl*)nullptr, (QVFarbTafelInitData*)nullptr, colourTable);
  if (result < 0) result = typed((CQV_Knob*)nullptr, (QVKnobInitData*)nullptr, knob);
  if (result == 0) return false;
  if (r.wnd != nullptr) r.hwnd = r.wnd->GetSafeHwnd();
  toBottom(r.hwnd);
  return true;
}

bool CQV_BeautyDialogDesigner::ReleaseControl(int index, bool unsubclass) {
  if (index < 0 || size_t(index) >= controls_.size()) return false;
  DesignerControlRecord& r = controls_[size_t(index)];
  if (r.valid && r.type != "unknown") {
    if (unsubclass && r.owned && !r.create && r.wnd != nullptr && r.wnd->GetSafeHwnd() != nullptr)
      (void)r.wnd->UnsubclassWindow();
    if (FindClass(r.type) == nullptr) return true;
    if (r.owned) delete r.wnd;
    r.wnd = nullptr;
    r.hwnd = nullptr;
    return true;
  }
  if (r.type == "unknown") {
    ReleaseUnknownControl(&sender_, r.name, r.position, r.create);
    r.wnd = nullptr;
    r.hwnd = nullptr;
  }
  return true;
}

}  // namespace rx
