// The parametric equaliser dialog as a user drives it: the destructive EQ of
// a wave project's range opens it on the offline values, its fields, faders
// and points keep the bands within their ranges, OK filters the range as the
// shared block does with one undo step, an OK with nothing to do is a
// Cancel; ".peq" presets are read within the ranges; the EQ slots of a track
// and of the master open it on their records.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/eq/eq_curve.h"
#include "effects/eq/shared_eq.h"
#include "effectui/dialogs/echo_dialog.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "effectui/dialogs/paraeq_dialog.h"
#include "effectui/dialogs/paraeq_values.h"
#include "effectui/dialogs/view_span.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/services/effect_preset_list.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/wave_undo.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/kernel_records.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/services/mix_records.h"
#include "engine/services/mix_state.h"
#include "engine/services/settings_flags.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_object_util.h"
#include "effectui/tests/effect_dialog_fixture.h"
#include "engine/tests/project_test_util.h"
#include "guikit/controls/point_plane.h"
#include "guikit/skin/skin_pictures.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/profile.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/testing/source_dir.h"

namespace {

using namespace rx;
namespace df = dialog_fields;

// One second at the 44.1 kHz the waves run at. It is a length only: SineWave divides by the rate
// 44100.0 on its own, so another length keeps the pitch. RmsOf needs more than 4410 frames of it.
constexpr int64_t kFrames = 44100;

// A test hands Drive the steps to take in the dialog, then calls a function that opens it. The
// steps run inside that call, which returns once the dialog has closed, so they store what they
// see in locals that are checked afterwards. Steps that never ran leave those locals untouched,
// which is why many start at values no dialog gives and why opened_ is checked.
class ParaEqDialog : public effectdialogtest::EffectDialogTest {
 protected:
  // The equaliser keeps its values in process-wide state and in the program ini, so both are put
  // back to their defaults before each test. Otherwise the first opening would show what the test
  // before it typed.
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    SetBitmapsFolder(RX_SOURCE_DIR + "/data/bitmaps/");
    GetWaveUndoSettings() = WaveUndoSettings{};
    // Added to the flags that the fresh settings bring, not put in their place. The OK test relies
    // on an undo step being there for UndoRangeStep to take back.
    GetWaveUndoSettings().undoFlags |= 0x1;
    InstallWaveRangeUndo();
    eq::InstallSharedEqRuns();
    InstallEqCurvePainter();
    InstallParaEqDialogs();
    paraeq::GetShared() = paraeq::Shared{};
    eq::GetSharedEq() = eq::SharedEqState{};
    ProcessRunFlag.store(1);
    RemoveBandSections();
  }
  void TearDown() override {
    guard_.reset();
    // The windows go while the hooks and dialogs they use are still installed, and the pump lets
    // messages already posted run out before those are taken away below.
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    (void)StopPlayback(0x1);
    eq::GetEqCurveHooks() = eq::EqCurveHooks{};  // installed by SetUp; others draw without it
    RemoveParaEqDialogs();
    RemovePresetFiles();
    // A window place left in the ini would carry over into the next test, as the ini outlives the
    // fixture.
    for (const char* key : {"ParaEQLeftEdge", "ParaEQTopEdge"})
      (void)platform::DeleteProfileKey(ProgramIniPath(), "Windows", key);
    RemoveBandSections();
    SetBitmapsFolder("");
    ProjectTest::TearDown();
    // Taken out only after the base has torn down its projects' side, so the undo installed in
    // SetUp still stands while that runs.
    RemoveWaveRangeUndo();
  }
  // Deletes the 16 keys of ParamEQ_Band1 to ParamEQ_Band4 one by one; a key that is not there is
  // no error, so the results are dropped. It runs before and after each test, and between the
  // openings of the picture test, which must each start from default bands.
  static void RemoveBandSections() {
    for (int n = 1; n <= 4; ++n)
      for (const char* key : {"dB", "f", "q", "Flags"})
        (void)platform::DeleteProfileKey(ProgramIniPath(), "ParamEQ_Band" + std::to_string(n), key);
  }

  // A mono 1 kHz sine at -12 dBFS, the whole file marked.
  ProjektInfo* SineWave(const char* name, double hz = 1000.0) {
    ProjektInfo* w = Wave(name, kFrames);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, so they compile only in
    // functions that return void.
    EXPECT_NE(w, nullptr);
    std::vector<int16_t> v(kFrames);
    // 8000 of 32768 is about -12 dB. The level leaves headroom for the tests that boost: +6 dB
    // gives peaks near 16000, still well inside 16 bits, so the measured gain is not spoilt by
    // clipping.
    for (int64_t i = 0; i < kFrames; ++i) v[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * hz * i / 44100.0));
    // The length is in bytes, two for each 16-bit value: 44100 values are 88200 bytes.
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), kFrames * 2));
    // The effect works on the marked range, so a test that wants another part filtered or
    // previewed must set the range again after this call.
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = kFrames;
    return w;
  }
  std::vector<int16_t> Values(ProjektInfo* w) { return MonoValues(w, kFrames); }
  // This one-argument form hides the base's form of the same name, hence the qualified call; a
  // test in this class gets ".peq" without naming it.
  std::string PresetFile(const std::string& title) { return EffectDialogTest::PresetFile(title, ".peq"); }
};

using effectdialogtest::Click;
using effectdialogtest::Type;
using effectdialogtest::Text;
// The cast is unchecked: d must be the window of an open equaliser dialog, as the steps given to
// Drive receive it. The pointer is of use only while that dialog is open.
CParaEQ* Dialog(HWND d) { return static_cast<CParaEQ*>(CWnd::FromHandle(d)); }
// A reference to the dialog's live values, not a copy. A test that compares before and after must
// copy them first, as the fader test does with its `before`.
const paraeq::Values& Shown(HWND d) { return Dialog(d)->values(); }
bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }
// The user drags point `index` to (x, y) of the field's value scale.
void Drag(HWND d, int index, double x, double y) {
  CQV_PointField* field = Dialog(d)->pointField();
  // A failed ASSERT leaves only Drag, not the test step that called it. Setting the position by
  // code is followed by a direct call of the dialog's handler, since no mouse is moved here. On
  // the y scale 200 is 0 dB and 10 steps are one dB, so 260 is +6 dB.
  ASSERT_NE(field, nullptr);
  const double pos[2] = {x, y};
  field->SetPointPos(index, pos);
  Dialog(d)->OnPointChanged(0, 0, index);
}

// The laws of the values, without a window.
TEST(ParaEqValues, FadersPointsAndSlots) {
  // The position is (log10(f) - 1) x 800 / 3.4, cut to a whole number: for 1000 Hz 2 x 235.29 =
  // 470.6, so 470.
  EXPECT_EQ(paraeq::FrequencyToPosition(1000, 44100), 470);
  EXPECT_EQ(paraeq::FrequencyToPosition(30000, 44100), paraeq::FrequencyPositionTop(44100));
  // Half the rate is the top: log10(22050) - 1 = 3.3434, times 235.29 is 786.7, cut to 786.
  EXPECT_EQ(paraeq::FrequencyPositionTop(44100), 786);
  // Without a rate the top is the fader's full travel of 800, although a frequency is still held
  // at 22000 Hz in that case, which comes out as 786 further down.
  EXPECT_EQ(paraeq::FrequencyPositionTop(0), 800);
  // The way back is not exact, as the position was cut: 10^(470 x 0.00425 + 1) is about 994 Hz.
  // One step of the fader is about 1 percent in frequency, hence the tolerance of 10 Hz.
  EXPECT_NEAR(paraeq::PositionToFrequency(470), 1000.0f, 10.0f);
  EXPECT_EQ(paraeq::QualityToPosition(1.0f), 100);
  EXPECT_EQ(paraeq::QualityToPosition(10.0f), 200);
  // The law gives (log10(q) + 1) x 100, which would be -100 for 0.01; it is held at the fader's
  // lower end.
  EXPECT_EQ(paraeq::QualityToPosition(0.01f), 0);
  EXPECT_FLOAT_EQ(paraeq::PositionToQuality(200), 10.0f);
  // Band 1 steps by whole dB, the others by tenths.
  EXPECT_EQ(paraeq::GainToPosition(6.5f, 0), 260);
  // The position is 200 + 10 x gain. For 6.5 dB that is 265 here, while the first band cuts the
  // gain to 6 dB first and gets 260.
  EXPECT_EQ(paraeq::GainToPosition(6.5f, 1), 265);
  EXPECT_EQ(paraeq::GainToPosition(30.0f, 2), 400);
  EXPECT_FLOAT_EQ(paraeq::PositionToGain(265), 6.5f);
  // The faders' ends both ways, values beyond them held at the ends: the
  // frequency's at 1 Hz lies below the fader's 10 Hz.
  EXPECT_EQ(paraeq::FrequencyToPosition(1.0f, 44100), -235);
  EXPECT_EQ(paraeq::FrequencyToPosition(0.5f, 44100), -235);
  // No number must be caught before the position is made, because turning NaN into an int is
  // undefined in C++. It is treated like a frequency below the range.
  EXPECT_EQ(paraeq::FrequencyToPosition(std::nanf(""), 44100), -235);
  EXPECT_EQ(paraeq::FrequencyToPosition(10.0f, 44100), 0);
  EXPECT_EQ(paraeq::FrequencyToPosition(22050.0f, 44100), 786);
  EXPECT_EQ(paraeq::FrequencyToPosition(30000.0f, 0), static_cast<int>((std::log10(22000.0) - 1.0) * 800 / 3.4));
  // Only half the rate limits the frequency, not the 800 steps: 48000 Hz at a rate of 96000 gives
  // 866.
  EXPECT_EQ(paraeq::FrequencyToPosition(50000.0f, 96000), static_cast<int>((std::log10(48000.0) - 1.0) * 800 / 3.4));
  EXPECT_FLOAT_EQ(paraeq::PositionToFrequency(0), 10.0f);
  EXPECT_EQ(paraeq::QualityToPosition(0.1f), 0);
  EXPECT_EQ(paraeq::QualityToPosition(11.0f), 200);
  EXPECT_FLOAT_EQ(paraeq::PositionToQuality(0), 0.1f);
  EXPECT_EQ(paraeq::GainToPosition(-20.0f, 0), 0);
  EXPECT_EQ(paraeq::GainToPosition(-25.0f, 1), 0);
  EXPECT_EQ(paraeq::GainToPosition(20.0f, 0), 400);
  // -19.5 is cut to -19, which is 200 - 190 = 10. Rounding down would give -20 and position 0, so
  // this row tells the two apart.
  EXPECT_EQ(paraeq::GainToPosition(-19.5f, 0), 10) << "band 1 in whole dB towards 0";
  EXPECT_FLOAT_EQ(paraeq::PositionToGain(0), -20.0f);
  EXPECT_FLOAT_EQ(paraeq::PositionToGain(400), 20.0f);
  // A band's type outside the equaliser's types is a peak; its ends stay.
  const std::pair<int32_t, int32_t> types[] = {{rx::dsp::EQ_PEAK - 1, rx::dsp::EQ_PEAK},
                                               {rx::dsp::EQ_PEAK, rx::dsp::EQ_PEAK},
                                               {rx::dsp::EQ_HIGH_PASS, rx::dsp::EQ_HIGH_PASS},
                                               {rx::dsp::EQ_HIGH_PASS + 1, rx::dsp::EQ_PEAK}};
  for (const auto& [type, want] : types) {
    // The order of a band's fields in these braces is gain, frequency, quality, type. The first
    // three are in range here, so the type alone is put to the test.
    paraeq::Band band{0.0f, 1000.0f, 1.0f, type};
    EXPECT_EQ(paraeq::ClampBand(band, 44100).type, want) << type;
  }
  // Setups keep whole hertz and whole dB.
  paraeq::Values v = paraeq::DefaultValues();
  // Both values are cut towards zero and not rounded: 1234.7 becomes 1234, and -3.6 becomes -3,
  // where rounding would give 1235 and -4.
  v.bands[1].frequency = 1234.7f;
  v.volume = -3.6f;
  const paraeq::Values back = paraeq::FromSlot(paraeq::ToSlot(v));
  EXPECT_FLOAT_EQ(back.bands[1].frequency, 1234.0f);
  EXPECT_FLOAT_EQ(back.volume, -3.0f);
  // The default first band is a low shelf and not a peak, so this also shows that the type makes
  // the way through the slot.
  EXPECT_EQ(back.bands[0].type, rx::dsp::EQ_LOW_SHELF);
}

