// The rack's parametric EQ module and its band curve through the real rack
// window offscreen, on a chain with the four-band equaliser at 44.1 kHz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/fill_context.h"
#include "effects/simple/equalizers.h"
#include "effectui/rack/band_eq_module.h"
#include "effectui/tests/rack_fixture.h"
#include "engine/mixing/mix_chains.h"
#include "engine/services/mix_state.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

using rack_test::ClickControl;
using B = CParEQModule::Button;

std::string ParEQSkin() {
  static const char* const buttons[] = {"powerswitch", "PresetBtn", "ResetBtn", "ModeFreqBtn", "ModeDbBtn",
                                        "ModeQualityBtn", "EditBtn", "LP1Btn", "LP2Btn", "LP3Btn",
                                        "HP1Btn", "HP2Btn", "HP3Btn"};
  std::string ini = "[par_equalizer]\r\nborder=0,0,400,130\r\n";
  for (int i = 0; i < 13; ++i) {
    const int x = 2 + i * 14;
    ini += std::string(buttons[i]) + "=" + std::to_string(x) + ",2," + std::to_string(x + 12) + ",14\r\n";
  }
  ini += "PresetTxt=2,16,140,28\r\nPositionModul=2,30,140,115\r\nPointField=150,20,350,90\r\n";
  const char* kinds[] = {"FREQ", "DB", "Q"};
  for (int band = 0; band < 4; ++band)
    for (int k = 0; k < 3; ++k) {
      const int x = 2 + k * 45, y = 30 + band * 20;
      ini += "EQ" + std::to_string(band + 1) + "_" + kinds[k] + "=" + std::to_string(x) + "," + std::to_string(y) +
             "," + std::to_string(x + 44) + "," + std::to_string(y + 19) + "\r\n";
    }
  ini += "par_eq_VolKnb=355,95,385,125\r\nEQFader=10,8\r\n";
  for (int band = 0; band < 4; ++band) {
    const int x = 360 + band * 9;
    ini += "EQBand" + std::to_string(band + 1) + "=" + std::to_string(x) + ",10," + std::to_string(x + 8) + ",90\r\n";
  }
  ini += "PeakMeterIn=150,95,250,100\r\nPeakMeterOut=150,105,250,110\r\n"
         "[par_equalizer_Cover]\r\nCoverStc=0,0,138,85\r\n"
         "[audiofxrack]\r\nborder=0,130,400,160\r\nResetBtn=5,135,45,150\r\nCloseBtn=50,135,70,150\r\n"
         "OKBtn=75,135,115,150\r\nHelpBtn=120,135,140,150\r\n";
  return ini;
}

class ParEQModuleTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    UseSkin(ParEQSkin(), 400, 160);
    folder_.Write("par_eq_cover.bmp", rack_test::RowColouredBmp(240, 110, 90));
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    TAFXStreamInfo stream;
    eq_ = new CParamEQ(&stream);
    ASSERT_EQ(chain_->AppendEffect(eq_), 0);
  }
  void TearDown() override {
    RackTest::TearDown();
    chain_->Release();
  }
  CParEQModule* Open() {
    CAudioEffect* chain = chain_;
    EXPECT_TRUE(ShowAudioFXRack({kParEQModule}, &chain));
    auto* m = dynamic_cast<CParEQModule*>(GetAudioFXRack() ? GetAudioFXRack()->ModuleAt(0) : nullptr);
    EXPECT_NE(m, nullptr);
    return m;
  }
  // The four points apart, in the middle height (300, 1500, 6000 and
  // 15000 Hz), drawn.
  static void SpreadPoints(CParEQModule* m) {
    CQV_PointField* f = m->PointField();
    const double at[4] = {300, 1500, 6000, 15000};
    for (int i = 0; i < 4; ++i) {
      const double pos[2] = {ParEQPointX(m->CurveScale(), at[i]), 200.0};
      f->SetPointPos(i, pos);
    }
    f->Invalidate(TRUE);
    ui::testing::Pump();
  }
  // Where point i of the field is drawn.
  static POINT PointPixel(CQV_PointField* f, int i) {
    double p[2] = {};
    f->GetPointPos(i, p);
    return f->ValueToPixel(p[0], p[1]);
  }
  static std::string Text(CWnd& w) {
    char text[64] = {};
    w.GetWindowText(text, sizeof text);
    return text;
  }
  void Type(CParEQModule* m, int field, int band, const char* text) {
    CEdit& e = m->NumberField(field, band);
    e.SetFocus();
    e.SetWindowText(text);
    e.SetModify(TRUE);
    m->ButtonAt(B::kPowerSwitch).SetFocus();
    ui::testing::Pump();
  }
  // The position a double click on the thumb takes the fader to (from a
  // position no default has).
  static int DefaultOf(JN_Fader& f) {
    const int at = f.GetPos();
    f.SetPosQuiet(200);
    const RECT t = f.ThumbRect();
    ui::testing::DoubleClick(f.GetSafeHwnd(), POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2});
    const int def = f.GetPos();
    f.SetPosQuiet(at);
    return def;
  }

  CAudioEffChain* chain_ = nullptr;
  CParamEQ* eq_ = nullptr;
};

