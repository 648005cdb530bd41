#pragma once
// The recent-file list of the File menu: the newest first, at most its size
// (later ones drop out), kept in the application's profile as "File1" ...
// under its section. Its menu items carry the ids from the list's first id
// on, with display names shortened for the menu. No Qt here.
#include <string>
#include <vector>

#include "platform/ui/gdi/cstring.h"
#include "platform/ui/win/winapi.h"

class CCmdUI;

class CRecentFileList {
 public:
  // `entryFormat` holds one %d (the 1-based position). `maxDisplayLength`
  // limits a display name outside the current folder.
  CRecentFileList(UINT start, const char* section, const char* entryFormat, int size,
                  int maxDisplayLength = 30);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return static_cast<int>(names_.size()); }
  // The full path at `index` (empty when the place is free).
  const CString& operator[](int index) const { return names_[static_cast<size_t>(index)]; }

  // Puts the file at the top (a file already listed moves up). Relative names
  // are made absolute; '\' is taken as the folder separator.
  virtual void Add(const char* path);
  virtual void Remove(int index);

  // The name the menu shows: the file name alone when the file lies in
  // `currentDir` or the path fits, else the first folder, "..." and the last
  // part(s). FALSE for a free place.
  virtual BOOL GetDisplayName(CString& name, int index, const char* currentDir,
                              BOOL atLeastName = TRUE) const;

  // Replaces the items of the list in the menu of `cmdUI` (whose id is the
  // first id) with "&1 name" ... ; with an empty list the first item stays,
  // disabled.
  virtual void UpdateMenu(CCmdUI* cmdUI);

  virtual void ReadList();   // from the application's profile
  virtual void WriteList();  // to it; free places are deleted

  UINT m_nStart;

 private:
  std::vector<CString> names_;
  std::string section_;
  std::string entryFormat_;
  int maxDisplayLength_;
  CString originalText_;  // the item's text before the list replaced it
};