// BandFromPoint is the way back from a point on the curve field to a band: x gives the frequency,
// y the gain, the point's own value the quality. Frequencies are held between 10 Hz and half the
// rate, or 22000 Hz without a rate.
TEST(ParaEqValues, PointsMapTheBandAlone) {
  struct Case {
    const char* what;
    double x, y;
    int rate;
    // A frequency of -1 means that the row does not look at it; the rows for top and bottom test
    // the gain alone.
    float frequency, gain;
  };
  const Case cases[] = {
      {"the right edge", 515, 200, 44100, 20380.0f, 0.0f},
      {"past half the rate", 600, 200, 44100, 22050.0f, 0.0f},
      {"past the left edge", 0, 200, 44100, 10.0f, 0.0f},
      {"no project", 600, 200, 0, 22000.0f, 0.0f},
      {"top", 300, 400, 44100, -1.0f, 20.0f},
      {"bottom", 300, 0, 44100, -1.0f, -20.0f},
  };
  for (const Case& c : cases) {
    // The band starts at quality 1 while the point carries the value for 2, so a quality left
    // untouched shows.
    paraeq::Band b{0, 1000, 1, 0};
    paraeq::BandFromPoint(c.x, c.y, paraeq::PointValue(2.0f), c.rate, CParaEQ::kPlotLeft, &b);
    if (c.frequency > 0) {
      EXPECT_FLOAT_EQ(b.frequency, c.frequency) << c.what;
    }
    EXPECT_NEAR(b.gain, c.gain, 1e-4f) << c.what;
    EXPECT_NEAR(b.quality, 2.0f, 0.01f) << c.what;
  }
  // The point of a gain of 10 stands where a gain of 10 is read back,
  // whatever the volume: the volume moves the curve, not the band.
  paraeq::Band b{10.0f, 1000, 1, 0};
  // PointX and PointY place the point and BandFromPoint reads it back. If the volume were part of
  // the point's height, the gain would not come back as 10.
  paraeq::BandFromPoint(paraeq::PointX(1000, 44100, CParaEQ::kPlotLeft), paraeq::PointY(10.0f),
                        paraeq::PointValue(1.0f), 44100, CParaEQ::kPlotLeft, &b);
  EXPECT_NEAR(b.gain, 10.0f, 1e-4f);
  EXPECT_NEAR(b.frequency, 1000.0f, 20.0f);
}

// FillBlock hands over only the bands that change the sound. A gain other than 0 counts, and so
// does a pass filter at 0 dB, because it cuts whatever its gain says. NothingToProcess must agree
// with that count, since OK is treated as Cancel on its answer.
TEST(ParaEqValues, TheBlockTakesTheBandsHeard) {
  struct Case {
    const char* what;
    paraeq::Band low;
    int count;
    bool nothing;
  };
  const Case cases[] = {
      {"a high pass at 0 dB filters", {0, 80, 1, rx::dsp::EQ_HIGH_PASS}, 1, false},
      {"a peak at 0 dB does not", {0, 80, 1, rx::dsp::EQ_PEAK}, 0, true},
      {"a shelf of -3 dB does", {-3, 80, 1, rx::dsp::EQ_LOW_SHELF}, 1, false},
  };
  for (const Case& c : cases) {
    // The other three bands stay at their defaults of 0 dB and add nothing, so the count is that
    // of the first band alone.
    paraeq::Values v = paraeq::DefaultValues();
    v.bands[0] = c.low;
    rx::dsp::EqDesignBlock b{};
    paraeq::FillBlock(v, &b);
    EXPECT_EQ(b.count, c.count) << c.what;
    EXPECT_EQ(paraeq::NothingToProcess(v), c.nothing) << c.what;
  }
  paraeq::Values v = paraeq::DefaultValues();
  v.bands[2].gain = -6.0f;
  v.bands[2].frequency = 1234.7f;
  v.bands[2].quality = 2.0f;
  v.volume = 6.0f;
  rx::dsp::EqDesignBlock b{};
  paraeq::FillBlock(v, &b);
  // The block is packed: the third band is the only one heard and therefore stands in record 0,
  // not in record 2. A record's index does not tell which band it came from.
  ASSERT_EQ(b.count, 1);
  EXPECT_FLOAT_EQ(b.records[0].frequency, 1234.0f) << "the frequency as a whole number";
  // The width is frequency / quality, 1234 / 2 = 617, and twice that for a cut, 1234. That it
  // equals the frequency comes from the quality of 2 chosen here.
  EXPECT_FLOAT_EQ(b.records[0].bandwidth, 1234.0f) << "doubled for a cut";
  // The volume goes in as a factor, 10^(6 / 20) = 1.9953, while displayLevel keeps the dB.
  EXPECT_NEAR(b.volume, 1.9953f, 1e-3f);
  EXPECT_FLOAT_EQ(b.displayLevel, 6.0f);
  // All bands are at 0 dB here, so the volume of 0.5 dB alone has to be reason enough to process.
  EXPECT_FALSE(paraeq::NothingToProcess(paraeq::Values{paraeq::DefaultValues().bands[0], {}, {}, {}, 0.5f}));
}

// The equaliser and echo editors of a track, an object or the master with
// nothing to edit open no window and report nothing done.
TEST_F(ParaEqDialog, EditorsWithoutTheirTargetOpenNothingAndReportNothingDone) {
  ProjektInfo* w = SineWave("w");
  int opened = 0;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        // A dialog that opens against the rule is counted and closed at once. The test then fails
        // on the count instead of waiting in a modal loop.
        ++opened;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      3000);
  const struct {
    const char* what;
    std::function<int()> run;
  } cases[] = {
      {"the equaliser of no track", [&] { return RunTrackParaEq(w, nullptr); }},
      {"the equaliser of no object", [&] { return RunObjectParaEq(w, nullptr); }},
      {"the master equaliser of no project", [] { return RunMasterParaEq(nullptr); }},
      {"the echo of no track", [&] { return RunTrackEchoEditor(w, nullptr); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), 0) << c.what;
  EXPECT_EQ(opened, 0);
}

// The mixer's editors change their record while they are open: the master's
// takes every value the user gives, a track's keeps its bands' own types.
TEST_F(ParaEqDialog, TheMixersEditorsChangeTheirRecordLiveAndATrackKeepsItsTypes) {
  ProjektInfo* a = Arrangement("a", 1, 44100, 100000);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
  ASSERT_NE(track, nullptr);
  struct Case {
    const char* what;
    bool master;
    int typeSeen;  // band 1's type in the record after the high pass is chosen
  };
  for (const Case c : {Case{"master", true, rx::dsp::EQ_HIGH_PASS}, Case{"track", false, rx::dsp::EQ_LOW_SHELF}}) {
    SCOPED_TRACE(c.what);
    // Both rows end up with a plain pointer to the record being edited, runEq for the master and
    // eq for the track, so the steps in the dialog need not know which one they watch.
    ChannelEq* eq = nullptr;
    if (c.master) {
      MasterMixState* m = GetMasterMixState(a, true);
      ASSERT_NE(m, nullptr);
      eq = &m->runEq;
    } else {
      TrackMixSettings* t = GetTrackMixSettings(nullptr, track, nullptr);
      ASSERT_NE(t, nullptr);
      eq = &t->eq;
    }
    // Set before the dialog opens, so that the high pass chosen in it is a real change. The
    // master's record must then show the new type, the track's must still show this one.
    eq->bands[0].type = rx::dsp::EQ_LOW_SHELF;
    int seenType = -1;
    float seenGain = 0.0f;
    ui::testing::ModalGuard guard(
        [&](HWND d) {
          Click(d, CParaEQ::kHighPass);
          Type(d, CParaEQ::kGainIds[2], "4");
          ::RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
          // The repaint and the pump come before the record is read, so that whatever the dialog
          // does while painting or on posted messages has been done by then.
          ui::testing::Pump();
          // Read while the dialog is still open. After OK the record would hold the gain in any
          // case, and the test could no longer tell a live edit from one written at the close.
          seenType = eq->bands[0].type;
          seenGain = eq->bands[2].gain;
          Click(d, IDOK);
        },
        5000);
    EXPECT_EQ(c.master ? RunMasterParaEq(a) : RunTrackParaEq(a, track), 1);
    EXPECT_EQ(seenType, c.typeSeen);
    EXPECT_FLOAT_EQ(seenGain, 4.0f) << "the gain reaches the record at once";
  }
}

