#pragma once
// A skinned dialog that holds several child page dialogs in one place and
// shows one at a time, for dialogs that lead the user through steps. Every
// page window is made when the page is added, kept hidden or shown until
// the dialog goes, and placed at the top-left corner of a placeholder
// control of the dialog's own template.
//
// User-interface thread only.
#include <list>
#include <memory>

#include "guikit/controls/cbeauty_dialog.h"

class TStackedDialogBeauty;

// The base of a page: Enter and Escape inside it neither end it nor reach
// the dialog.
class TStackedPageBeauty : public rx::CBeautyDialog {
 public:
  TStackedPageBeauty(UINT templateId, CWnd* parent) : CBeautyDialog(templateId, parent, rx::BDF_PROGRAM_DEFAULT) {}
  // After the page was shown.
  virtual void OnActivatePage() {}
  // Before the page is hidden, and first of all when it is destroyed.
  virtual void OnDeactivatePage() {}
  // After the page window was made and placed.
  virtual void OnPageCreated() {}
  // Before the page window is destroyed.
  virtual void OnPageDestroying() {}
  // A request to refresh the page's controls.
  virtual void UpdatePage(int) {}

 protected:
  BOOL OnInitDialog() override {
    CBeautyDialog::OnInitDialog();
    return TRUE;
  }
  void OnOK() override {}
  void OnCancel() override {}
};

struct StackedPageEntry {
  int created = 0;
  int active = 0;
  UINT pageId = 0;  // also the page's template id
  std::unique_ptr<TStackedPageBeauty> page;
  TStackedDialogBeauty* owner = nullptr;
  int value1 = 0, value2 = 0, value3 = 0;
  // Puts the page directly behind `window` in the z-order and shows it.
  void PlaceAfter(CWnd* window);
  void UpdatePage(int value);
};

class TStackedDialogBeauty : public rx::CBeautyDialog {
 public:
  TStackedDialogBeauty(UINT placeholderId, UINT templateId, CWnd* parent);
  ~TStackedDialogBeauty() override;

  void SetPlaceholderId(UINT id) { placeholderId_ = id; }
  // Adds the page and makes its window (the dialog window must exist).
  // Null, with nothing added, when CreatePage gives no page or its window
  // cannot be made.
  StackedPageEntry* AddPage(UINT pageId, int value1, int value2, int value3);
  void ShowPage(StackedPageEntry* entry);
  void HidePage(StackedPageEntry* entry);
  // Hides the shown page and shows the page of the id (the shown one too:
  // it is hidden and shown again); an unknown id leaves none shown.
  void GoToPage(UINT pageId);
  // The page after (before) the shown one; from the last (first), or with
  // none shown, the last (first).
  void GoToNextPage();
  void GoToPreviousPage();
  void HideActivePage();
  StackedPageEntry* GetActivePage();
  StackedPageEntry* FindPage(UINT pageId);
  StackedPageEntry* GetFirstPage();
  StackedPageEntry* GetLastPage();
  // 1-based position of the shown page; 0 with none shown.
  int GetActivePageNumber();
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  // The entry stays in the list.
  void DestroyPage(StackedPageEntry* entry);
  void RemovePage(StackedPageEntry* entry);
  // Runs as the dialog window goes: every page still made is told to leave
  // (OnDeactivatePage, then OnPageDestroying), its window destroyed and the
  // page deleted; then every entry is freed. An entry whose page is already
  // gone is freed without a call. Nothing on an empty list.
  void CloseStackedPages();
  void DestroyAllPages() { CloseStackedPages(); }

 protected:
  // Makes the page object of an id, without its window.
  virtual TStackedPageBeauty* CreatePage(UINT pageId) = 0;
  // After a page was shown (TRUE) or hidden (FALSE).
  virtual void OnPageShown(UINT pageId, BOOL shown) = 0;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  UINT placeholderId_ = 0;
  std::list<std::unique_ptr<StackedPageEntry>> pages_;
};
