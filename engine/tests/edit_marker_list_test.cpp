// Deleting markers with their index ranges, span deletes through the kind,
// type and name filters, and duplicates merged after a marker was added.
#include "engine/edit/marker_list.h"

#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_markers.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// The project whose change notifications are counted (hooks stay for the
// program run, so they read only these).
ProjektInfo* g_watched = nullptr;
// Shared by the whole program run, so a test that counts with it sets it to zero first.
int g_notified = 0;

// The helpers append entries straight to a project's lists and do no sorting, merging or numbering
// themselves. A test can therefore set up orders and duplicates and then see what the function
// under test makes of them.
class MarkerList : public projecttest::ProjectTest {
 protected:
  // The marker gets no length, as position and end are the same. `list` picks both the list and
  // its counter, which must go to ListAddTail as a pair or the count checks would be reading the
  // wrong list.
  MarkerListEntry* Add(ProjektInfo* p, int64_t at, uint32_t type, const char* name, uint32_t flags = 0,
                       uint32_t state = 0, int list = 0) {
    MarkerListEntry* m = CreateMarkerListEntry();
    m->ml_Position = m->ml_End = at;
    m->ml_TypeBits = type;
    m->ml_Flags = flags;
    m->ml_State = state;
    SetMarkerName(m, name);
    ListAddTail(&p->pi_Markers[list], &m->node, &p->pi_MarkerCount[list], kListIndexLists);
    return m;
  }
  // Every range covers 0 to 10, because these tests tell ranges apart by name only.
  MarkerListEntry* AddRange(ProjektInfo* p, const char* name) {
    MarkerListEntry* r = CreateMarkerListEntry();
    r->ml_Kind = kEntryRange;
    r->ml_Position = 0;
    r->ml_End = 10;
    SetMarkerName(r, name);
    ListAddTail(&p->pi_Ranges, &r->node, &p->pi_RangeCount, kListIndexLists);
    return r;
  }
  // Returns the names in list order, so a comparison checks the order as well as which markers are
  // left.
  static std::vector<std::string> Names(ProjektInfo* p, int list = 0) {
    std::vector<std::string> out;
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]); m; m = ListNextAs(m)) out.push_back(m->ml_Name);
    return out;
  }
  static std::vector<std::string> RangeNames(ProjektInfo* p) {
    std::vector<std::string> out;
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Ranges); m; m = ListNextAs(m)) out.push_back(m->ml_Name);
    return out;
  }
};

TEST_F(MarkerList, DeleteMarkerTakesItsIndexRangeAlong) {
  ProjektInfo* p = Wave("d", 1000);
  ASSERT_NE(p, nullptr);
  // The paired flag, the number 7 and the range name "F7" belong together: deleting this marker
  // takes away the range named "F" plus its number.
  MarkerListEntry* paired = Add(p, 10, 0, "seven", kMarkerFlagPairedRange);
  paired->ml_Number = 7;
  MarkerListEntry* plain = Add(p, 20, 0, "eight");
  plain->ml_Number = 8;
  AddRange(p, "F7");
  MarkerListEntry* f8 = AddRange(p, "F8");
  p->pi_CurrentMarker = paired;
  // The current range is set to F8, which survives the first delete. The null expected below thus
  // shows that the selection is cleared even when it points to a range that stays.
  p->pi_CurrentRangeEntry = f8;

  DeleteMarker(p, paired, 0);
  EXPECT_EQ(Names(p), (std::vector<std::string>{"eight"}));
  EXPECT_EQ(RangeNames(p), (std::vector<std::string>{"F8"}));
  EXPECT_EQ(p->pi_CurrentMarker, nullptr);
  EXPECT_EQ(p->pi_CurrentRangeEntry, nullptr);
  EXPECT_EQ(p->pi_RangeCount, 1);

  // Without the paired bit the range of its number stays.
  DeleteMarker(p, plain, 0);
  EXPECT_TRUE(Names(p).empty());
  EXPECT_EQ(p->pi_MarkerCount[0], 0);
  EXPECT_EQ(RangeNames(p), (std::vector<std::string>{"F8"}));
  // A null marker is accepted, and the call has no result to check. The marker after it goes into
  // list 1, so that delete has to lower the second counter.
  DeleteMarker(p, nullptr, 0);
  Add(p, 5, 0, "beat", 0, 0, 1);
  DeleteMarker(p, ListFirstAs<MarkerListEntry>(&p->pi_Markers[1]), 1);
  EXPECT_EQ(p->pi_MarkerCount[1], 0);
}