// Each row opens the dialog anew on fresh shared values, then acts and checks within that one
// opening. No row clicks OK, so each run reports 0.
TEST_F(ParaEqDialog, ValuesTypedDraggedAndSetUp) {
  struct Case {
    const char* name;
    bool project;
    std::function<void(HWND)> act;
    std::function<void(HWND)> check;
  };
  const Case cases[] = {
      {"30000 Hz typed gives half the rate", true,
       [](HWND d) { Type(d, CParaEQ::kFrequencyIds[1], "30000"); },
       [](HWND d) { EXPECT_EQ(Text(d, CParaEQ::kFrequencyIds[1]), "22050.0"); }},
      {"without a project 22000", false,
       [](HWND d) { Type(d, CParaEQ::kFrequencyIds[1], "30000"); },
       [](HWND d) { EXPECT_EQ(Text(d, CParaEQ::kFrequencyIds[1]), "22000.0"); }},
      {"quality and gain kept in range", true,
       [](HWND d) {
         // A typed 0 would be no usable quality, and -45 lies far below the gain's range; both are
         // held at the nearest bound when the field is left.
         Type(d, CParaEQ::kQualityIds[3], "0");
         Type(d, CParaEQ::kGainIds[3], "-45");
       },
       [](HWND d) {
         EXPECT_EQ(Text(d, CParaEQ::kQualityIds[3]), "0.10");
         EXPECT_EQ(Text(d, CParaEQ::kGainIds[3]), "-20.0");
       }},
      {"no number typed keeps the value", true,
       [](HWND d) {
         // Each field gets a proper value first and then one that is no number. Keeping the old
         // value can thus be told from falling back to 0, which is what plain words do in the
         // table of typed fields below.
         Type(d, CParaEQ::kVolume, "-6");
         Type(d, CParaEQ::kVolume, "nan");
         Type(d, CParaEQ::kGainIds[2], "4");
         Type(d, CParaEQ::kGainIds[2], "inf");
         Type(d, CParaEQ::kFrequencyIds[0], "nan");
       },
       [](HWND d) {
         EXPECT_FLOAT_EQ(Shown(d).volume, -6.0f);
         EXPECT_FLOAT_EQ(Shown(d).bands[2].gain, 4.0f);
         EXPECT_TRUE(std::isfinite(Shown(d).bands[0].frequency));
         EXPECT_EQ(Text(d, CParaEQ::kVolume).find("nan"), std::string::npos);
       }},
      {"band 1 high pass: no quality, no gain", true,
       [](HWND d) { Click(d, CParaEQ::kHighPass); },
       [](HWND d) {
         EXPECT_EQ(Shown(d).bands[0].type, rx::dsp::EQ_HIGH_PASS);
         EXPECT_FALSE(Enabled(d, CParaEQ::kQualityIds[0]));
         EXPECT_FALSE(Enabled(d, CParaEQ::kGainIds[0]));
         EXPECT_FALSE(Enabled(d, CParaEQ::kFaderIds[0])) << "the gain fader";
         // The type field shows the type's number, and 5 is the high pass, as in the rows of the
         // radio button test below.
         EXPECT_EQ(Text(d, CParaEQ::kLowType), "5");
         EXPECT_TRUE(eq::GetSharedEq().pendingReset);
       }},
      {"band 3 low shelf back to peak", true,
       [](HWND d) {
         // The shelf takes the quality control away, so going back to the peak has to enable it
         // again.
         Click(d, CParaEQ::kHighShelf);
         Click(d, CParaEQ::kHighPeak);
       },
       [](HWND d) {
         EXPECT_EQ(Shown(d).bands[2].type, rx::dsp::EQ_PEAK);
         EXPECT_TRUE(Enabled(d, CParaEQ::kQualityIds[2]));
       }},
      {"a point at the right edge and past the left edge", true,
       [](HWND d) {
         // BandFromPoint alone would give 22050 Hz for an x of 600. In the dialog the field holds
         // the point at its own right edge first, so the frequency stays lower.
         Drag(d, 1, 600, 260);
         Drag(d, 3, 0, 200);
       },
       [](HWND d) {
         // The field's right edge is bin 2038 of 10 Hz; a value past half
         // the rate is held at it (the table above).
         EXPECT_FLOAT_EQ(Shown(d).bands[1].frequency, 20380.0f);
         EXPECT_NEAR(Shown(d).bands[1].gain, 6.0f, 1e-4f);
         EXPECT_FLOAT_EQ(Shown(d).bands[3].frequency, 10.0f);
       }},
      {"volume 15 and gain 10: the point keeps the gain", true,
       [](HWND d) {
         // Volume and gain add up to 25 dB, more than the 20 dB at the top of the field. A point
         // drawn with the volume included would be held at the edge and come back with a wrong
         // gain when it is put down where it stands.
         Type(d, CParaEQ::kVolume, "15");
         Type(d, CParaEQ::kGainIds[1], "10");
         double pos[2] = {};
         Dialog(d)->pointField()->GetPointPos(1, pos);
         Drag(d, 1, pos[0], pos[1]);
       },
       [](HWND d) {
         EXPECT_NEAR(Shown(d).bands[1].gain, 10.0f, 1e-4f);
         EXPECT_EQ(Text(d, CParaEQ::kVolume), "15.0 dB");
       }},
      {"setups keep whole hertz", true,
       [](HWND d) {
         // Choosing another setup first stores the values shown in the one being left. 1234.7 is
         // therefore cut on the click on the second setup, and the 300 reaches setups[1] only on
         // the click back to the first.
         Type(d, CParaEQ::kFrequencyIds[1], "1234.7");
         Click(d, CParaEQ::kSetup2);
         Type(d, CParaEQ::kFrequencyIds[1], "300");
         Click(d, CParaEQ::kSetup1);
       },
       [](HWND d) {
         EXPECT_EQ(Text(d, CParaEQ::kFrequencyIds[1]), "1234.0");
         EXPECT_EQ(IsDlgButtonChecked(d, CParaEQ::kSetup1), BST_CHECKED);
         EXPECT_EQ(paraeq::GetShared().setups[1].frequency[1], 300);
       }},
      {"the volume fader", true,
       [](HWND d) {
         df::SetFader(d, CParaEQ::kVolumeFader, 78);
         // Setting a fader by code tells nobody, so the message a user's move would cause is sent
         // by hand. Its high word, where Windows passes the position, stays 0: the dialog has to
         // read the position from the control named in the last argument.
         SendMessage(d, WM_VSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(GetDlgItem(d, CParaEQ::kVolumeFader)));
       },
       [](HWND d) { EXPECT_EQ(Text(d, CParaEQ::kVolume), "6.0 dB"); }},
      {"Play starts the preview, a second click stops it", true,
       [](HWND d) {
         Click(d, CParaEQ::kTest);
         for (int i = 0; i < 5; ++i) ui::testing::Pump();
         EXPECT_EQ(Text(d, CParaEQ::kTest), "&Stop");
         // The meter shows what the preview's blocks left.
         (void)eq::TakePreviewPeaks(nullptr, nullptr);
         // Written after the real peaks have been taken off, so the meter finds just these: 20 x
         // log10(0.5) = -6.02 dB and 20 x log10(0.25) = -12.04 dB.
         eq::GetSharedEq().inputPeak = 0.5f;
         eq::GetSharedEq().outputPeak = 0.25f;
         // A little more than one period, so that the meter's timer comes due once and picks the
         // peaks up.
         ui::testing::Advance(CParaEQ::kMeterPeriodMs + 10);
         EXPECT_NEAR(Dialog(d)->meterLevel(0), -6.02f, 0.01f);
         EXPECT_NEAR(Dialog(d)->meterLevel(1), -12.04f, 0.01f);
         Click(d, CParaEQ::kTest);
       },
       [](HWND d) {
         EXPECT_EQ(Text(d, CParaEQ::kTest), "&Play");
         // The second click stops the preview; a count of 2 would mean that it started another
         // one.
         EXPECT_EQ(Dialog(d)->previewStarts(), 1);
       }},
      {"the curve is drawn into the field", true, [](HWND) { ui::testing::Pump(); },
       [](HWND d) {
         UpdateWindow(Dialog(d)->pointField()->GetSafeHwnd());
         EXPECT_GT(Dialog(d)->curveDraws(), 0);
       }},
      {"the first opening looks as recorded", true, [](HWND) { ui::testing::Pump(); },
       [](HWND d) {
         rx::recordedpicture::ExpectRecordedPicture(d, "effectui/tests", "paraeq-opened");
         rx::recordedcontrols::ExpectRecordedControls(d, "effectui/tests", "paraeq-opened");
       }},
      // Last: the first band moved here carries into the openings after it.
      {"the first band's point", true, [](HWND d) { Drag(d, 0, 600, 260); },
       [](HWND d) {
         EXPECT_FLOAT_EQ(Shown(d).bands[0].frequency, 20380.0f);
         EXPECT_NEAR(Shown(d).bands[0].gain, 6.0f, 1e-4f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values of each closing stay in the shared state, so without this a row would open on
    // what the row before it typed.
    paraeq::GetShared() = paraeq::Shared{};
    ProjektInfo* w = c.project ? SineWave(c.name) : nullptr;
    Drive([&](HWND d) {
      c.act(d);
      c.check(d);
    });
    EXPECT_EQ(RunParaEqDialogOffline(w), 0);
    EXPECT_TRUE(opened_);
    if (w) CloseProjekt(w, 0);
  }
}

// Each band's fader, in each of the three fader modes, sets that band's
// value by the fader's law and leaves the other bands as they were:
// frequency 10^(p x 0.00425 + 1), quality 10^((p - 100) x 0.01), gain
// (p - 200) x 0.1. Quality is tried on the peak bands only (the shelves of
// bands 1 and 3 have no quality fader to move).
TEST_F(ParaEqDialog, EachBandsFaderSetsItsOwnBandInEachMode) {
  enum Field { kFrequency, kQuality, kGain };
  const struct {
    // The same four faders serve all three modes, so a row has to name the mode next to the band.
    // Worked values: quality at 150 is 10^0.5 = 3.16, gain at 399 is 19.9 dB, frequency at 786,
    // the top for 44.1 kHz, is about 21.9 kHz.
    int mode;
    Field field;
    int band, position;
  } cases[] = {
      {CParaEQ::kModeFrequency, kFrequency, 0, 470}, {CParaEQ::kModeFrequency, kFrequency, 1, 300},
      {CParaEQ::kModeFrequency, kFrequency, 2, 600}, {CParaEQ::kModeFrequency, kFrequency, 3, 786},
      {CParaEQ::kModeQuality, kQuality, 1, 150},     {CParaEQ::kModeQuality, kQuality, 3, 0},
      {CParaEQ::kModeGain, kGain, 0, 300},           {CParaEQ::kModeGain, kGain, 1, 100},
      {CParaEQ::kModeGain, kGain, 2, 399},           {CParaEQ::kModeGain, kGain, 3, 0},
  };
  auto field = [](const paraeq::Values& v, int band, Field f) {
    const auto& b = v.bands[band];
    return f == kFrequency ? b.frequency : f == kQuality ? b.quality : b.gain;
  };
  ProjektInfo* w = SineWave("faders");
  Drive([&](HWND d) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "band " << c.band + 1 << " at " << c.position);
      // The mode comes first: it decides which value the fader stands for and whether the fader is
      // enabled at all.
      Click(d, c.mode);
      const HWND bar = GetDlgItem(d, CParaEQ::kFaderIds[c.band]);
      ASSERT_TRUE(IsWindowEnabled(bar));
      // A copy, taken anew for each row. All rows run in one opening, so the bands keep what the
      // earlier rows set.
      const paraeq::Values before = Shown(d);
      df::SetFader(d, CParaEQ::kFaderIds[c.band], c.position);
      SendMessage(d, WM_VSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(bar));
      const double want = c.field == kFrequency ? std::pow(10.0, c.position * 0.00425 + 1.0)
                          : c.field == kQuality ? std::pow(10.0, (c.position - 100) * 0.01)
                                                : (c.position - 200) * 0.1;
      // The tolerance grows with the value, because the dialog keeps floats: about 0.01 Hz at 1000
      // Hz. The fixed part keeps it above zero for small values.
      EXPECT_NEAR(field(Shown(d), c.band, c.field), want, std::fabs(want) * 1e-5 + 1e-5);
      for (int other = 0; other < 4; ++other) {
        if (other == c.band) continue;
        // Compared exactly: a band that was not touched must keep its very bits, not be computed
        // anew from a fader position.
        for (Field f : {kFrequency, kQuality, kGain})
          EXPECT_EQ(field(Shown(d), other, f), field(before, other, f)) << "band " << other + 1;
      }
    }
  });
  EXPECT_EQ(RunParaEqDialogOffline(w), 0);
  CloseProjekt(w, 0);
}

