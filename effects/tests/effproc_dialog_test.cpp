// Opening an effect's dialog through the effect, and the dialogs registered
// per effect id.
#include <gtest/gtest.h>

#include "effects/framework/effdlg_registry.h"
#include "test_effects.h"

namespace {

// Counts the hooks that OpenEffectDialog calls around the dialog. A beforeResult of -1 or 0 lets
// the dialog open, while 1 refuses it.
class DialogEffect : public CountingEffect {
 public:
  int BeforeOpenDialog() override {
    ++before;
    return beforeResult;
  }
  int AfterOpenDialog() override {
    ++after;
    return -1;
  }
  int CreateEngineInterface() override {
    ++interfaces;
    return 0;
  }
  int beforeResult = -1;
  int before = 0;
  int after = 0;
  int interfaces = 0;
};

// Kept in a global because an opener is a plain function that receives just the effect and the
// context, so it has no other place to record its calls.
struct Opened {
  CAudioEffect* effect = nullptr;
  EffectDialogContext* context = nullptr;
  int calls = 0;
  int answer = 2;
};
Opened g_opened;

int RecordingOpener(CAudioEffect* effect, EffectDialogContext* context) {
  g_opened.effect = effect;
  g_opened.context = context;
  ++g_opened.calls;
  return g_opened.answer;
}

constexpr AudioEffectId kDialogId = 77;

class EffectDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record outlives the fixture, so each test starts from a new one with zero calls and an
    // answer of 2.
    g_opened = Opened{};
    effect_.SetId(kDialogId);
  }
  // The registry outlives the test as well. An opener left behind would break the test that
  // expects no dialog for this id.
  void TearDown() override { RegisterEffectDialog(kDialogId, nullptr); }
  DialogEffect effect_;
};

TEST_F(EffectDialog, WithoutADialogTheEffectSaysNotSupported) {
  EXPECT_EQ(FindEffectDialog(kDialogId), nullptr);
  EXPECT_EQ(effect_.OpenEffectDialog(nullptr), afx::kNotSupported);
  EXPECT_TRUE(effect_.HasCapability(0x4));
  // AfterOpenDialog runs even though no dialog was found, and the edited switch 0x400 stays clear.
  EXPECT_EQ(effect_.after, 1);
  EXPECT_FALSE(effect_.HasSwitch(0x400));
  EXPECT_EQ(OpenRegisteredEffectDialog(nullptr, nullptr), afx::kNotSupported);
}

TEST_F(EffectDialog, RegisteredOpenerGetsTheEffectAndItsContext) {
  // Registering returns the opener that was bound before, which is null for a free id.
  EXPECT_EQ(RegisterEffectDialog(kDialogId, RecordingOpener), nullptr);
  EffectDialogContext context;
  context.kind = 3;
  context.number = 2;
  struct Case {
    int answer;
    bool edited;
  } cases[] = {{2, true}, {1, true}, {3, false}, {-2, false}};
  for (const Case& c : cases) {
    // Answers 1 and 2 set switch 0x400, 3 and -2 do not. Without clearing it first, the bit set by
    // answer 1 would still be there when answer 3 is checked.
    effect_.ClearSwitchBits(0x400);
    g_opened.answer = c.answer;
    EXPECT_EQ(effect_.OpenEffectDialog(&context), c.answer);
    EXPECT_EQ(g_opened.effect, &effect_);
    EXPECT_EQ(g_opened.context, &context);
    EXPECT_EQ(effect_.HasSwitch(0x400), c.edited) << "answer " << c.answer;
  }
  EXPECT_EQ(g_opened.calls, 4);
  // A stopped effect gets its engine interface before each dialog.
  EXPECT_EQ(effect_.interfaces, 4);
  // Another id is not served by this opener.
  CountingEffect other;
  EXPECT_EQ(other.OpenEffectDialog(&context), afx::kNotSupported);
  EXPECT_EQ(g_opened.calls, 4);
}

TEST_F(EffectDialog, BeforeOpenDialogCanRefuse) {
  RegisterEffectDialog(kDialogId, RecordingOpener);
  effect_.beforeResult = 1;
  // A refusal is reported as kNoMemory, and neither the opener nor AfterOpenDialog runs. With 0
  // the same call reaches the opener and returns its answer, 2.
  EXPECT_EQ(effect_.OpenEffectDialog(nullptr), afx::kNoMemory);
  EXPECT_EQ(g_opened.calls, 0);
  EXPECT_EQ(effect_.after, 0);
  effect_.beforeResult = 0;
  EXPECT_EQ(effect_.OpenEffectDialog(nullptr), 2);
  EXPECT_EQ(g_opened.calls, 1);
}

TEST_F(EffectDialog, StoppedEffectTakesTheStreamOfItsChain) {
  RegisterEffectDialog(kDialogId, RecordingOpener);
  TAFXStreamInfo playback = TestStream(0x80, 4096);
  CountingEffect chain(0, 0x3, &playback);
  CAudioEffect* slot = &chain;
  EffectDialogContext context;
  // The context points to a pointer to the chain, not to the chain itself. That lets the same
  // context be aimed at another chain further down by assigning slot.
  context.chainSlot = &slot;
  ASSERT_NE(effect_.GetStreamInfo().contextKind, 3);
  EXPECT_EQ(effect_.OpenEffectDialog(&context), 2);
  EXPECT_EQ(effect_.GetStreamInfo().contextKind, 3);
  // The mask picks out the kind bits of the stream flags, so other flag bits may differ without
  // failing the check.
  EXPECT_EQ(effect_.GetStreamInfo().flags & 0xF0u, 0x80u);
  EXPECT_EQ(effect_.GetStreamInfo().blockLength, 4096);
  // A chain without a context kind leaves the stream alone.
  DialogEffect fresh;
  fresh.SetId(kDialogId);
  CountingEffect bare;
  slot = &bare;
  EXPECT_EQ(fresh.OpenEffectDialog(&context), 2);
  EXPECT_EQ(fresh.GetStreamInfo().contextKind, -1);
}

}  // namespace
