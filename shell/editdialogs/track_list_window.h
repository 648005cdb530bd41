#pragma once
// The CD track list window: a modeless window beside the arrangement that
// lists the CD track starts of one project and edits their name, start,
// ISRC, the three CD flags and the artist, album, year and genre, with the
// commands new track, copy to all tracks and the marker list export. One
// such window exists at a time.
//
// User-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "shell/services/smpte_edit.h"

namespace rx {

inline constexpr UINT kTrackListDialog = 131;
inline constexpr UINT kRefreshTrackListMessage = 1139;
inline constexpr UINT kCmdMarkerManager = 32923;
inline constexpr int kDeleteTrackQuestionId = 145;

class CCursorMan : public CBeautyDialog {
 public:
  CCursorMan(ProjektInfo* project, ProjektInfo* arrangement, PlayListEntry* object, uint32_t* filter);

  // Empties the list and adds one row per listed entry; selects `select`
  // (else the project's current marker) and shows its fields.
  void FillMarkerList(MarkerListEntry* select);
  // Shows the selected row's entry in the fields.
  void ShowSelectedMarker(bool scroll);
  [[nodiscard]] ProjektInfo* Project() const { return project_; }
  [[nodiscard]] MarkerListEntry* SelectedEntry();
  // The export text of the list as it stands (the file's content).
  [[nodiscard]] std::string ExportText();
  // Writes the export next to the project ("<name>.txt"); the path, empty
  // when it could not be written.
  std::string ExportToFile();
  // The commands: the selected track and its audio cut out (after the
  // question); every listed kind of marker deleted; the selected track
  // moved before the previous / after the next one (arrangements); play
  // from or around the track; a sub-index, pause or plain marker set.
  void DeleteTrack();
  void DeleteAll();
  void PlayFromTrack(bool around);
  void NewCdMarker(int type);
  void NewPlainMarker();
  // "<<" (earlier) and ">>" (later): arrangements only.
  void MoveTrack(bool earlier);
  [[nodiscard]] bool Shifting() const { return shifting_; }
  // The kind filter boxes and the program-wide bits they set.
  void ShowFilterBoxes();
  // Wide or narrow: the window ends at the left edge of control 3811 or
  // of control 3994 (either may be missing: nothing changes then).
  void ApplyWidth(bool wide);
  // The separator lines between the groups of controls, in client
  // coordinates, as painted (from the controls' current places).
  struct Separator {
    POINT from, to;
    bool highlight;  // the button highlight colour, else the shadow
  };
  [[nodiscard]] std::vector<Separator> SeparatorLines();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  void OnOK() override;
  void PostNcDestroy() override;

 private:
  [[nodiscard]] std::string RowText(MarkerListEntry* entry);
  [[nodiscard]] int64_t DisplayOffset() const;
  [[nodiscard]] bool InProject(const MarkerListEntry* entry) const;
  void CommitName();
  void CommitIsrcField();
  void CommitStartField();
  void CommitCdText(int id);
  void NewTrack();
  void Apply(uint32_t bits);
  void ShowApplyMenu();
  void Resize(int width, int height);
  void PaintSeparators();
  [[nodiscard]] int SelectedRow();
  // The CD-Text editor's page of the selected track (0: the disc).
  [[nodiscard]] int SelectedTrackPage();

  ProjektInfo* project_;
  ProjektInfo* arrangement_;
  PlayListEntry* object_;
  uint32_t* filter_;
  bool filling_ = false;
  bool shifting_ = false;  // a move runs: outside refreshes wait
  CSmpteEdit start_;
  // Client size at creation: the controls keep their distances to it.
  int createdWidth_ = 0, createdHeight_ = 0;
  struct Placed {
    HWND control;
    RECT rect;
  };
  std::vector<Placed> placed_;
};

// Opens the window for the project, or closes it when one is open
// (`flags` bit 0: the second filter word). The window, or null.
CCursorMan* ToggleMarkerManager(ProjektInfo* project, ProjektInfo* arrangement, PlayListEntry* object,
                                uint32_t flags, CWnd* parent);
// Closes the window when it shows the project.
void CloseMarkerManagerFor(ProjektInfo* project);
// Refills the window when it shows the project.
void RefreshMarkerManager(ProjektInfo* project);
// Selects the row of the last track start at or before the position when
// the window shows the project (the selection follows playback).
void SelectTrackInMarkerManager(ProjektInfo* project, int64_t position);
// The window that is open, or null.
CCursorMan* MarkerManagerWindow();
// The question before a track goes with its audio is asked again, as at
// the program's start (the user's "don't ask again" lasts a session).
void AskAgainBeforeTrackDelete();

}  // namespace rx
