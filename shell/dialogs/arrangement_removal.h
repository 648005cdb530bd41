#pragma once
// Deleting an arrangement file from the disk with its backup and, at the
// user's choice, the audio files it uses with their project and overview
// files. The arrangement need not be open: its audio files are read from
// the file. A file an open project or another listed arrangement still
// uses starts unticked and is named as such before anything goes. Only
// regular files that are no symbolic links are deleted, each audio file's
// companions only in its own folder.
//
// User-interface thread only.
#include <string>
#include <vector>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

struct ProjektInfo;

inline constexpr UINT kDeleteProjectDialog = 558;
inline constexpr UINT kDeleteProjectWarningDialog = 562;
inline constexpr int kDeleteProjectList = 4967, kDeleteProjectCombo = 483, kDeleteProjectSearch = 705,
                     kDeleteFileList = 279, kDeleteStatus = 102, kDeleteButton = 166;

class CDeleteProjectDialog : public CBeautyDialog {
 public:
  explicit CDeleteProjectDialog(ProjektInfo* project);

  struct FileRow {
    std::string path;
    int64_t bytes = 0;
    bool ticked = false;
    std::string usedBy;  // an open project or another arrangement using it
  };
  struct ProjectRow {
    std::string path;
    int recentIndex = -1;  // -1: added by the search
  };

  // What the lists hold (for the warning and the tests).
  [[nodiscard]] const std::vector<FileRow>& Files() const { return files_; }
  [[nodiscard]] const std::vector<ProjectRow>& Projects() const { return projects_; }
  [[nodiscard]] int TickedCount() const { return tickedCount_; }
  // Ticks or unticks a row of the file list (a click into its first column).
  void Tick(int row, bool ticked);
  // Selects a project row and fills the file list for it.
  void SelectProject(int row);
  // Adds an arrangement file as the search button does (selects it).
  void AddSearchedProject(const std::string& path);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void FillDeleteFileList();
  void UpdateDeleteTotals();
  void ShowFileRow(int row);
  void SearchProject();
  void DeleteSelected();
  [[nodiscard]] int SelectedProject() const;

  ProjektInfo* project_;
  std::vector<ProjectRow> projects_;
  std::vector<FileRow> files_;
  int tickedCount_ = 0;
  bool busy_ = false;
  bool clickGuard_ = false;
  CListCtrl projectList_, fileList_;
  CColorButton buttons_[3];
};

// Lists what will go and asks; true for "Delete files".
class CDeleteProjectWarningDialog : public CBeautyDialog {
 public:
  CDeleteProjectWarningDialog(CDeleteProjectDialog* owner, std::vector<std::string> lines);

 protected:
  BOOL OnInitDialog() override;

 private:
  CDeleteProjectDialog* owner_;
  std::vector<std::string> lines_;
  CColorButton buttons_[2];
};

// The audio file, its part files and its project and overview files, as
// far as they exist and are regular files in the audio file's own folder.
[[nodiscard]] std::vector<std::string> DeletableAudioFamily(const std::string& audioPath);

// An audio file's size with its continuation parts (0 when it is no plain
// file or cannot be opened).
[[nodiscard]] int64_t AudioFileBytes(const std::string& audioPath);

// The file name of an arrangement of the recent-file list that is not open
// and names one of the wave project's files (its sample files, project file
// or their companions); empty when none does. What a compaction of the
// wave asks before it removes material such a project still plays.
[[nodiscard]] std::string SavedArrangementUsing(const ProjektInfo* wave);
// Lets the compaction of wave projects ask SavedArrangementUsing.
void InstallSavedArrangementCheck();

// Command 33782: runs the dialog on the document's project under the
// modal guard. Its result is not used.
void RunDeleteProjectDialog(ProjektInfo* project);

}  // namespace rx
