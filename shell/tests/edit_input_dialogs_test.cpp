// The name, number and time input dialogs driven offscreen: what they show
// (title, hidden shift button, the optional box), what OK returns within
// the field limits, and the shift of a marker one second earlier.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/project/project_shell.h"
#include "engine/tests/edit_test_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/editdialogs/input_dialogs.h"
#include "shell/view/markers.h"

namespace rx {
namespace {

class InputDialogsTest : public edittest::EditTest {
 protected:
  // Runs the dialog with `act` answering it; the DoModal result.
  static INT_PTR Run(CDialog& dialog, std::function<void(HWND)> act) {
    ui::testing::ModalGuard guard(
        [&](HWND h) {
          act(h);
          if (IsWindow(h) && ui::win::IsInModalLoop(h)) SendMessage(h, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    return dialog.DoModal();
  }
};

TEST_F(InputDialogsTest, TheMarkerNameDialogShowsItsBoxOnlyWhenAsked) {
  struct Case {
    int check;
    bool boxShown;
  } cases[] = {{-1, false}, {0, true}, {1, true}};
  for (const Case& c : cases) {
    CCursorName d("Marker 3", 0);
    d.check = c.check;
    d.shiftTotal = 500;
    bool shown = true, shiftShown = true;
    std::string name;
    EXPECT_EQ(Run(d,
                  [&](HWND h) {
                    shown = IsWindowVisible(GetDlgItem(h, 125)) != FALSE;
                    shiftShown = IsWindowVisible(GetDlgItem(h, 4724)) != FALSE;
                    name = GetDlgItemString(h, 101);
                    if (c.check != -1) {
                      CheckDlgButton(h, 125, c.check ? BST_UNCHECKED : BST_CHECKED);
                      SendMessage(h, WM_COMMAND, MAKEWPARAM(125, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, 125)));
                    }
                    SetDlgItemText(h, 101, "Verse");
                    SendMessage(h, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(shown, c.boxShown) << c.check;
    EXPECT_FALSE(shiftShown);
    EXPECT_EQ(name, "Marker 3");
    EXPECT_EQ(d.name, "Verse");
    if (c.check != -1) {
      EXPECT_EQ(d.check, c.check ? 0 : 1);
      EXPECT_EQ(d.shiftTotal, 0);  // ticking the box clears the shift
    } else {
      EXPECT_EQ(d.check, -1);
      EXPECT_EQ(d.shiftTotal, 500);
    }
  }
}

// Each name dialog opens showing what it was given: the title of a
// non-zero title string (107 "The file" here), the range name or its
// default "Field", at most 29 characters of it, and the number and name.
TEST_F(InputDialogsTest, EachNameDialogOpensWithItsTitleAndWhatItWasGiven) {
  CRangeName byDefault;
  CRangeName longName;
  longName.name = std::string(40, 'r');
  CCursorName titled("Marker 3", 107);
  CMarkerNumberName numbered(107);
  numbered.number = 12;
  numbered.name = "Intro";
  struct Case {
    const char* what;
    CDialog* dialog;
    const char* title;  // null: any
    std::vector<std::pair<int, std::string>> fields;
  };
  const Case cases[] = {
      {"range name by default", &byDefault, nullptr, {{101, "Field"}}},
      {"a long range name", &longName, nullptr, {{101, std::string(29, 'r')}}},
      {"marker name with a title", &titled, "The file", {{101, "Marker 3"}}},
      {"number and name with a title", &numbered, "The file", {{305, "12"}, {252, "Intro"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string title;
    std::vector<std::pair<int, std::string>> shown;
    (void)Run(*c.dialog, [&](HWND h) {
      char text[128] = {};
      ::GetWindowText(h, text, sizeof text);
      title = text;
      for (const auto& [id, want] : c.fields) shown.emplace_back(id, GetDlgItemString(h, id));
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    if (c.title != nullptr) {
      EXPECT_EQ(title, c.title);
    }
    EXPECT_EQ(shown, c.fields);
  }
}

// The marker list opens with the prefix it kept from its last use, the
// running number and the automatic name made of both; a committed entry
// becomes a marker of that name, and the next entry counts on.
TEST_F(InputDialogsTest, TheMarkerListOpensWithTheKeptPrefixAndNamesEachMarkerByIt) {
  ProjektInfo* p = Ramp("listnames", 10 * 44100);
  const std::string kept = MarkerListPrefix();
  MarkerListPrefix() = "Verse ";
  CMarkerListInput list(p, 0, nullptr);
  std::vector<std::string> opened, next;
  (void)Run(list, [&](HWND h) {
    ui::testing::Pump();
    opened = {GetDlgItemString(h, 288), GetDlgItemString(h, 305), GetDlgItemString(h, 252)};
    SetDlgItemText(h, 302, "00:00:02.000");
    SetFocus(GetDlgItem(h, 252));
    ui::testing::Key(VK_RETURN);
    ui::testing::Pump();
    next = {GetDlgItemString(h, 288), GetDlgItemString(h, 305), GetDlgItemString(h, 252)};
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  MarkerListPrefix() = kept;
  EXPECT_EQ(opened, (std::vector<std::string>{"Verse ", "1", "Verse 01"}));
  EXPECT_EQ(next, (std::vector<std::string>{"Verse ", "2", "Verse 02"}));
  std::vector<std::string> names;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m != nullptr; m = ListNextAs(m))
    names.emplace_back(m->ml_Name != nullptr ? m->ml_Name : "");
  EXPECT_EQ(names, std::vector<std::string>{"Verse 01"});
}

// The suggested name is taken whole by the first key typed, from either
// end of the name's lengths: one letter, a long one, none.
TEST_F(InputDialogsTest, TheFirstKeyTypedReplacesTheWholeSuggestedName) {
  for (const std::string& suggested : {std::string("M"), std::string("Marker 3"), std::string(120, 'x'), std::string()}) {
    SCOPED_TRACE(suggested.substr(0, 12));
    CCursorName d(suggested.c_str(), 0);
    DWORD from = 99, to = 99;
    EXPECT_EQ(Run(d,
                  [&](HWND h) {
                    ui::testing::Pump();
                    (void)SendDlgItemMessage(h, 101, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                                             reinterpret_cast<LPARAM>(&to));
                    ui::testing::Key('V');
                    ui::testing::Pump();
                    SendMessage(h, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, suggested.size()) << "all of the name selected";
    EXPECT_EQ(d.name, "v") << "the key's letter in place of the name";
  }
}

TEST_F(InputDialogsTest, TheNumberIsHeldToOneToOneHundredThousand) {
  struct Case {
    const char* typed;
    int number;
  } cases[] = {{"0", 1},          {"42", 42},          {"200000", 100000}, {"-5", 1},
               // The ends of the range, one beyond each, a text that is no
               // number (the number shown stays), an empty field and a long text.
               {"1", 1},          {"100000", 100000},  {"100001", 100000}, {"bar", 7},
               {"", 7},           {"1234567890123456789", 100000},         {"99999.6", 100000}};
  for (const Case& c : cases) {
    CMarkerNumberName d(0);
    d.number = 7;
    d.name = "Intro";
    std::string shown;
    EXPECT_EQ(Run(d,
                  [&](HWND h) {
                    shown = GetDlgItemString(h, 305);
                    SetDlgItemText(h, 305, c.typed);
                    SendMessage(h, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(shown, "7");
    EXPECT_EQ(d.number, c.number) << c.typed;
    EXPECT_EQ(d.name, "Intro");
  }
}

TEST_F(InputDialogsTest, TheTimeInputShowsAndReturnsAPosition) {
  ProjektInfo* p = Ramp("uti", 10 * 44100);
  CUniTimeInput d(p, 44100, "Insert at:", 0);
  std::string label, shown;
  EXPECT_EQ(Run(d,
                [&](HWND h) {
                  label = GetDlgItemString(h, 288);
                  shown = GetDlgItemString(h, 302);
                  SetDlgItemText(h, 302, "00:00:02.500");
                  SendMessage(h, WM_COMMAND, IDOK, 0);
                }),
            IDOK);
  EXPECT_EQ(label, "Insert at:");
  EXPECT_EQ(shown, "00:00:01.000");
  EXPECT_EQ(d.position, 2 * 44100 + 22050);
  // Cancel keeps the position it was given.
  CUniTimeInput kept(p, 1000, nullptr, 0);
  EXPECT_EQ(Run(kept, [](HWND h) { SendMessage(h, WM_COMMAND, IDCANCEL, 0); }), IDCANCEL);
  EXPECT_EQ(kept.position, 1000);
}

// The time field counts in the project's own rate: the same frame shows
// another time, and the same typed time gives another frame, at 48 and
// 22.05 kHz than at 44.1 kHz.
TEST_F(InputDialogsTest, TheTimeInputCountsInTheProjectsRate) {
  struct Case {
    int rate;
    int64_t position;
    const char* shown;
    int64_t typed;  // the frame of "00:00:02.500"
  };
  const Case cases[] = {
      {44100, 44100, "00:00:01.000", 110250},
      {48000, 48000, "00:00:01.000", 120000},
      {48000, 44100, "00:00:00.918", 120000},
      {22050, 44100, "00:00:02.000", 55125},
  };
  ProjektInfo* p = Ramp("utirate", 10 * 48000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    p->pi_Rate = c.rate;
    CUniTimeInput d(p, c.position, "At:", 0);
    std::string shown;
    EXPECT_EQ(Run(d,
                  [&](HWND h) {
                    shown = GetDlgItemString(h, 302);
                    SetDlgItemText(h, 302, "00:00:02.500");
                    SendMessage(h, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(d.position, c.typed);
  }
}

// The marker list's time field counts in the project's rate as well: a
// typed time puts the marker on that time's frame.
TEST_F(InputDialogsTest, TheMarkerListPutsATypedTimeOnTheFrameOfTheProjectsRate) {
  const struct {
    int rate;
    int64_t frame;  // of "00:00:02.000"
  } cases[] = {{44100, 88200}, {48000, 96000}, {22050, 44100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ProjektInfo* p = Ramp(("listrate" + std::to_string(c.rate)).c_str(), 10 * 48000);
    p->pi_Rate = c.rate;
    CMarkerListInput list(p, 0, nullptr);
    (void)Run(list, [&](HWND h) {
      ui::testing::Pump();
      SetDlgItemText(h, 302, "00:00:02.000");
      SetFocus(GetDlgItem(h, 252));
      ui::testing::Key(VK_RETURN);
      ui::testing::Pump();
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    std::vector<int64_t> positions;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m != nullptr; m = ListNextAs(m))
      positions.push_back(m->ml_Position);
    EXPECT_EQ(positions, std::vector<int64_t>{c.frame});
  }
}

// Where the caret is when each dialog opens: the field the user types into
// first, its whole text selected where a suggestion stands in it.
TEST_F(InputDialogsTest, EachDialogOpensWithTheFocusInItsFirstField) {
  ProjektInfo* p = Ramp("focus", 10 * 44100);
  CRangeName range;
  CCursorName cursor("Marker 3", 0);
  CMarkerNumberName number(0);
  number.name = "Intro";
  CUniTimeInput time(p, 44100, "At:", 0);
  CMarkerListInput list(p, 0, nullptr);
  struct Case {
    const char* dialog;
    CDialog* run;
    int focus;
    bool wholeSelected;
  } cases[] = {{"range name", &range, 101, false},
               {"marker name", &cursor, 101, true},
               {"number and name", &number, 252, true},
               {"time", &time, 302, false},
               {"marker list", &list, 302, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    int focused = 0;
    DWORD from = 99, to = 99;
    size_t length = 0;
    (void)Run(*c.run, [&](HWND h) {
      ui::testing::Pump();
      focused = GetDlgCtrlID(GetFocus());
      length = GetDlgItemString(h, c.focus).size();
      (void)SendDlgItemMessage(h, c.focus, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(focused, c.focus);
    if (c.wholeSelected) {
      EXPECT_GT(length, 0u);
      EXPECT_EQ(from, 0u);
      EXPECT_EQ(to, length);
    }
  }
}

// Enter in the name field commits the entry and hands the caret back to
// the time field, its text selected for the next marker's time; a time past
// a wave project's end does the same with the end shown.
TEST_F(InputDialogsTest, EachMarkerListCommitPutsTheCaretBackInTheTimeField) {
  ProjektInfo* p = Ramp("listfocus", 10 * 44100);
  CMarkerListInput list(p, 0, nullptr);
  struct Step {
    const char* typed;
    const char* shown;  // the time field after the commit
  } steps[] = {{"00:00:02.000", "00:00:00.000"}, {"00:01:30.000", "00:00:10.000"}};
  struct Seen {
    int focused = 0;
    std::string text;
    DWORD from = 99, to = 99;
  };
  std::vector<Seen> seen;
  (void)Run(list, [&](HWND h) {
    ui::testing::Pump();
    for (const Step& s : steps) {
      SetDlgItemText(h, 302, s.typed);
      SetFocus(GetDlgItem(h, 252));
      ui::testing::Key(VK_RETURN);
      ui::testing::Pump();
      Seen now;
      now.focused = GetDlgCtrlID(GetFocus());
      now.text = GetDlgItemString(h, 302);
      (void)SendDlgItemMessage(h, 302, EM_GETSEL, reinterpret_cast<WPARAM>(&now.from),
                               reinterpret_cast<LPARAM>(&now.to));
      seen.push_back(now);
    }
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(steps[i].typed);
    EXPECT_EQ(seen[i].focused, 302);
    EXPECT_EQ(seen[i].text, steps[i].shown);
    EXPECT_EQ(seen[i].from, 0u);
    EXPECT_EQ(seen[i].to, seen[i].text.size());
  }
}

// The prefix the marker list keeps for its next use holds at most 63
// characters, whether the automatic name takes it as it is typed or OK
// stores it.
TEST_F(InputDialogsTest, TheMarkerListKeepsAtMost63CharactersOfThePrefix) {
  ProjektInfo* p = Ramp("listprefix", 10 * 44100);
  const std::string kept = MarkerListPrefix();
  struct Case {
    size_t typed, stored;
    bool automatic;  // else the automatic name is off and OK stores it
  };
  const Case cases[] = {{62, 62, false}, {63, 63, false}, {64, 63, false}, {70, 63, false},
                        {63, 63, true},  {64, 63, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << (c.automatic ? " automatic" : " at OK"));
    MarkerListPrefix() = "";
    std::string typed;
    for (size_t i = 0; i < c.typed; ++i) typed += static_cast<char>('a' + i % 26);
    CMarkerListInput list(p, 0, nullptr);
    std::string stored, name;
    (void)Run(list, [&](HWND h) {
      ::CheckDlgButton(h, 637, c.automatic ? BST_CHECKED : BST_UNCHECKED);
      SendMessage(h, WM_COMMAND, MAKEWPARAM(637, BN_CLICKED), 0);
      SetDlgItemText(h, 288, typed.c_str());
      if (c.automatic) {
        stored = MarkerListPrefix();
        name = GetDlgItemString(h, 252);
        SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      } else {
        SetFocus(GetDlgItem(h, IDOK));
        SendMessage(h, WM_COMMAND, IDOK, 0);
        stored = MarkerListPrefix();
      }
    });
    EXPECT_EQ(stored, typed.substr(0, c.stored));
    if (c.automatic) {
      EXPECT_EQ(name.rfind(typed.substr(0, c.stored), 0), 0u) << name;
    }
  }
  MarkerListPrefix() = kept;
}

TEST_F(InputDialogsTest, AShiftMovesTheMarkerASecondEarlierAndNeverBeforeTheStart) {
  ProjektInfo* p = Ramp("shift", 10 * 44100);
  MarkerListEntry* early = SetMarker(p, 1, 22050);
  MarkerListEntry* late = SetMarker(p, 2, 3 * 44100);
  ASSERT_NE(early, nullptr);
  ASSERT_NE(late, nullptr);
  late->ml_End = 4 * 44100;  // a marked region keeps its length
  // Each shift draws the window's lanes again (flag 1) once.
  const auto kept = GetShellHooks().refreshWindow;
  std::vector<std::pair<ProjektInfo*, int>> refreshed;
  GetShellHooks().refreshWindow = [&](ProjektInfo* q, int flags) { refreshed.emplace_back(q, flags); };
  int64_t total = 0;
  ShiftMarkerEarlier(p, late, &total);
  EXPECT_EQ(late->ml_Position, 2 * 44100);
  EXPECT_EQ(late->ml_End, 3 * 44100);
  ShiftMarkerEarlier(p, early, &total);
  GetShellHooks().refreshWindow = kept;
  EXPECT_EQ(early->ml_Position, 0);
  EXPECT_EQ(total, 2 * 44100);
  EXPECT_EQ(refreshed, (std::vector<std::pair<ProjektInfo*, int>>{{p, 1}, {p, 1}}));
  // The list stays in position order.
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]), early);
}

}  // namespace
}  // namespace rx
