#pragma once
// The table-of-contents report of a CD project: the report text with the
// display choices (pauses, details, lengths to the next track, time code),
// saved as a rich-text file and opened. A program setting selects the
// older display, which shows the project's layout file as it is.
//
// User-interface thread only.
#include <ctime>
#include <string>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kTocDialog = 1553;
inline constexpr UINT kOldTocDialog = 4363;
inline constexpr UINT kCmdShowToc = 33154;
inline constexpr size_t kOldTocBytes = 33000;

class CToc : public CBeautyDialog {
 public:
  // `layoutPath` (or null) for the older display only.
  CToc(ProjektInfo* project, const char* layoutPath, bool oldDisplay, CWnd* parent = nullptr);
  ~CToc() override;

  [[nodiscard]] int Flags() const { return flags_; }
  // Fills the report control from the project and the flags.
  void BuildReport();
  // The report into "<project>.rtf", opened with the desktop; the path,
  // empty when it could not be written.
  std::string SaveReport();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowFlags();
  void LoadLayoutFile();

  ProjektInfo* project_;
  std::string layoutPath_;
  bool oldDisplay_;
  int flags_;
  std::string report_;
};

// The command: the report of the project (the older display when the
// setting "OldTOCDisplay" of section "Setup" is on).
void ShowTocDialog(ProjektInfo* project, const char* layoutPath);
// The clock the report's date is read from (null: the system's), so that
// a test sees the same report on any day.
void SetTocClock(std::time_t (*clock)());

}  // namespace rx
