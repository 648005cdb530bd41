// The object section of the effect section window through its controls on
// a stand-in page: the resample strip's factors, fader, on/off and menu
// items; Cancel after the user changed an object's effects, gain and
// speed and moved it; stepping to the next and previous object; the blink
// of the description; the slide in and out.
#include "effectui/rack/object_section_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/resample/resample_effect.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/services/project_chains.h"
#include "effects/tempo/tempo_container.h"
#include "engine/core/pools.h"
#include "engine/output/play_range.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/refill_hold_util.h"
#include "guikit/controls/menu.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "section_page_fixture.h"

namespace rx {
namespace {

using sectiontest::SectionPageTest;
using C = ObjectSectionControls;

class ObjectSection : public SectionPageTest {
 protected:
  void SetUp() override {
    SectionPageTest::SetUp();
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
    vip_ = Arrangement("song.VIP", 1, 44100, 200000);
    ASSERT_NE(vip_, nullptr);
    wave_ = Wave("src.rap", 100000);
    ASSERT_NE(wave_, nullptr);
    track_ = ListFirstAs<SampleInfo>(&vip_->pi_Samples);
    first_ = projecttest::PlaceObject(track_, wave_, 1000, 20000);
    second_ = projecttest::PlaceObject(track_, wave_, 30000, 50000, 2000);
    ASSERT_TRUE(first_ && second_);
    C::Hooks h;
    h.backup = [this] { return static_cast<const PlayListEntry*>(backup_); };
    h.bindObject = [this](ProjektInfo*, PlayListEntry* o) {
      calls_.push_back("bind " + std::to_string(o->ple_StartZeit));
      controls_.SetScope(vip_, o);
    };
    h.refreshProjectWindow = [this](ProjektInfo*, int mode) { calls_.push_back("refresh " + std::to_string(mode)); };
    h.centreSection = [this](ProjektInfo*, int64_t at, int a, int b) {
      calls_.push_back("centre " + std::to_string(at) + " " + std::to_string(a) + std::to_string(b));
    };
    h.visibleSection = [this](ProjektInfo*, int64_t* s, int64_t* e) {
      *s = visible_[0], *e = visible_[1];
      return true;
    };
    h.drawEditorMark = [this](ProjektInfo*, PlayListEntry*, int state) { marks_.push_back(state); };
    h.help = [this](int topic) { calls_.push_back("help " + std::to_string(topic)); };
    h.playing = [this] { return playing_; };
    h.nowMs = [this] { return clock_; };
    h.setMenuKind = [this](int kind) { calls_.push_back("kind " + std::to_string(kind)); };
    controls_.SetHooks(h);
  }
  void TearDown() override {
    if (backup_) FreePlayListEntry(backup_, 0);
    backup_ = nullptr;
    SectionPageTest::TearDown();
  }
  C* Make(PlayListEntry* object) {
    Page()->object = &controls_;
    controls_.Create(Page(), "objectfxsection", &off_, &on_, &hi_, nullptr);
    controls_.SetScope(vip_, object);
    return &controls_;
  }
  // What the page does when it binds an object: the backup record, then
  // the edit copies of the object's chains.
  void Bind(PlayListEntry* o) {
    backup_ = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    ASSERT_NE(backup_, nullptr);
    ASSERT_EQ(CopyObjectProperties(vip_, backup_, o, 0x204000), 1);
    int32_t n = 0;
    CAudioEffect** chains = effects::GetObjectAudioFXChains(o, &n);
    ASSERT_TRUE(effects::BeginChainEditCopies(chains, n, true));
  }

