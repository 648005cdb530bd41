// The docking layout in the application's profile.
#include "platform/ui/win/dockstate.h"

#include "platform/base/profile.h"

#include <algorithm>
#include <string>

#include "platform/ui/win/app.h"

namespace {

// Dock lists longer than this are cut when written.
constexpr size_t kMaxListed = 100;

// A null name becomes an empty prefix, and text beyond 255 characters is cut. "%s-Bar%d" with
// "Main" and 3 gives "Main-Bar3"; "%s-Summary" has no place for the index, and printf formatting
// ignores the spare argument.
std::string Section(const char* fmt, const char* name, int index = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, name ? name : "", index);
  return buf;
}

std::string Entry(int index) { return "Bar#" + std::to_string(index); }

// The layout goes to the application's profile, or to the file the caller
// names (the frame's bar-layout file beside the program ini).
void PutInt(CWinApp* app, const char* file, const char* section, const char* key, int value) {
  if (file != nullptr) {
    (void)rx::platform::WriteProfileInt(file, section, key, value);
  } else {
    app->WriteProfileInt(section, key, value);
  }
}
int GetInt(CWinApp* app, const char* file, const char* section, const char* key, int def) {
  if (file != nullptr) return rx::platform::GetProfileInt(file, section, key, def);
  return static_cast<int>(app->GetProfileInt(section, key, def));
}
// Removes a section with all its keys; for the application's profile a null key asks for that.
void DropSection(CWinApp* app, const char* file, const char* section) {
  if (file != nullptr) {
    (void)rx::platform::DeleteProfileSection(file, section);
  } else {
    app->WriteProfileString(section, nullptr, nullptr);
  }
}

}  // namespace

BOOL CControlBarInfo::SaveState(const char* profileName, int index, const char* file) const {
  CWinApp* app = AfxGetApp();
  // Either target is enough: with a file given, the application object is never touched and may be
  // null.
  if (!app && !file) return FALSE;
  const std::string sec = Section("%s-Bar%d", profileName, index);
  const char* s = sec.c_str();
  // The old section goes first, so Bar# keys of a longer earlier list cannot survive, and an edge
  // skipped below leaves no stale values behind.
  DropSection(app, file, s);
  // An edge in its default state needs no keys: loading gives it anyway.
  if (m_bDockBar && m_bVisible && !m_bFloating && m_pointPos.x == -1 && m_pointPos.y == -1 &&
      m_arrBarID.size() <= 1)
    return FALSE;
  // Unsigned ids and styles go through int and are cast back on loading, which keeps their bits.
  // m_bDockBar is not written, because LoadState works it out from the id.
  PutInt(app, file, s, "BarID", static_cast<int>(m_nBarID));
  PutInt(app, file, s, "Visible", m_bVisible ? 1 : 0);
  PutInt(app, file, s, "Horz", m_bHorz ? 1 : 0);
  PutInt(app, file, s, "Floating", m_bFloating ? 1 : 0);
  PutInt(app, file, s, "XPos", m_pointPos.x);
  PutInt(app, file, s, "YPos", m_pointPos.y);
  PutInt(app, file, s, "MRUWidth", m_nMRUWidth);
  PutInt(app, file, s, "Docking", m_bDocking ? 1 : 0);
  PutInt(app, file, s, "MRUDockID", static_cast<int>(m_uMRUDockID));
  PutInt(app, file, s, "MRUDockLeftPos", m_rectMRUDockPos.left);
  PutInt(app, file, s, "MRUDockTopPos", m_rectMRUDockPos.top);
  PutInt(app, file, s, "MRUDockRightPos", m_rectMRUDockPos.right);
  PutInt(app, file, s, "MRUDockBottomPos", m_rectMRUDockPos.bottom);
  PutInt(app, file, s, "MRUFloatStyle", static_cast<int>(m_dwMRUFloatStyle));
  PutInt(app, file, s, "MRUFloatXPos", m_ptMRUFloatPos.x);
  PutInt(app, file, s, "MRUFloatYPos", m_ptMRUFloatPos.y);
  const size_t n = std::min(m_arrBarID.size(), kMaxListed);
  // A list of fewer than two entries is stored as empty. The list {0, 59419, 0} gives Bars=3,
  // Bar#0=0, Bar#1=59419 and Bar#2=0; LoadState later trims the last 0.
  PutInt(app, file, s, "Bars", n >= 2 ? static_cast<int>(n) : 0);
  if (n >= 2)
    for (size_t i = 0; i < n; ++i)
      PutInt(app, file, s, Entry(static_cast<int>(i)).c_str(), static_cast<int>(m_arrBarID[i]));
  return TRUE;
}

