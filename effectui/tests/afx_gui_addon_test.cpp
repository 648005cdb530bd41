// The add-on of the rack's effect dialogs: the effect it holds, switching it
// on for an edit and the latency statics.
#include "effectui/services/afx_gui_addon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/playback/object_editor.h"
#include "engine/tests/project_test_util.h"
#include "guikit/framework/designer.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace {

// An effect that owns itself: one reference, released by the test.
struct OwnedEffect {
  // The effect counts its references, so the destructor releases the test's one instead of
  // deleting the object; a reference still held elsewhere keeps it alive.
  CAudioEffect* e = new CAudioEffect();
  ~OwnedEffect() { e->Release(); }
};

TEST(AfxGuiAddon, LatencyTexts) {
  CAFXGUIAddon addon;
  struct Case {
    int32_t latency;
    int size;
    const char* text;
    int result;
  };
  // The sizes 5 and 3 show the cut: " 0 smpl" keeps four characters plus the terminator, and the
  // dashes keep two. A cut text still returns 0; -2 belongs to the latency -4, which has no proper
  // text.
  const Case cases[] = {
      {0, 32, " 0 smpl", 0},   {-1, 32, " -----", 0}, {1234, 32, " 1234 smpl", 0},
      {-4, 32, " ???", -2},    {0, 5, " 0 s", 0},     {-7, 3, " -", 0},
  };
  for (const Case& c : cases) {
    char text[32];
    // Filled with a visible character, so that a missing terminator makes the comparison below
    // fail instead of passing on leftover zeros.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(addon.FormatLatency(c.latency, text, c.size), c.result) << c.latency;
    EXPECT_STREQ(text, c.text) << c.latency << " " << c.size;
  }
  // With a working effect an unknown latency is asked of it.
  OwnedEffect effect;
  ASSERT_EQ(addon.SetEffect(effect.e), 0);
  char text[32] = {};
  EXPECT_EQ(addon.FormatLatency(CAFXGUIAddon::kUnknownLatency, text, sizeof text), 0);
  EXPECT_STREQ(text, " -----");
  // Without a static window nothing is written.
  EXPECT_EQ(addon.SetLatencyText(0), -2);
}

TEST(AfxGuiAddon, TheFirstEffectStaysAndEditsSwitchItOn) {
  CAFXGUIAddon addon;
  EXPECT_TRUE(addon.IsEffectOn());  // nothing to switch
  EXPECT_FALSE(addon.IsEditedEffectPlaying());
  EXPECT_EQ(addon.SetEffect(nullptr), -2);
  OwnedEffect first, second;
  EXPECT_EQ(addon.SetEffect(first.e), 0);
  // A different effect is refused once one is set, while setting the same one again succeeds.
  EXPECT_EQ(addon.SetEffect(second.e), -2);
  EXPECT_EQ(addon.effect(), first.e);
  EXPECT_EQ(addon.SetEffect(first.e), 0);
  // A null context is refused and leaves kind and number at their initial -1.
  EXPECT_EQ(addon.SetContext(nullptr), -2);
  EXPECT_EQ(addon.context().kind, -1);
  EXPECT_EQ(addon.context().number, -1);

  struct Case {
    bool bypassed, heldOff, on;
  };
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    // Each row starts with the effect off, so an effect that is on afterwards was switched on by
    // SwitchOnForEdit. Bypass and the flag are set or cleared explicitly because all rows share
    // one effect.
    first.e->SetOn(false);
    first.e->SetBypass(c.bypassed);
    if (c.heldOff)
      first.e->SetFlags(0x400000);
    else
      first.e->ClearFlags(0x400000);
    // The call returns 0 in all three rows, even where bypass or the flag keeps the effect from
    // counting as on; success is therefore no proof of the on state.
    EXPECT_EQ(addon.SwitchOnForEdit(true), 0);
    EXPECT_EQ(addon.IsEffectOn(), c.on) << c.bypassed << c.heldOff;
  }
  // The edit reference is the add-on's own.
  addon.HoldEditReference(second.e);
  // One reference is the test's and one the add-on's. The effect held for the edit need not be the
  // one given to SetEffect, which refused this one above.
  EXPECT_EQ(second.e->GetRefCount(), 2);
  EXPECT_EQ(addon.ReleaseEditReference(), 0);
  EXPECT_EQ(second.e->GetRefCount(), 1);
  EXPECT_EQ(addon.ReleaseEditReference(), 0);  // nothing held
}

// Gives each test a dialog with a latency static and its label, plus an add-on that already has a
// context and an effect.
class AfxGuiAddonWindows : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "effect", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(latency_.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &dialog_,
                                CAFXGUIAddon::kLatencyId));
    ASSERT_TRUE(label_.Create(nullptr, "Latency", WS_CHILD | WS_VISIBLE, RECT{0, 30, 80, 50}, &dialog_,
                              CAFXGUIAddon::kLatencyLabelId));
    // Plain dialog items, as a dialog template makes them: no object owns them.
    latency_.Detach();
    label_.Detach();
    EffectDialogContext context;
    context.kind = 2;
    ASSERT_EQ(addon_.SetContext(&context), 0);
    ASSERT_EQ(addon_.SetEffect(effect_.e), 0);
  }
  // IsWindowVisible also takes the parents into account, so the tests show the dialog first;
  // otherwise every control would count as hidden. A missing control counts as not visible.
  bool Visible(int id) { return dialog_.GetDlgItem(id) && dialog_.GetDlgItem(id)->IsWindowVisible(); }

  CWnd dialog_, latency_, label_;
  // Declared before addon_ and so destroyed after it: the test's reference lasts as long as the
  // add-on.
  OwnedEffect effect_;
  CAFXGUIAddon addon_;
  rx::CQV_BeautyDialogDesigner layout_;
};