  ProjektInfo *vip_ = nullptr, *wave_ = nullptr;
  SampleInfo* track_ = nullptr;
  PlayListEntry *first_ = nullptr, *second_ = nullptr, *backup_ = nullptr;
  C controls_;
  std::vector<std::string> calls_;
  std::vector<int> marks_;
  int64_t visible_[2] = {0, 200000};
  bool playing_ = false;
  uint32_t clock_ = 10000;
};

TEST_F(ObjectSection, FactorsAreClampedStoredAsTheirInverseAndShown) {
  C* c = Make(first_);
  struct Row {
    double set;
    double stored;  // the factor the object then has
    const char* shown;
    int fader;
    int on;
  };
  const Row rows[] = {
      {1.0, 1.0, "None", 120, 0},
      // -39.86 semitones: 0.14 above -40, a seventh of the fader's half.
      {0.05, 0.1, "0.100", 136, 1},
      {12.0, 10.0, "10.000", 103, 1},
      // 1.47 semitones: 0.53 below +2.
      {1.0884354, 1.0884354, "48  kHz   / 44.1", 56, 1},
      {1.25, 1.25, "1.250", 103, 1},
      {2.0, 2.0, "44. 1 kHz / 22", 120, 1},
      {0.9, 0.9, "90%", 141, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.set);
    SetObjectResampleFactor(vip_, first_, r.set);
    c->UpdateResampleDisplay(true);
    EXPECT_NEAR(ObjectResampleFactor(first_), r.stored, 1e-5);
    EXPECT_NEAR(first_->ple_Stretch, 1.0 / r.stored, 1e-6);
    EXPECT_EQ(c->resamplePresets.Text(), r.shown);
    EXPECT_EQ(c->resampleOnOff.GetCheck(), r.on);
    EXPECT_EQ(first_->ple_Flags2 & 0x20u, 0x20u);
    EXPECT_EQ(c->resampleFader.GetPos(), r.fader);
  }
  // A resample value that no factor can have counts as none.
  first_->ple_Stretch = 0.05f;
  EXPECT_DOUBLE_EQ(ObjectResampleFactor(first_), 1.0);
  EXPECT_DOUBLE_EQ(ResampleFactorOfIndex(15), 1.0);
  EXPECT_DOUBLE_EQ(ResampleFactorOfIndex(-1), 1.0);
  // The list's first and last entries, and one beyond each end, which gives
  // the first ("None").
  const struct Entry {
    int index;
    const char* text;
    double factor;
  } entries[] = {{-1, "None", 1.0}, {0, "None", 1.0}, {1, "90%", 0.9}, {14, "33 / 16", 2.0625}, {15, "None", 1.0}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    EXPECT_STREQ(ResampleFactorAt(e.index).text, e.text);
    EXPECT_NEAR(ResampleFactorOfIndex(e.index), e.factor, 1e-6);
  }
  EXPECT_EQ(MatchResampleFactor(0.9009), 1);  // within 0.001 of "90%"
  EXPECT_EQ(MatchResampleFactor(0.9011), -1);
}

TEST_F(ObjectSection, TheStripsControlsSetTheFactorTheUserChose) {
  C* c = Make(first_);
  // A fresh page: on/off with factor 1.0 brings back the remembered 1.0,
  // which leaves the button unchecked.
  Command(Page(), C::kResampleOnOff);
  EXPECT_DOUBLE_EQ(ObjectResampleFactor(first_), 1.0);
  EXPECT_EQ(c->resampleOnOff.GetCheck(), 0);
  EXPECT_EQ(c->resampleFader.GetPos(), 120);
  // The menu item "78 / 33", then off (remembered) and on again.
  Command(Page(), int(kFirstResampleFactorItem) + 7);
  EXPECT_NEAR(ObjectResampleFactor(first_), 2.3636363, 1e-5);
  EXPECT_EQ(c->resamplePresets.Text(), "78 / 33");
  Command(Page(), C::kResampleOnOff);
  EXPECT_DOUBLE_EQ(ObjectResampleFactor(first_), 1.0);
  EXPECT_EQ(c->resamplePresets.Text(), "None");
  Command(Page(), C::kResampleOnOff);
  EXPECT_NEAR(ObjectResampleFactor(first_), 2.3636363, 1e-5);
  EXPECT_EQ(c->resampleOnOff.GetCheck(), 1);
  // The edit button resets it.
  Command(Page(), C::kResampleEdit);
  EXPECT_DOUBLE_EQ(ObjectResampleFactor(first_), 1.0);
  // The fader fine-tunes about a semitone either way around the factor's
  // even semitone value, and leaves the thumb where the user put it.
  c->resampleFader.SetPos(240, TRUE);
  EXPECT_NEAR(ObjectResampleFactor(first_), std::pow(2.0, 120 * 0.0082987552 / 12), 1e-5);
  EXPECT_EQ(c->resampleFader.GetPos(), 240);
  EXPECT_EQ(c->resamplePresets.Text(), "1.059");
  c->resampleFader.SetPos(0, TRUE);
  EXPECT_NEAR(ObjectResampleFactor(first_), std::pow(2.0, -120 * 0.0082987552 / 12), 1e-5);
  // A double click on the thumb takes the fader back to its middle, 120.
  const RECT t = c->resampleFader.ThumbRect();
  ui::testing::DoubleClick(c->resampleFader.GetSafeHwnd(), POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2});
  EXPECT_EQ(c->resampleFader.GetPos(), 120);
  // The menu holds the fifteen items and three separators, the current
  // one checked.
  CDynMenu menu;
  FillResampleFactorMenu(&menu, 1.3636364);
  EXPECT_EQ(menu.ItemCount(), 18u);
  EXPECT_EQ(GetMenuState(menu.m_hMenu, kFirstResampleFactorItem + 5, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  EXPECT_EQ(GetMenuState(menu.m_hMenu, kFirstResampleFactorItem, MF_BYCOMMAND) & MF_CHECKED, 0u);
  char text[64] = {};
  menu.GetMenuString(3, text, sizeof text, MF_BYPOSITION);
  EXPECT_EQ(std::string(text), "");  // the separator after "110%"
  menu.GetMenuString(kFirstResampleFactorItem + 12, text, sizeof text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text), "48  kHz   / 44.1");
}

// Every row of the factor table as the list of factors gives it: its
// string id, text and factor, the entry its own factor matches, and its
// place in the menu (separators after "110%", "78 / 45" and "48 kHz / 44.1"),
// checked only when it is the current factor.
TEST_F(ObjectSection, EveryResampleFactorRowAndItsMenuItem) {
  const struct {
    const char* text;
    double factor;
  } rows[kResampleFactorCount] = {
      {"None", 1.0},          {"90%", 0.9},          {"110%", 1.1},
      {"33 / 45", 0.73333335}, {"33 / 78", 0.42307693}, {"45 / 33", 1.3636364},
      {"45 / 78", 0.5769231}, {"78 / 33", 2.3636363}, {"78 / 45", 1.7333333},
      {"44. 1 kHz / 22", 2.0}, {"44.1 kHz / 32", 1.378125}, {"44.1 kHz / 48", 0.91875},
      {"48  kHz   / 44.1", 1.0884354}, {"16 / 33", 0.4848485}, {"33 / 16", 2.0625},
  };
  for (int i = 0; i < kResampleFactorCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ResampleFactorAt(i).stringId, 40330 + i);
    EXPECT_STREQ(ResampleFactorAt(i).text, rows[i].text);
    EXPECT_DOUBLE_EQ(ResampleFactorAt(i).factor, rows[i].factor);
    EXPECT_DOUBLE_EQ(ResampleFactorOfIndex(i), rows[i].factor);
    EXPECT_EQ(MatchResampleFactor(rows[i].factor), i);
    CDynMenu menu;
    FillResampleFactorMenu(&menu, rows[i].factor);
    ASSERT_EQ(menu.ItemCount(), 18u);
    const int separatorsBefore = (i > 2) + (i > 8) + (i > 12);
    EXPECT_EQ(menu.GetMenuItemID(i + separatorsBefore), kFirstResampleFactorItem + UINT(i));
    char text[64] = {};
    menu.GetMenuString(kFirstResampleFactorItem + i, text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), rows[i].text);
    for (int k = 0; k < kResampleFactorCount; ++k)
      EXPECT_EQ(GetMenuState(menu.m_hMenu, kFirstResampleFactorItem + k, MF_BYCOMMAND) & MF_CHECKED,
                k == i ? UINT(MF_CHECKED) : 0u)
          << "item " << k;
  }
}

