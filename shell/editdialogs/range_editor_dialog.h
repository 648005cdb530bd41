#pragma once
// The numeric range editor: the start, length and end of the marked range
// of a project, each in samples, milliseconds, time code and bars/beats.
// A field the user changed is applied when it loses the focus, the range
// changing live; Cancel puts back the range the editor opened with.
//
// User-interface thread only.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/edit/range_entry.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kRangeEditorDialog = 113;
inline constexpr UINT kCmdRangeEditor = 32937;

class CEDBER : public CBeautyDialog {
 public:
  explicit CEDBER(ProjektInfo* project, CWnd* parent = nullptr);

  // The rows' four fields from a sample value (64-bit).
  void ShowRangeStart(int64_t value);
  void ShowRangeLength(int64_t value);
  void ShowRangeEnd(int64_t value);
  // The member into the project's range, then the rows and the views.
  void ApplyRangeStart();
  void ApplyRangeLength();
  void ApplyRangeEnd();

  [[nodiscard]] const RangeFields& Fields() const { return fields_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void ShowRow(int row, int64_t value);
  // Parses the field and applies its row; false when the text is no value
  // of its format (the row is shown again).
  bool CommitField(int id);
  void Redraw();

  ProjektInfo* project_;
  RangeFields fields_;
  bool modified_ = false;
  int changedField_ = 0;  // the field typed into last
  bool filling_ = false;
};

// The range editor command: no project, nothing. OK stamps the time of the
// last range change; anything else restores the range it opened with.
void EditRangeNumerically(ProjektInfo* project);

}  // namespace rx
