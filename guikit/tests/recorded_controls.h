#pragma once
// A window's controls compared line by line with the listing recorded for
// them: every child (hidden ones and children of children too) with its id,
// class, place and size within the window, the style bits, whether it is
// shown and enabled, its text and the state that carries a value (check,
// list choice, fader and scroll ranges). A place moved by one pixel, an id
// swapped or a control hidden that the user should see shows here even
// where the window's picture hides it.
//
// The listings live in <folder>/data/controls-<name>.txt of the source tree (the name
// made a file name as the recorded pictures make theirs). A missing listing
// fails the test and is written there, to be read before it is committed;
// RX_RECORD_PICTURES=1 rewrites the present listings for a change of layout
// made on purpose. On a difference the listing seen is kept as
// <name>-seen.txt in RX_UI_SNAPSHOT_DIR, else in the temporary folder.
//
// User-interface thread (the test's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/scrollbar.h"
#include "platform/ui/win/winapi.h"

namespace rx::recordedcontrols {

namespace detail {

inline std::string ClassOf(HWND w) {
  char name[64] = {};
  ::GetClassName(w, name, sizeof name);
  return name;
}

// The text on one line: line breaks and tabs written out, a long text cut
// (what a user reads of it is its start).
inline std::string TextOf(HWND w) {
  std::string s(static_cast<size_t>(::GetWindowTextLength(w)) + 1, '\0');
  const int n = ::GetWindowText(w, s.data(), static_cast<int>(s.size()));
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
    if (out.size() >= 120) break;
  }
  return out;
}

inline void List(HWND window, HWND w, int depth, std::vector<std::string>& out) {
  for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(c, &r);
    POINT at{r.left, r.top};
    ::ScreenToClient(window, &at);
    const LONG_PTR style = ::GetWindowLongPtr(c, GWL_STYLE);
    const std::string cls = ClassOf(c);
    char head[160];
    std::snprintf(head, sizeof head, "%*s%d %s %ld %ld %ld %ld style %05lx %s%s", depth * 2, "", ::GetDlgCtrlID(c),
                  cls.c_str(), static_cast<long>(at.x), static_cast<long>(at.y), static_cast<long>(r.right - r.left),
                  static_cast<long>(r.bottom - r.top),
                  static_cast<unsigned long>(style & ~static_cast<LONG_PTR>(WS_VISIBLE | WS_DISABLED)) & 0xfffffUL,
                  (style & WS_VISIBLE) != 0 ? "shown" : "hidden", (style & WS_DISABLED) != 0 ? " disabled" : "");
    std::string line = head;
    if (cls == "Button") line += " check " + std::to_string(::SendMessage(c, BM_GETCHECK, 0, 0));
    if (cls == kTrackbarClass)
      line += " range " + std::to_string(::SendMessage(c, TBM_GETRANGEMIN, 0, 0)) + ".." +
              std::to_string(::SendMessage(c, TBM_GETRANGEMAX, 0, 0)) + " at " +
              std::to_string(::SendMessage(c, TBM_GETPOS, 0, 0));
    if (cls == "ScrollBar") {
      int lo = 0, hi = 0;
      ::GetScrollRange(c, SB_CTL, &lo, &hi);
      line += " range " + std::to_string(lo) + ".." + std::to_string(hi) + " at " +
              std::to_string(::GetScrollPos(c, SB_CTL));
    }
    if (cls == "ComboBox")
      line += " entries " + std::to_string(::SendMessage(c, CB_GETCOUNT, 0, 0)) + " chosen " +
              std::to_string(::SendMessage(c, CB_GETCURSEL, 0, 0));
    if (cls == "ListBox")
      line += " entries " + std::to_string(::SendMessage(c, LB_GETCOUNT, 0, 0)) + " chosen " +
              std::to_string(::SendMessage(c, LB_GETCURSEL, 0, 0));
    line += " \"" + TextOf(c) + "\"";
    out.push_back(line);
    List(window, c, depth + 1, out);
  }
}

}  // namespace detail

// One line per control of `window`, in the order of its children, a
// child's own children indented below it.
inline std::vector<std::string> ControlLines(HWND window) {
  std::vector<std::string> out;
  detail::List(window, window, 0, out);
  return out;
}

inline void ExpectRecordedLines(const std::vector<std::string>& lines, const std::string& folder,
                                const std::string& listing) {
  // Named apart from the picture of the same window, which counts its own.
  const std::string name = recordedpicture::RecordedPictureFile("controls " + listing);
  std::string seen;
  for (const std::string& l : lines) seen += l + "\n";
  const std::string path = RX_SOURCE_DIR + "/" + folder + "/data/" + name + ".txt";
  const char* record = std::getenv("RX_RECORD_PICTURES");
  const bool rewrite = record != nullptr && std::string(record) == "1";
  if (rewrite || !std::filesystem::exists(path)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << seen;
    if (!rewrite) ADD_FAILURE() << "no recorded controls " << path << " (written now: read it before committing)";
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream recorded;
  recorded << in.rdbuf();
  if (recorded.str() == seen) return;
  std::vector<std::string> was;
  for (std::string l; std::getline(recorded, l);) was.push_back(l);
  std::string differ;
  int shown = 0;
  for (size_t i = 0; i < std::max(was.size(), lines.size()) && shown < 8; ++i) {
    const std::string a = i < was.size() ? was[i] : "(none)", b = i < lines.size() ? lines[i] : "(none)";
    if (a == b) continue;
    differ += "\n  line " + std::to_string(i + 1) + " recorded: " + a + "\n  line " + std::to_string(i + 1) +
              " seen:     " + b;
    ++shown;
  }
  const char* dir = std::getenv("RX_UI_SNAPSHOT_DIR");
  const std::string kept =
      (dir != nullptr ? std::string(dir) : std::filesystem::temp_directory_path().string()) + "/" + name + "-seen.txt";
  std::ofstream(kept, std::ios::binary) << seen;
  ADD_FAILURE() << name << ": the controls differ from the recorded listing (seen: " << kept << ")" << differ;
}

// `folder` the tests' folder of the source tree ("effectui/tests").
inline void ExpectRecordedControls(HWND window, const std::string& folder, const std::string& name) {
  ASSERT_TRUE(::IsWindow(window)) << name;
  ExpectRecordedLines(ControlLines(window), folder, name);
}

}  // namespace rx::recordedcontrols