// The "None" button's popup as the page shows it: as wide as its widest
// factor, every row with its text drawn, and the row clicked sets that
// factor (the menu posts its command to the page).
// Each control of the section carries the number the page's commands, help
// texts and skins know it by.
TEST_F(ObjectSection, EachControlCarriesItsNumber) {
  C* c = Make(first_);
  const struct {
    const char* what;
    CWnd* control;
    int id;
  } rows[] = {
      {"close", &c->close, 40603},           {"resample edit", &c->resampleEdit, 40627},
      {"next", &c->next, 40628},             {"previous", &c->previous, 40629},
      {"cancel", &c->cancel, 40630},         {"object play", &c->objectPlay, 40631},
      {"ok", &c->ok, 40634},                 {"help", &c->help, 40638},
      {"resample on/off", &c->resampleOnOff, 40639}, {"reset", &c->reset, 40686},
      {"resample fader", &c->resampleFader, 40651},  {"factor popup", &c->resamplePresets, 40652},
      {"description", &c->description, 40755},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NE(r.control->GetSafeHwnd(), nullptr);
    EXPECT_EQ(r.control->GetDlgCtrlID(), r.id);
  }
  // The page's "show object" command has no control of its own here: the
  // object, out of the view, is centred by it.
  visible_[0] = 100000, visible_[1] = 200000;
  calls_.clear();
  Command(Page(), 40708);
  EXPECT_FALSE(calls_.empty()) << "40708 shows the object";
}

