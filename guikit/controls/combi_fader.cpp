/*
 * Lets one fader serve whichever of several edit fields is current, and lets a group switch
 * several such faders together. Edits are held by control id and looked up in the parent window at
 * each use, so a field that has gone is skipped. Edit notifications and the fader's own
 * SetPosition both lead to SyncEdit, which converts in the given direction while busy_ blocks a
 * nested run. WM_DESTROY is where the listeners are taken back, because the lookups need a live
 * window and parent.
 */
#include "guikit/controls/combi_fader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "guikit/controls/static.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

template <class T>
T* ChildOf(const CWnd* window, int id) {
  if (!window || !window->GetSafeHwnd()) return nullptr;
  CWnd* parent = window->GetParent();
  if (!parent) return nullptr;
  return dynamic_cast<T*>(parent->GetDlgItem(id));
}

// The text as a number; not a number is 0, as a user who typed nothing
// expects the low end.
float ParseValue(const std::string& text) {
  // Only the leading number counts: "12 dB" gives 12, "abc" gives 0, and "1e99", which overflows
  // to infinity, gives 0 as well.
  const char* s = text.c_str();
  char* end = nullptr;
  const float v = std::strtof(s, &end);
  if (end == s || !std::isfinite(v)) return 0.0f;
  return v;
}

}  // namespace

CQV_CombiFader::~CQV_CombiFader() { RemoveAllEdits(); }

CQV_Edit* CQV_CombiFader::GetEdit(int editId) const {
  if (!GetSafeHwnd() || !GetParent()) return nullptr;
  return dynamic_cast<CQV_Edit*>(GetParent()->GetDlgItem(editId));
}

QVCombiFaderEntry* CQV_CombiFader::GetEntry(int index) const {
  return index >= 0 && index < int(entries_.size()) ? entries_[index].get() : nullptr;
}

QVCombiFaderEntry* CQV_CombiFader::FindEntry(int editId, int* index) const {
  for (int i = 0; i < int(entries_.size()); ++i)
    if (entries_[i]->editId == editId) {
      if (index) *index = i;
      return entries_[i].get();
    }
  if (index) *index = -1;
  return nullptr;
}

int CQV_CombiFader::GetCurrentEditId() const {
  const QVCombiFaderEntry* e = GetEntry(current_);
  return e ? e->editId : 0;
}

int CQV_CombiFader::GetEditText(int editId, char* buffer, int length) const {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  CQV_Edit* edit = GetEdit(editId);
  if (!edit) return 0;
  const std::string text = edit->GetText();
  // One place is kept for the terminator: "1234" in a buffer of 4 becomes "123" and the result is
  // 3.
  const int n = std::min<int>(int(text.size()), length - 1);
  std::memcpy(buffer, text.data(), size_t(n));
  buffer[n] = 0;
  return n;
}

BOOL CQV_CombiFader::AddEdit(int editId, int minimum, int maximum, int value, QVCombiFaderCallback callback) {
  CQV_Edit* edit = GetEdit(editId);
  if (!edit) return FALSE;
  auto entry = std::make_unique<QVCombiFaderEntry>();
  entry->editId = editId;
  entry->minimum = minimum;
  entry->maximum = maximum;
  entry->defaultValue = value;
  entry->alternate = value;
  entry->callback = callback;
  entries_.push_back(std::move(entry));
  // The edit's bar shows the fader position within this entry's range.
  edit->SetLevel(float(GetPos()), float(maximum - minimum));
  // The entry must be in the list by now, since SyncEdit finds it by id. A field that is not
  // current only gets its level here; the fader stays where it is.
  SyncEdit(editId, QVCF_EDIT_TO_FADER);
  edit->AddListener(static_cast<CQV_EditListener*>(this), 0);
  return TRUE;
}

void CQV_CombiFader::RemoveAllEdits() {
  for (const auto& e : entries_)
    if (CQV_Edit* edit = GetEdit(e->editId)) edit->RemoveListener(static_cast<CQV_EditListener*>(this));
  entries_.clear();
  current_ = -1;
}