TEST_F(ParEQModuleTest, TypedNumbersOutsideTheRangeAreClampedAndRewritten) {
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->Cover());
  ASSERT_TRUE(m->DetailsShown());
  EXPECT_TRUE(m->ButtonAt(B::kEditBtn).GetCheck());
  using F = CParEQModule::Field;
  const struct {
    F field;
    int band;
    const char* typed;
    int32_t parameter;
    float stored;
    const char* shown;
  } cases[] = {
      {F::kFrequencyField, 1, "30000", 31, 22000.0f, " 22000.0"},  // a blank before the digits
      {F::kFrequencyField, 1, "1000.00", 31, 1000.0f, "1000.00"},  // inside: kept as typed
      {F::kFrequencyField, 1, "abc", 31, 1000.0f, "abc"},          // not a number: ignored
      {F::kGainField, 3, "-30", 20, -20.0f, "-20.0"},              // band 3 is the High group
      {F::kQualityField, 2, "0.01", 42, 0.1f, " 0.1"},             // band 2 is Mid2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(m, c.field, c.band, c.typed);
    EXPECT_FLOAT_EQ(eq_->GetParameterValueById(c.parameter), c.stored);
    EXPECT_EQ(Text(m->NumberField(c.field, c.band)), c.shown);
  }
}

std::vector<std::string>& Tips() {
  static std::vector<std::string> tips;
  return tips;
}

// The volume knob's tip carries the volume with its sign: below, at and
// above unity, turned either way, the text the user reads is the value.
TEST_F(ParEQModuleTest, TheVolumeKnobsTipShowsTheSignedVolume) {
  Tips().clear();
  const RackToolTipSink before = SetRackToolTipSink([](const char* t) { Tips().push_back(t); });
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  float lo = 0, hi = 0, def = 0;
  ASSERT_TRUE(eq_->GetParameterRangeById(0, &lo, &hi, &def));
  ASSERT_LT(lo, 0.0f);
  ASSERT_GT(hi, 0.0f);
  struct Turn {
    float value;
    char sign;
  } turns[] = {{hi, '+'}, {lo, '-'}, {hi / 2, '+'}, {lo / 4, '-'}};
  for (const Turn& t : turns) {
    Tips().clear();
    const int position = GetSliderPositionForValue(t.value, eq_, 0);
    GetAudioFXRack()->SendMessage(1247, m->VolumeKnob().GetDlgCtrlID(), position);
    const float v = eq_->GetParameterValueById(0);
    ASSERT_EQ(Tips().size(), 1u) << t.value;
    char magnitude[32];
    std::snprintf(magnitude, sizeof magnitude, "%.2f dB", static_cast<double>(std::fabs(v)));
    EXPECT_EQ(Tips()[0], std::string(1, t.sign) + magnitude) << t.value;
  }
  SetRackToolTipSink(before);
}