// Each key has a default equal to the member's initial value, so a missing section still loads as
// a plain visible bar and returns TRUE. FALSE means only that there was neither an application nor
// a file to read from.
BOOL CControlBarInfo::LoadState(const char* profileName, int index, const char* file) {
  CWinApp* app = AfxGetApp();
  if (!app && !file) return FALSE;
  const std::string sec = Section("%s-Bar%d", profileName, index);
  const char* s = sec.c_str();
  auto get = [&](const char* key, int def) { return GetInt(app, file, s, key, def); };
  m_nBarID = static_cast<UINT>(get("BarID", 0));
  m_bVisible = get("Visible", 1) ? TRUE : FALSE;
  m_bHorz = get("Horz", 1) ? TRUE : FALSE;
  m_bFloating = get("Floating", 0) ? TRUE : FALSE;
  m_pointPos = CPoint(get("XPos", -1), get("YPos", -1));
  m_nMRUWidth = get("MRUWidth", 32767);
  m_bDocking = get("Docking", 0) ? TRUE : FALSE;
  // Without the Docking flag the MRU members keep what they held before the call, which for a new
  // object is their initial values.
  if (m_bDocking) {
    m_uMRUDockID = static_cast<UINT>(get("MRUDockID", 0));
    m_rectMRUDockPos = CRect(get("MRUDockLeftPos", 0), get("MRUDockTopPos", 0), get("MRUDockRightPos", 0),
                             get("MRUDockBottomPos", 0));
    m_dwMRUFloatStyle = static_cast<DWORD>(get("MRUFloatStyle", 0));
    m_ptMRUFloatPos = CPoint(get("MRUFloatXPos", 0), get("MRUFloatYPos", 0));
  }
  // The count comes from editable text, so a negative or huge value is forced into 0 to 100 before
  // it drives the loop.
  const int n = std::clamp(get("Bars", 0), 0, static_cast<int>(kMaxListed));
  m_arrBarID.clear();
  for (int i = 0; i < n; ++i) m_arrBarID.push_back(static_cast<UINT>(get(Entry(i).c_str(), 0)));
  // Row ends at the end restore nothing; a list of nothing but row ends stays.
  auto last = std::find_if(m_arrBarID.rbegin(), m_arrBarID.rend(), [](UINT id) { return id != 0; });
  // base() of the reverse iterator points just past the last nonzero id, so the erase takes only
  // the zeros after it: {0, 59419, 0, 0} becomes {0, 59419}, while {0, 0} finds no id and is kept.
  if (last != m_arrBarID.rend()) m_arrBarID.erase(last.base(), m_arrBarID.end());
  // Whether the entry is an edge follows from its id alone, with both ends of the range included.
  // A new edge id outside it would load as an ordinary bar.
  m_bDockBar = m_nBarID >= 0xE81B && m_nBarID <= 0xE81F ? TRUE : FALSE;
  return TRUE;
}

void CDockState::SaveState(const char* profileName, const char* file) const {
  CWinApp* app = AfxGetApp();
  if (!app && !file) return;
  int written = 0;
  // The section index moves on only when an entry wrote keys, so the numbering has no gaps. If the
  // second of three entries is an edge in its default state, the third is saved as Bar1 and the
  // summary says Bars=2.
  for (const auto& info : m_arrBarInfo)
    if (info->SaveState(profileName, written, file)) ++written;
  const std::string sum = Section("%s-Summary", profileName);
  PutInt(app, file, sum.c_str(), "Bars", written);
  PutInt(app, file, sum.c_str(), "ScreenCX", ::GetSystemMetrics(SM_CXSCREEN));
  PutInt(app, file, sum.c_str(), "ScreenCY", ::GetSystemMetrics(SM_CYSCREEN));
}

void CDockState::LoadState(const char* profileName, const char* file) {
  // Clearing comes before the check, so a load with nothing to read from still leaves an empty
  // list rather than the old layout.
  Clear();
  CWinApp* app = AfxGetApp();
  if (!app && !file) return;
  const std::string sum = Section("%s-Summary", profileName);
  // Sections are read from 0 up to this count, so it must match the gapless numbering of
  // SaveState. The clamp keeps a damaged value from creating endless entries.
  const int bars = std::clamp(GetInt(app, file, sum.c_str(), "Bars", 0), 0, 1024);
  m_sizeScreen = CSize(GetInt(app, file, sum.c_str(), "ScreenCX", 0),
                       GetInt(app, file, sum.c_str(), "ScreenCY", 0));
  for (int i = 0; i < bars; ++i) {
    auto info = std::make_unique<CControlBarInfo>();
    info->LoadState(profileName, i, file);
    m_arrBarInfo.push_back(std::move(info));
  }
}