TEST_F(ObjectSection, TheFactorPopupShowsItsTextsAtTheirWidthAndSetsTheChosenOne) {
  C* c = Make(first_);
  ASSERT_NE(c->resamplePresets.GetSafeHwnd(), nullptr);
  const CDynMenu& probe = c->PrepareFactorMenu();
  int widest = 0, height = 0;
  {
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONT font = probe.Style().font;
    HFONT f = CreateFontIndirect(&font);
    HGDIOBJ old = SelectObject(dc, f);
    for (int i = 0; i < kResampleFactorCount; ++i) {
      SIZE s{};
      const std::string text = ResampleFactorAt(i).text;
      GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &s);
      widest = std::max<int>(widest, s.cx);
      height = std::max<int>(height, s.cy);
    }
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
  }
  RECT window{};
  QImage shot;
  {
    ui::testing::ModalGuard guard([&](HWND) {
      ui::testing::Pump();
      HWND popup = GetTrackingMenuWindow();
      ASSERT_NE(popup, nullptr);
      GetWindowRect(popup, &window);
      shot = ui::testing::Snapshot(popup);
      // Down to the fourth row ("33 / 45"): past the separator after "110%".
      for (int i = 0; i < 4; ++i) ui::testing::Key(VK_DOWN);
      ui::testing::Key(VK_RETURN);
    });
    Command(Page(), C::kResamplePresets);
  }
  ui::testing::Pump();
  ui::testing::SaveSnapshot(shot, "object-factor-popup");
  EXPECT_GE(window.right - window.left, widest + 20) << "the popup holds \"48  kHz   / 44.1\"";
  // Every text row carries ink of its own: count the rows whose pixels
  // are not all the background of the popup's middle column.
  ASSERT_FALSE(shot.isNull());
  const QRgb background = shot.pixel(shot.width() - 4, 4);
  int inkedRows = 0, run = 0;
  for (int y = 2; y < shot.height() - 2; ++y) {
    int ink = 0;
    for (int x = 4; x < shot.width() - 4; ++x) ink += shot.pixel(x, y) != background ? 1 : 0;
    if (ink > 0 && ++run == 1) ++inkedRows;
    if (ink == 0) run = 0;
  }
  EXPECT_GE(inkedRows, kResampleFactorCount) << "a row without its text";
  EXPECT_GE(shot.height(), kResampleFactorCount * height);
  EXPECT_NEAR(ObjectResampleFactor(first_), 0.73333335, 1e-5);
  EXPECT_EQ(c->resamplePresets.Text(), "33 / 45");
  // A menu of another part of the page keeps its own measure.
  MEASUREITEMSTRUCT other{};
  other.CtlType = ODT_MENU;
  other.itemID = kFirstResampleFactorItem;
  other.itemData = 42;
  EXPECT_FALSE(c->OnMenuItemMessage(WM_MEASUREITEM, reinterpret_cast<LPARAM>(&other)));
}

