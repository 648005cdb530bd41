#pragma once
// The docking layout of a frame's control bars as the profile keeps it: one
// entry per bar (its id, visibility, orientation, floating position and
// most-recent docking) and one per frame edge listing the bars docked
// there (0 ends a row). No Qt here.
#include <memory>
#include <vector>

#include "platform/ui/gdi/geometry.h"
#include "platform/ui/wintypes.h"

class CControlBarInfo {
 public:
  UINT m_nBarID = 0;
  BOOL m_bVisible = TRUE;
  BOOL m_bFloating = FALSE;
  BOOL m_bHorz = TRUE;
  BOOL m_bDockBar = FALSE;      // an edge's entry
  CPoint m_pointPos{-1, -1};    // floating position; -1 for none
  int m_nMRUWidth = 32767;
  BOOL m_bDocking = FALSE;      // the MRU values below hold
  UINT m_uMRUDockID = 0;
  CRect m_rectMRUDockPos{0, 0, 0, 0};
  DWORD m_dwMRUFloatStyle = 0;
  CPoint m_ptMRUFloatPos{0, 0};
  std::vector<UINT> m_arrBarID;  // docked bars of an edge, 0 ends a row

  // Profile section "<name>-Bar<index>". Save answers FALSE when it wrote
  // no keys (an edge in its default state: the section is only deleted).
  // A file: that ini file instead of the application's profile.
  BOOL SaveState(const char* profileName, int index, const char* file = nullptr) const;
  BOOL LoadState(const char* profileName, int index, const char* file = nullptr);
};

class CDockState {
 public:
  std::vector<std::unique_ptr<CControlBarInfo>> m_arrBarInfo;
  CSize m_sizeScreen{0, 0};  // the screen the layout was saved on

  // The application's profile: "<name>-Summary" ("Bars", "ScreenCX",
  // "ScreenCY") and a section per bar written. Stored positions are used as
  // they are, whatever the screen.
  // A file: that ini file instead of the application's profile.
  void SaveState(const char* profileName, const char* file = nullptr) const;
  void LoadState(const char* profileName, const char* file = nullptr);
  void Clear() { m_arrBarInfo.clear(); }
};