// Every typed field of the equaliser at its ends, one beyond each, as zero,
// as no number and as a long text (read to its ninth character): the text
// shown when the field is left, the value kept in the current setup, and the
// text the next opening shows from that setup (whole hertz, whole dB of
// volume). The wave runs at 44.1 kHz: the top frequency is 22050 Hz.
TEST_F(ParaEqDialog, EveryTypedFieldAtItsEndsAndWhatTheNextOpeningShows) {
  using I = CParaEQ;
  enum Kind { kFrequency, kQuality, kGain, kVolume };
  struct Case {
    Kind kind;
    // Counted from 0; the volume belongs to no band and its rows leave this at 0.
    int band;
    // Text is read as far as it is a number, and within nine characters: "2000 Hz and a long tail"
    // gives 2000, "123456789012" is read as 123456789 and held at the top. Plain words read as 0,
    // which the range then lifts to 1 Hz or a quality of 0.1.
    const char* typed;
    const char* shown;
    // The setup keeps less than the field shows. 1234.56 is shown as 1234.6, kept as 1234 and
    // shown as 1234.0 by the next opening; a volume of 5.5 is kept as 5.
    float kept;
    const char* reopened;
  } cases[] = {
      {kFrequency, 0, "1", "1.0", 1, "1.0"},
      {kFrequency, 0, "0.5", "1.0", 1, "1.0"},
      {kFrequency, 1, "0", "1.0", 1, "1.0"},
      {kFrequency, 3, "22050", "22050.0", 22050, "22050.0"},
      {kFrequency, 2, "22051", "22050.0", 22050, "22050.0"},
      {kFrequency, 1, "high", "1.0", 1, "1.0"},
      {kFrequency, 2, "1234.56", "1234.6", 1234, "1234.0"},
      {kFrequency, 3, "123456789012", "22050.0", 22050, "22050.0"},
      {kFrequency, 0, "2000 Hz and a long tail", "2000.0", 2000, "2000.0"},
      {kQuality, 0, "0.1", "0.10", 0.1f, "0.10"},
      {kQuality, 1, "0.09", "0.10", 0.1f, "0.10"},
      {kQuality, 2, "10", "10.00", 10, "10.00"},
      {kQuality, 3, "10.01", "10.00", 10, "10.00"},
      {kQuality, 1, "0", "0.10", 0.1f, "0.10"},
      {kQuality, 2, "wide", "0.10", 0.1f, "0.10"},
      {kQuality, 3, "2.5 is wide enough", "2.50", 2.5f, "2.50"},
      {kGain, 1, "20", "20.0", 20, "20.0"},
      {kGain, 2, "20.1", "20.0", 20, "20.0"},
      {kGain, 3, "-20", "-20.0", -20, "-20.0"},
      {kGain, 1, "-20.1", "-20.0", -20, "-20.0"},
      {kGain, 2, "0", "0.0", 0, "0.0"},
      {kGain, 3, "loud", "0.0", 0, "0.0"},
      {kGain, 1, "-7.5 dB and more", "-7.5", -7.5f, "-7.5"},
      {kVolume, 0, "20", "20.0 dB", 20, "20.0 dB"},
      {kVolume, 0, "21", "20.0 dB", 20, "20.0 dB"},
      {kVolume, 0, "-20", "-20.0 dB", -20, "-20.0 dB"},
      {kVolume, 0, "-21", "-20.0 dB", -20, "-20.0 dB"},
      {kVolume, 0, "0", "0.0 dB", 0, "0.0 dB"},
      {kVolume, 0, "soft", "0.0 dB", 0, "0.0 dB"},
      {kVolume, 0, "5.5", "5.5 dB", 5, "5.0 dB"},
      {kVolume, 0, "-123456789012", "-20.0 dB", -20, "-20.0 dB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " band " << c.band << " typed " << c.typed);
    // Reset once for each row, not between its two openings, since the second one has to find what
    // the first one left.
    paraeq::GetShared() = paraeq::Shared{};
    ProjektInfo* w = SineWave("bounds");
    const int id = c.kind == kFrequency ? I::kFrequencyIds[c.band]
                   : c.kind == kQuality ? I::kQualityIds[c.band]
                   : c.kind == kGain    ? I::kGainIds[c.band]
                                        : I::kVolume;
    std::string shown, reopened;
    Drive([&](HWND d) {
      Type(d, id, c.typed);
      shown = Text(d, id);
    });
    EXPECT_EQ(RunParaEqDialogOffline(w), 0);
    // Read after the dialog has closed, because the values shown go into the current setup at the
    // close. That holds without OK too, as the run here ends with 0.
    const paraeq::Shared& kept = paraeq::GetShared();
    const paraeq::Slot& slot = kept.setups[kept.currentSetup];
    const float value = c.kind == kFrequency ? slot.frequency[c.band]
                        : c.kind == kQuality ? slot.quality[c.band]
                        : c.kind == kGain    ? slot.gain[c.band]
                                             : slot.volume;
    // Nothing is typed this time; the text comes from the stored setup alone.
    Drive([&](HWND d) { reopened = Text(d, id); });
    EXPECT_EQ(RunParaEqDialogOffline(w), 0);
    EXPECT_EQ(shown, c.shown);
    EXPECT_FLOAT_EQ(value, c.kept);
    EXPECT_EQ(reopened, c.reopened);
    CloseProjekt(w, 0);
  }
}

// Root mean square without the first 4410 values, a tenth of a second, so that the filter's
// settling does not weigh in. v must be longer than that: the unsigned difference in the divisor
// would be 0 or wrap round.
double RmsOf(const std::vector<int16_t>& v) {
  double s = 0;
  for (size_t i = 4410; i < v.size(); ++i) s += double(v[i]) * v[i];
  return std::sqrt(s / (v.size() - 4410));
}

// OK filters the range as the shared block does; an OK with nothing to do
// is a Cancel; a gain beyond -30..30 at OK is refused; Undo gives the file back.
TEST_F(ParaEqDialog, OkFiltersTheRangeAndNothingToDoIsCancel) {
  ProjektInfo* w = SineWave("filtered");
  const std::vector<int16_t> original = Values(w);
  // Everything at 0 dB: nothing to process.
  Drive([](HWND d) { Click(d, IDOK); });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxParametricEq, 0, 0, 0, nullptr), 0);
  EXPECT_TRUE(opened_);
  EXPECT_EQ(Values(w), original);
  // Nothing to process still leaves the values in the current setup.
  Drive([](HWND d) {
    Type(d, CParaEQ::kFrequencyIds[0], "2000");
    Click(d, IDOK);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxParametricEq, 0, 0, 0, nullptr), 0);
  // The OK that changed nothing returned 0 like a Cancel, yet the typed frequency is kept.
  EXPECT_EQ(paraeq::GetShared().setups[paraeq::GetShared().currentSetup].frequency[0], 2000);
  EXPECT_EQ(Values(w), original);
  // A gain typed beyond the data exchange's range keeps the dialog open.
  bool stillOpen = false;
  Drive([&](HWND d) {
    // The text is set without Type, which leaves the field and would have the 31 held at 20. This
    // way 31 is still there when OK reads the fields and finds it outside -30 to 30.
    SetDlgItemText(d, CParaEQ::kGainIds[1], "31");
    Click(d, IDOK);
    // The window must exist and still be in its modal loop; a dialog on its way out could satisfy
    // the first alone.
    stillOpen = IsWindow(d) && ui::win::IsInModalLoop(d);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxParametricEq, 0, 0, 0, nullptr), 0);
  EXPECT_TRUE(stillOpen);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "Please enter a number between -30 and 30.");
  // +6 dB at 1 kHz: the sine comes out about twice as loud.
  Drive([](HWND d) {
    Type(d, CParaEQ::kFrequencyIds[1], "1000");
    Type(d, CParaEQ::kQualityIds[1], "1");
    Type(d, CParaEQ::kGainIds[1], "6");
    Click(d, IDOK);
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxParametricEq, 0, 0, 0, nullptr), 1);
  const std::vector<int16_t> filtered = Values(w);
  // Twice the level is 6.02 dB. The sine lies at the centre of the boosted band, where the full
  // gain applies; 0.6 dB allows for the digital filter and the rounding to 16 bits.
  EXPECT_NEAR(20.0 * std::log10(RmsOf(filtered) / RmsOf(original)), 6.0, 0.6);
  // The bands are kept in the program ini for the next opening.
  EXPECT_EQ(platform::GetProfileString(ProgramIniPath(), "ParamEQ_Band2", "dB", ""), "6.000000");
  EXPECT_EQ(paraeq::GetShared().offline.gain[1], 6.0f);
  EXPECT_EQ(paraeq::GetShared().setups[paraeq::GetShared().currentSetup].gain[1], 6.0f) << "and in the current setup";
  // The engine on a copy with the block the dialog left gives the same.
  ProjektInfo* copy = SineWave("engine");
  // Works from the shared block as the dialog left it, so it has to run before another dialog
  // changes that block. The copy holds the same sine as the wave before its filtering, and the
  // results must match value for value.
  ASSERT_EQ(eq::ApplySharedEqToProject(copy, copy, 0, kFrames, 0), 1);
  EXPECT_EQ(Values(copy), filtered);
  // A single step must bring back the whole range; an OK that had cut the work into several steps
  // would leave part of it filtered.
  ASSERT_EQ(UndoRangeStep(w), 1);
  EXPECT_EQ(Values(w), original);
  CloseProjekt(copy, 0);
  CloseProjekt(w, 0);
}