void CQV_CombiFader::SyncEdit(int editId, short direction) {
  if ((GetXFlags() & QVCF_XFLG_NOUPDATE) || busy_) return;
  int index = -1;
  QVCombiFaderEntry* entry = FindEntry(editId, &index);
  CQV_Edit* edit = entry ? GetEdit(editId) : nullptr;
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (!entry || !edit || !parent) return;
  // Setting a value or position below may notify this fader again. The flag makes such a nested
  // call return at once, and Unbusy clears it when the function ends.
  busy_ = TRUE;
  struct Unbusy {
    BOOL& b;
    ~Unbusy() { b = FALSE; }
  } unbusy{busy_};

  std::string text = edit->GetText();
  if (text.size() > 512) text.resize(512);
  // The receiver gets the address of this local, valid only during the call. Unless it sets
  // handled, the linear conversion below overwrites the result of the direction asked for.
  QVCombiFaderUpdate update;
  update.faderId = GetDlgCtrlID();
  update.direction = direction;
  update.editId = editId;
  update.position = GetPos();
  update.value = ParseValue(text);
  const WPARAM wp = MAKEWPARAM(WORD(update.faderId), kQVCombiFaderUpdateTag);
  const LPARAM lp = reinterpret_cast<LPARAM>(&update);
  if (GetXFlags() & QVCF_XFLG_UPDATEMESSAGE)
    parent->SendMessage(WM_QVGUI_COMBIFADERUPDATE, wp, lp);
  else if (entry->callback)
    entry->callback(parent, WM_QVGUI_COMBIFADERUPDATE, wp, lp);

  if (!update.handled) {
    // Example: entry 0 to 100, edit -10 to 10, so range is 100 and span 20. The text 5 gives 0 +
    // 100 * 15 / 20 = 75, and position 75 gives -10 + 75 * 20 / 100 = 5. A reversed entry, 100 to
    // 0, has range -100 and puts 5 at 25. The tests for a zero span and a zero range keep both
    // divisions defined.
    const float span = edit->GetMaximum() - edit->GetMinimum();
    const int range = entry->maximum - entry->minimum;
    if (direction == QVCF_EDIT_TO_FADER) {
      // A typed value far outside the edit's range converts beyond any int:
      // limited in double first, so that it reaches the fader's own end
      // (the clamp below) instead of wrapping to the other one.
      const double lo = std::min(entry->minimum, entry->maximum), hi = std::max(entry->minimum, entry->maximum);
      update.position =
          span == 0.0f ? entry->minimum
                       : int(std::clamp(double(entry->minimum) + std::trunc(double(range) *
                                                                            (double(update.value) - edit->GetMinimum()) /
                                                                            span),
                                        lo - 1.0, hi + 1.0));
    } else
      update.value = range == 0 ? edit->GetMinimum()
                                : edit->GetMinimum() + float(update.position - entry->minimum) * span / float(range);
  }
  if (direction == QVCF_EDIT_TO_FADER) {
    // A position from a receiver has not been limited yet, so this clamp keeps it within the
    // entry. Min and max are needed because an entry may run from high to low.
    const int pos = std::clamp(update.position, std::min(entry->minimum, entry->maximum),
                               std::max(entry->minimum, entry->maximum));
    // Moves even during a drag and tells nobody: the edit already shows it.
    if (pos != GetPos() && index == current_) SetPos(pos, FALSE, FALSE);
    edit->SetLevel(float(pos - entry->minimum), 0);
  } else if (index == current_) {
    // Only the current field is written in this direction, as the fader's position has no meaning
    // in another field's range.
    edit->SetValue(double(update.value), nullptr, FALSE);
    edit->SetLevel(float(update.position - entry->minimum), 0);
  }
}

void CQV_CombiFader::SetPosition(int pos) {
  // The base goes first, because SyncEdit reads the new position through GetPos.
  CQV_Fader::SetPosition(pos);
  if (const QVCombiFaderEntry* e = GetEntry(current_)) SyncEdit(e->editId, QVCF_FADER_TO_EDIT);
}

void CQV_CombiFader::SelectEdit(int editId) {
  if (editId == 0 || editId == GetCurrentEditId()) return;
  int index = -1;
  QVCombiFaderEntry* next = FindEntry(editId, &index);
  if (!next) return;
  // The position is parked in the entry being left and handed to SetRangeEx when that field is
  // selected again.
  if (QVCombiFaderEntry* old = GetEntry(current_)) old->alternate = GetPos();
  // The active frame shows the user which field the fader now serves.
  for (int i = 0; i < int(entries_.size()); ++i)
    if (CQV_Edit* e = GetEdit(entries_[i]->editId)) e->ShowActiveFrame(i == index);
  // Set before SyncEdit, which moves the fader only for the current entry. That last call takes
  // the position from the field's text, so a text changed while the field was not current is
  // picked up then.
  current_ = index;
  SetRangeEx(next->minimum, next->maximum, next->defaultValue, next->alternate);
  CQV_Edit* edit = GetEdit(editId);
  const BOOL enabled = edit && edit->IsWindowEnabled();
  EnableUserInput(enabled, TRUE);
  if (GetSafeHwnd()) EnableWindow(enabled);
  SyncEdit(editId, QVCF_EDIT_TO_FADER);
}

