#pragma once
// The object manager: every object of an arrangement listed track by
// track in a modal dialog. Rows selected in the list are the selection of
// the arrangement at once; a search text selects the objects whose row
// holds it; the selected objects play in sequence; the list is written to
// a text file that the desktop then shows.
//
// User-interface thread only.
#include <string>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kObjectManagerDialog = 144;
inline constexpr unsigned kCmdObjectManager = 32981;

// The text of the object list export: a header with the program's title
// and the project's path, a starred column block, and for each track that
// has objects a titled, underlined block of one line per object (start
// time code, name padded to the track's longest name, the file behind the
// object in quotes). Lines end in CR LF, columns are split by tabs.
[[nodiscard]] std::string FormatObjectList(ProjektInfo* project);
// Writes that text to "<project>.txt" (CreateProjektTextFile) and hands
// the file to the desktop's "open" verb. The path written, empty when no
// file could be written.
std::string ExportObjectList(ProjektInfo* project);

class CObjectManager : public CBeautyDialog {
 public:
  explicit CObjectManager(ProjektInfo* project, CWnd* parent = nullptr);

  // The list's selection onto the objects' selected flags; Play and Go to
  // follow whether any object is selected.
  void SyncSelectionFromList();
  // The row with the caret deselected, the one after it selected.
  void SelectNextListEntry();
  // Every object row whose text holds `text` (compared in upper case) is
  // selected, every other object row deselected; an empty text selects
  // every object.
  void Search(const std::string& text);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void FillList();
  void GoToObject();
  void Play();

  ProjektInfo* project_;
};

// Command 32981: the object manager over an arrangement (message 21255 for
// any other project). 0: the dialog changes nothing that needs an undo step.
int RunObjectManager(ProjektInfo* project);
// The object manager open now, null when none.
[[nodiscard]] CObjectManager* CurrentObjectManager();
// While objects play in sequence, the next object of the open manager's
// list becomes the selected one (nothing when no manager is open).
void AdvanceObjectManagerSelection();

}  // namespace rx