// The user opened the object page, changed the effects, the gain and the
// speed, moved the object, then chose Cancel: everything but the place
// comes back.
TEST_F(ObjectSection, CancelKeepsThePositionAndRestoresTheRest) {
  const int32_t ids[] = {193};
  ASSERT_TRUE(effects::InitObjectAudioFX(vip_, first_, ids, 1));
  CAudioEffect* chain = first_->ple_Effects[0];
  const float threshold = chain->FindEffect(193, 0)->GetParameterValueById(2);
  first_->ple_Gain = 30000;
  first_->ple_RefCount = 2;  // an undo step holds it too
  // What a backup record cannot hold stays the object's: its plug-in
  // slots (a stand-in table here) and its video link.
  int slotTable = 0;
  first_->ple_PluginSlots = &slotTable;
  struct Video : VideoLink {};
  Video* video = new Video;
  first_->ple_Video = video;
  const int64_t length = first_->ple_EndZeit - first_->ple_StartZeit;
  Bind(first_);
  C* c = Make(first_);
  AudioFXTransportArea volume;
  volume.SetScope(AudioFXTransportArea::Scope{vip_, first_});
  volume.Create(Page(), AudioFXTransportArea::kObjectSection, "objectfxsection", &off_, &on_, &hi_, nullptr);
  Page()->transport = &volume;

  // The edits.
  ASSERT_NE(first_->ple_Effects[0], chain);  // the edit copy plays
  first_->ple_Effects[0]->FindEffect(193, 0)->SetParameterValueById(2, threshold - 6.0f);
  volume.volumeFader.SetPos(150, TRUE);
  EXPECT_NE(first_->ple_Gain, 30000u);
  Command(Page(), int(kFirstResampleFactorItem) + 9);  // 2.0: half the speed, twice the length
  EXPECT_NEAR(double(first_->ple_EndZeit - first_->ple_StartZeit), 2.0 * length, 2.0);
  const int64_t secondStart = 30000;
  EXPECT_EQ(second_->ple_StartZeit - secondStart, first_->ple_EndZeit - first_->ple_StartZeit - length)
      << "the later object of the track moves with the object's end";
  ShiftObject(first_, 5000);
  first_->ple_Colour = 0x123456;

  Command(Page(), C::kCancelBtn);
  EXPECT_EQ(first_->ple_StartZeit, 6000);
  EXPECT_EQ(first_->ple_EndZeit, 6000 + length);
  EXPECT_EQ(second_->ple_StartZeit, secondStart) << "the later object goes back with the object's length";
  EXPECT_EQ(first_->ple_Gain, 30000u);
  EXPECT_FLOAT_EQ(first_->ple_Stretch, 1.0f);
  EXPECT_EQ(first_->ple_Colour, backup_->ple_Colour);
  EXPECT_EQ(first_->ple_RefCount, 2);
  EXPECT_EQ(first_->ple_PluginSlots, &slotTable);
  EXPECT_EQ(first_->ple_Video, video);
  first_->ple_PluginSlots = nullptr;
  // The chain it plays is its own again, with the value it had.
  ASSERT_EQ(first_->ple_EffectCount, 1);
  EXPECT_EQ(first_->ple_Effects[0], chain);
  EXPECT_FLOAT_EQ(chain->FindEffect(193, 0)->GetParameterValueById(2), threshold);
  EXPECT_EQ(c->resamplePresets.Text(), "None");
  EXPECT_EQ(c->SlideMode(), 2);  // sliding out
  // The object is still the second's neighbour on its track.
  EXPECT_EQ(NeighbourObjectOnTrack(vip_, second_, -1), first_);
  first_->ple_RefCount = 1;
}

// Cancel while the object plays: the restore frees and makes again what
// the refill reads of the object (its name, lanes, extension), so it waits
// for the buffer being mixed, and the mix meets the object as it was all
// through that buffer.
TEST_F(ObjectSection, CancelWaitsForTheBufferBeingMixed) {
  const int32_t ids[] = {193};
  ASSERT_TRUE(effects::InitObjectAudioFX(vip_, first_, ids, 1));
  Bind(first_);
  first_->ple_Gain = 12345;
  ShiftObject(first_, 3000);
  EXPECT_TRUE(projecttest::EditWhileARefillHolds(
      [&] { EXPECT_TRUE(RestoreObjectFromBackup(vip_, first_, backup_)); },
      [&] { return first_->ple_Gain == 12345u && first_->ple_StartZeit == 4000; }))
      << "the object changed under the refill";
  EXPECT_EQ(first_->ple_Gain, backup_->ple_Gain);
  EXPECT_EQ(first_->ple_StartZeit, 4000);
}