// The wave a preview of `p` plays, and its range while the preview starts.
ProjektInfo* PreviewedWave(ProjektInfo* p, RangeInfo* range = nullptr) {
  // Stays null when PreviewOnWave never calls the function below, which is how the test sees that
  // no project means no preview.
  ProjektInfo* seen = nullptr;
  (void)PreviewOnWave(p, [&](ProjektInfo* wave) {
    seen = wave;
    // Copied inside the call, because the range is marked in the wave only while the preview
    // starts and is gone again afterwards.
    if (range != nullptr) *range = wave->pi_RangeInfo;
    return 1;
  });
  return seen;
}

// On an arrangement (and a wave's view, whose object is not selected) the
// preview plays the object's wave: before, Play found no selected object
// and neither stopped anything nor started. The arrangement's range is
// marked in the wave only while the preview starts: before, the wave kept
// it and lost its own.
TEST_F(ParaEqDialog, PreviewPlaysTheWaveOfAnArrangementsObject) {
  ProjektInfo* w = SineWave("source");
  ProjektInfo* a = Arrangement("arranged", 1, 44100, kFrames);
  ASSERT_NE(a, nullptr);
  for (bool selected : {true, false}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    // The first pass places a selected object at 0, the second an unselected one at 44100. A
    // preview that took the second object would not find the range at 1000 to 3000 of the wave, as
    // that object starts far behind it.
    PlayListEntry* o = edittest::PlaceObject(a, w, 0, selected ? 0 : kFrames, 0, kFrames, selected);
    ASSERT_NE(o, nullptr);
    a->pi_RangeInfo.ri_Left = 1000;
    a->pi_RangeInfo.ri_Right = 3000;
    // Differs from the arrangement's range on purpose, so that the check after the dialog can tell
    // whether the wave got its own range back.
    w->pi_RangeInfo.ri_Left = 10;
    w->pi_RangeInfo.ri_Right = 20;
    RangeInfo during{};
    EXPECT_EQ(PreviewedWave(a, &during), w);
    // The selected object, else the first (at 0): the range in its frames.
    EXPECT_EQ(during.ri_Left, 1000);
    EXPECT_EQ(during.ri_Right, 3000);
    SetActiveProject(a);
    std::string shown;
    int starts = 0;
    Drive([&](HWND d) {
      Type(d, CParaEQ::kGainIds[1], "6");
      Click(d, CParaEQ::kTest);
      shown = Text(d, CParaEQ::kTest);
      Click(d, CParaEQ::kTest);
      starts = Dialog(d)->previewStarts();
    });
    EXPECT_EQ(RunParaEqDialogOffline(a), 0);
    EXPECT_EQ(shown, "&Stop");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(w->pi_RangeInfo.ri_Left, 10) << "the wave's own range is given back";
    EXPECT_EQ(w->pi_RangeInfo.ri_Right, 20);
    // The next pass needs an arrangement without any selected object, so the one at 0 loses its
    // mark and has to be found as the first.
    if (selected) o->ple_Flags &= ~kObjectSelected;
  }
  EXPECT_EQ(PreviewedWave(w), w);
  EXPECT_EQ(PreviewedWave(nullptr), nullptr);
  CloseProjekt(a, 0);
  CloseProjekt(w, 0);
}

// A preview starts each section's filter from silence: its histories are
// cleared, the word after them (the section's marks) is kept.
TEST_F(ParaEqDialog, APreviewClearsEachSectionsHistoriesAndKeepsItsMarks) {
  ProjektInfo* w = SineWave("histories");
  std::vector<float> marks;
  bool cleared = true;
  Drive([&](HWND d) {
    eq::SharedEqState& shared = eq::GetSharedEq();
    for (int i = 0; i < 5; ++i) {
      // In each section w[6] to w[13] are the histories and w[14] holds the marks. They are filled
      // with something other than 0, as the clearing would not show otherwise.
      std::fill(shared.block.sections[i].w + 6, shared.block.sections[i].w + 14, 0.5f);
      // A different number for each section, 7 to 11, so that marks moved from one section to
      // another would show as well as marks lost.
      shared.block.sections[i].w[14] = 7.0f + static_cast<float>(i);
    }
    Click(d, CParaEQ::kTest);
    for (int i = 0; i < 5; ++i) {
      for (int k = 6; k < 14; ++k) cleared = cleared && shared.block.sections[i].w[k] == 0.0f;
      marks.push_back(shared.block.sections[i].w[14]);
    }
    Click(d, CParaEQ::kTest);
  });
  EXPECT_EQ(RunParaEqDialogOffline(w), 0);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(marks, (std::vector<float>{7.0f, 8.0f, 9.0f, 10.0f, 11.0f}));
  CloseProjekt(w, 0);
}

// The setup chosen last is the one a new opening shows pressed and loads;
// the values shown go into it at every close.
TEST_F(ParaEqDialog, TheCurrentSetupOutlivesTheDialog) {
  ProjektInfo* w = SineWave("setups");
  Drive([](HWND d) {
    Click(d, CParaEQ::kSetup3);
    Type(d, CParaEQ::kGainIds[3], "-4.5");
  });
  EXPECT_EQ(RunParaEqDialogOffline(w), 0);
  EXPECT_EQ(paraeq::GetShared().currentSetup, 2);
  // Index 2 is the third setup. The gain keeps its tenth here, unlike the volume and the
  // frequency, which a setup holds as whole numbers.
  EXPECT_FLOAT_EQ(paraeq::GetShared().setups[2].gain[3], -4.5f);
  int pressed[3] = {};
  std::string gain;
  Drive([&](HWND d) {
    // Counts up from the first button, so the ids of the three setup buttons must stay consecutive
    // and in order.
    for (int i = 0; i < 3; ++i) pressed[i] = IsDlgButtonChecked(d, CParaEQ::kSetup1 + i);
    gain = Text(d, CParaEQ::kGainIds[3]);
  });
  EXPECT_EQ(RunParaEqDialogOffline(w), 0);
  EXPECT_EQ(pressed[0], BST_UNCHECKED);
  EXPECT_EQ(pressed[1], BST_UNCHECKED);
  EXPECT_EQ(pressed[2], BST_CHECKED);
  EXPECT_EQ(gain, "-4.5");
  CloseProjekt(w, 0);
}

