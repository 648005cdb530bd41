#pragma once
// The field manager: lists a project's named ranges ("fields") and its
// range history, marks a field or an earlier range again, renames and
// deletes fields, makes a new one from the marked range and plays. The
// range history is the same after the dialog as before it.
//
// User-interface thread only.
#include <vector>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kRangeManagerDialog = 112;
inline constexpr UINT kCmdRangeManager = 32924;

class CRangeMan : public CBeautyDialog {
 public:
  explicit CRangeMan(ProjektInfo* project, CWnd* parent = nullptr);

  // One row per field, then "Backup %d" per present history entry; the
  // project's current field (or `select`) is selected.
  void FillList(MarkerListEntry* select);
  // The history as the dialog opened with it.
  [[nodiscard]] const RangeInfo* History() const { return history_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  struct Row {
    MarkerListEntry* field;  // null for a history row
    int backup;              // the history entry of a history row
  };
  void SelectRow(int row);
  void Rename();
  void DeleteField();
  void NewField();
  void Play(uint32_t mode);

  ProjektInfo* project_;
  RangeInfo history_[5];
  std::vector<Row> rows_;
  bool writingName_ = false;
};

// The command: "No active project!" without one.
void RunRangeManager(ProjektInfo* project);

}  // namespace rx