void CQV_CombiFader::EnableEdit(int editId, BOOL enable) {
  CQV_Edit* edit = GetEdit(editId);
  if (!edit) return;
  // The comparison keeps Enable, which calls this method, from setting a state the edit already
  // has.
  if (bool(edit->IsWindowEnabled()) != bool(enable)) edit->EnableWindow(enable);
  if (editId == GetCurrentEditId()) {
    EnableUserInput(enable, TRUE);
    EnableWindow(enable);
  }
}

int CQV_CombiFader::EditIdOf(CQV_Sender* sender) const {
  return sender ? int(reinterpret_cast<intptr_t>(sender->Context())) : 0;
}

void CQV_CombiFader::TextSet(CQV_Sender* sender) {
  const int id = EditIdOf(sender);
  if (id != 0 && id == GetCurrentEditId()) SyncEdit(id, QVCF_EDIT_TO_FADER);
}

void CQV_CombiFader::SetFocus(CQV_Sender* sender) { SelectEdit(EditIdOf(sender)); }

void CQV_CombiFader::Enable(CQV_Sender* sender, BOOL enable) {
  const int id = EditIdOf(sender);
  if (id != 0 && FindEntry(id, nullptr)) EnableEdit(id, enable);
}

LRESULT CQV_CombiFader::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      // Pressing the fader hands the keyboard focus to the field it serves; releasing it selects
      // the whole text, so that typing replaces the value.
      if (CQV_Edit* edit = GetEdit(GetCurrentEditId())) edit->SetFocus();
      break;
    case WM_LBUTTONUP:
      if (CQV_Edit* edit = GetEdit(GetCurrentEditId()); edit && ::GetFocus() == edit->GetSafeHwnd()) {
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(EM_SCROLLCARET, 0, 0);
      }
      break;
    case WM_DESTROY:
      RemoveAllEdits();
      break;
    default:
      break;
  }
  return CQV_Fader::WindowProc(msg, wParam, lParam);
}

// --- group

CQV_CombiFaderGroup::~CQV_CombiFaderGroup() { RemoveAll(); }

CQV_CombiFader* CQV_CombiFaderGroup::Member(int faderId) const { return ChildOf<CQV_CombiFader>(this, faderId); }

BOOL CQV_CombiFaderGroup::AddFader(int faderId) {
  CQV_CombiFader* fader = Member(faderId);
  if (!fader) return FALSE;
  faders_.push_back(faderId);
  // The group registers with the edits the fader has at this moment, so the AddEdit calls belong
  // before this one.
  for (int i = 0; i < fader->EntryCount(); ++i)
    if (CQV_Edit* edit = fader->GetEdit(fader->GetEntry(i)->editId)) edit->AddListener(this, 0);
  return TRUE;
}

BOOL CQV_CombiFaderGroup::AddLabel(int staticId) {
  if (!ChildOf<CQV_Static>(this, staticId)) return FALSE;
  labels_.push_back(staticId);
  return TRUE;
}

BOOL CQV_CombiFaderGroup::FindFaderOfEdit(int editId, int* faderId) const {
  for (int id : faders_)
    if (CQV_CombiFader* f = Member(id); f && f->FindEntry(editId, nullptr)) {
      if (faderId) *faderId = id;
      return TRUE;
    }
  return FALSE;
}

void CQV_CombiFaderGroup::SelectEdit(int faderId, int editId) {
  CQV_CombiFader* owner = Member(faderId);
  int k = -1;
  if (!owner || !owner->FindEntry(editId, &k)) return;
  // Example: two faders with edits 101, 102 and 201, 202. Focus in 202 gives k = 1, so they select
  // 102 and 202 and label 1 becomes active.
  for (int id : faders_)
    if (CQV_CombiFader* f = Member(id))
      if (const QVCombiFaderEntry* e = f->GetEntry(k)) f->SelectEdit(e->editId);
  for (int i = 0; i < int(labels_.size()); ++i)
    if (CQV_Static* label = ChildOf<CQV_Static>(this, labels_[i])) label->SetActive(i == k);
}

// The fader hears the same focus change itself. The order does not matter, because its SelectEdit
// returns at once for a field that is already current.
void CQV_CombiFaderGroup::SetFocus(CQV_Sender* sender) {
  const int editId = sender ? int(reinterpret_cast<intptr_t>(sender->Context())) : 0;
  int faderId = 0;
  if (editId != 0 && FindFaderOfEdit(editId, &faderId)) SelectEdit(faderId, editId);
}

void CQV_CombiFaderGroup::RemoveAll() {
  for (int id : faders_)
    if (CQV_CombiFader* f = Member(id))
      for (int i = 0; i < f->EntryCount(); ++i)
        if (CQV_Edit* edit = f->GetEdit(f->GetEntry(i)->editId)) edit->RemoveListener(this);
  faders_.clear();
  labels_.clear();
}

LRESULT CQV_CombiFaderGroup::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) RemoveAll();
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