// The two type groups show the first and the third band; the second and
// the fourth hold a high shelf here, so that reading the wrong band shows.
TEST_F(ParaEqDialog, TheTypeRadiosShowTheFirstAndThirdBandsOfTheOpenedSetup) {
  ProjektInfo* w = SineWave("types");
  const struct {
    int32_t low, high;   // bands 1 and 3 of the setup
    int lowOn, highOn;   // the radio checked in each group
  } rows[] = {
      {5, 4, CParaEQ::kHighPass, CParaEQ::kLowPass},
      {1, 2, CParaEQ::kLowShelf, CParaEQ::kHighShelf},
      {0, 0, CParaEQ::kLowPeak, CParaEQ::kHighPeak},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.low);
    paraeq::Shared& s = paraeq::GetShared();
    // The dialog loads the current setup when it opens, so the types have to be in place before
    // the run. The other values are defaults, and only the types differ from row to row.
    s.currentSetup = 0;
    s.setups[0] = paraeq::ToSlot(paraeq::DefaultValues());
    s.setups[0].types[0] = r.low;
    s.setups[0].types[1] = 2;
    s.setups[0].types[2] = r.high;
    s.setups[0].types[3] = 2;
    std::vector<std::pair<int, UINT>> seen;
    Drive([&](HWND d) {
      for (int id : {CParaEQ::kHighPass, CParaEQ::kLowShelf, CParaEQ::kLowPeak, CParaEQ::kLowPass,
                     CParaEQ::kHighShelf, CParaEQ::kHighPeak})
        seen.emplace_back(id, IsDlgButtonChecked(d, id));
    });
    EXPECT_EQ(RunParaEqDialogOffline(w), 0);
    // If the steps never ran, the list would be empty and the loop below would check nothing and
    // pass.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [id, state] : seen)
      EXPECT_EQ(state, id == r.lowOn || id == r.highOn ? BST_CHECKED : BST_UNCHECKED) << id;
  }
  CloseProjekt(w, 0);
}
TEST_F(ParaEqDialog, MissingStylePicturesCancelBeforeAnyControl) {
  ProjektInfo* w = SineWave("bare");
  // Changed after the wave has been made and before the dialog opens; TearDown sets the folder
  // back.
  SetBitmapsFolder("/nonexistent-skin/");
  bool field = true;
  Drive([&](HWND d) { field = GetDlgItem(d, CParaEQ::kPicture) != nullptr; });
  EXPECT_EQ(RunParaEqDialogOffline(w), 0);
  // Holds in either of two cases: the dialog never came up, or it came up without the picture
  // control. Only a dialog with the control in place fails.
  EXPECT_FALSE(field && opened_);
  CloseProjekt(w, 0);
}