TEST_F(AfxGuiAddonWindows, LatencyShownForAnObjectChain) {
  // ShowLatency finds the static by its registered name, so the layout has to know it before the
  // call.
  layout_.RegisterControl(CAFXGUIAddon::kLatencyName, CAFXGUIAddon::kLatencyId, nullptr, &dialog_);
  layout_.RegisterControl(CAFXGUIAddon::kLatencyLabelName, CAFXGUIAddon::kLatencyLabelId, nullptr, &dialog_);
  dialog_.ShowWindow(SW_SHOW);
  EXPECT_EQ(addon_.ShowLatency(&dialog_, &layout_), 0);
  ASSERT_NE(addon_.latencyStatic().GetSafeHwnd(), nullptr);
  // The window text lacks the leading blank that FormatLatency writes.
  EXPECT_EQ(addon_.latencyStatic().Text(), "0 smpl");
  EXPECT_TRUE(Visible(CAFXGUIAddon::kLatencyId));
  EXPECT_TRUE(Visible(CAFXGUIAddon::kLatencyLabelId));
  // Later texts go into the static, and say so.
  EXPECT_EQ(addon_.SetLatencyText(-1), 0);
  EXPECT_EQ(addon_.latencyStatic().Text(), "-----");
  EXPECT_EQ(addon_.SetLatencyText(512), 0);
  EXPECT_EQ(addon_.latencyStatic().Text(), "512 smpl");
  // Shown once.
  EXPECT_EQ(addon_.ShowLatency(&dialog_, &layout_), -2);
  // The refused second call also hides the label, although the first call had shown it.
  EXPECT_FALSE(Visible(CAFXGUIAddon::kLatencyLabelId));
}

TEST_F(AfxGuiAddonWindows, LatencyHiddenWhereItCannotBeShown) {
  dialog_.ShowWindow(SW_SHOW);
  EXPECT_EQ(addon_.ShowLatency(nullptr, &layout_), -2);
  EXPECT_EQ(addon_.ShowLatency(&dialog_, nullptr), -2);
  // A layout that does not name the static: it cannot be made.
  EXPECT_EQ(addon_.ShowLatency(&dialog_, &layout_), 0);
  // The 0 returned above does not mean that a static exists; its window handle tells.
  EXPECT_EQ(addon_.latencyStatic().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(Visible(CAFXGUIAddon::kLatencyId));
  EXPECT_FALSE(Visible(CAFXGUIAddon::kLatencyLabelId));
  // A dialog without a context kind hides the control.
  CAFXGUIAddon other;
  // The failed attempt above left the control hidden. It is shown again here, so that the last
  // check proves that this call hides it.
  dialog_.GetDlgItem(CAFXGUIAddon::kLatencyId)->ShowWindow(SW_SHOW);
  layout_.RegisterControl(CAFXGUIAddon::kLatencyName, CAFXGUIAddon::kLatencyId, nullptr, &dialog_);
  EXPECT_EQ(other.ShowLatency(&dialog_, &layout_), -2);
  EXPECT_FALSE(Visible(CAFXGUIAddon::kLatencyId));
}

}  // namespace

namespace {

// The views of the owner an edited effect lives in, by context kind.
class AfxGuiAddonOwnerViews : public rx::projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // Both callbacks just record that they were called, so the test can check which view each
    // context kind refreshes.
    rx::SetObjectEditorRefresher([this](void*) { ++editorRefreshes_; });
    GetAfxGuiAddonHooks().updateTrackFxIndicator = [this](rx::ProjektInfo*, int32_t track) {
      indicatorTracks_.push_back(track);
    };
  }
  void TearDown() override {
    // The callbacks capture this fixture, so they are removed before it goes away.
    rx::SetObjectEditorRefresher({});
    GetAfxGuiAddonHooks().updateTrackFxIndicator = nullptr;
    ProjectTest::TearDown();
  }
  int editorRefreshes_ = 0;
  std::vector<int32_t> indicatorTracks_;
};

TEST_F(AfxGuiAddonOwnerViews, AnObjectEditRefreshesTheObjectEditor) {
  rx::ProjektInfo* song = Arrangement("views.VIP", 2);
  ASSERT_NE(song, nullptr);
  // A project object that was never opened; an object edit in it must not refresh the editor.
  rx::ProjektInfo notOpen{};
  struct Case {
    rx::ProjektInfo* project;
    int32_t kind, number;
    int editor;
    std::vector<int32_t> indicators;
  };
  // With the open project, kind 2 refreshes the object editor once and kind 3 updates the
  // indicator of the track in number. Track -1 updates none, and kinds 4 and 5 touch neither view.
  const Case cases[] = {
      {song, 2, -1, 1, {}},       {song, 3, 1, 0, {1}}, {song, 3, -1, 0, {}}, {song, 4, -1, 0, {}},
      {song, 5, -1, 0, {}},       {&notOpen, 2, -1, 0, {}}, {nullptr, 2, -1, 0, {}},
  };
  for (const Case& c : cases) {
    // Both records are cleared for each row, so calls from an earlier row are not counted again.
    editorRefreshes_ = 0;
    indicatorTracks_.clear();
    CAFXGUIAddon addon;
    EffectDialogContext context;
    context.kind = c.kind;
    context.number = c.number;
    context.project = c.project;
    ASSERT_EQ(addon.SetContext(&context), 0);
    // The result is 0 even when there is nothing to refresh, so the recorded calls below are what
    // tells the rows apart.
    EXPECT_EQ(addon.RefreshOwnerViews(), 0);
    EXPECT_EQ(editorRefreshes_, c.editor) << c.kind << " " << c.number;
    EXPECT_EQ(indicatorTracks_, c.indicators) << c.kind << " " << c.number;
  }
}

}  // namespace
