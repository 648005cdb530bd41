#pragma once
// The CD-Text editor: the disc's and each CD track start's CD-Text page by
// page, saved to and loaded from ".cdt" files. Changing the page stores the
// page shown; OK stores it, tells the track list and takes an undo step;
// Cancel gives back every name and record as they were at the opening.
//
// User-interface thread only.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kCdTextDialog = 490;
inline constexpr int kCdTextUndoTextId = 599;

class CCDText : public CBeautyDialog {
 public:
  CCDText(ProjektInfo* project, int firstPage, HWND notify, CWnd* parent = nullptr);

  [[nodiscard]] int Page() const { return page_; }
  // Stores the fields into the disc record (page 0) or the page's track.
  void StorePage();
  void ShowPage(int page);
  // The file commands; false when nothing was written or read.
  bool SaveFile();
  bool LoadFile();
  // Whether another page's track record is there (a record whose track
  // number is not the shown page's): then asks before anything would be
  // written over. Nothing is changed either way; true when it asked.
  bool AskBeforeOverwritingTracks();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  [[nodiscard]] int PageCount() const;
  [[nodiscard]] MarkerListEntry* TrackOfPage(int page) const;
  void FillPageList();

  ProjektInfo* project_;
  int page_;
  HWND notify_;
  bool showing_ = false;
  // What the dialog may change, as it was at the opening.
  struct TrackText {
    MarkerListEntry* marker;
    std::optional<std::string> name;
    std::optional<MarkerCdExtension> record;
  };
  std::vector<TrackText> tracks_;
  std::optional<MarkerCdExtension> disc_;
  std::string cdTitle_;
  uint32_t cdTextFlag_ = 0;
  int32_t changeCount_ = 0;
};

// Opens the editor on `firstPage` (0 the disc, n the n-th track start);
// true when it closed with OK.
bool RunCdTextEditor(ProjektInfo* project, int firstPage, HWND notify);

}  // namespace rx
