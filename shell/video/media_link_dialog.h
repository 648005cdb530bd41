#pragma once
// The "Media link" dialog: the file a project's video link plays, its SMPTE
// offset (samples) and speed factor, how the video is shown, the engine
// that will play it, a preview, and the removal of the link. The link
// belongs to the project (video_link.h); the dialog edits it: its check
// boxes act as they are clicked, OK applies the display options and opens
// the video.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kMediaLinkDialog = 135;

class CMidiLink : public CBeautyDialog {
 public:
  explicit CMidiLink(ProjektInfo* project, CWnd* parent = nullptr);

  // Sets the video options for a file; false for a file nothing plays.
  BOOL CheckLinkFile(const std::string& path);
  // Makes the file the project's linked media (the browse button, a drop).
  void SetLinkFile(const std::string& path);
  void EnableVideoOptions(BOOL on);
  [[nodiscard]] ProjektInfo* Project() const { return project_; }
  // The command a page button asked for, posted to the main window once
  // the dialog closed (0 none).
  [[nodiscard]] UINT PageCommand() const { return pageCommand_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnDropFiles(HDROP drop);
  DECLARE_MESSAGE_MAP()

 private:
  void CancelLink();
  void TogglePreview();
  void ReadEdits();
  void ArrangePageButtons();

  ProjektInfo* project_;
  // The link as it was when the dialog opened.
  std::string openPath_;
  uint32_t openFlags_ = 0;
  int64_t openOffset_ = 0;
  double openFactor_ = 1.0;
  bool preview_ = false;
  UINT pageCommand_ = 0;
};

// The program-wide video display word the dialog's display choice sets
// (bits 0x1D: 0x5, 0x9 or 0x11), kept in the program's settings.
[[nodiscard]] uint32_t VideoDisplayWord();
void SetVideoDisplayWord(uint32_t word);

// The information text: engine, display, rate, size, length and file size.
[[nodiscard]] std::string BuildVideoInfoText(const ProjektInfo* project);
// Runs the dialog; IDOK or IDCANCEL (IDCANCEL at once without a project).
int RunMediaLinkDialog(ProjektInfo* project);

}  // namespace rx