TEST_F(ParEQModuleTest, FaderModesSetTheDoubleClickPositionsOfTheBandDefaults) {
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->ButtonAt(B::kEditBtn));
  eq_->SetParameterValueById(11, 2000.0f, true, true);
  const struct {
    B mode;
    int defaults[4];
  } cases[] = {{B::kModeFreqBtn, {0, 10, 54, 109}}, {B::kModeQualityBtn, {120, 120, 120, 120}},
               {B::kModeDbBtn, {120, 120, 120, 120}}};
  for (const auto& c : cases) {
    ClickControl(&m->ButtonAt(c.mode));
    for (int band = 0; band < 4; ++band) {
      SCOPED_TRACE(band);
      EXPECT_EQ(m->Fader(band).GetPos(), GetParameterSliderPosition(eq_, m->FaderParameter(band)));
      EXPECT_EQ(DefaultOf(m->Fader(band)), c.defaults[band]);
    }
  }
  // The steepest slope shows frequencies; the middle one leaves Q mode.
  const struct {
    B mode, filter;
    int after;
  } switches[] = {{B::kModeDbBtn, B::kLP3Btn, CParEQModule::kFrequencyMode},
                  {B::kModeQualityBtn, B::kHP2Btn, CParEQModule::kGainMode},
                  {B::kModeQualityBtn, B::kLP1Btn, CParEQModule::kQualityMode}};
  for (const auto& s : switches) {
    ClickControl(&m->ButtonAt(s.mode));
    ClickControl(&m->ButtonAt(s.filter));
    EXPECT_EQ(m->Mode(), s.after);
  }
  EXPECT_FLOAT_EQ(eq_->GetParameterValueById(13), 0.0f);
  EXPECT_FLOAT_EQ(eq_->GetParameterValueById(23), 2.0f);
}

// Each mode button gives the four faders one quantity of their own bands:
// each fader stands at its band's value and moves that parameter alone
// (Low, Mid1, Mid2, High are the groups 10, 30, 40, 20).
TEST_F(ParEQModuleTest, EachFaderModeGivesTheFadersTheirBandsOwnQuantity) {
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->ButtonAt(B::kEditBtn));
  ASSERT_TRUE(m->DetailsShown());
  const int32_t every[] = {10, 30, 40, 20, 11, 31, 41, 21, 12, 32, 42, 22};
  // Values apart from each other and from every default, so that a fader
  // on another parameter stands elsewhere.
  int at = 0;
  for (int32_t id : every) {
    float lo = 0, hi = 0, def = 0;
    ASSERT_TRUE(eq_->GetParameterRangeById(id, &lo, &hi, &def)) << id;
    SetParameterFromSliderPosition(eq_, id, 15 + 17 * at++, true, true);
  }
  m->UpdateFromEffect();
  const struct {
    const char* what;
    B button;  // none: the mode the module opens in
    int mode;
    int32_t parameters[4];  // of bands 0..3
  } modes[] = {
      {"as opened", B::kButtons, CParEQModule::kGainMode, {10, 30, 40, 20}},
      {"frequency", B::kModeFreqBtn, CParEQModule::kFrequencyMode, {11, 31, 41, 21}},
      {"gain", B::kModeDbBtn, CParEQModule::kGainMode, {10, 30, 40, 20}},
      {"Q", B::kModeQualityBtn, CParEQModule::kQualityMode, {12, 32, 42, 22}},
      {"frequency again", B::kModeFreqBtn, CParEQModule::kFrequencyMode, {11, 31, 41, 21}},
  };
  for (const auto& c : modes) {
    SCOPED_TRACE(c.what);
    if (c.button != B::kButtons) ClickControl(&m->ButtonAt(c.button));
    EXPECT_EQ(m->Mode(), c.mode);
    for (B b : {B::kModeFreqBtn, B::kModeDbBtn, B::kModeQualityBtn}) {
      EXPECT_EQ(m->ButtonAt(b).GetCheck() != 0, b == c.button || (c.button == B::kButtons && b == B::kModeDbBtn));
    }
    for (int band = 0; band < 4; ++band) {
      SCOPED_TRACE(band);
      EXPECT_EQ(m->Fader(band).GetPos(), GetParameterSliderPosition(eq_, c.parameters[band]));
    }
    for (int band = 0; band < 4; ++band) {
      SCOPED_TRACE(band);
      std::vector<int> before;
      for (int32_t id : every) before.push_back(GetParameterSliderPosition(eq_, id));
      const int to = GetParameterSliderPosition(eq_, c.parameters[band]) < 120 ? 230 - 3 * band : 4 + 3 * band;
      GetAudioFXRack()->SendMessage(WM_JNFADER_VCHANGED, static_cast<WPARAM>(m->Fader(band).GetDlgCtrlID()), to);
      for (size_t k = 0; k < std::size(every); ++k) {
        EXPECT_EQ(GetParameterSliderPosition(eq_, every[k]), every[k] == c.parameters[band] ? to : before[k])
            << "parameter " << every[k];
      }
    }
  }
}