TEST_F(MarkerList, SpanDeleteFilters) {
  // `left` holds the names that survive, in list order. The four numbers are, in order, the type
  // mask, the types to spare, the flags to spare and the kinds to spare.
  struct Case {
    const char* what;
    int64_t start, end;
    const char* name;
    uint32_t mask, excludedTypes, excludedFlags, kinds;
    std::vector<std::string> left;
  };
  // The project: plain markers, one of a kind of its own, the CD kinds.
  const std::vector<Case> cases = {
      {"mask 0 keeps every CD marker", 0, 1000, nullptr, 0, 0, 0, 0, {"track", "sub", "pause"}},
      {"mask -1 with the track-start kind kept", 0, 1000, nullptr, 0xFFFFFFFF, 0, 0, kMarkerKindCdTrack,
       {"cd", "track"}},
      {"the span end is inside, a sample later is not", 0, 300, nullptr, 0xFFFFFFFF, 0, 0, 0,
       {"b301", "own", "cd", "track", "sub", "pause"}},
      {"name filter is a part of the name", 0, 1000, "30", 0xFFFFFFFF, 0, 0, 0,
       {"a", "own", "cd", "track", "sub", "pause"}},
      {"a shared type bit", 0, 1000, nullptr, kMarkerCdPause | kMarkerCdSubIndex, 0, 0, 0,
       {"a", "b300", "b301", "own", "cd", "track"}},
      {"excluded types", 0, 1000, nullptr, 0xFFFFFFFF, kMarkerCdTrackStart | kMarkerCdOther, 0, 0,
       {"cd", "track"}},
      {"excluded flags", 0, 1000, nullptr, 0, 0, kMarkerFlagOwnKind, 0, {"own", "track", "sub", "pause"}},
      {"excluded type bit 0: plain markers need a flag of their own", 0, 1000, nullptr, 0, 1, 0, 0,
       {"a", "b300", "track", "sub", "pause"}},
      {"kind filters for plain, own, sub-index and pause", 0, 1000, nullptr, 0xFFFFFFFF, 0, 0,
       kMarkerKindPlain | kMarkerKindOwn | kMarkerKindSubIndex | kMarkerKindPause,
       {"a", "b300", "b301", "own", "sub", "pause"}},
  };
  // Each case starts from the same eight markers in a new project. With the span 0 to 300 and a
  // full mask, for example, "a" at 100 and "b300" at 300 go, while "b301" and everything behind it
  // stay.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = Wave("s", 1000);
    ASSERT_NE(p, nullptr);
    Add(p, 100, 0, "a");
    Add(p, 300, 0, "b300");
    // This one differs from "b300" in two ways: it lies one sample past the end of the short span,
    // and it has a type bit. With type bit 0 excluded and mask 0 it is deleted, while "a" and
    // "b300", whose type is 0, stay.
    Add(p, 301, 0x8000, "b301");
    Add(p, 400, 0, "own", kMarkerFlagOwnKind);
    // Mask 0 does not protect this marker as it does the track, sub-index and pause markers.
    // Sparing kMarkerKindCdTrack, however, keeps it together with "track".
    Add(p, 500, kMarkerCdOther, "cd");
    Add(p, 600, kMarkerCdTrackStart, "track");
    Add(p, 700, kMarkerCdSubIndex, "sub");
    Add(p, 800, kMarkerCdPause, "pause");
    // The result is not the number of deleted markers: it is 0 here although each case removes at
    // least two.
    EXPECT_EQ(DeleteMarkersInRange(p, c.start, c.end, c.name, c.mask, false, c.excludedTypes, c.excludedFlags,
                                   c.kinds),
              0);
    EXPECT_EQ(Names(p), c.left);
    EXPECT_EQ(p->pi_MarkerCount[0], static_cast<int32_t>(c.left.size()));
    CloseProjekt(p, 0);
  }
}

TEST_F(MarkerList, SpanDeleteRenumbersCdTracksAndCountsArrangementChanges) {
  ProjektInfo* a = Arrangement("A.VIP", 1);
  ASSERT_NE(a, nullptr);
  // The tracks are added out of order. Deleting 400 to 600 removes "t2", and the remaining two
  // must come out sorted by position and numbered 1 and 2 without a gap.
  Add(a, 900, kMarkerCdTrackStart, "t3");
  Add(a, 100, kMarkerCdTrackStart, "t1");
  Add(a, 500, kMarkerCdTrackStart, "t2");
  Add(a, 50, 0, "beat", 0, 0, 1);
  // Three track markers in list 0 and the beat in list 1 make the four changes expected below.
  const int32_t before = a->pi_ChangeCount;
  g_watched = a;
  g_notified = 0;
  // The lambda captures nothing and works through the globals. The null test matters once
  // g_watched is reset, since a null project would otherwise compare equal and be counted.
  AddMarkersChangedHook([](ProjektInfo* p) { g_notified += p == g_watched && p != nullptr; });
  DeleteMarkersInRange(a, 400, 600, nullptr, kMarkerCdTrackStart, false, 0, 0, 0);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"t1", "t3"}));
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&a->pi_Markers[0])->ml_Number, 1);
  EXPECT_EQ(ListLastAs<MarkerListEntry>(&a->pi_Markers[0])->ml_Number, 2);
  EXPECT_EQ(Names(a, 1), (std::vector<std::string>{"beat"}));
  EXPECT_EQ(a->pi_ChangeCount, before + 4);  // every entry visited, kept or not
  // The listeners hear of the whole delete once, not once per entry.
  EXPECT_EQ(g_notified, 1);
  // The hook stays registered, so this stops it from counting for later tests.
  g_watched = nullptr;
}