TEST_F(ParaEqDialog, PresetsAreReadWithinTheRanges) {
  struct Case {
    const char* name;
    const char* body;
    std::function<void(const paraeq::Values&)> check;
  };
  const Case cases[] = {
      {"only Freq_2", "[Para-EQ]\nFreq_2=2500\n",
       [](const paraeq::Values& v) {
         // Keys that are not in the file take a band's default frequency, 0 dB and quality 1. A
         // missing type is read as 0, a peak, although the dialog's own default for the first band
         // is a low shelf.
         const float f[4] = {100, 2500, 10000, 5000};
         for (int b = 0; b < 4; ++b) {
           EXPECT_FLOAT_EQ(v.bands[b].frequency, f[b]);
           EXPECT_FLOAT_EQ(v.bands[b].gain, 0.0f);
           EXPECT_FLOAT_EQ(v.bands[b].quality, 1.0f);
           EXPECT_EQ(v.bands[b].type, 0);
         }
         EXPECT_FLOAT_EQ(v.volume, 0.0f);
       }},
      {"values no control gives",
       "[Para-EQ]\nFreq_1=-5\nQ_1=0\nFunction_1=9\nFreq_3=30000\nFunction_3=4\nLevel_4=99\nQ_4=50\nVolume=-40\n",
       [](const paraeq::Values& v) {
         EXPECT_FLOAT_EQ(v.bands[0].frequency, 1.0f);
         EXPECT_FLOAT_EQ(v.bands[0].quality, 0.1f);
         EXPECT_EQ(v.bands[0].type, 0);
         EXPECT_FLOAT_EQ(v.bands[2].frequency, 22050.0f) << "a low pass above half the rate";
         EXPECT_EQ(v.bands[2].type, rx::dsp::EQ_LOW_PASS);
         EXPECT_FLOAT_EQ(v.bands[3].gain, 20.0f);
         EXPECT_FLOAT_EQ(v.bands[3].quality, 10.0f);
         EXPECT_FLOAT_EQ(v.volume, -20.0f);
       }},
      // Beyond what a float holds, yet numbers: held at the bounds like
      // any other value out of range, not taken for no number.
      {"numbers past a float's range",
       "[Para-EQ]\nVolume=-1e300\nLevel_1=1e300\nFreq_2=1e300\nQ_2=1e300\nLevel_3=-1e300\nQ_3=1e-300\n",
       [](const paraeq::Values& v) {
         EXPECT_FLOAT_EQ(v.volume, -20.0f);
         EXPECT_FLOAT_EQ(v.bands[0].gain, 20.0f);
         EXPECT_FLOAT_EQ(v.bands[1].frequency, 22050.0f);
         EXPECT_FLOAT_EQ(v.bands[1].quality, 10.0f);
         EXPECT_FLOAT_EQ(v.bands[2].gain, -20.0f);
         EXPECT_FLOAT_EQ(v.bands[2].quality, 0.1f);
       }},
      {"no numbers", "[Para-EQ]\nVolume=nan\nLevel_2=inf\nFreq_3=nan\nQ_4=-inf\n",
       [](const paraeq::Values& v) {
         // A volume that is no number falls back to 0. For the bands only finite values are asked
         // for, since NaN or infinity would spread through the filter into every later sample.
         EXPECT_FLOAT_EQ(v.volume, 0.0f);
         for (int b = 0; b < 4; ++b) {
           EXPECT_TRUE(std::isfinite(v.bands[b].frequency) && std::isfinite(v.bands[b].gain) &&
                       std::isfinite(v.bands[b].quality))
               << "band " << b + 1;
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PresetFile(c.name);
    { std::ofstream(path) << c.body; }
    // The braces around the writing stream close it, so the whole text is on disk before it is
    // read here. The content is compared again after ReadPreset, which must not write its
    // corrected values back.
    std::ifstream in(path);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    c.check(paraeq::ReadPreset(path, 44100));
    std::ifstream again(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before)
        << "the file is not changed";
  }
}

TEST_F(ParaEqDialog, PresetsSavedListedAndChosen) {
  std::filesystem::create_directories(EffectPresetList::Folder());
  // The entry counts below hold only for a folder without presets. A leftover is reported here by
  // its path instead of showing up later as a wrong count.
  for (const auto& e : std::filesystem::directory_iterator(EffectPresetList::Folder()))
    ASSERT_NE(e.path().extension(), ".peq") << "a preset file is left from elsewhere: " << e.path();
  ProjektInfo* w = SineWave("presets");
  // No files: the special entries only, Delete disabled.
  int entries = -1;
  bool deleteOn = true;
  Drive([&](HWND d) {
    entries = static_cast<int>(SendDlgItemMessage(d, CParaEQ::kPresetList, CB_GETCOUNT, 0, 0));
    deleteOn = Enabled(d, CParaEQ::kDelete);
  });
  EXPECT_EQ(RunParaEqDialogOffline(w), 0);
  // The one entry is not a file, so there is nothing to delete and the button is off.
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(deleteOn);
  // Saved as Bright in the preset folder: written, listed and selected.
  const std::string bright = PresetFile("Bright");
  const std::string away = std::filesystem::temp_directory_path().string() + "/rx_paraeq_away.peq";
  // This file lies outside the preset folder and its path was not made by PresetFile, so it is put
  // on the list of files to clean up by hand.
  presetFiles_.push_back(away);
  std::string selected, selectedAway;
  Drive([&](HWND d) {
    Type(d, CParaEQ::kGainIds[1], "4.5");
    Type(d, CParaEQ::kVolume, "-3.6");
    // The answer has to be queued before the click, as Save asks for the file name at once. The
    // name has no extension, and the file is expected as Bright.peq all the same.
    bridge_->bridge.QueueFileDialogAnswer({EffectPresetList::Folder() + "Bright"});
    Click(d, CParaEQ::kSave);
    selected = Text(d, CParaEQ::kPresetList);
    deleteOn = Enabled(d, CParaEQ::kDelete);
    bridge_->bridge.QueueFileDialogAnswer({away});
    Click(d, CParaEQ::kSave);
    selectedAway = Text(d, CParaEQ::kPresetList);
  });
  EXPECT_EQ(RunParaEqDialogOffline(w), 0);
  EXPECT_EQ(selected, "Bright");
  EXPECT_TRUE(deleteOn);
  EXPECT_EQ(selectedAway, "Pre-set from another Index - not from");
  ASSERT_TRUE(std::filesystem::exists(bright));
  // A preset rounds the volume: -3.6 is written as -4, while a setup cuts it to -3.
  EXPECT_EQ(platform::GetProfileString(bright, "Para-EQ", "Volume", ""), "-4");
  EXPECT_EQ(platform::GetProfileString(bright, "Para-EQ", "Level_2", ""), "4.500000");
  EXPECT_EQ(platform::GetProfileString(bright, "Para-EQ", "Q_1", ""), "1.000000");
  EXPECT_EQ(platform::GetProfileString(bright, "Para-EQ", "Freq_3", ""), "10000.000000");
  EXPECT_EQ(platform::GetProfileString(bright, "Para-EQ", "Function_1", ""), "1");
  // The keys in their order.
  std::ifstream in(bright);
  std::vector<std::string> keys;
  for (std::string line; std::getline(in, line);)
    if (line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
  // Four bands with four keys each, and the volume: 4 x 4 + 1 = 17. The second band therefore
  // starts at index 4, and the volume stands last at 16.
  ASSERT_EQ(keys.size(), 17u);
  EXPECT_EQ(keys[0], "Freq_1");
  EXPECT_EQ(keys[3], "Function_1");
  EXPECT_EQ(keys[4], "Freq_2");
  EXPECT_EQ(keys[16], "Volume");
  CloseProjekt(w, 0);
}

// The EQ slots open the dialog on their records: every change is designed
// into the record at once; Cancel gives the record back.
TEST_F(ParaEqDialog, TrackAndMasterSlotsEditTheirRecords) {
  ProjektInfo* a = Arrangement("mixed", 1);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = GetTrackByIndex(a, 0);
  TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
  ASSERT_NE(tms, nullptr);
  // A copy of the whole record. It gives the gain Cancel has to bring back and the section to
  // compare the newly designed one with.
  const ChannelEq before = tms->eq;
  struct Case {
    const char* name;
    int closeWith;
    float gain;
  };
  // Cancel goes first, while the record still equals `before`; after OK it holds 5 dB.
  for (const Case& c : {Case{"Cancel", IDCANCEL, before.bands[1].gain}, Case{"OK", IDOK, 5.0f}}) {
    SCOPED_TRACE(c.name);
    std::string caption, first;
    float live = 0.0f, scale = 0.0f;
    Drive([&](HWND d) {
      char text[128] = {};
      GetWindowText(d, text, sizeof text);
      caption = text;
      SendDlgItemMessage(d, CParaEQ::kPresetList, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
      first = text;
      Type(d, CParaEQ::kGainIds[1], "5");
      // The field is painted before the record is read, so that the edit and the filter designed
      // from it have both arrived.
      UpdateWindow(Dialog(d)->pointField()->GetSafeHwnd());
      ui::testing::Pump();
      live = tms->eq.bands[1].gain;
      scale = tms->eq.sections[1].w[0];
      Click(d, c.closeWith);
    });
    // The 2 picks the equaliser among the effect slots, here and in the calls for the master and
    // the object below.
    OpenTrackFxDialog(a, track, 2, 0, nullptr);
    EXPECT_TRUE(opened_);
    EXPECT_EQ(caption, "Parametric Equalizer - Mixer Track 1");
    EXPECT_EQ(first, CParaEQ::kTargetEntry);
    EXPECT_FLOAT_EQ(live, 5.0f) << "the edit is heard at once";
    EXPECT_NE(scale, before.sections[1].w[0]) << "and designed";
    EXPECT_FLOAT_EQ(tms->eq.bands[1].gain, c.gain);
    uint32_t flags = 0;
    // The marks are bits kept in a float's place, so their bytes are copied into an integer.
    // Converting the float's value would give a different number.
    std::memcpy(&flags, &tms->eq.sections[0].w[14], 4);
    EXPECT_EQ(flags & 0x1u, 0u) << "the editing mark goes with the dialog";
  }
  MasterMixState* master = GetMasterMixState(a, true);
  ASSERT_NE(master, nullptr);
  Drive([&](HWND d) {
    Type(d, CParaEQ::kGainIds[3], "-7");
    UpdateWindow(Dialog(d)->pointField()->GetSafeHwnd());
    Click(d, IDOK);
  });
  OpenMasterFxDialog(a, 2, -1, 0);
  EXPECT_TRUE(opened_);
  // The stored band of the master is read through EqBandFromRecord from eq[3]; the live test above
  // watches runEq instead.
  EXPECT_FLOAT_EQ(EqBandFromRecord(master->eq[3]).gain, -7.0f);
  CloseProjekt(a, 0);
}

// The bypass box opens checked exactly when the EQ slot of the dialog's
// target (a track, the master, an object) is off: each target its own
// query, both ways.
TEST_F(ParaEqDialog, TheBypassBoxShowsWhetherTheTargetsSlotIsOff) {
  ProjektInfo* w = SineWave("bypass source");
  ProjektInfo* a = Arrangement("bypass", 1, 44100, kFrames);
  ASSERT_NE(a, nullptr);
  PlayListEntry* o = edittest::PlaceObject(a, w, 0, 0, 0, kFrames, true);
  ASSERT_NE(o, nullptr);
  SampleInfo* track = GetTrackByIndex(a, 0);
  ASSERT_NE(GetMasterMixState(a, true), nullptr);
  // The test has no direct call for the object's editor as it has for track and master; it goes
  // through the hook, which must have been installed by then.
  const auto openObject = GetEffectSlotHooks().openObjectEq;
  ASSERT_NE(openObject, nullptr);
  struct Target {
    const char* name;
    std::function<void(int op)> set;
    std::function<void()> open;
  };
  const Target targets[] = {
      {"track", [&](int op) { (void)SwitchTrackFx(a, track, 2, op, nullptr); },
       [&] { OpenTrackFxDialog(a, track, 2, 0, nullptr); }},
      {"master", [&](int op) { (void)SwitchMasterFx(a, 2, op, -1); }, [&] { OpenMasterFxDialog(a, 2, -1, 0); }},
      {"object", [&](int op) { (void)SwitchObjectFx(a, o, 2, op); }, [&] { (void)openObject(a, o); }},
  };
  for (const Target& t : targets) {
    // Off, on and off again, so that a box which always opens the same, or keeps the state of the
    // opening before, fails in one of the three.
    for (int op : {kFxOff, kFxOn, kFxOff}) {
      SCOPED_TRACE(testing::Message() << t.name << (op == kFxOff ? " off" : " on"));
      t.set(op);
      int checked = -1;
      Drive([&](HWND d) {
        checked = IsDlgButtonChecked(d, CParaEQ::kBypass) == BST_CHECKED ? 1 : 0;
        Click(d, IDCANCEL);
      });
      t.open();
      EXPECT_TRUE(opened_);
      EXPECT_EQ(checked, op == kFxOff ? 1 : 0);
    }
  }
  // The box switches its own target's slot, off and on again, and no other.
  const struct {
    const char* name;
    std::function<bool()> off;
  } slots[] = {{"track", [&] { return SwitchTrackFx(a, track, 2, kFxQueryOn, nullptr) == 0; }},
               {"master", [&] { return SwitchMasterFx(a, 2, kFxQueryOn, -1) == 0; }},
               {"object", [&] { return (SwitchObjectFx(a, o, 2, kFxQueryOn) & 0xFFFFFFFF) == 0; }}};
  // The same index picks the target that is opened and the slot that is expected to change, so the
  // two tables must keep the same order: track, master, object.
  for (size_t i = 0; i < std::size(targets); ++i) {
    SCOPED_TRACE(targets[i].name);
    // All three start switched on, whatever the openings before left, so that a slot found off can
    // only come from the box.
    for (const Target& t : targets) t.set(kFxOn);
    std::vector<std::vector<bool>> seen;
    Drive([&](HWND d) {
      for (int click = 0; click < 2; ++click) {
        Click(d, CParaEQ::kBypass);
        std::vector<bool> off;
        for (const auto& sl : slots) off.push_back(sl.off());
        seen.push_back(off);
      }
      Click(d, IDCANCEL);
    });
    targets[i].open();
    std::vector<bool> once(std::size(slots), false);
    once[i] = true;
    // After the first click the opened target's slot alone is off, after the second none is. A box
    // wired to another target would put the true in the wrong place.
    EXPECT_EQ(seen, (std::vector<std::vector<bool>>{once, std::vector<bool>(std::size(slots), false)}));
  }
  CloseProjekt(a, 0);
  CloseProjekt(w, 0);
}

// An object's EQ slot opens the dialog on the object's record, made on
// demand: a change is designed into it at once; OK keeps it, Cancel gives
// the record back, and a record left neutral goes again.
TEST_F(ParaEqDialog, TheObjectSlotEditsTheObjectsRecord) {
  ProjektInfo* w = SineWave("object source");
  ProjektInfo* a = Arrangement("objects", 1, 44100, kFrames);
  ASSERT_NE(a, nullptr);
  PlayListEntry* o = edittest::PlaceObject(a, w, 0, 0, 0, kFrames, true);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->objectEq, nullptr);
  const auto open = GetEffectSlotHooks().openObjectEq;
  ASSERT_NE(open, nullptr) << "no dialog for the object's EQ slot";
  struct Case {
    const char* name;
    int closeWith;
    const char* typed;
  };
  // The order matters: the first row starts without a record and must leave none, the second makes
  // one with 5 dB, the third changes that to -9 and must get the 5 dB back.
  const Case cases[] = {{"Cancel on a new record", IDCANCEL, "5"},
                        {"OK", IDOK, "5"},
                        {"Cancel on the record OK left", IDCANCEL, "-9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool had = o->objectEq != nullptr;
    ChannelEq before{};
    if (had) before = *o->objectEq;
    std::string caption;
    float live = 0.0f;
    bool designed = false, marked = false;
    Drive([&](HWND d) {
      char text[128] = {};
      GetWindowText(d, text, sizeof text);
      caption = text;
      Type(d, CParaEQ::kGainIds[1], c.typed);
      UpdateWindow(Dialog(d)->pointField()->GetSafeHwnd());
      ui::testing::Pump();
      ASSERT_NE(o->objectEq, nullptr) << "the record is made when the dialog opens";
      live = o->objectEq->bands[1].gain;
      // A fresh, neutral record serves as the measure: a section that differs from its counterpart
      // in it has been designed for the typed gain.
      ChannelEq flat{};
      InitChannelEq(&flat);
      designed = std::memcmp(&o->objectEq->sections[1], &flat.sections[1], sizeof flat.sections[1]) != 0;
      uint32_t mark = 0;
      std::memcpy(&mark, &o->objectEq->sections[0].w[14], 4);
      marked = (mark & 0x1u) != 0;
      Click(d, c.closeWith);
    });
    (void)open(a, o);
    EXPECT_TRUE(opened_);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the caption and lets anything follow.
    EXPECT_EQ(caption.rfind("Parametric Equalizer - Object Editor", 0), 0u) << caption;
    EXPECT_FLOAT_EQ(live, static_cast<float>(std::atof(c.typed))) << "the edit is heard at once";
    EXPECT_TRUE(designed) << "and designed";
    EXPECT_TRUE(marked) << "the record carries the editing mark while the dialog is open";
    if (c.closeWith == IDOK) {
      ASSERT_NE(o->objectEq, nullptr);
      EXPECT_FLOAT_EQ(o->objectEq->bands[1].gain, 5.0f);
      uint32_t mark = 1;
      std::memcpy(&mark, &o->objectEq->sections[0].w[14], 4);
      EXPECT_EQ(mark & 0x1u, 0u) << "the editing mark goes with the dialog";
    } else if (had) {
      ASSERT_NE(o->objectEq, nullptr);
      // Compared byte by byte, so the designed sections and the marks must be restored too, not
      // just the bands.
      EXPECT_EQ(std::memcmp(o->objectEq, &before, sizeof before), 0) << "Cancel gives the record back as it was";
    } else {
      EXPECT_EQ(o->objectEq, nullptr) << "a record left as it was made goes again";
    }
  }
  CloseProjekt(a, 0);
  CloseProjekt(w, 0);
}

// Play in the object's editor plays the arrangement from its range's start,
// kept within the object: a range reaching outside it, on either side, plays
// from the object's start.
TEST_F(ParaEqDialog, PlayInTheObjectsEditorStartsWithinTheObject) {
  ProjektInfo* w = SineWave("object to play");
  ProjektInfo* a = Arrangement("played", 1, 44100, kFrames);
  ASSERT_NE(a, nullptr);
  PlayListEntry* o = edittest::PlaceObject(a, w, 0, 1000, 0, 2000, true);  // 1000 to 3000
  ASSERT_NE(o, nullptr);
  const auto open = GetEffectSlotHooks().openObjectEq;
  ASSERT_NE(open, nullptr);
  // The object covers 1000 to 3000 and both ends count as inside. 1500 to 3000 therefore starts at
  // 1500, while 1500 to 3001 reaches one frame too far and starts at 1000.
  const struct {
    int64_t left, right, start;
  } cases[] = {{1000, 3000, 1000}, {1500, 3000, 1500}, {1200, 2000, 1200},
               {999, 2000, 1000},  {1500, 3001, 1000}, {200, 800, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << ".." << c.right);
    // Set anew for each row, because Play moves the arrangement's range and the row before has
    // left its own start there.
    a->pi_RangeInfo.ri_Left = c.left;
    a->pi_RangeInfo.ri_Right = c.right;
    int64_t start = -1;
    Drive([&](HWND d) {
      Click(d, CParaEQ::kTest);
      // Taken while the dialog is open and the arrangement plays: the start is read from the left
      // end of the arrangement's range.
      start = a->pi_RangeInfo.ri_Left;
      (void)StopPlayback(0x1);
      Click(d, IDCANCEL);
    });
    (void)open(a, o);
    EXPECT_EQ(start, c.start);
  }
  CloseProjekt(a, 0);
  CloseProjekt(w, 0);
}

TEST_F(ParaEqDialog, StoredPositionAndPlotArea) {
  ProjektInfo* w = SineWave("placed");
  RECT area{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  struct Case {
    const char* name;
    // Stored with 0x8000 added, which lets places left of or above the screen be kept as positive
    // numbers: 0x8000 + 120 is 120, 0x8000 - 5000 is -5000. A plain 0 means that no place is
    // stored, and then nothing moves.
    int x, y;
    bool moves;
  };
  const Case cases[] = {
      {"x 0 stays", 0, 0x8000 + 100, false},
      {"y 0 stays", 0x8000 + 100, 0, false},
      {"inside the work area", 0x8000 + 120, 0x8000 + 90, true},
      {"title strip below the work area", 0x8000 + 100, 0x8000 + static_cast<int>(area.bottom) - 10, false},
      {"title strip left of the work area", 0x8000 - 5000, 0x8000 + 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT was{}, now{};
    bool moved = false;
    eq::EqPlotArea own, dialogDc;
    RECT picture{};
    Drive([&](HWND d) {
      GetWindowRect(d, &was);
      moved = MoveDialogToStoredPosition(d, c.x, c.y);
      GetWindowRect(d, &now);
      ASSERT_TRUE(GetEqPlotArea(d, &own, true));
      ASSERT_TRUE(GetEqPlotArea(d, &dialogDc, false));
      GetWindowRect(GetDlgItem(d, CParaEQ::kPicture), &picture);
      // The picture's rectangle comes in screen coordinates and the plot area in those of the
      // dialog's client area. Its corner is converted and the whole rectangle shifted by the
      // difference, which keeps its size.
      POINT at{picture.left, picture.top};
      ScreenToClient(d, &at);
      OffsetRect(&picture, at.x - picture.left, at.y - picture.top);
    });
    EXPECT_EQ(RunParaEqDialogOffline(w), 0);
    EXPECT_EQ(moved, c.moves);
    if (c.moves) {
      EXPECT_EQ(now.left, 120);
      EXPECT_EQ(now.top, 90);
    } else {
      EXPECT_EQ(now.left, was.left);
      EXPECT_EQ(now.top, was.top);
    }
    // With true the area is given in the field's own coordinates, with false in the dialog's,
    // where it starts from the picture's corner.
    EXPECT_EQ(own.left, 10);
    EXPECT_EQ(own.top, 0);
    EXPECT_EQ(own.right, CParaEQ::kFieldWidth);
    EXPECT_EQ(own.bottom, CParaEQ::kFieldHeight);
    EXPECT_EQ(dialogDc.left, picture.left + 40);
    EXPECT_EQ(dialogDc.top, picture.top + 10);
    EXPECT_EQ(dialogDc.right, picture.right);
  }
  // Without the picture control: 40..540 above the bottom 20.
  HWND bare = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(bare, nullptr);
  eq::EqPlotArea a;
  ASSERT_TRUE(GetEqPlotArea(bare, &a, false));
  RECT client{};
  GetClientRect(bare, &client);
  EXPECT_EQ(a.left, 50);
  EXPECT_EQ(a.right, 540);
  // The window has no border, so its client area is 400 high and the plot runs from 190 to 380.
  EXPECT_EQ(a.top, client.bottom - 210);
  EXPECT_EQ(a.bottom, client.bottom - 20);
  DestroyWindow(bare);
  CloseProjekt(w, 0);
}

}  // namespace

namespace {

// Message 1200 shows the dialog's values and the bypass state again, except
// while the left button is held (a drag in progress keeps what it shows).
TEST_F(ParaEqDialog, MessageRefreshShowsTheValuesUnlessTheLeftButtonIsDown) {
  ProjektInfo* w = SineWave("refresh.rap");
  ASSERT_NE(w, nullptr);
  struct Seen {
    std::string gain;
    bool bypass;
  } seen[2] = {};
  // Starts as true, so that steps which never ran fail the check at the end.
  bool latency = true;
  Drive([&](HWND d) {
    latency = Dialog(d)->latencyShown();
    const POINT on{5, 5};
    // The held button comes first, while the field still shows the 0.0 of the opening. The index
    // into `seen` is the same number: 1 for held, 0 for free.
    for (int held = 1; held >= 0; --held) {
      paraeq::Values v = Shown(d);
      v.bands[1].gain = held ? 7.0f : 4.0f;
      // Changes the dialog's values but not the text of its fields, as the 0.0 seen in the first
      // pass shows; the fields follow only with the refresh.
      Dialog(d)->SetValues(v);
      eq::GetSharedEq().bypass = held == 0;
      if (held) ui::testing::MouseDown(d, on);
      // Sent and not posted, so the refresh has been done or refused before the button is let go.
      SendMessage(d, CParaEQ::kRefreshMessage, 0, 0);
      if (held) ui::testing::MouseUp(d, on);
      // Read after the release, so it also shows that letting go does not make up for the refresh
      // that was refused.
      seen[held] = {Text(d, CParaEQ::kGainIds[1]), IsDlgButtonChecked(d, CParaEQ::kBypass) == BST_CHECKED};
    }
    Click(d, IDCANCEL);
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxParametricEq, 0, 0, 0, nullptr), 0);
  ASSERT_TRUE(opened_);
  EXPECT_EQ(seen[1].gain, "0.0") << "the button held: nothing refreshed";
  EXPECT_FALSE(seen[1].bypass);
  EXPECT_EQ(seen[0].gain, "4.0");
  EXPECT_TRUE(seen[0].bypass);
  // The dialog's own template has no latency field: no field, no timer.
  EXPECT_FALSE(latency);
  eq::GetSharedEq().bypass = false;
  CloseProjekt(w, 0);
}

}  // namespace

namespace {

// FNV-1a over the colours of a picture, row by row.
uint64_t PictureHash(const QImage& image) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Only red, green and blue go in, the alpha does not. The product wraps at 64 bits, which is
      // defined for unsigned numbers; any change to the order of pixels or colours would make the
      // recorded hashes worthless.
      const QRgb c = image.pixel(x, y);
      for (int v : {qRed(c), qGreen(c), qBlue(c)}) h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
    }
  return h;
}

// The curve field as it is drawn after band changes (grid, labels, the
// filled curve, the four points): the same picture, pixel for pixel, as the
// drawing gave before its blending and its points were made row-wise.
TEST_F(ParaEqDialog, TheCurveFieldsPictureStaysPixelForPixel) {
  ProjektInfo* w = SineWave("pictured");
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    uint64_t hash;
  } cases[] = {
      {"four bands",
       [](HWND d) {
         const char* gains[4] = {"3", "-6", "9", "-12"};
         for (int b = 0; b < 4; ++b) Type(d, CParaEQ::kGainIds[b], gains[b]);
       },
       0x527eefb261c4ab7eull},
      {"high pass and a louder volume",
       [](HWND d) {
         Click(d, CParaEQ::kHighPass);
         Type(d, CParaEQ::kFrequencyIds[0], "300");
         Type(d, CParaEQ::kGainIds[1], "-15");
         Type(d, CParaEQ::kVolume, "6");
       },
       0x3d849c7da010c3bull},
      {"a narrow peak at the top",
       [](HWND d) {
         Type(d, CParaEQ::kFrequencyIds[3], "15000");
         Type(d, CParaEQ::kQualityIds[3], "9");
         Type(d, CParaEQ::kGainIds[3], "20");
       },
       0xd0c19b3c06137374ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t hash = 0;
    Drive([&](HWND d) {
      c.act(d);
      HWND field = Dialog(d)->pointField()->GetSafeHwnd();
      // The whole field is marked and painted at once, so the picture holds no remains of the
      // openings or edits before it.
      InvalidateRect(field, nullptr, FALSE);
      UpdateWindow(field);
      ui::testing::Pump();
      const QImage shot = ui::testing::Snapshot(field);
      ui::testing::SaveSnapshot(shot, std::string("paraeq-field-") + c.name);
      rx::recordedpicture::ExpectRecordedImage(shot, "effectui/tests", std::string("paraeq-field-") + c.name);
      hash = PictureHash(shot);
      Click(d, IDCANCEL);
    });
    // Drive has only stored the steps so far; the dialog opens in the call below. The values of
    // the row before are cleared from memory and from the ini first, since a Cancel keeps them in
    // the setup and one band left over would change the curve and the hash.
    paraeq::GetShared() = paraeq::Shared{};
    RemoveBandSections();
    ASSERT_EQ(ApplyEffectDestructive(w, kFxParametricEq, 0, 0, 0, nullptr), 0);
    ASSERT_TRUE(opened_);
    EXPECT_EQ(hash, c.hash) << std::hex << "0x" << hash;
  }
  CloseProjekt(w, 0);
}

}  // namespace