TEST_F(ParEQModuleTest, BandPointsFollowTheirBandsAndAClampedQIsWrittenBack) {
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  CQV_PointField* field = m->PointField();
  ASSERT_NE(field, nullptr);
  const ParEQCurveScale& s = m->CurveScale();
  ASSERT_EQ(s.width, 200);
  EXPECT_FLOAT_EQ(s.halfRate, 22050.0f);
  // The point labelled "EQ High" (2) stands for Mid2 at 5000 Hz, "EQ MidH"
  // (3) for High at 10000 Hz.
  const double defaults[4] = {100, 1000, 5000, 10000};
  for (int i = 0; i < 4; ++i) {
    double pos[2] = {};
    field->GetPointPos(i, pos);
    EXPECT_NEAR(pos[0], ParEQPointX(s, defaults[i]), 1e-6) << i;
    EXPECT_DOUBLE_EQ(pos[1], 200.0);
    EXPECT_EQ(field->GetPointWheelValue(i), 1200);
  }
  EXPECT_STREQ(field->Point(2)->name, "EQ High");
  // A point value of 3000 asks for Q 31.6: the band gets 10, the point 2400.
  field->SetPointWheelValue(1, 3000);
  const double moved[2] = {ParEQPointX(s, 2000.0), 260.0};
  field->SetPointPos(1, moved);
  m->OnPointChanged(0, 0, 1);
  EXPECT_FLOAT_EQ(eq_->GetParameterValueById(32), 10.0f);
  EXPECT_EQ(field->GetPointWheelValue(1), 2400);
  EXPECT_NEAR(eq_->GetParameterValueById(31), 2000.0f, 0.5f);
  EXPECT_NEAR(eq_->GetParameterValueById(30), 6.0f, 1e-4);
  // With the volume at +6 dB a band of 0 dB lies at 260.
  eq_->SetParameterValueById(0, 6.0f, true, true);
  eq_->SetParameterValueById(10, 0.0f, true, true);
  m->UpdateFromEffect();
  double pos[2] = {};
  field->GetPointPos(0, pos);
  EXPECT_DOUBLE_EQ(pos[1], 260.0);
}

// What the field's creation gives each of the four points (picture, name,
// axis texts, joystick, value) and the field's ranges, then every point
// following its own band's values, the last band too.
TEST_F(ParEQModuleTest, EachPointGetsItsPictureNameTextsAndBandValues) {
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  CQV_PointField* field = m->PointField();
  ASSERT_NE(field, nullptr);
  struct Row {
    int image;
    const char* name;
    const char* frequency;  // value text at the band's default
    int32_t gainParameter, frequencyParameter;
    float gain;
    const char* gainText;
  };
  const Row rows[] = {
      {1, "EQ Low", "100.0", 10, 11, -3.0f, "-3.0"},
      {2, "EQ LM", "1000.0", 30, 31, 4.5f, "4.5"},
      {3, "EQ High", "5000.0", 40, 41, -12.0f, "-12.0"},
      {4, "EQ MidH", "10000.0", 20, 21, 7.5f, "7.5"},
  };
  ASSERT_EQ(field->Point(4), nullptr);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    const QVPointFieldPoint* p = field->Point(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->image, rows[i].image);
    EXPECT_STREQ(p->name, rows[i].name);
    EXPECT_STREQ(p->label2, "Freq: ");
    EXPECT_STREQ(p->label3, "Gain: ");
    EXPECT_NE(p->flags & QVPF_POINT_JOYSTICK, 0u);
    EXPECT_EQ(p->wheel, 1200);
    EXPECT_STREQ(p->value1, rows[i].frequency);
    EXPECT_STREQ(p->value2, "0.0");
  }
  // The ranges: 0..W across, 0..400 up.
  const double beyond[2] = {1e6, 1e6}, below[2] = {-5.0, -5.0};
  double at[2] = {};
  field->SetPointPos(3, beyond);
  field->GetPointPos(3, at);
  EXPECT_DOUBLE_EQ(at[0], m->CurveScale().width);
  EXPECT_DOUBLE_EQ(at[1], 400.0);
  field->SetPointPos(3, below);
  field->GetPointPos(3, at);
  EXPECT_DOUBLE_EQ(at[0], 0.0);
  EXPECT_DOUBLE_EQ(at[1], 0.0);

  // Each band its own gain, frequency and Q: each point follows its own.
  const float frequencies[4] = {200.0f, 800.0f, 3000.0f, 12000.0f};
  const float qualities[4] = {0.5f, 2.0f, 4.0f, 8.0f};
  for (int i = 0; i < 4; ++i) {
    eq_->SetParameterValueById(rows[i].gainParameter, rows[i].gain, true, true);
    eq_->SetParameterValueById(rows[i].frequencyParameter, frequencies[i], true, true);
    eq_->SetParameterValueById(rows[i].gainParameter + 2, qualities[i], true, true);
  }
  m->UpdateFromEffect();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    const QVPointFieldPoint* p = field->Point(i);
    EXPECT_STREQ(p->value2, rows[i].gainText);
    char frequency[32];
    std::snprintf(frequency, sizeof frequency, "%.1f", frequencies[i]);
    EXPECT_STREQ(p->value1, frequency);
    field->GetPointPos(i, at);
    EXPECT_NEAR(at[0], ParEQPointX(m->CurveScale(), frequencies[i]), 1e-6);
    EXPECT_DOUBLE_EQ(at[1], ParEQPointY(m->CurveScale(), rows[i].gain, 0.0));
    EXPECT_EQ(p->wheel, ParEQPointValue(qualities[i]));
  }
}