TEST_F(MarkerList, MergeDuplicates) {
  // `newGoes` tells which of the two is removed in a merge: true keeps the old marker, false the
  // added one. It is also false when nothing merges.
  struct Case {
    const char* what;
    uint32_t oldType, oldFlags, oldState;
    const char* oldName;
    int64_t newAt;
    uint32_t newType, newState;
    const char* newName;
    int merged;
    bool newGoes;
    std::vector<std::string> left;
  };
  // Both the position and the kind normally have to match: 500 against 501 is enough to keep two
  // markers apart. The cue row merges although the type bits differ (0x8000 and 0x200), and there
  // the older marker is the one removed.
  const std::vector<Case> cases = {
      {"an unnamed one of the kind takes the new name", 0, 0, 0, "", 500, 0, 0, "Chorus", 1, true, {"Chorus"}},
      {"same names", 0x200, 0, 0, "T", 500, 0x200, 0, "T", 1, true, {"T"}},
      {"other names stay", 0, 0, 0, "A", 500, 0, 0, "B", 0, false, {"A", "B"}},
      {"other kinds stay", 0x200, 0, 0, "", 500, 0, 0, "B", 0, false, {"", "B"}},
      {"another position", 0, 0, 0, "", 501, 0, 0, "B", 0, false, {"", "B"}},
      {"a file's marker gives way to the user's of that name", 0x8000, 0, kMarkerStateFromCue, "Cue", 500, 0x200,
       0, "Cue", 1, false, {"Cue"}},
      {"numbered cue points of one file", 0, 0, kMarkerStateFromCue, "3", 500, 0, kMarkerStateFromCue, "4", 1,
       true, {"3"}},
      {"numbers not both from a file", 0, 0, 0, "3", 500, 0, kMarkerStateFromCue, "4", 0, false, {"3", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = Wave("m", 1000);
    ASSERT_NE(p, nullptr);
    MarkerListEntry* old = Add(p, 500, c.oldType, c.oldName, c.oldFlags, c.oldState);
    MarkerListEntry* added = Add(p, c.newAt, c.newType, c.newName, 0, c.newState);
    MarkerListEntry* survivor = nullptr;
    EXPECT_EQ(MergeDuplicateMarker(p, added, 0, &survivor), c.merged);
    EXPECT_EQ(Names(p), c.left);
    // The survivor is filled in even when nothing was merged, and is then the added marker.
    EXPECT_EQ(survivor, c.newGoes ? old : added);
    CloseProjekt(p, 0);
  }
  // A marker added by name where one of its kind stands unnamed: that one is
  // named and returned.
  ProjektInfo* p = Wave("n", 1000);
  MarkerListEntry* unnamed = Add(p, 500, 0, "");
  // The returned pointer can be an entry that already existed, so a caller must not take it for a
  // new one.
  EXPECT_EQ(AddNamedMarker(p, "Chorus", 500), unnamed);
  EXPECT_EQ(Names(p), (std::vector<std::string>{"Chorus"}));
}

TEST_F(MarkerList, AllDigitsAndCdOrder) {
  // An empty or null text does not count as all digits, and neither a sign nor a leading space is
  // accepted.
  for (const auto& [text, digits] : std::vector<std::pair<const char*, bool>>{
           {"0123456789", true}, {"", false}, {nullptr, false}, {"12a", false}, {" 1", false}, {"-1", false}}) {
    EXPECT_EQ(IsAllDigits(text), digits) << (text ? text : "null");
  }
  ProjektInfo* p = Wave("c", 1000);
  // Positions 300, 100, 300, 200 must become 100, 200, 300, 300, with "b" still ahead of "c" at
  // the shared position. "a" gets number 1 although "x" stands before it, because plain markers
  // use up no track number.
  Add(p, 300, kMarkerCdTrackStart, "b");
  Add(p, 100, 0, "x");
  Add(p, 300, 0, "c");
  Add(p, 200, kMarkerCdTrackStart, "a");
  SortMarkersAndNumberCdTracks(p);
  EXPECT_EQ(Names(p), (std::vector<std::string>{"x", "a", "b", "c"}));
  EXPECT_EQ(ListNextAs(ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]))->ml_Number, 1);
  EXPECT_EQ(p->pi_MarkerCount[0], 4);
}

}  // namespace
}  // namespace rx