TEST_F(ObjectSection, NextAndPreviousStepAlongTheTrack) {
  Make(first_);
  Command(Page(), C::kPreviousBtn);  // the first object of the track
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(controls_.Object(), first_);
  first_->ple_Flags |= 1;
  Command(Page(), C::kNextBtn);
  EXPECT_EQ(calls_, (std::vector<std::string>{"bind 30000", "centre 30000 01", "refresh 3"}));
  EXPECT_EQ(controls_.Object(), second_);
  EXPECT_EQ(first_->ple_Flags & 1u, 0u);
  EXPECT_EQ(second_->ple_Flags & 1u, 1u);
  EXPECT_EQ(GetCursorPosition(vip_), 30000);
  EXPECT_EQ(controls_.BlinkStart(), -1);
  calls_.clear();
  // While playing the cursor stays.
  playing_ = true;
  Command(Page(), C::kPreviousBtn);
  EXPECT_EQ(calls_.front(), "bind 1000");
  EXPECT_EQ(GetCursorPosition(vip_), 30000);
  Command(Page(), C::kNextBtn);
  calls_.clear();
  Command(Page(), C::kNextBtn);  // the last one
  EXPECT_TRUE(calls_.empty());
  // Show object: only when it lies outside the inner three quarters.
  const struct {
    int64_t start, end;
    bool centred;
  } views[] = {{0, 200000, false}, {28000, 60000, true}, {0, 52000, true}, {20000, 70000, false}};
  for (const auto& v : views) {
    calls_.clear();
    visible_[0] = v.start, visible_[1] = v.end;
    Command(Page(), C::kShowObject);
    EXPECT_EQ(!calls_.empty(), v.centred) << v.start << "-" << v.end;
    if (v.centred) {
      EXPECT_EQ(calls_[0], "centre 30000 10");
    }
  }
  Command(Page(), C::kHelpBtn);
  EXPECT_EQ(calls_.back(), "help 133223");
}

TEST_F(ObjectSection, TheDescriptionBlinksForThreeSecondsAndThePlayToggleFollowsThePlay) {
  C* c = Make(first_);
  for (int tick = 0; tick <= 7; ++tick) {
    SendMessage(Page()->GetSafeHwnd(), WM_TIMER, C::kBlinkTimer, 0);
    clock_ += 500;
  }
  // Six flips in the three seconds, then the normal mark once and no more.
  EXPECT_EQ(marks_, (std::vector<int>{0, 1, 0, 1, 0, 1, -1}));
  EXPECT_EQ(c->description.GetCheck(), 0);
  EXPECT_EQ(c->BlinkStart(), 0);
  playing_ = true;
  const struct {
    ProjektInfo* project;
    int64_t at;
    int checked;
  } plays[] = {{vip_, 999, 0}, {vip_, 1000, 1}, {vip_, 19999, 1}, {vip_, 20000, 0}, {wave_, 5000, 0}};
  for (const auto& p : plays) {
    c->UpdateObjectPlayButton(p.project, p.at);
    EXPECT_EQ(c->objectPlay.GetCheck(), p.checked) << p.at;
  }
  playing_ = false;
  c->UpdateObjectPlayButton(vip_, 5000);
  EXPECT_EQ(c->objectPlay.GetCheck(), 0);
}

TEST_F(ObjectSection, ThePageSlidesInAndOkSlidesItOutAndClosesIt) {
  C* c = Make(first_);
  c->StartSlide(1);
  EXPECT_EQ(c->SlideHeight(), 0);
  // At once nothing of the page shows: its visible region has no height.
  HRGN shown = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(Page()->GetSafeHwnd(), shown), ERROR);
  RECT box{};
  (void)GetRgnBox(shown, &box);
  EXPECT_EQ(box.bottom - box.top, 0);
  DeleteObject(shown);
  // Ten more rows of the page at every tick of the slide timer, until all of it shows.
  std::vector<int> heights;
  for (int i = 0; i < 1000 && c->SlideMode() == 1; ++i) {
    ui::testing::Advance(1);
    if (c->SlideHeight() != (heights.empty() ? 0 : heights.back())) heights.push_back(c->SlideHeight());
  }
  EXPECT_EQ(c->SlideMode(), 0);
  ASSERT_EQ(heights.size(), 35u);
  for (size_t i = 0; i < heights.size(); ++i) EXPECT_EQ(heights[i], 10 * int(i + 1));
  Look("section_object");
  Command(Page(), C::kOkBtn);
  EXPECT_EQ(c->SlideMode(), 2);
  HWND page = Page()->GetSafeHwnd();
  int ticks = 0;
  for (; ticks < 1000 && IsWindow(page); ++ticks) ui::testing::Advance(1);
  EXPECT_FALSE(IsWindow(page));
  EXPECT_EQ(c->SlideHeight(), 0);
  page_.reset();  // the window went with its close; the object goes now
}