// The point field fills the skin's rectangle less its frame (4 wide, 5
// high), and a rectangle too small for the frame still gets one pixel.
TEST_F(ParEQModuleTest, ThePointFieldIsTheSkinsRectangleLessItsFrame) {
  struct Case {
    const char* rect;
    LONG width, height;
  } cases[] = {
      {"150,20,350,90", 196, 65},
      {"150,20,157,28", 3, 3},
      {"150,20,155,26", 1, 1},  // the last size the frame leaves
      {"150,20,154,25", 1, 1},  // nothing left: one pixel
      {"150,20,152,22", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect);
    std::string skin = ParEQSkin();
    const std::string field = "PointField=150,20,350,90\r\n";
    skin.replace(skin.find(field), field.size(), std::string("PointField=") + c.rect + "\r\n");
    UseSkin(skin, 400, 160);
    CParEQModule* m = Open();
    ASSERT_NE(m, nullptr);
    CQV_PointField* f = m->PointField();
    ASSERT_NE(f, nullptr);
    RECT r{};
    ASSERT_TRUE(::GetWindowRect(f->GetSafeHwnd(), &r));
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// The number fields take the skin's font size (its first value) when it
// lies from 1 to 199, else the size of 11.
TEST_F(ParEQModuleTest, TheNumberFieldsTakeTheSkinsFontSizeWithinItsRange) {
  const struct {
    const char* line;
    LONG height;
  } cases[] = {{"", 11},   {"FontSize=14\r\n", 14},  {"FontSize=1\r\n", 1},         {"FontSize=199\r\n", 199},
               {"FontSize=200\r\n", 11}, {"FontSize=0\r\n", 11}, {"FontSize=14,15\r\n", 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string skin = ParEQSkin();
    const std::string head = "[par_equalizer]\r\n";
    skin.insert(skin.find(head) + head.size(), c.line);
    UseSkin(skin, 400, 160);
    CParEQModule* m = Open();
    ASSERT_NE(m, nullptr);
    for (int band = 0; band < 4; ++band) {
      LOGFONT f{};
      const auto font = reinterpret_cast<HFONT>(m->NumberField(2, band).SendMessage(WM_GETFONT, 0, 0));
      ASSERT_NE(font, nullptr);
      ASSERT_NE(GetObject(font, sizeof f, &f), 0);
      EXPECT_EQ(f.lfHeight, -c.height) << "band " << band;
    }
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// Each band point shows a picture: the rectangle the skin names for it,
// moved by the section's offset and cut from the rack's off picture, or,
// where the skin names none (the shipped skins do not) or names one outside
// the picture, a green disc drawn here. The rack picture of the fixture is
// blue to the right of x 250 at the top, the field's background is not.
TEST_F(ParEQModuleTest, TheBandPointsShowTheSkinsPicturesOrDrawnOnes) {
  struct Case {
    const char* what;
    const char* keys;  // added to the module's section
    bool skinPicture[4];
  };
  const Case cases[] = {
      {"no pictures in the skin", "", {false, false, false, false}},
      {"all four, one through the offset",
       "SectionOffset=10,10\r\nPointFieldP0=190,-10,201,1\r\nPointFieldP1=200,-10,211,1\r\n"
       "PointFieldP2=210,-10,221,1\r\nPointFieldP3=220,-10,231,1\r\n",
       {true, true, true, true}},
      // The offset's two parts apart: each moves its own axis only.
      {"all four, the offset down only",
       "SectionOffset=0,60\r\nPointFieldP0=190,-60,201,-49\r\nPointFieldP1=200,-60,211,-49\r\n"
       "PointFieldP2=210,-60,221,-49\r\nPointFieldP3=220,-60,231,-49\r\n",
       {true, true, true, true}},
      {"all four, the offset right only",
       "SectionOffset=120,0\r\nPointFieldP0=70,0,81,11\r\nPointFieldP1=80,0,91,11\r\n"
       "PointFieldP2=90,0,101,11\r\nPointFieldP3=100,0,111,11\r\n",
       {true, true, true, true}},
      {"one outside the picture, one missing", "PointFieldP0=220,0,231,11\r\nPointFieldP2=395,0,406,11\r\n",
       {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string skin = ParEQSkin();
    const std::string field = "PointField=150,20,350,90\r\n";
    skin.replace(skin.find(field), field.size(), field + c.keys);
    UseSkin(skin, 400, 160);
    CParEQModule* m = Open();
    ASSERT_NE(m, nullptr);
    CQV_PointField* f = m->PointField();
    ASSERT_NE(f, nullptr);
    SpreadPoints(m);
    HDC dc = ::GetDC(f->GetSafeHwnd());
    ASSERT_NE(dc, nullptr);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      double p[2] = {};
      f->GetPointPos(i, p);
      const POINT px = f->ValueToPixel(p[0], p[1]);
      const COLORREF colour = ::GetPixel(dc, px.x, px.y);
      if (c.skinPicture[i]) {
        EXPECT_GT(GetBValue(colour), 120) << std::hex << colour;
        EXPECT_LT(GetGValue(colour), 40) << std::hex << colour;
      } else {
        EXPECT_GT(GetGValue(colour), GetBValue(colour) + 30) << std::hex << colour;
      }
    }
    ::ReleaseDC(f->GetSafeHwnd(), dc);
    ui::testing::SaveSnapshot(ui::testing::Snapshot(GetAudioFXRack()->GetSafeHwnd()),
                              std::string("pareq-points-") + (c.keys[0] != '\0' ? "skin" : "drawn"));
    rx::recordedpicture::ExpectRecordedImage(ui::testing::Snapshot(GetAudioFXRack()->GetSafeHwnd()), "effectui/tests", std::string("pareq-points-") + (c.keys[0] != '\0' ? "skin" : "drawn"));
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// A point drawn where the skin has none is an 11-pixel disc about the
// point's place: the point colour out to 3 pixels, the light rim at 4 and
// 5, nothing of it at 6 or in the corners of its box. The field blends its
// points into the background, so the two colours are told by their shade.
TEST_F(ParEQModuleTest, ADrawnPointIsADiscWithARimInItsElevenPixelBox) {
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  CQV_PointField* f = m->PointField();
  ASSERT_NE(f, nullptr);
  SpreadPoints(m);
  HDC dc = ::GetDC(f->GetSafeHwnd());
  ASSERT_NE(dc, nullptr);
  for (int i = 0; i < 4; ++i) {
    const POINT c = PointPixel(f, i);
    const COLORREF point = ::GetPixel(dc, c.x, c.y), rim = ::GetPixel(dc, c.x + 5, c.y);
    // Green, and a rim lighter than it in every part.
    EXPECT_GT(GetGValue(point), GetRValue(point) + 60) << std::hex << point;
    EXPECT_GT(GetRValue(rim), GetRValue(point) + 60) << std::hex << rim;
    EXPECT_GT(GetGValue(rim), GetGValue(point) + 30) << std::hex << rim;
    const struct {
      int dx, dy;
      int part;  // 0 point colour, 1 rim, 2 neither
    } samples[] = {{0, 0, 0},  {3, 0, 0},  {-3, 0, 0}, {0, 3, 0},  {0, -3, 0}, {2, 2, 0},  {-2, -2, 0},
                   {4, 0, 1},  {-4, 0, 1}, {0, 4, 1},  {0, -4, 1}, {5, 0, 1},  {-5, 0, 1}, {0, 5, 1},
                   {0, -5, 1}, {3, 3, 1},  {-3, 3, 1}, {6, 0, 2},  {-6, 0, 2}, {0, 6, 2},  {0, -6, 2},
                   {5, 5, 2},  {-5, -5, 2}, {5, -5, 2}, {-5, 5, 2}, {4, 4, 2}};
    for (const auto& sm : samples) {
      SCOPED_TRACE(::testing::Message() << "point " << i << " at " << sm.dx << "," << sm.dy);
      const COLORREF got = ::GetPixel(dc, c.x + sm.dx, c.y + sm.dy);
      if (sm.part == 0) {
        EXPECT_EQ(got, point) << std::hex << got;
      } else if (sm.part == 1) {
        EXPECT_EQ(got, rim) << std::hex << got;
      } else {
        EXPECT_NE(got, point) << std::hex << got;
        EXPECT_NE(got, rim) << std::hex << got;
      }
    }
  }
  ::ReleaseDC(f->GetSafeHwnd(), dc);
}

// The meters show the equaliser's levels as the playing chain measured
// them: the input's on the in meter, the output's (after the volume of
// -20 dB) on the out meter.
TEST_F(ParEQModuleTest, TheMetersShowTheLevelsBeforeAndAfterTheEqualiser) {
  // Both meters 100 pixels long, from -100 dB at the left to 0 dB.
  std::string skin = ParEQSkin();
  const std::string meters = "PeakMeterIn=150,95,250,100\r\nPeakMeterOut=150,105,250,110\r\n";
  skin.replace(skin.find(meters), meters.size(),
               meters + "PeakMeterInScale_0=150,-100\r\nPeakMeterInScale_1=250,0\r\n"
                        "PeakMeterOutScale_0=150,-100\r\nPeakMeterOutScale_1=250,0\r\n");
  UseSkin(skin, 400, 160);
  eq_->SetSwitchFlags(0, true);
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->InMeter().GetSafeHwnd(), nullptr);
  ASSERT_NE(m->OutMeter().GetSafeHwnd(), nullptr);
  eq_->SetParameterValueById(0, -20.0f);
  TAFXStreamInfo info;
  InitEffectStreamInfoRealtime(&info, nullptr);
  info.sampleRate = 44100;
  chain_->SetOn(true);
  eq_->SetOn(true);
  PrepareChainForStream(chain_, &info);
  ASSERT_TRUE(eq_->HasFlag(EFFECT_LOCAL_PLAYING));
  const int32_t frames = std::max(GetPlayBufferSize() / 2, 64);
  std::vector<float> block(static_cast<size_t>(frames) * 2, 0.5f);
  (void)chain_->ProcessAsynch(reinterpret_cast<uint8_t*>(block.data()), frames * 8, -1, nullptr, nullptr, nullptr);
  ASSERT_NEAR(eq_->GetParameterValueById(5), -6.0f, 0.1f);
  ASSERT_NEAR(eq_->GetParameterValueById(6), -26.0f, 0.1f);
  UpdateAudioFXRackMeters();
  EXPECT_EQ(m->InMeter().Bar(), 94);
  EXPECT_EQ(m->OutMeter().Bar(), 74);
  StopChainPlay(chain_, 0);
}

TEST_F(ParEQModuleTest, SwitchingOffBypassesAndTheDetailFaceComesBack) {
  CParEQModule* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->ButtonAt(B::kEditBtn));
  ASSERT_TRUE(m->DetailsShown());
  ClickControl(&m->ButtonAt(B::kPowerSwitch));
  EXPECT_TRUE(eq_->IsBypassed());
  EXPECT_TRUE(eq_->IsOn());
  EXPECT_FALSE(m->DetailsShown());
  EXPECT_FALSE(m->ButtonAt(B::kEditBtn).GetCheck());
  ClickControl(&m->ButtonAt(B::kPowerSwitch));
  EXPECT_FALSE(eq_->IsBypassed());
  EXPECT_TRUE(m->DetailsShown());
  EXPECT_TRUE(m->ButtonAt(B::kEditBtn).GetCheck());
}

}  // namespace
}  // namespace rx
