// The recent-file list.
#include "platform/ui/win/recentfiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"

namespace {

// Add and ReadList both pass names through here, so one file spelled two ways ("a/../b.txt" and
// "b.txt") compares equal as plain text. Case is kept, so names that differ only in case count as
// two files.
std::string NormalisePath(const char* path) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  // Empty and null input come back empty, which both callers take as "skip this one".
  if (p.empty()) return p;
  std::error_code ec;
  // The error_code form reports failure through ec instead of throwing; the name is then kept as
  // given, with its slashes turned.
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  if (ec) return p;
  return abs.lexically_normal().string();
}

// A menu text shows '&' as itself only when doubled.
CString MenuText(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '&') out += '&';
  }
  return CString(out);
}

// Lengths count bytes. With a limit of 22, "/home/user/docs/work/a.txt" (26) becomes
// "/home/.../work/a.txt" (20); taking "docs/" in as well would make 25.
std::string Abbreviate(const std::string& path, int maxLength, bool atLeastName) {
  if (static_cast<int>(path.size()) <= maxLength) return path;
  const size_t lastSlash = path.rfind('/');
  std::string name = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
  if (atLeastName && static_cast<int>(name.size()) >= maxLength) return name;
  // The first folder, "...", then as many trailing parts as fit.
  const size_t firstEnd = path.find('/', path[0] == '/' ? 1 : 0);
  const std::string head = firstEnd == std::string::npos ? std::string() : path.substr(0, firstEnd + 1);
  std::string tail = name;
  size_t pos = lastSlash;
  while (pos != std::string::npos && pos > firstEnd) {
    const size_t prev = path.rfind('/', pos - 1);
    if (prev == std::string::npos || prev <= firstEnd) break;
    std::string longer = path.substr(prev + 1);
    // The 4 is the length of ".../".
    if (static_cast<int>(head.size() + 4 + longer.size()) > maxLength) break;
    tail = longer;
    pos = prev;
  }
  std::string out = head + ".../" + tail;
  // Without atLeastName the result may still exceed the limit, because the file name is never cut.
  if (static_cast<int>(out.size()) > maxLength && atLeastName) return name;
  return out;
}

}  // namespace

// A size of zero or less gives a list without places, which Add and UpdateMenu check for.
CRecentFileList::CRecentFileList(UINT start, const char* section, const char* entryFormat, int size,
                                 int maxDisplayLength)
    : m_nStart(start),
      names_(static_cast<size_t>(size > 0 ? size : 0)),
      section_(section ? section : ""),
      entryFormat_(entryFormat ? entryFormat : "File%d"),
      maxDisplayLength_(maxDisplayLength) {}

void CRecentFileList::Add(const char* path) {
  const std::string p = NormalisePath(path);
  if (p.empty() || names_.empty()) return;
  size_t at = names_.size() - 1;  // the oldest drops out unless the file is listed
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i].str() == p) {
      at = i;
      break;
    }
  // Shifts the places before `at` down by one. With A B C D, adding C gives C A B D, and adding E
  // gives E A B C.
  for (size_t i = at; i > 0; --i) names_[i] = names_[i - 1];
  names_[0] = CString(p);
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= GetSize()) return;
  names_.erase(names_.begin() + index);
  // The empty place at the end keeps the vector's length constant: GetSize is the capacity, not
  // the number of files listed.
  names_.emplace_back();
}

BOOL CRecentFileList::GetDisplayName(CString& name, int index, const char* currentDir,
                                     BOOL atLeastName) const {
  if (index < 0 || index >= GetSize() || names_[static_cast<size_t>(index)].IsEmpty()) return FALSE;
  const std::string& path = names_[static_cast<size_t>(index)].str();
  const size_t slash = path.rfind('/');
  // Only a file directly in the folder matches; one in a subfolder is abbreviated below.
  if (currentDir && *currentDir && slash != std::string::npos) {
    std::string dir(currentDir);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (path.substr(0, slash) == dir) {
      name = CString(path.substr(slash + 1));
      return TRUE;
    }
  }
  name = CString(Abbreviate(path, maxDisplayLength_, atLeastName != FALSE));
  return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* cmdUI) {
  if (!cmdUI || !cmdUI->m_pMenu) return;
  CMenu* menu = cmdUI->m_pMenu;
  // Read once, before the first replacement; on later calls the item already shows a file name.
  if (originalText_.IsEmpty()) menu->GetMenuString(cmdUI->m_nIndex, originalText_, MF_BYPOSITION);
  if (names_.empty() || names_[0].IsEmpty()) {
    // Nothing listed: the first item stays, with its own text, disabled.
    if (!originalText_.IsEmpty())
      menu->ModifyMenu(cmdUI->m_nIndex, MF_BYPOSITION | MF_STRING, cmdUI->m_nID, originalText_);
    cmdUI->Enable(FALSE);
    return;
  }
  // Goes through the full capacity, since an earlier call may have inserted more items than are
  // listed now.
  for (int i = 0; i < GetSize(); ++i) menu->DeleteMenu(m_nStart + static_cast<UINT>(i), MF_BYCOMMAND);
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  int inserted = 0;
  for (int i = 0; i < GetSize(); ++i) {
    CString display;
    // Used places are contiguous from the front, so the first free one ends the list.
    if (!GetDisplayName(display, i, ec ? nullptr : cwd.c_str())) break;
    // "&1" ... "&9", then "1&0".
    char prefix[16];
    if (i < 9)
      std::snprintf(prefix, sizeof prefix, "&%d ", i + 1);
    else
      std::snprintf(prefix, sizeof prefix, "%d&%d ", (i + 1) / 10, (i + 1) % 10);
    CString text(prefix);
    // Only the name is doubled; the '&' in the prefix must stay single to mark the access key.
    text += MenuText(display.str());
    menu->InsertMenu(cmdUI->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                     m_nStart + static_cast<UINT>(i), text);
    ++inserted;
  }
  // The menu walk goes on behind the inserted items.
  cmdUI->m_nIndex += static_cast<UINT>(inserted - 1);
  cmdUI->m_nIndexMax = menu->GetMenuItemCount();
  cmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (size_t i = 0; i < names_.size(); ++i) {
    char key[64];
    std::snprintf(key, sizeof key, entryFormat_.c_str(), static_cast<int>(i + 1));
    names_[i] = app->GetProfileString(section_.c_str(), key, "");
  }
  // Gaps close up, so the list always starts at the newest. Names are taken
  // as Add takes them, and a file listed twice (an edited or damaged
  // profile) keeps only its newest place, or it would show up twice.
  std::vector<CString> kept;
  for (const CString& n : names_) {
    const std::string p = NormalisePath(n.GetString());
    if (!p.empty() && std::none_of(kept.begin(), kept.end(), [&](const CString& k) { return k.str() == p; }))
      kept.emplace_back(p);
  }
  // Pads with free places back to the full capacity.
  kept.resize(names_.size());
  names_ = kept;
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (size_t i = 0; i < names_.size(); ++i) {
    char key[64];
    std::snprintf(key, sizeof key, entryFormat_.c_str(), static_cast<int>(i + 1));
    // A null value deletes the entry, so a removed file does not return with the next ReadList.
    app->WriteProfileString(section_.c_str(), key, names_[i].IsEmpty() ? nullptr : names_[i].GetString());
  }
}
