/*
 * Keeps a list of page entries, each owning one child dialog, and moves the dialog between them.
 * AddPage makes the window and appends the entry without showing it; GoToPage and the next and
 * previous steps then hide the active page and show another through HidePage and ShowPage. The
 * active flag of each entry is the only record of which page is shown, so these two functions have
 * to be used for showing and hiding. Pages are torn down through DestroyPage, at the latest when
 * the dialog object dies.
 */
#include "effectui/controls/stacked_pages.h"

#include <iterator>

#include "platform/ui/win/messages.h"

void StackedPageEntry::PlaceAfter(CWnd* window) {
  if (page == nullptr || window == nullptr) return;
  // Only the window is shown here: active stays as it was and OnActivatePage is not called, so
  // GetActivePage does not learn of it.
  page->SetWindowPos(window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void StackedPageEntry::UpdatePage(int value) {
  if (page != nullptr) page->UpdatePage(value);
}

TStackedDialogBeauty::TStackedDialogBeauty(UINT placeholderId, UINT templateId, CWnd* parent)
    : CBeautyDialog(templateId, parent, rx::BDF_PROGRAM_DEFAULT) {
  SetPlaceholderId(placeholderId);
}

// Covers a dialog whose window was never made or is already gone; after WM_DESTROY the list is
// empty and this does nothing.
TStackedDialogBeauty::~TStackedDialogBeauty() { CloseStackedPages(); }

BOOL TStackedDialogBeauty::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  // Tab moves into the pages.
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  return TRUE;
}

LRESULT TStackedDialogBeauty::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The pages go before the dialog's window: a page that leaves may still
  // talk to its dialog.
  if (msg == WM_DESTROY) CloseStackedPages();
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

StackedPageEntry* TStackedDialogBeauty::AddPage(UINT pageId, int value1, int value2, int value3) {
  auto entry = std::make_unique<StackedPageEntry>();
  entry->pageId = pageId;
  entry->owner = this;
  entry->value1 = value1;
  entry->value2 = value2;
  entry->value3 = value3;
  // The entry owns the page from here on, so the early return below also deletes a page whose
  // window failed.
  entry->page.reset(CreatePage(pageId));
  // A dialog that gives no page for an id, or a page whose window cannot
  // be made, adds nothing.
  if (entry->page == nullptr || !entry->page->Create(pageId, this)) return nullptr;
  POINT corner{0, 0};
  if (CWnd* placeholder = GetDlgItem(static_cast<int>(placeholderId_))) {
    RECT r{};
    placeholder->GetWindowRect(&r);
    corner = POINT{r.left, r.top};
    // A child window is placed in its parent's client coordinates, while GetWindowRect gives
    // screen ones. Without a placeholder the page sits at the client origin.
    ScreenToClient(&corner);
  }
  entry->page->SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  entry->page->EnableWindow(TRUE);
  // The entry is not in the list yet, so FindPage called from OnPageCreated does not find this
  // page.
  entry->page->OnPageCreated();
  entry->created = 1;
  pages_.push_back(std::move(entry));
  // The list holds pointers to the entries, so the returned address stays good while other pages
  // come and go, until this entry is removed or the pages are closed.
  return pages_.back().get();
}

// Does not hide a page that is already shown; GoToPage does that first.
void TStackedDialogBeauty::ShowPage(StackedPageEntry* entry) {
  if (entry == nullptr || entry->page == nullptr) return;
  entry->page->ShowWindow(SW_SHOW);
  entry->page->Invalidate(TRUE);
  entry->page->UpdateWindow();
  entry->page->OnActivatePage();
  entry->active = 1;
  OnPageShown(entry->pageId, TRUE);
}

void TStackedDialogBeauty::HidePage(StackedPageEntry* entry) {
  if (entry == nullptr || entry->page == nullptr) return;
  entry->page->OnDeactivatePage();
  entry->page->ShowWindow(SW_HIDE);
  entry->active = 0;
  OnPageShown(entry->pageId, FALSE);
}

void TStackedDialogBeauty::GoToPage(UINT pageId) {
  StackedPageEntry* active = nullptr;
  StackedPageEntry* target = nullptr;
  for (auto& e : pages_) {
    if (active == nullptr && e->active) active = e.get();
    if (target == nullptr && e->pageId == pageId) target = e.get();
  }
  // Hiding comes first, so OnPageShown reports FALSE for the old page before TRUE for the new one.
  if (active != nullptr) HidePage(active);
  if (target != nullptr) ShowPage(target);
}

void TStackedDialogBeauty::GoToNextPage() {
  if (pages_.empty()) return;
  auto it = pages_.begin();
  while (it != pages_.end() && !(*it)->active) ++it;
  StackedPageEntry* target = pages_.back().get();
  if (it != pages_.end() && std::next(it) != pages_.end()) target = std::next(it)->get();
  // The step goes by id, and GoToPage takes the first entry with that id, so ids need to be
  // unique. With pages 10, 20, 30 and 20 shown the target is 30; with 30 shown it is 30 again,
  // which is hidden and shown anew.
  GoToPage(target->pageId);
}

void TStackedDialogBeauty::GoToPreviousPage() {
  if (pages_.empty()) return;
  auto it = pages_.begin();
  while (it != pages_.end() && !(*it)->active) ++it;
  StackedPageEntry* target = pages_.front().get();
  if (it != pages_.end() && it != pages_.begin()) target = std::prev(it)->get();
  GoToPage(target->pageId);
}

void TStackedDialogBeauty::HideActivePage() { HidePage(GetActivePage()); }

StackedPageEntry* TStackedDialogBeauty::GetActivePage() {
  for (auto& e : pages_)
    if (e->active) return e.get();
  return nullptr;
}

StackedPageEntry* TStackedDialogBeauty::FindPage(UINT pageId) {
  for (auto& e : pages_)
    if (e->pageId == pageId) return e.get();
  return nullptr;
}

StackedPageEntry* TStackedDialogBeauty::GetFirstPage() { return pages_.empty() ? nullptr : pages_.front().get(); }
StackedPageEntry* TStackedDialogBeauty::GetLastPage() { return pages_.empty() ? nullptr : pages_.back().get(); }

int TStackedDialogBeauty::GetActivePageNumber() {
  int n = 1;
  for (auto& e : pages_) {
    if (e->active) return n;
    ++n;
  }
  return 0;
}

// The page hears both calls while its window still exists. OnPageShown is not called, and a second
// call for the same entry returns at once because its page is null.
void TStackedDialogBeauty::DestroyPage(StackedPageEntry* entry) {
  if (entry == nullptr || entry->page == nullptr) return;
  entry->page->OnDeactivatePage();
  entry->page->OnPageDestroying();
  if (entry->page->GetSafeHwnd() != nullptr) entry->page->DestroyWindow();
  entry->page.reset();
  entry->created = 0;
  entry->active = 0;
}

void TStackedDialogBeauty::RemovePage(StackedPageEntry* entry) {
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (it->get() != entry) continue;
    // The pointer is used only once it is found in the list, so an unknown or null entry changes
    // nothing. After the erase the caller's pointer is dead.
    DestroyPage(entry);
    pages_.erase(it);
    return;
  }
}

void TStackedDialogBeauty::CloseStackedPages() {
  // Every page leaves before any entry goes, so that a page told to leave
  // still finds its neighbours in the list.
  for (auto& e : pages_) {
    if (!e->created) continue;
    e->created = 0;
    DestroyPage(e.get());
  }
  pages_.clear();
}