// The description names the CD track the object plays in, numbered among
// the track's objects that begin in it; the tooltip form adds the start and
// the source.
TEST_F(ObjectSection, TheDescriptionNamesTheCdTrackAndTheObjectsPlaceInIt) {
  PlayListEntry* third = projecttest::PlaceObject(track_, wave_, 60000, 70000);
  ASSERT_NE(third, nullptr);
  // Without CD tracks: the place among the track's objects.
  EXPECT_EQ(BuildObjectDescription(vip_, first_, false), "  1");
  EXPECT_EQ(BuildObjectDescription(vip_, third, false), "  3");
  ASSERT_NE(AddCdMarker(vip_, 0, 0, ""), nullptr);
  ASSERT_NE(AddCdMarker(vip_, 55000, 0, "Side B"), nullptr);
  const struct {
    PlayListEntry* object;
    const char* text;
  } rows[] = {
      {first_, "Track_1"},      // the first object of CD track 1
      {second_, "Track_1  2"},  // the second one in it
      {third, "Side B"},        // 60000 + 4 s lies in the second track
  };
  for (const auto& r : rows) EXPECT_EQ(BuildObjectDescription(vip_, r.object, false), r.text);
  const std::string detail = BuildObjectDescription(vip_, second_, true);
  EXPECT_EQ(detail, std::string("Track_1  2\n\nCurrent Start time of object: 0.680 s\nsrc.rap\nMono 16 Bit 44100 Hz "));
  {
    // The source's format as its window's caption names it: float samples
    // are float unless they hold the 32-bit integers of the file.
    SampleInfo* s = ListFirstAs<SampleInfo>(&wave_->pi_Samples);
    const int32_t bits = s->si_Bits, width = s->si_Width;
    s->si_Bits = 32;
    s->si_Width = 4;
    EXPECT_NE(BuildObjectDescription(vip_, second_, true).find("\nMono 32 Bit (Float) 44100 Hz "), std::string::npos);
    wave_->pi_SourceIntegerBits = 32;
    EXPECT_NE(BuildObjectDescription(vip_, second_, true).find("\nMono 32 Bit 44100 Hz "), std::string::npos)
        << BuildObjectDescription(vip_, second_, true);
    wave_->pi_SourceIntegerBits = 0;
    s->si_Bits = bits;
    s->si_Width = width;
  }
  const std::string unit = BuildObjectDescription(
      vip_, second_, true, [](ProjektInfo*, int64_t at) { return "pos " + std::to_string(at); });
  EXPECT_NE(unit.find("Current Start time of object: pos 30000\n"), std::string::npos);
  C* c = Make(second_);
  c->ShowDescription(BuildObjectDescription(vip_, second_, false));
  EXPECT_EQ(c->description.Text(), "Track_1  2");
}

// The CD track is the one playing four seconds into the object (a track
// starting on that sample counts, the next one does not), and the object's
// place counts the objects before it that begin no more than a tenth of a
// second before that track.
TEST_F(ObjectSection, TheDescriptionsTrackLiesFourSecondsInAndCountsFromATenthBeforeIt) {
  ASSERT_NE(AddCdMarker(vip_, 0, 0, "A"), nullptr);
  // 4 s after the start of `late`, and one sample later.
  ASSERT_NE(AddCdMarker(vip_, 300000 + 4 * 44100, 0, ""), nullptr);
  ASSERT_NE(AddCdMarker(vip_, 300000 + 4 * 44100 + 1, 0, "C"), nullptr);
  PlayListEntry* late = projecttest::PlaceObject(track_, wave_, 300000, 900000);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(BuildObjectDescription(vip_, late, false), "Track_2");
  // An object shorter than four seconds: the track at its end.
  PlayListEntry* shortOne = projecttest::PlaceObject(track_, wave_, 400000, 300000 + 4 * 44100 + 1);
  ASSERT_NE(shortOne, nullptr);
  EXPECT_EQ(BuildObjectDescription(vip_, shortOne, false), "C");

  // In track C: one object 4410 samples before its start (counted) and one
  // 4411 before it (not counted), then the object described.
  const int64_t c = 300000 + 4 * 44100 + 1;
  ASSERT_NE(projecttest::PlaceObject(track_, wave_, c - 4411, c - 4411 + 100), nullptr);
  ASSERT_NE(projecttest::PlaceObject(track_, wave_, c - 4410, c - 4410 + 100), nullptr);
  PlayListEntry* counted = projecttest::PlaceObject(track_, wave_, c + 1000, c + 50000);
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(BuildObjectDescription(vip_, counted, false), "C  2");
}

}  // namespace
}  // namespace rx
