#pragma once
// The properties of one open project, one page at a time: Options (the
// project's switches and its bar), Status (the audio files it uses, sizes,
// a file-list report) and Info (the nine INFO texts and the text comment
// kept in "<project>.ASC"). A page button ends the dialog with OK, so the
// page's values are kept, and posts the command of the next page; Cancel
// keeps nothing and posts nothing.
//
// User-interface thread only.
#include <string>
#include <vector>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"

namespace rx {

struct ProjektInfo;

inline constexpr UINT kProjectInfoPage = 1569, kProjectStatusPage = 2177, kProjectOptionsPage = 2174;
inline constexpr UINT kCmdProjectInfo = 33019, kCmdProjectStatus = 33928, kCmdProjectOptions = 33927,
                      kCmdMixerSetupPage = 33870, kCmdMediaLinkPage = 32972;
inline constexpr int kInfoTextControls[9] = {308, 304, 305, 311, 312, 307, 310, 313, 306};
inline constexpr int kCommentEdit = 101, kUsedWaveList = 260, kUsedWaveTotal = 259, kWriteFileList = 39136;
// The comment buffer and how much of the edit is taken back.
inline constexpr size_t kCommentBufferBytes = 33000, kCommentTextMost = 32000;

class CVirtualProjectInformation : public CBeautyDialog {
 public:
  CVirtualProjectInformation(UINT templateId, CWnd* parent);

  ProjektInfo* project = nullptr;
  int pageMode = 1;  // 1 Options, 2 Status, 16 Info
  UINT nextCommand = 0;
  std::string infoTexts[9];
  std::string comment;
  int mono = 0, lockRecorded = 0, groupAfterMultirecord = 0, cdArrangementMode = 0;
  int showOnStart = 0, readOnly = 0;
  int numerator = 4, denominator = 4, ppq = 384;
  // The grid's partitions as the page edits them: a division of the beat,
  // or (negative) a number of beats a grid step spans.
  int partitions = 1;

  // The used-wave list as shown (header lines included) and its total in KB.
  [[nodiscard]] const std::vector<std::string>& WaveLines() const { return waveLines_; }
  double FillUsedWaveList();
  // Button 39136: the file-list report; its path, empty when none was made.
  std::string WriteProjektFileList();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowStatus();
  void ArrangeProjectPageButtons();
  void UpdateProjectInfoPageButtons();
  // 102 or 161 lost the focus: the whole number it holds, within the
  // signature's bounds, is shown there.
  void SignatureFieldLeft(int id);
  // Combo 176: fills its entries and selects the one of `partitions`.
  void ShowPartitions();
  // A choice from the list (or the choice again after the signature
  // changed): the entry's value; -1 leaves the value as typed.
  void ApplyPartitionChoice();
  void PartitionsTyped();
  void SetText(int id, const std::string& text);
  [[nodiscard]] std::string Text(int id, size_t most = 4096) const;
  void SetCheck(int id, int value);
  [[nodiscard]] int Check(int id) const;

  std::vector<std::string> waveLines_;
  int partitionChoice_ = -1;  // the entry of combo 176 chosen, -1 typed
  CColorButton buttons_[10];
};

// Commands 33019 (Info), 33928 (Status) and any other (Options) open that
// page for the project and store its values at OK; a null project does
// nothing.
void ShowProjektInformation(ProjektInfo* project, int command, int flags = 0);

}  // namespace rx
