#include "io/surround/panner_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/setup_publish.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/project_engine.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/playback/track_meters.h"
#include "engine/services/mix_records.h"
#include "guikit/controls/inverted_scroll.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/skin/skin_pictures.h"
#include "io/services/surround_transitions.h"
#include "io/surround/panner_dialogs.h"
#include "io/surround/panner_links.h"
#include "io/surround/panner_style.h"
#include "io/surround/panner_templates.h"
#include "io/surround/surround_file.h"
#include "io/surround/surround_gains.h"
#include "io/surround/surround_mix.h"
#include "io/surround/surround_switch.h"
#include "platform/base/files.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

using namespace panner;

constexpr int kNoPoint = 999;
// A remembered pointer or automation place that no longer counts.
constexpr int kForgottenPosition = -5000;
constexpr int kSourceCount = 2;
// Every 100 ms the panner looks whether its project and track are still there.
constexpr UINT_PTR kWatchTimer = 31278;
constexpr UINT kWatchMs = 100;
constexpr int kPointRadius = 6;
// A live recording ends when the play passes the end of a marked range
// longer than this.
constexpr int64_t kLiveRangeMinimum = 32000;
// A live recording keeps at most this many pieces before it writes them
// (two points each).
constexpr size_t kLivePieceLimit = 50000;
constexpr int kLevelRing = 36;
// The legends' strips above and left of the field (sound-field and
// panning-law mode).
constexpr int kXLegendStrip = 12;
constexpr int kYLegendStrip = 25;
constexpr int kLegendTicks = 4;
constexpr double kPi = 3.14159265358979323846;
// The edge WM_SIZING names for the bottom one.
constexpr WPARAM kSizingBottom = 6;
// How far the X legend reaches past the field: half its widest label.
constexpr int kLegendOverhang = 14;
// The legends stand on the dark of the panner's style, as their light
// text needs.
constexpr COLORREF kLegendBack = RGB(44, 52, 70);
// The width bar: 0 .. 100, a page of 10.
constexpr int kWidthMax = 100;
constexpr int kWidthPage = 10;
constexpr int kKnobMaximum = 200;
// The title a transition maker's first track gets.
constexpr const char* kTwoChannelTitle = "2-canal surround";
constexpr const char* kPannerTitle = "Surround Editor";
constexpr const char* kTrackWord = "Track";
constexpr int kFileFilterId = 0;
// Both set-up file commands ask with the effect set-up files' title.
constexpr const char* kSetupFilter = "(*.sur)|*.sur|(*.*)|*.*||";
constexpr const char* kSetupName = "Setup.sur";
constexpr int kSetupTitleId = 203;
constexpr const char* kDeletePresetText = "This Pre-set will be deleted. are you sure?";
constexpr const char* kChoosePresetText = "Choose the pre-set to delete from the list first.";
// The help topic of a dialog: the toolkit's base of resource topics plus
// its template.
constexpr DWORD_PTR kDialogHelpBase = 0x20000;

// The two meters take the places of these placeholders; the style gives
// their looks. Each shows two bars.
struct MeterPlace {
  int id;
};
constexpr MeterPlace kMeterStyles[2] = {{kInputMeter}, {kOutputMeter}};
constexpr int kPeakBars = 2;
constexpr float kSilentDb = -100.0f;
// The output meter shows the two channels of the surround mix.
constexpr int kOutputBarWidth = 12, kOutputBarGap = 8;

float PeakDb(const float& word) {
  // The mix writes the word on its thread; it is read whole.
  const float peak = std::atomic_ref<const float>(word).load(std::memory_order_relaxed);
  return peak > 0.0f ? static_cast<float>(20.0 * std::log10(static_cast<double>(peak))) : kSilentDb;
}

// The open panners, in opening order.
std::vector<CVAVIDO*>& Panners() {
  static std::vector<CVAVIDO*> list;
  return list;
}

uint32_t NextHandle() {
  static uint32_t handle = 0;
  if (++handle == 0) handle = 1;
  return handle;
}

int TrackIndexOf(const ProjektInfo* project, const SampleInfo* track) {
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i)
    if (t == track) return i;
  return 0;
}

std::string Format(const char* format, double v) { return PannerNumberText(format, v); }

// The set-up put back whole: the mix hears it from one block to the next,
// never half of it, and never waits for it.
void Publish(SurroundSetup* to, const SurroundSetup& from) { PublishSurroundSetup(to, from); }

// A recording or drawing ends: the main source back where it stood.
void PutBackStaticSource(SurroundSetup& s) {
  s.editFlags &= ~kSurroundRecording;
  s.sourceX[0] = s.staticX[0];
  s.sourceY[0] = s.staticY[0];
}

// The program's flag word of the panners; bit 31 keeps the speaker
// settings for all tracks.
uint32_t& PannerProgramFlags() {
  static uint32_t flags = 0;
  return flags;
}
constexpr uint32_t kGlobalSpeakerBit = 0x80000000u;

// The controls of each group (a template without one skips it).
struct GroupControls {
  uint32_t group;
  int ids[8];
};
constexpr GroupControls kGroupControls[] = {
    {kGroupPannerMode, {kModeCombo, kModeLabel}},
    {kGroupSourceMode, {kSourceModeCombo, kSourceModeLabel}},
    {kGroupPosition, {kPosX, kPosY, kPosLabel, kXLabel, kYLabel}},
    {kGroupWidth, {kWidth, kWidthLabel, kWidthUnit}},
    {kGroupPanSettings, {kOpenPanSettings}},
    {kGroupCentre, {kCentre, kCentreLabel, kCentreUnit}},
    {kGroupLfe, {kLfe, kLfeLabel, kLfeUnit, kLfeOnly}},
    {kGroupSpeaker, {kSpeakerFrame, kSpeakerCombo, kSpeakerLevelLabel, kSpeakerLevel, kSpeakerMute}},
    {kGroupAutomation, {kAutomation, kRecord}},
    {kGroupLink, {kGroupCombo, kGroupLabel, kCopy, kPaste, kGroupFrame}},
    {kGroupPresets, {kPresetFrame, kPresetCombo, kPresetLabel, kLoadSetup, kSaveSetup, kDeleteSetup}},
    {kGroupField, {}},
    // (The output meter's labels are the window's own painting over the
    // strip, which stays hidden.)
    {kGroupMeters, {kInputMeter, kOutputMeter, kInputLabel, kOutputLabel, kInputPeakLabels}},
    {kGroupDisplay, {kShowName, kShowVolume, kShowSoundField, kShowPanDelay}},
    {kGroupSurroundSwitch, {kTrackSurroundSwitch}},
    {kGroupInfo, {kInfo}},
};

bool LayoutHasLfe(const SpeakerLayout* layout) { return layout != nullptr && layout->lfeSpeakerCount > 0; }

bool LayoutHasCentre(const SpeakerLayout* layout) {
  if (layout == nullptr) return false;
  for (int i = 0; i < std::min(layout->mainSpeakerCount, kMaxSpeakers); ++i)
    if (PositionTest(layout->positionCode[i], 0xFF)) return true;
  return false;
}

}  // namespace

bool GlobalSpeakerSettings() { return (PannerProgramFlags() & kGlobalSpeakerBit) != 0; }

void SetGlobalSpeakerSettings(bool on) {
  if (on) PannerProgramFlags() |= kGlobalSpeakerBit;
  else PannerProgramFlags() &= ~kGlobalSpeakerBit;
}

CVAVIDO::CVAVIDO(CWnd* parent, SurroundSetup* setup, ProjektInfo* project, SampleInfo* track)
    : CDialog(kPannerTemplate, parent), setup_(setup), project_(project), track_(track) {
  if (setup_ != nullptr) cancelCopy_ = *setup_;
  if (project_ != nullptr && track_ != nullptr) trackIndex_ = TrackIndexOf(project_, track_);
  if (project_ != nullptr) serial_ = project_->pi_Serial;
}

bool CVAVIDO::SetupThere() const {
  if (setup_ == nullptr) return false;
  bool there = project_ != nullptr && FindOpenProjekt(project_, serial_) == project_;
  if (there && track_ != nullptr) {
    there = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project_->pi_Samples); t != nullptr && !there; t = ListNextAs(t))
      there = t == track_ && GetTrackSurroundSetup(t) == setup_;
  }
  return there;
}

bool CVAVIDO::Alive() {
  if (SetupThere()) return true;
  if (setup_ == nullptr) return false;
  // The project was closed or the track deleted: nothing of theirs may be
  // touched any more.
  setup_ = nullptr;
  project_ = nullptr;
  track_ = nullptr;
  if (m_hWnd != nullptr) ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
  return false;
}

const CQV_PeakMeterCtrl* CVAVIDO::Meter(int which) const {
  return which >= 0 && which < 2 ? meters_[which].get() : nullptr;
}

void CVAVIDO::CreateMeters() {
  for (int i = 0; i < 2; ++i) {
    const PannerMeterStyle& m = i == 0 ? style_.input : style_.output;
    HWND placeholder = ::GetDlgItem(m_hWnd, kMeterStyles[i].id);
    if (placeholder == nullptr) continue;
    // The meter takes the size of its picture at the placeholder's corner.
    RECT r{};
    ::GetWindowRect(placeholder, &r);
    POINT a{r.left, r.top};
    ::ScreenToClient(m_hWnd, &a);
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT | QVPM_OPT_MAXCOLOR | QVPM_OPT_SETBARS | QVPM_OPT_HIGHLOWPOS;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{a.x, a.y, a.x + (m.picture.right - m.picture.left), a.y + (m.picture.bottom - m.picture.top)};
    init.flags = QVP_VELPEAK | QVP_NEGATIVE | QVP_DRAWPEAKMAX | QVP_TIMED_RECOIL;
    init.range = static_cast<float>(m.range);
    init.maxColour = style_.peakMax;
    init.maxThickness = style_.peakMaxThickness;
    init.maxGap = style_.peakMaxGap;
    init.barCount = style_.inputPeaks;
    init.barThickness = style_.inputPeakThickness;
    init.barDistance = style_.inputPeakDistance;
    init.barOffset = m.offset;
    init.headBuffer = m.headBuffer;
    init.highPos = m.highPos;
    init.lowPos = m.lowPos;
    init.highLevel = m.highLevel;
    init.lowLevel = m.lowLevel;
    auto meter = std::make_unique<CQV_PeakMeterCtrl>();
    // The meter takes the placeholder's id and place.
    ::DestroyWindow(placeholder);
    if (!meter->InitFromData(this, static_cast<UINT>(kMeterStyles[i].id), &init)) continue;
    for (int c = 0; c < kPeakBars; ++c) meter->SetLevel(kSilentDb, TRUE, c, TRUE);
    meters_[i] = std::move(meter);
  }
}

void CVAVIDO::UpdateMeters() {
  if (setup_ == nullptr || project_ == nullptr) return;
  const bool playing = LivePlayPosition() >= 0;
  // A new play starts the peak marks again.
  if (playing && !wasPlaying_) peakResetPending_ = true;
  wasPlaying_ = playing;
  const SurroundExtra* extra = SurroundExtraOf(setup_);
  float db[2][2] = {{kSilentDb, kSilentDb}, {kSilentDb, kSilentDb}};
  // Without a play the words keep the last block; the bars fall.
  if (extra != nullptr && playing) {
    for (int c = 0; c < 2; ++c) db[0][c] = PeakDb(extra->inputPeak[c]), db[1][c] = PeakDb(extra->outputPeak[c]);
  }
  const BOOL reset = peakResetPending_ ? TRUE : FALSE;
  peakResetPending_ = false;
  for (int i = 0; i < 2; ++i)
    if (meters_[i] != nullptr)
      for (int c = 0; c < kPeakBars; ++c) meters_[i]->SetLevel(db[i][c], reset, c, FALSE);
}

void CVAVIDO::PaintMeterLabels(HDC dc) {
  // "L" and "R" under the output meter's bars.
  HWND strip = ::GetDlgItem(m_hWnd, kOutputPeakLabels);
  if (strip == nullptr || meters_[1] == nullptr) return;
  RECT r{};
  ::GetWindowRect(strip, &r);
  POINT a{r.left, r.top};
  ::ScreenToClient(m_hWnd, &a);
  RECT m{};
  ::GetWindowRect(meters_[1]->GetSafeHwnd(), &m);
  POINT ma{m.left, m.top};
  ::ScreenToClient(m_hWnd, &ma);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  // In the window's font, as the input meter's labels are.
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  const char* labels[kPeakBars] = {"L", "R"};
  for (int c = 0; c < kPeakBars; ++c) {
    // Under the middle of its bar.
    const int x = ma.x + static_cast<int>(std::floor((c + 0.5) * kOutputBarWidth + 0.5)) +
                  meters_[1]->GetChannelStart(0) + kOutputBarGap * c;
    SIZE size{};
    ::GetTextExtentPoint32(dc, labels[c], 1, &size);
    ::TextOut(dc, x - size.cx / 2, a.y, labels[c], 1);
  }
  if (old != nullptr) ::SelectObject(dc, old);
}

void CVAVIDO::RebuildOutputLabels() {
  if (meters_[1] == nullptr) return;
  meters_[1]->SetBars(kPeakBars, kOutputBarWidth, kOutputBarGap, style_.output.offset, COLORREF(-1));
  ::InvalidateRect(meters_[1]->GetSafeHwnd(), nullptr, TRUE);
}

CVAVIDO::~CVAVIDO() {
  for (HBITMAP& b : pictures_)
    if (b != nullptr) ::DeleteObject(b), b = nullptr;
  auto& list = Panners();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

CVAVIDO* CVAVIDO::Find(const SurroundSetup* setup) {
  for (CVAVIDO* p : Panners())
    if (p->setup_ == setup && !p->closing_) return p;
  return nullptr;
}

void CVAVIDO::CloseAll(const ProjektInfo* project) {
  const std::vector<CVAVIDO*> list = Panners();
  for (CVAVIDO* p : list)
    if (p->project_ == project && !p->closing_) p->Close(false);
}

RECT CVAVIDO::FieldRect() const {
  RECT r{};
  HWND placeholder = ::GetDlgItem(m_hWnd, kField);
  if (placeholder == nullptr) return r;
  ::GetWindowRect(placeholder, &r);
  POINT a{r.left, r.top};
  ::ScreenToClient(m_hWnd, &a);
  int left = a.x, top = a.y;
  const int right = a.x + (r.right - r.left);
  // The legends take a strip above and one left of the field where the
  // grid is one of positions.
  // The set-up lives in the track: once its project is closed it is not
  // read, and the field keeps the legends' strips.
  if (!SetupThere() || setup_->pannerMode <= 1) left += kYLegendStrip, top += kXLegendStrip;
  // Two thirds as high as wide, as the field's units are, and above the
  // width bar: a field too tall for that keeps its right edge and narrows.
  int bottomLimit = a.y + (r.bottom - r.top);
  if (HWND bar = ::GetDlgItem(m_hWnd, kWidthBar)) {
    RECT b{};
    ::GetWindowRect(bar, &b);
    POINT bt{b.left, b.top};
    ::ScreenToClient(m_hWnd, &bt);
    bottomLimit = std::min(bottomLimit, static_cast<int>(bt.y) - 4);
  }
  int height = (right - left) * 2 / 3;
  if (top + height > bottomLimit && bottomLimit > top) {
    height = bottomLimit - top;
    left = right - height * 3 / 2;
  }
  return RECT{left, top, right, top + height};
}

POINT CVAVIDO::SourcePixel(int i) const {
  const RECT f = FieldRect();
  const int w = f.right - f.left, h = f.bottom - f.top;
  if (setup_ == nullptr || i < 0 || i >= kSurroundSources) return POINT{f.left, f.top};
  if (i == 0 && following_) return POINT{f.left + FieldToPixelX(followX_, w), f.top + FieldToPixelY(followY_, h)};
  return POINT{f.left + FieldToPixelX(setup_->sourceX[i], w), f.top + FieldToPixelY(setup_->sourceY[i], h)};
}

POINT CVAVIDO::SpeakerPixel(int i) const {
  const RECT f = FieldRect();
  const int w = f.right - f.left, h = f.bottom - f.top;
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  if (layout == nullptr || setup_ == nullptr || i < 0 || i >= kMaxSpeakers) return POINT{f.left, f.top};
  int x = 0, y = 0;
  switch (setup_->pannerMode) {
    case 1: {
      const double px = PositionComponent(layout->positionCode[i], 0x0F);
      const double py = PositionComponent(layout->positionCode[i], 0xF000);
      x = std::clamp(static_cast<int>((px * 0.93 + 1.0) * w / 2.0), kPannerDropMargin, w - kPannerDropMargin);
      y = std::clamp(static_cast<int>((1.0 - py * 0.89) * h / 2.0), 10, h - kPannerDropMargin);
      break;
    }
    case 2: {
      const FieldPoint p = PolarToPoint(layout->angle[i], 303.0);
      x = FieldToPixelX(kFieldCentreX + p.x, w);
      y = FieldToPixelY(kFieldCentreY + p.y, h);
      break;
    }
    default:
      x = FieldToPixelX(layout->iconX[i], w);
      y = FieldToPixelY(layout->iconY[i], h);
      break;
  }
  return POINT{f.left + x, f.top + y};
}

BOOL CVAVIDO::OnInitDialog() {
  CDialog::OnInitDialog();
  filling_ = true;
  {
    const std::string folder = GetBitmapsFolder();
    style_ = ReadPannerStyle(folder);
    // The panner draws its own buttons and points, so it works on; the
    // user learns why the skin's pictures are not there.
    if (!PannerGraphicsPresent(folder)) (void)ShowMessageText((kPannerGraphicsMissingText + folder).c_str(), mb::kIconWarning);
  }
  FillCombos();
  EditSurroundSetup(setup_, [](SurroundSetup& s) {
    s.linkGroup = std::clamp(s.linkGroup, 0, 16);
    s.sourceMode = std::clamp(s.sourceMode, 0, 5);
    s.pannerMode = std::clamp(s.pannerMode, 0, 3);
  });
  CreateMeters();
  RebuildOutputLabels();
  Choose(kChoiceFirst);
  {
    const SpeakerLayout* layout = FindSpeakerLayout(project_);
    const bool surround = track_ != nullptr && (track_->si_MixFlags & kTrackSurround) != 0;
    visibleGroups_ = kAllPannerGroups;
    if (!LayoutHasLfe(layout)) visibleGroups_ &= ~kGroupLfe;
    visibleGroups_ &= ~kGroupLink;
    // A track in surround plays the two-channel surround mix, which has no
    // LFE. The switch stays for a track not in surround, so that it can be
    // routed through the panner here.
    if (surround) visibleGroups_ &= ~kGroupLfe;
    visibleGroups_ |= kGroupSurroundSwitch | kGroupAutomation;
  }
  if (::GetDlgItem(m_hWnd, kWidthBar) != nullptr) {
    widthBar_.SubclassDlgItem(kWidthBar, this);
    widthBar_.SetScrollRange(0, kWidthMax, FALSE);
  }
  CreateKnobs();
  RememberLayout();
  LoadPointPictures();
  filling_ = false;
  ShowPannerGroups(kGroupsShow, kAllPannerGroups);
  if (setup_ != nullptr) {
    ApplySourceMode(setup_->sourceMode);
    ApplyPannerMode(setup_->pannerMode);
  }
  SelectSpeaker(0);
  Recompute();
  RefreshControls();
  if (HWND play = ::GetDlgItem(m_hWnd, kPlay)) ::SetFocus(play);
  SetTimer(kWatchTimer, kWatchMs);
  return FALSE;
}

void CVAVIDO::CreateKnobs() {
  // The track's pan and width as the strip has them; turning them changes
  // nothing.
  const TrackMixSettings* host = track_ != nullptr ? GetTrackMixSettings(nullptr, track_, nullptr) : nullptr;
  const int positions[2] = {host != nullptr ? PannerPanKnobPosition(host->pan) : 100,
                            host != nullptr ? PannerWidthKnobPosition(host->stripWord0) : 100};
  const int ids[2] = {kPanKnob, kWidthKnob};
  for (int i = 0; i < 2; ++i) {
    knobs_[i].reset();
    if (::GetDlgItem(m_hWnd, ids[i]) == nullptr) continue;
    auto k = std::make_unique<CQV_Knob>();
    QVKnobInitData init;
    init.options = QVK_OPT_SUBCLASS | QVK_OPT_INIT | QVK_OPT_KNOBCOLOR;
    init.maximum = kKnobMaximum;
    init.defaultValue = kKnobMaximum / 2;
    init.position = positions[i];
    init.needleColour = RGB(196, 210, 223);
    init.needleColourAtDefault = RGB(120, 120, 120);
    if (k->InitFromData(this, static_cast<UINT>(ids[i]), &init)) {
      k->SetPos(positions[i], TRUE);
      knobs_[i] = std::move(k);
    }
  }
}

int CVAVIDO::KnobPosition(int which) const {
  return which >= 0 && which < 2 && knobs_[which] != nullptr ? knobs_[which]->GetPos() : -1;
}

void CVAVIDO::FillCombos() {
  auto fill = [&](int id, std::initializer_list<const char*> texts) {
    ::SendDlgItemMessage(m_hWnd, id, CB_RESETCONTENT, 0, 0);
    for (const char* t : texts) ::SendDlgItemMessage(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  };
  fill(kModeCombo, {"Sound field  - mode", "Panning-Law - mode", "Angle - mode", "Matrix - mode"});
  fill(kSourceModeCombo, {"Mono", "X-Sym.", "Y-Sym.", "XY-Sym.", "Parallel", "Stereo Thru"});
  ::SendDlgItemMessage(m_hWnd, kGroupCombo, CB_RESETCONTENT, 0, 0);
  ::SendDlgItemMessage(m_hWnd, kGroupCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("No"));
  for (int g = 1; g <= 16; ++g) {
    const std::string t = std::to_string(g);
    ::SendDlgItemMessage(m_hWnd, kGroupCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  FillSpeakerCombo();
  FillPresetCombo();
}

void CVAVIDO::FillSpeakerCombo() {
  ::SendDlgItemMessage(m_hWnd, kSpeakerCombo, CB_RESETCONTENT, 0, 0);
  if (const SpeakerLayout* layout = FindSpeakerLayout(project_)) {
    for (int i = 0; i < GetSpeakerCount(layout); ++i) {
      const int s = std::clamp(GetSpeakerChannel(layout, i), 0, kMaxSpeakers - 1);
      ::SendDlgItemMessage(m_hWnd, kSpeakerCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(layout->speakerName[s]));
    }
  }
}

void CVAVIDO::ShowLayoutFields() {
  // A layout without an LFE speaker has no LFE field; one without a speaker
  // in the centre column has no centre field. Matrix mode shows neither.
  if (fieldShown_) ShowPannerGroups(kGroupsShow, kGroupLfe | kGroupCentre);
}

void CVAVIDO::ShowPannerGroups(int mode, uint32_t groups) {
  if (m_hWnd == nullptr) return;
  if (mode == kGroupsFill) {
    RefreshControls();
    if ((groups & kGroupMeters) != 0) RebuildOutputLabels();
    if ((groups & kGroupField) != 0) RepaintField();
    return;
  }
  if (mode != kGroupsShow && mode != kGroupsHide) return;
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  auto show = [&](int id, bool on) {
    // A control already so is left alone (showing it again repaints it
    // over what the window painted there).
    if (HWND h = ::GetDlgItem(m_hWnd, id); h != nullptr && ((::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) != 0) != on)
      ::ShowWindow(h, on ? SW_SHOW : SW_HIDE);
  };
  for (const GroupControls& g : kGroupControls) {
    if ((groups & g.group) == 0) continue;
    bool on = mode == kGroupsShow;
    if (on) switch (g.group) {
        // The LFE takes no part in the two-channel surround mix: its field
        // stands only where the panner's state keeps it and the layout has
        // the speaker.
        case kGroupLfe: on = (visibleGroups_ & kGroupLfe) != 0 && LayoutHasLfe(layout); break;
        case kGroupCentre: on = LayoutHasCentre(layout); break;
        case kGroupAutomation:
        case kGroupLink:
        case kGroupDisplay:
        case kGroupSurroundSwitch: on = (visibleGroups_ & g.group) != 0; break;
        default: break;
      }
    for (int id : g.ids)
      if (id != 0) show(id, on);
    if (g.group == kGroupAutomation) {
      // Drawing a movement is for those who make transitions.
      show(kDraw, on && ShellOptionValue(kOptionSaveSurroundTransitions) != 0);
    }
    if (g.group == kGroupField && fieldShown_ != on) {
      fieldShown_ = on;
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
  }
}

void CVAVIDO::ReloadGroups() {
  if (setup_ == nullptr) return;
  // The panner's output is the two-channel surround mix: no LFE field.
  visibleGroups_ &= ~kGroupLfe;
  visibleGroups_ |= kGroupSurroundSwitch;
  EditSurroundSetup(setup_, [](SurroundSetup& s) {
    s.sourceMode = std::clamp(s.sourceMode, 0, 5);
    s.pannerMode = std::clamp(s.pannerMode, 0, 3);
  });
  ApplySourceMode(setup_->sourceMode);
  ApplyPannerMode(setup_->pannerMode);
  ShowPannerGroups(kGroupsFill, kAllPannerGroups);
}

void CVAVIDO::Choose(int id) {
  if (id < kChoiceFirst || id > kChoiceLast) return;
  choice_ = id;
  for (int b = kChoiceFirst; b <= kChoiceLast; ++b) ::CheckDlgButton(m_hWnd, b, b == id ? BST_CHECKED : BST_UNCHECKED);
  if (id == kChoiceFirst) RebuildOutputLabels();
}

void CVAVIDO::FillPresetCombo() {
  // The set-up files of the preset folder, then (after an empty entry when
  // there are any) the file commands.
  ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_RESETCONTENT, 0, 0);
  presets_.clear();
  for (int i = 0;; ++i) {
    char name[260] = {};
    if (BuildPresetMenu(nullptr, "*.sur", name, sizeof name, i, 0, "", nullptr) != 1) break;
    presets_.push_back(name);
    ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  if (!presets_.empty()) ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
  ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Load..."));
  ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Save..."));
  ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, kDeleteSetup), presets_.empty() ? FALSE : TRUE);
}

void CVAVIDO::DeletePreset() {
  // The preset the list shows (the one chosen last) goes from the folder,
  // once the user agrees.
  const int entry = static_cast<int>(::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_GETCURSEL, 0, 0));
  if (entry < 0 || entry >= static_cast<int>(presets_.size())) {
    (void)ShowMessageText(kChoosePresetText, mb::kIconInformation);
    return;
  }
  const std::string name = presets_[static_cast<size_t>(entry)];
  if (ShowMessageText(kDeletePresetText, mb::kOkCancel | mb::kIconQuestion) != mb::kIdOk) return;
  const std::string path = ListedPresetPath(GetPresetFolder(""), name, "sur");
  if (platform::DeleteFile(path) != platform::FileResult::kOk && platform::FileExists(path)) {
    const std::string text = "The pre-set \"" + name + "\" could not be deleted.";
    (void)ShowMessageText(text.c_str(), mb::kIconWarning);
  }
  FillPresetCombo();
}

void CVAVIDO::ChoosePreset(int entry) {
  const int n = static_cast<int>(presets_.size());
  const int commands = n > 0 ? n + 1 : 0;
  if (entry == commands) LoadSetupFile();
  else if (entry == commands + 1) SaveSetupFile();
  else if (entry >= 0 && entry < n) {
    // A preset that went from the folder meanwhile is no set-up to load.
    const std::string path = ListedPresetPath(GetPresetFolder(""), presets_[static_cast<size_t>(entry)], "sur");
    if (platform::FileExists(path)) {
      LoadSetupFrom(path);
      // The list keeps showing the preset loaded: Delete takes it.
      if (m_hWnd != nullptr) ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    } else {
      FillPresetCombo();
    }
  }
}

void CVAVIDO::SetText(int id, const std::string& text) {
  if (::GetDlgItem(m_hWnd, id) == nullptr) return;
  const bool was = filling_;
  filling_ = true;
  ::SetDlgItemText(m_hWnd, id, text.c_str());
  filling_ = was;
}

double CVAVIDO::Number(int id) const { return PannerTypedNumber(::GetDlgItemString(m_hWnd, id)); }

void CVAVIDO::ShowPosition() {
  if (setup_ == nullptr) return;
  const int i = std::clamp(selectedSource_, 0, kSourceCount - 1);
  SetText(kPosX, Format("%.0f", SurroundDisplayValue(kSurroundValueX, setup_->sourceX[i], setup_->pannerMode, 44100)));
  SetText(kPosY, Format("%.0f", SurroundDisplayValue(kSurroundValueY, setup_->sourceY[i], setup_->pannerMode, 44100)));
}

void CVAVIDO::RefreshControls() {
  if (m_hWnd == nullptr || setup_ == nullptr) return;
  const bool was = filling_;
  filling_ = true;
  const bool automation = track_ != nullptr && (track_->si_MixFlags & kTrackSurroundAutomation) != 0;
  if (!automation) EditSurroundSetup(setup_, [](SurroundSetup& s) { s.editFlags &= ~kSurroundRecording; });
  ::CheckDlgButton(m_hWnd, kAutomation, automation ? BST_CHECKED : BST_UNCHECKED);
  // The surround controls work only for a track in surround or a project
  // that plays through the layout.
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  controlsEnabled_ = (layout != nullptr && layout->surroundOutput != 0) ||
                     (track_ != nullptr && (track_->si_MixFlags & kTrackSurround) != 0);
  const bool wholeProject = layout != nullptr && layout->surroundOutput != 0;
  for (int id : {kAutomation, kShowVolume, kShowName, kShowSoundField, kShowPanDelay, kOpenPanSettings, kSaveSetup,
                 kLoadSetup})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), controlsEnabled_);
  // The output-device information and the bass management (the LFE
  // speaker and its filter) belong to a project that plays through the
  // layout; a track in surround alone is encoded into two channels.
  ::EnableWindow(::GetDlgItem(m_hWnd, kInfo), wholeProject);
  ::EnableWindow(::GetDlgItem(m_hWnd, kOpenBass), wholeProject);
  ::EnableWindow(::GetDlgItem(m_hWnd, kRecord), automation && controlsEnabled_);
  ::EnableWindow(::GetDlgItem(m_hWnd, kDraw), automation && controlsEnabled_);
  ::CheckDlgButton(m_hWnd, kDraw, drawMode_ ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kShowName, setup_->showNames != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kShowVolume, (setup_->showFlags & 1) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kShowPanDelay, (setup_->showFlags & 2) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kShowSoundField, setup_->showSoundField != 0 ? BST_CHECKED : BST_UNCHECKED);
  // A project that plays through the layout has every track in the room:
  // the track's own switch has nothing to switch then.
  ::EnableWindow(::GetDlgItem(m_hWnd, kTrackSurroundSwitch), !wholeProject);
  const bool surround = track_ != nullptr && (track_->si_MixFlags & kTrackSurround) != 0;
  ::CheckDlgButton(m_hWnd, kTrackSurroundSwitch, surround ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kReverbSwitch, SetSecondTrackSurround(project_, -2) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::SendDlgItemMessage(m_hWnd, kModeCombo, CB_SETCURSEL, static_cast<WPARAM>(setup_->pannerMode), 0);
  ::SendDlgItemMessage(m_hWnd, kSourceModeCombo, CB_SETCURSEL, static_cast<WPARAM>(setup_->sourceMode), 0);
  ::SendDlgItemMessage(m_hWnd, kGroupCombo, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(setup_->linkGroup, 0, 16)), 0);
  ShowPosition();
  if (setup_->pannerMode == 1) {
    SetText(kWidth, Format("%.1f", SurroundDisplayValue(kSurroundValuePanLaw, setup_->panLawLevel, 1, 44100)));
    SetText(kWidthLabel, "Pan-Law:");
    SetText(kWidthUnit, "dB");
  } else {
    SetText(kWidth, Format("%.1f", SurroundDisplayValue(kSurroundValueWidth, setup_->fadeLength, setup_->pannerMode, 44100)));
    SetText(kWidthLabel, setup_->pannerMode == 2 ? "Breite:" : "Width:");
    SetText(kWidthUnit, "%");
  }
  if (widthBar_.GetSafeHwnd() != nullptr) SetScrollPosInverted(&widthBar_, kWidthMax, WidthBarValue());
  {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(setup_->fadeLength));
    SetText(kWidthBarText, text);
  }
  for (int id : {kWidthBar, kWidthBarText}) ::EnableWindow(::GetDlgItem(m_hWnd, id), controlsEnabled_);
  SetText(kLfe, LfeFieldText(setup_->lfeOn, setup_->lfeVolume));
  SetText(kCentre, Format("%.0f", setup_->centerLevel * 100.0));
  ::CheckDlgButton(m_hWnd, kLfeOnly, (setup_->trackFlags & kSurroundLfeOnly) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kGlobalSpeakers, GlobalSpeakerSettings() ? BST_CHECKED : BST_UNCHECKED);
  for (int b = kChoiceFirst; b <= kChoiceLast; ++b) ::CheckDlgButton(m_hWnd, b, b == choice_ ? BST_CHECKED : BST_UNCHECKED);
  ShowSpeaker();
  filling_ = was;
}

void CVAVIDO::Recompute() {
  if (project_ == nullptr || setup_ == nullptr) return;
  ComputeSurroundGains(project_, setup_, 0, 2, nullptr);
}

void CVAVIDO::RepaintField() {
  if (m_hWnd == nullptr) return;
  RECT f = FieldRect();
  // The labels and level circles reach a little past the field.
  f.left -= kLevelRing, f.top -= kLevelRing, f.right += kLevelRing, f.bottom += kLevelRing;
  ::InvalidateRect(m_hWnd, &f, TRUE);
}

void CVAVIDO::Link() { (void)CopyToAllTracksIfLinked(project_, track_); }

int CVAVIDO::WidthBarValue() const {
  return setup_ != nullptr ? std::clamp(static_cast<int>(setup_->fadeLength), 0, kWidthMax) : 0;
}

void CVAVIDO::WidthTyped() {
  if (setup_ == nullptr || setup_->pannerMode == 3 || !controlsEnabled_) return;
  const double v = std::clamp(Number(kWidth), 0.0, 100.0);
  if (setup_->pannerMode == 1) {
    std::atomic_ref<float>(setup_->panLawLevel)
        .store(static_cast<float>(SurroundInternalValue(kSurroundValuePanLaw, v, 1, 44100)), std::memory_order_relaxed);
  } else {
    std::atomic_ref<int32_t>(setup_->fadeLength)
        .store(static_cast<int32_t>(SurroundInternalValue(kSurroundValueWidth, v, setup_->pannerMode, 44100)),
               std::memory_order_relaxed);
  }
  Recompute();
  Link();
  // The text being typed stays as it is; the bar and its value follow.
  if (widthBar_.GetSafeHwnd() != nullptr) SetScrollPosInverted(&widthBar_, kWidthMax, WidthBarValue());
  char text[16];
  std::snprintf(text, sizeof text, "%3d", static_cast<int>(setup_->fadeLength));
  SetText(kWidthBarText, text);
  RepaintField();
}

void CVAVIDO::ScrollWidth(unsigned code, int thumb) {
  if (setup_ == nullptr || !controlsEnabled_ || widthBar_.GetSafeHwnd() == nullptr) return;
  const int v = HandleInvertedScroll(code, thumb, &widthBar_, kWidthMax, WidthBarValue(), kWidthPage);
  // The mix reads the word whole.
  std::atomic_ref<int32_t>(setup_->fadeLength).store(v, std::memory_order_relaxed);
  Recompute();
  FollowAutomation();
  Link();
  RefreshControls();
  RepaintField();
}

void CVAVIDO::RecordOrFollowAutomation(int64_t position) {
  if (!Alive()) return;
  if (liveMode_ && buttonDown_) {
    if (position >= 0 && !RecordLive(position)) PointerUp(lastPointer_);
    return;
  }
  FollowAutomation(position);
}

void CVAVIDO::RefreshFromOutside(bool reload) {
  if (m_hWnd == nullptr || !Alive()) return;
  if (reload) {
    if (track_ != nullptr && (track_->si_MixFlags & kTrackSurroundAutomation) == 0) {
      // Automation went off outside: a movement being drawn or recorded stops.
      drawMode_ = false;
      liveMode_ = false;
      live_.clear();
      path_.Clear();
      following_ = false;
    }
    ApplySourceMode(setup_->sourceMode);
    Recompute();
    RefreshControls();
  }
  RepaintField();
}

void CVAVIDO::LoadPointPictures() {
  // The skin's pictures of the points; a skin without them gets drawn ones.
  static const char* const names[kPointPictures] = {"SurroundPannerRedBall.bmp", "SurroundPannerRedBallPas.bmp",
                                                    "SurroundPannerBall.bmp", "SurroundPannerBallPas.bmp"};
  const std::string folder = GetBitmapsFolder();
  for (int i = 0; i < kPointPictures; ++i) {
    if (pictures_[i] != nullptr) ::DeleteObject(pictures_[i]);
    pictures_[i] = folder.empty() ? nullptr : ui::gdi::LoadBitmapFile(folder + names[i]);
  }
}

bool CVAVIDO::DrawPointPicture(HDC dc, int picture, POINT centre) const {
  if (picture < 0 || picture >= kPointPictures || pictures_[picture] == nullptr) return false;
  BITMAP info{};
  if (::GetObject(pictures_[picture], sizeof info, &info) == 0 || info.bmWidth <= 0) return false;
  const int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  HDC source = ::CreateCompatibleDC(dc);
  if (source == nullptr) return false;
  HGDIOBJ old = ::SelectObject(source, pictures_[picture]);
  // Magenta is the pictures' see-through colour.
  const BOOL done = ::TransparentBlt(dc, centre.x - w / 2, centre.y - h / 2, w, h, source, 0, 0, w, h, RGB(255, 0, 255));
  ::SelectObject(source, old);
  ::DeleteDC(source);
  return done != FALSE;
}

void CVAVIDO::RememberLayout() {
  designed_.clear();
  RECT c{}, w{};
  ::GetClientRect(m_hWnd, &c);
  ::GetWindowRect(m_hWnd, &w);
  baseClient_ = SIZE{c.right - c.left, c.bottom - c.top};
  baseWindow_ = SIZE{w.right - w.left, w.bottom - w.top};
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    designed_.push_back({::GetDlgCtrlID(child), RECT{a.x, a.y, b.x, b.y}});
  }
}

void CVAVIDO::Relayout() {
  if (designed_.empty() || m_hWnd == nullptr) return;
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const int dx = std::max(0, static_cast<int>(c.right - c.left - baseClient_.cx));
  const int dy = std::max(0, static_cast<int>(c.bottom - c.top - baseClient_.cy));
  // The output meter's left edge parts the right-hand column from the
  // field; the display options' row starts the lower area.
  int columnLeft = baseClient_.cx, lowerTop = baseClient_.cy;
  for (const Placed& p : designed_) {
    if (p.id == kOutputLabel) columnLeft = p.rect.left;
    if (p.id == kShowVolume || p.id == kReverbFrame) lowerTop = std::min(lowerTop, static_cast<int>(p.rect.top));
  }
  for (const Placed& p : designed_) {
    HWND h = ::GetDlgItem(m_hWnd, p.id);
    if (h == nullptr) continue;
    RECT r = p.rect;
    if (p.id == kField) {
      r.right += dx, r.bottom += dy;
    } else {
      const bool underField = p.id == kWidthBar || p.id == kWidthBarText;
      const int mx = (underField || r.left >= columnLeft) ? dx : 0;
      const int my = (underField || r.top >= lowerTop) ? dy : 0;
      r.left += mx, r.right += mx, r.top += my, r.bottom += my;
    }
    ::SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The field's zoom starts again at 1 for the new size.
  EditSurroundSetup(setup_, [](SurroundSetup& s) { s.fieldZoom = 1; });
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CVAVIDO::KeepSizing(WPARAM edge, RECT* r) const {
  if (r == nullptr || baseWindow_.cx <= 0 || baseWindow_.cy <= 0) return;
  // Never below the designed size, and in its proportions: the bottom edge
  // takes the width along, the others the height.
  int width = std::max(static_cast<int>(r->right - r->left), static_cast<int>(baseWindow_.cx));
  int height = std::max(static_cast<int>(r->bottom - r->top), static_cast<int>(baseWindow_.cy));
  if (edge == kSizingBottom) width = static_cast<int>(static_cast<int64_t>(height) * baseWindow_.cx / baseWindow_.cy);
  else height = static_cast<int>(static_cast<int64_t>(width) * baseWindow_.cy / baseWindow_.cx);
  r->right = r->left + width;
  r->bottom = r->top + height;
}

std::string PannerTitle(int trackIndex, const char* projectName, bool transitionMaker) {
  // A transition maker's panner of the first track says that its output is
  // the two-channel surround mix of that track; every other panner names
  // the track it edits, so that two open panners are told apart.
  const std::string head = transitionMaker && trackIndex == 0 ? kTwoChannelTitle : kPannerTitle;
  std::string title = head + " - " + kTrackWord + ": " + std::to_string(trackIndex + 1);
  if (projectName != nullptr && projectName[0] != '\0') title += std::string("     ") + projectName;
  return title;
}

void CVAVIDO::SetTitle() {
  if (project_ == nullptr) return;
  const std::string title =
      PannerTitle(trackIndex_, project_->pi_Name, ShellOptionValue(kOptionSaveSurroundTransitions) != 0);
  ::SetWindowText(m_hWnd, title.c_str());
}

void CVAVIDO::SelectSpeaker(int entry) {
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  selectedSpeaker_ = layout != nullptr ? SpeakerOfComboEntry(*layout, entry) : 0;
  const bool was = filling_;
  filling_ = true;
  ::SendDlgItemMessage(m_hWnd, kSpeakerCombo, CB_SETCURSEL, static_cast<WPARAM>(std::max(entry, 0)), 0);
  filling_ = was;
  ShowSpeaker();
}

void CVAVIDO::ShowSpeaker() {
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  if (layout == nullptr || setup_ == nullptr) return;
  const int s = selectedSpeaker_;
  const bool isLfe = layout->lfeSpeakerCount > 0 && s == layout->mainSpeakerCount + layout->lfeSpeakerCount - 1;
  const double level = isLfe ? setup_->lfeVolume : setup_->speakerLevel[s];
  SetText(kSpeakerLevel, level <= 0.00001 ? std::string("off") : Format("%.1f", 20.0 * std::log10(level)));
  for (int side = 0; side < 2; ++side)
    SetText(side == 0 ? kDelayLeft : kDelayRight,
            Format("%.0f", SurroundDisplayValue(kSurroundValueDelay, setup_->speakerDelay[s][side], setup_->pannerMode,
                                                ProjectRate())));
  const bool muted = isLfe ? setup_->lfeOn == 0 : (setup_->channelFlags[s] & 1) != 0;
  ::CheckDlgButton(m_hWnd, kSpeakerMute, muted ? BST_CHECKED : BST_UNCHECKED);
}

void CVAVIDO::ApplyPannerMode(int mode) {
  if (mode < 0 || mode > 3 || setup_ == nullptr || project_ == nullptr) return;
  // Matrix mode starts from what the current mode gives, in the same step.
  const bool toMatrix = mode == 3 && setup_->pannerMode != 3;
  SurroundGains g{};
  if (toMatrix) ComputeSurroundGains(*FindSpeakerLayout(project_), *setup_, 0, &g, nullptr);
  EditSurroundSetup(setup_, [&](SurroundSetup& s) {
    if (toMatrix)
      for (int i = 0; i < kMaxSpeakers; ++i) s.matrixVolume[i][0] = g.g[2 * i], s.matrixVolume[i][1] = g.g[2 * i + 1];
    s.pannerMode = mode;
  });
  // Matrix mode places no source: its field and the controls of one go.
  ShowPannerGroups(mode == 3 ? kGroupsHide : kGroupsShow, kFieldPannerGroups);
}

void CVAVIDO::ApplySourceMode(int mode) {
  if (mode < 0 || mode > 5 || setup_ == nullptr) return;
  const int old = setup_->sourceMode;
  EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.sourceMode = mode; });
  // The display options are a surround track's.
  if (track_ != nullptr && (track_->si_MixFlags & kTrackSurround) != 0) visibleGroups_ |= kGroupDisplay;
  else visibleGroups_ &= ~kGroupDisplay;
  if (fieldShown_) ShowPannerGroups(kGroupsShow, kGroupDisplay);
  if (mode == 0 || mode == 5) {
    if (selectedSource_ == 1)
      EditSurroundSetup(setup_, [](SurroundSetup& s) { s.sourceX[0] = s.sourceX[1], s.sourceY[0] = s.sourceY[1]; });
    selectedSource_ = 0;
    return;
  }
  EditSurroundSetup(setup_, [&](SurroundSetup& s) {
    if (mode == 4 && old != 4) {
      const float vx = s.parallelVectorX, vy = s.parallelVectorY;
      if ((vx == 0.0f && vy == 0.0f) || vx < 0.0f || vy < 0.0f || vx >= kFieldWidth || vy >= kFieldHeight)
        s.parallelVectorX = 200.0f, s.parallelVectorY = 0.0f;
    }
    (void)FollowSecondSource(&s, selectedSource_, 1);
  });
}

void CVAVIDO::EditDone(int id) {
  if (setup_ == nullptr || filling_) return;
  double v = Number(id);
  {
    // A field showing its off state holds that state, not the 0 dB its
    // text would read as: passing through it changes nothing.
    const std::string text = ::GetDlgItemString(m_hWnd, id);
    if (id == kLfe && strcasecmp(text.c_str(), "mute") == 0) v = -90.0;
    if (id == kSpeakerLevel && strcasecmp(text.c_str(), "off") == 0) return;
  }
  const int i = std::clamp(selectedSource_, 0, kSourceCount - 1);
  switch (id) {
    case kPosX:
    case kPosY: {
      const int kind = id == kPosX ? kSurroundValueX : kSurroundValueY;
      const double clamped = std::clamp(v, -100.0, 100.0);
      const int value = static_cast<int>(SurroundInternalValue(kind, clamped, setup_->pannerMode, 44100));
      EditSurroundSetup(setup_, [&](SurroundSetup& s) {
        if (id == kPosX) s.sourceX[i] = std::clamp(value, 0, kFieldWidth);
        else s.sourceY[i] = std::clamp(value, 0, kFieldHeight);
        (void)FollowSecondSource(&s, i, 1);
      });
      break;
    }
    case kWidth:
      if (setup_->pannerMode == 3) return;
      EditSurroundSetup(setup_, [&](SurroundSetup& s) {
        if (s.pannerMode == 1)
          s.panLawLevel = static_cast<float>(SurroundInternalValue(kSurroundValuePanLaw, std::clamp(v, 0.0, 100.0), 1, 44100));
        else
          s.fadeLength = static_cast<int32_t>(
              SurroundInternalValue(kSurroundValueWidth, std::clamp(v, 0.0, 100.0), s.pannerMode, 44100));
      });
      Link();
      break;
    case kCentre:
      // Above 1 the centre would take more than the source gives and the
      // front speakers would receive negative gains.
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.centerLevel = CentreLevelFromTyped(v); });
      Link();
      break;
    case kLfe: {
      float volume = 0.0f;
      const bool on = LfeVolumeFromTyped(v, &volume);
      EditSurroundSetup(setup_, [&](SurroundSetup& s) {
        if (on) s.lfeVolume = volume, s.lfeOn = 1;
        else s.lfeOn = 0;
      });
      Link();
      break;
    }
    case kSpeakerLevel: {
      const double db = std::clamp(v, -90.0, 10.0);
      const float level = static_cast<float>(std::pow(10.0, db / 20.0));
      const SpeakerLayout* layout = FindSpeakerLayout(project_);
      const bool isLfe = layout != nullptr && layout->lfeSpeakerCount > 0 &&
                         selectedSpeaker_ == layout->mainSpeakerCount + layout->lfeSpeakerCount - 1;
      EditSurroundSetup(setup_, [&](SurroundSetup& s) {
        s.speakerLevel[selectedSpeaker_] = level;
        if (isLfe) s.lfeVolume = level;
      });
      Link();
      break;
    }
    case kDelayLeft:
    case kDelayRight: {
      // Stored and shown in samples of the project's rate; the mix plays no delays.
      const int rate = ProjectRate();
      const float delay =
          static_cast<float>(SurroundInternalValue(kSurroundValueDelay, std::max(v, 0.0), setup_->pannerMode, rate));
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.speakerDelay[selectedSpeaker_][id == kDelayLeft ? 0 : 1] = delay; });
      Link();
      ShowSpeaker();
      RepaintField();
      return;
    }
    default: return;
  }
  Recompute();
  RefreshControls();
  RepaintField();
}

int CVAVIDO::ProjectRate() const { return project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100; }

BOOL CVAVIDO::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (!Alive()) {
    if (id == IDOK || id == IDCANCEL) Close(false);
    return TRUE;
  }
  if (filling_ && code != BN_CLICKED) return TRUE;
  bool refocus = true;
  switch (id) {
    case kPosX: case kPosY: case kWidth: case kCentre: case kLfe: case kSpeakerLevel: case kDelayLeft: case kDelayRight:
      if (code == EN_KILLFOCUS) EditDone(id);
      // The width is heard while it is typed.
      else if (code == EN_CHANGE && id == kWidth && !filling_) WidthTyped();
      return TRUE;
    case kModeCombo:
      if (code == CBN_SELCHANGE) {
        ApplyPannerMode(static_cast<int>(::SendDlgItemMessage(m_hWnd, kModeCombo, CB_GETCURSEL, 0, 0)));
        Recompute();
        RefreshControls();
        RepaintField();
        Link();
      }
      break;
    case kSourceModeCombo:
      if (code == CBN_SELCHANGE) {
        ApplySourceMode(static_cast<int>(::SendDlgItemMessage(m_hWnd, kSourceModeCombo, CB_GETCURSEL, 0, 0)));
        Recompute();
        RefreshControls();
        RepaintField();
      }
      break;
    case kGroupCombo:
      if (code == CBN_SELCHANGE) {
        SetLinkGroup(project_, track_, setup_, static_cast<int>(::SendDlgItemMessage(m_hWnd, kGroupCombo, CB_GETCURSEL, 0, 0)));
        ReloadGroups();
        Recompute();
        RefreshControls();
        RepaintField();
      }
      break;
    case kSpeakerCombo:
      if (code == CBN_SELCHANGE) SelectSpeaker(static_cast<int>(::SendDlgItemMessage(m_hWnd, kSpeakerCombo, CB_GETCURSEL, 0, 0)));
      break;
    case kPresetCombo:
      if (code == CBN_SELCHANGE) {
        const LRESULT sel = ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_GETCURSEL, 0, 0);
        ::SendDlgItemMessage(m_hWnd, kPresetCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ChoosePreset(static_cast<int>(sel));
      }
      break;
    case kShowVolume: case kShowPanDelay: case kShowName: case kShowSoundField:
      if (setup_ != nullptr) {
        const bool on = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
        EditSurroundSetup(setup_, [&](SurroundSetup& s) {
          if (id == kShowVolume) s.showFlags = on ? (s.showFlags | 1) : (s.showFlags & ~1);
          if (id == kShowPanDelay) s.showFlags = on ? (s.showFlags | 2) : (s.showFlags & ~2);
          if (id == kShowName) s.showNames = on ? 1 : 0;
          if (id == kShowSoundField) s.showSoundField = on ? 1 : 0;
        });
        // What is switched on shows the place the automation has at the
        // range start (during a play the mix tells it).
        if (on && LivePlayPosition() < 0) {
          following_ = false;
          FollowAutomation();
        }
        RepaintField();
      }
      break;
    case kSpeakerMute:
      if (setup_ != nullptr) {
        const bool on = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
        const SpeakerLayout* layout = FindSpeakerLayout(project_);
        const bool isLfe = layout != nullptr && layout->lfeSpeakerCount > 0 &&
                           selectedSpeaker_ == layout->mainSpeakerCount + layout->lfeSpeakerCount - 1;
        EditSurroundSetup(setup_, [&](SurroundSetup& s) {
          if (isLfe) s.lfeOn = on ? 0 : 1;
          else s.channelFlags[selectedSpeaker_] = on ? (s.channelFlags[selectedSpeaker_] | 1)
                                                     : (s.channelFlags[selectedSpeaker_] & ~1);
        });
        Recompute();
        RefreshControls();
        RepaintField();
        Link();
      }
      break;
    case kLfeOnly:
      if (setup_ != nullptr) {
        const bool on = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
        EditSurroundSetup(setup_, [&](SurroundSetup& s) {
          s.trackFlags = on ? (s.trackFlags | kSurroundLfeOnly) : (s.trackFlags & ~kSurroundLfeOnly);
        });
        Recompute();
        RepaintField();
        Link();
      }
      break;
    case kTrackSurroundSwitch:
      if (track_ != nullptr) {
        (void)SetTrackSurround(project_, track_, ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? 1 : 0, 0);
        // The strips, the track headers and the project's state follow, as
        // they do for Window > Surround > Surround mode.
        if (project_->pi_Modified == 0) project_->pi_Modified = 1;
        UpdateMixerAll(project_);
        RedrawArrangement(project_);
        ApplySourceMode(setup_->sourceMode);
        ShowPannerGroups(kGroupsShow, kAllPannerGroups);
        if (setup_->pannerMode == 3) ShowPannerGroups(kGroupsHide, kFieldPannerGroups);
        RefreshControls();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
      }
      break;
    case kReverbSwitch:
      (void)SetSecondTrackSurround(project_, ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? 1 : 16);
      RefreshControls();
      break;
    case kReverbEdit:
      (void)OpenSurroundReverbEditor(project_);
      if (m_hWnd != nullptr) RefreshControls();
      break;
    case kAutomation: SetAutomation(::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED); break;
    case kDraw: SetDrawMode(::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED); break;
    case kOpenBass: OpenBass(); break;
    case kOpenPanSettings: OpenPanSettings(); break;
    case kLoadSetup: LoadSetupFile(); break;
    case kSaveSetup: SaveSetupFile(); break;
    case kPlay: MySpace(project_); break;
    case kChoiceFirst: case kChoiceFirst + 1: case kChoiceLast: Choose(id); break;
    case kGlobalSpeakers: {
      SetGlobalSpeakerSettings(::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED);
      // Every panner shows the program's switch.
      for (CVAVIDO* p : Panners())
        if (p->GetSafeHwnd() != nullptr)
          ::CheckDlgButton(p->GetSafeHwnd(), kGlobalSpeakers, GlobalSpeakerSettings() ? BST_CHECKED : BST_UNCHECKED);
      break;
    }
    case kDeleteSetup: DeletePreset(); break;
    case kHelp:
      if (CWinApp* app = AfxGetApp()) app->WinHelp(kDialogHelpBase + kPannerTemplate, HELP_CONTEXT);
      break;
    // Held for the language library's layouts; they act on nothing.
    case kInfo: case kRecord: case kPanLawAll: case kCopy: case kPaste: case kLeftToRight: case kRightToLeft:
    case kInverseLeft: case kInverseRight: case kPictureButton1: case kPictureButton2: break;
    case kPanLaw: case kPan1: case kPan2: return TRUE;
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: refocus = false; break;
  }
  if (refocus && m_hWnd != nullptr && code == BN_CLICKED) {
    // The space bar keeps playing and stopping.
    if (HWND play = ::GetDlgItem(m_hWnd, kPlay)) ::SetFocus(play);
  }
  return refocus ? TRUE : CDialog::OnCommand(wParam, lParam);
}

void CVAVIDO::SetAutomation(bool on) {
  if (setup_ == nullptr || track_ == nullptr) return;
  if (on) {
    EditSurroundSetup(setup_, [](SurroundSetup& s) { s.staticX[0] = s.sourceX[0], s.staticY[0] = s.sourceY[0]; });
    track_->si_MixFlags |= kTrackSurroundAutomation | kTrackSurroundFollows;
  } else {
    if (drawMode_) SetDrawMode(false);
    liveMode_ = false;
    live_.clear();
    EditSurroundSetup(setup_, PutBackStaticSource);
    track_->si_MixFlags &= ~(kTrackSurroundAutomation | kTrackSurroundFollows);
  }
  FollowAutomation();
  Recompute();
  RefreshControls();
  RepaintField();
}

void CVAVIDO::SetDrawMode(bool on) {
  if (setup_ == nullptr || project_ == nullptr) return;
  if (on && (track_ == nullptr || (track_->si_MixFlags & kTrackSurroundAutomation) == 0)) on = false;
  RangeInfo& r = project_->pi_RangeInfo;
  if (on && ShellOptionValue(kOptionSaveSurroundTransitions) != 0) {
    // Those who make transitions draw over the transition's length from
    // the start, as it is saved.
    r.ri_Left = 0;
    r.ri_Right = TransitionSamples(project_);
  }
  if (on && r.ri_Right <= r.ri_Left) {
    drawMode_ = false;
    path_.Clear();
    ::CheckDlgButton(m_hWnd, kDraw, BST_UNCHECKED);
    (void)ShowMessageText("This function needs a marked Field!", 0);
    return;
  }
  drawMode_ = on;
  path_.Clear();
  if (on) StartRecordingState();
  else if ((setup_->editFlags & kSurroundRecording) != 0) {
    EditSurroundSetup(setup_, PutBackStaticSource);
  }
  RefreshControls();
  RepaintField();
}

void CVAVIDO::StartRecordingState() {
  if (setup_ == nullptr || track_ == nullptr || (track_->si_MixFlags & kTrackSurroundAutomation) == 0) return;
  EditSurroundSetup(setup_, [&](SurroundSetup& s) {
    s.editFlags |= kSurroundRecording;
    s.staticX[0] = s.sourceX[0];
    s.staticY[0] = s.sourceY[0];
    // The recording starts where the automation had the source.
    if (following_) s.sourceX[0] = followX_, s.sourceY[0] = followY_;
  });
  following_ = false;
}

void CVAVIDO::FollowAutomation(int64_t position) {
  if (setup_ == nullptr || project_ == nullptr) return;
  const bool automation = track_ != nullptr && (track_->si_MixFlags & kTrackSurroundAutomation) != 0;
  // The gains shown follow the automation's place while it drives the set-up.
  EditSurroundSetup(setup_, [&](SurroundSetup& s) {
    if (automation) s.editFlags |= kSurroundAutomated;
    else s.editFlags &= ~kSurroundAutomated;
  });
  if (!automation || (setup_->editFlags & kSurroundRecording) != 0) {
    if (following_) {
      following_ = false;
      RepaintField();
    }
    return;
  }
  // The place the envelopes give at the play position while the project
  // plays (the mix keeps its own to itself), else at the one asked for or
  // the range start.
  const int64_t playing = LivePlayPosition();
  const int64_t at = position >= 0 ? position : playing >= 0 ? playing : project_->pi_RangeInfo.ri_Left;
  float place[2];
  TrackAutomationPlace(track_, *setup_, at, place);
  const int32_t px = static_cast<int32_t>(place[0]), py = static_cast<int32_t>(place[1]);
  if (playing < 0) {
    EditSurroundSetup(setup_, [&](SurroundSetup& s) {
      s.currentX[0] = px;
      s.currentY[0] = py;
    });
  }
  // The live block's place is the display's: the mix never reads it.
  if (SurroundExtra* live = SurroundExtraOf(setup_)) {
    live->liveX[0] = px;
    live->liveY[0] = py;
  }
  if (playing < 0) Recompute();
  else ComputeSurroundGains(project_, setup_, 0, 2 | kGainsLivePosition, nullptr);
  const int32_t x = std::clamp(px, 0, kFieldWidth), y = std::clamp(py, 0, kFieldHeight);
  if (following_ && x == followX_ && y == followY_) return;
  following_ = true;
  followX_ = x;
  followY_ = y;
  RepaintField();
}

void CVAVIDO::StopRecordingState(bool wrote) {
  if (setup_ == nullptr) return;
  EditSurroundSetup(setup_, PutBackStaticSource);
  // A movement that wrote nothing leaves no step to undo.
  if (project_ != nullptr && wrote)
    (void)RecordArrangementStep(project_, ArrStepText{kPannerAutomationUndoText, "Fader-Automation"});
}

bool CVAVIDO::WriteDrawnPath() {
  if (project_ == nullptr || track_ == nullptr) return false;
  const RECT f = FieldRect();
  const int w = f.right - f.left, h = f.bottom - f.top;
  const int64_t s = project_->pi_RangeInfo.ri_Left, e = project_->pi_RangeInfo.ri_Right;
  const std::vector<int64_t> positions = DrawnPathPositions(s, e, path_.Count());
  if (positions.empty() || !HoldStateBefore(project_)) return false;
  const std::vector<FieldPoint>& points = path_.Points();
  // The range is emptied with the envelopes kept as they were outside it.
  const PathValues first = DrawnPathValues(points.front().x, points.front().y, w, h);
  (void)SetEnvelopeRange(project_, track_, s, e, 1, first.x);
  (void)SetEnvelopeRange(project_, track_, s, e, 3, first.y);
  PathValues last = first;
  std::vector<std::pair<int64_t, float>> x, y;
  x.reserve(positions.size() + 1);
  y.reserve(positions.size() + 1);
  for (size_t i = 0; i < positions.size(); ++i) {
    last = DrawnPathValues(points[i].x, points[i].y, w, h);
    x.emplace_back(positions[i], last.x);
    y.emplace_back(positions[i], last.y);
  }
  if (positions.back() != e - 1) {
    x.emplace_back(e - 1, last.x);
    y.emplace_back(e - 1, last.y);
  }
  (void)AddTrackEnvelopeRun(track_, 1, x);
  (void)AddTrackEnvelopeRun(track_, 3, y);
  return true;
}

int64_t CVAVIDO::LivePlayPosition() const {
  if (project_ == nullptr || !IsPlaybackRunning() || GetPlayingProjekt() != project_) return -1;
  return GetPlayPosition(project_, 0);
}

bool CVAVIDO::RecordLive(int64_t position) {
  if (!liveMode_ || liveEnded_ || setup_ == nullptr || project_ == nullptr) return !liveEnded_;
  if (position < 0) return true;
  const RangeInfo& r = project_->pi_RangeInfo;
  const bool pastRange = livePosition_ >= 0 && r.ri_Right - r.ri_Left > kLiveRangeMinimum &&
                         livePosition_ <= r.ri_Right && position >= r.ri_Right;
  if (pastRange) position = r.ri_Right;
  if (livePosition_ < 0 || position < livePosition_) {
    // The start, or the play jumped back: what came before is written.
    WriteLivePath();
    livePosition_ = position;
  } else if (position > livePosition_) {
    const int32_t x = setup_->sourceX[0], y = setup_->sourceY[0];
    if (!live_.empty() && live_.back().to == livePosition_ && live_.back().x == x && live_.back().y == y)
      live_.back().to = position;
    else
      live_.push_back(LivePiece{livePosition_, position, x, y});
    livePosition_ = position;
    if (live_.size() >= kLivePieceLimit) WriteLivePath();
  }
  // The play left the marked range: the drag ends where the pointer was.
  if (pastRange) liveEnded_ = true;
  return !liveEnded_;
}

void CVAVIDO::WriteLivePath() {
  if (live_.empty() || project_ == nullptr || track_ == nullptr) {
    live_.clear();
    return;
  }
  liveWrote_ = true;
  const int64_t s = live_.front().from, e = live_.back().to;
  const PathValues first = SourceEnvelopeValues(live_.front().x, live_.front().y);
  (void)SetEnvelopeRange(project_, track_, s, e - 1, 1, first.x);
  (void)SetEnvelopeRange(project_, track_, s, e - 1, 3, first.y);
  // Each piece holds its place from its start to its last sample.
  std::vector<std::pair<int64_t, float>> x, y;
  x.reserve(2 * live_.size());
  y.reserve(2 * live_.size());
  for (const LivePiece& piece : live_) {
    const PathValues v = SourceEnvelopeValues(piece.x, piece.y);
    for (int64_t at : {piece.from, piece.to - 1}) {
      x.emplace_back(at, v.x);
      y.emplace_back(at, v.y);
      if (piece.to - 1 == piece.from) break;
    }
  }
  (void)AddTrackEnvelopeRun(track_, 1, x);
  (void)AddTrackEnvelopeRun(track_, 3, y);
  live_.clear();
}

void CVAVIDO::PointerDown(POINT p, bool joystick) {
  if (setup_ == nullptr || !controlsEnabled_ || !fieldShown_) return;
  const RECT f = FieldRect();
  if (p.x < f.left || p.x >= f.right || p.y < f.top || p.y >= f.bottom) return;
  buttonDown_ = true;
  joystickDrag_ = joystick;
  dragReference_ = kNoDragReference;
  dragSpeaker_ = dragSource_ = kNoPoint;
  const int visible = (setup_->sourceMode == 0 || setup_->sourceMode == 5) ? 1 : kSourceCount;
  for (int i = 0; i < visible && dragSource_ == kNoPoint; ++i) {
    const POINT s = SourcePixel(i);
    if (JoystickTakes(p.x, p.y, s.x, s.y)) dragSource_ = i;
  }
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  const bool speakersMovable = setup_->pannerMode == 0 && layout != nullptr && (layout->layoutFlags & 4) != 0;
  if (dragSource_ == kNoPoint && speakersMovable) {
    for (int i = 0; i < layout->mainSpeakerCount && i < kMaxSpeakers; ++i) {
      const POINT s = SpeakerPixel(i);
      if (JoystickTakes(p.x, p.y, s.x, s.y)) {
        dragSpeaker_ = i;
        break;
      }
    }
  }
  if (drawMode_ && dragSpeaker_ == kNoPoint) {
    path_.Clear();
    StartRecordingState();
    (void)path_.Append(p.x - f.left, p.y - f.top);
  } else if (dragSpeaker_ == kNoPoint) {
    // A press beside the points takes the selected source there.
    if (dragSource_ == kNoPoint) dragSource_ = selectedSource_;
    selectedSource_ = dragSource_;
    // With position automation on, the drag records the movement while
    // this project plays.
    if (track_ != nullptr && (track_->si_MixFlags & kTrackSurroundAutomation) != 0 &&
        (setup_->editFlags & kSurroundRecording) == 0 && project_ != nullptr && HoldStateBefore(project_)) {
      StartRecordingState();
      liveMode_ = true;
      liveEnded_ = false;
      liveWrote_ = false;
      live_.clear();
      livePosition_ = -1;
      (void)RecordLive(LivePlayPosition());
    }
    PointerMove(p);
  }
  lastPointer_ = p;
  if (!joystick) ::SetCapture(m_hWnd);
}

void CVAVIDO::PointerMove(POINT p) {
  if (!buttonDown_ || setup_ == nullptr) return;
  const RECT f = FieldRect();
  const int w = f.right - f.left, h = f.bottom - f.top;
  const int px = std::clamp(static_cast<int>(p.x - f.left), 0, w), py = std::clamp(static_cast<int>(p.y - f.top), 0, h);
  if (drawMode_ && dragSpeaker_ == kNoPoint) {
    (void)path_.Append(px, py);
    EditSurroundSetup(setup_, [&](SurroundSetup& s) {
      s.sourceX[0] = PixelToFieldX(px, w);
      s.sourceY[0] = PixelToFieldY(py, h);
    });
  } else if (dragSpeaker_ != kNoPoint) {
    SpeakerLayout* layout = GetSpeakerLayout(project_);
    layout->iconX[dragSpeaker_] = PixelToFieldX(px, w);
    layout->iconY[dragSpeaker_] = PixelToFieldY(py, h);
    // The other tracks' panners stand on the same layout.
    RefreshTrackPanners(1, trackIndex_, project_);
  } else if (dragSource_ != kNoPoint) {
    // Until now the source stood where it was.
    if (liveMode_ && !RecordLive(LivePlayPosition())) {
      PointerUp(lastPointer_);
      return;
    }
    MoveSource(FieldPoint{PixelToFieldX(px, w), PixelToFieldY(py, h)});
    ShowPosition();
  }
  lastPointer_ = p;
  Recompute();
  RepaintField();
}

void CVAVIDO::MoveSource(FieldPoint to) {
  const int d = std::clamp(dragSource_, 0, kSourceCount - 1);
  // Shift holds the source where it stands.
  if (::GetKeyState(VK_SHIFT) < 0) return;
  // The letter held keeps its straight line, distance or direction; the
  // place where the pointer is let go keeps it too.
  to = KeyedSourceMove(keyMode_, FieldPoint{setup_->sourceX[d], setup_->sourceY[d]}, to, &dragReference_);
  const bool spacing = setup_->sourceMode == 4 && (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0);
  // Both coordinates and the other source land in one step: a block never
  // plays the source half moved.
  EditSurroundSetup(setup_, [&](SurroundSetup& s) {
    s.sourceX[d] = to.x;
    s.sourceY[d] = to.y;
    if (spacing) {
      // Ctrl or Alt sets the distance between the two parallel sources
      // instead of moving the other one along (Y counted from the bottom).
      s.parallelVectorX = static_cast<float>(s.sourceX[1] - s.sourceX[0]);
      s.parallelVectorY = static_cast<float>(s.sourceY[0] - s.sourceY[1]);
    } else {
      (void)FollowSecondSource(&s, d, 1);
    }
  });
}

void CVAVIDO::PointerUp(POINT p) {
  if (!buttonDown_) return;
  if (liveMode_) (void)RecordLive(LivePlayPosition());
  buttonDown_ = false;
  if (!joystickDrag_) ::ReleaseCapture();
  joystickDrag_ = false;
  const RECT f = FieldRect();
  const int w = f.right - f.left, h = f.bottom - f.top;
  const FieldPoint drop = DropPosition(p.x - f.left, p.y - f.top, w, h);
  if (setup_ != nullptr) {
    if (drawMode_ && dragSpeaker_ == kNoPoint) {
      const bool wrote = WriteDrawnPath();
      path_.Clear();
      StopRecordingState(wrote);
    } else if (dragSpeaker_ != kNoPoint) {
      SpeakerLayout* layout = GetSpeakerLayout(project_);
      layout->iconX[dragSpeaker_] = drop.x;
      layout->iconY[dragSpeaker_] = drop.y;
    } else if (dragSource_ != kNoPoint) {
      MoveSource(drop);
      if ((setup_->editFlags & kSurroundRecording) == 0)
        EditSurroundSetup(setup_, [](SurroundSetup& s) { s.staticX[0] = s.sourceX[0], s.staticY[0] = s.sourceY[0]; });
    }
    if (liveMode_) {
      liveMode_ = false;
      WriteLivePath();
      StopRecordingState(liveWrote_);
    }
  }
  liveMode_ = false;
  live_.clear();
  dragSpeaker_ = dragSource_ = kNoPoint;
  Recompute();
  Link();
  if (project_ != nullptr) ++project_->pi_Modified;
  RefreshControls();
  RepaintField();
}

POINT CVAVIDO::StickToPixel(int stickX, int stickY) const {
  const RECT f = FieldRect();
  const int w = f.right - f.left, h = f.bottom - f.top;
  const double px = w > 0 ? (stickX / 65) / (1000.0 / w) : 0.0;
  const double py = h > 0 ? (stickY / 65) / (666.0 / h) : 0.0;
  return POINT{std::clamp(static_cast<int>(px) + f.left, f.left, f.right - 1),
               std::clamp(static_cast<int>(py) + f.top, f.top, f.bottom - 1)};
}

void CVAVIDO::JoystickDown(int stickX, int stickY) {
  if (joystickDrag_ || buttonDown_ || !Alive()) return;
  const POINT p = StickToPixel(stickX, stickY);
  if (setup_ == nullptr) return;
  // The stick takes only a point within its reach; it never jumps.
  bool near = false;
  for (int i = 0; i < kSourceCount && !near; ++i) {
    const POINT s = SourcePixel(i);
    near = JoystickTakes(p.x, p.y, s.x, s.y);
  }
  if (!near) return;
  lastStick_ = p;
  PointerDown(p, true);
}

void CVAVIDO::JoystickMove(int stickX, int stickY) {
  if (!Alive() || !controlsEnabled_) return;
  const POINT p = StickToPixel(stickX, stickY);
  // The stick trembles by a pixel or two where it is held.
  if (!JoystickMoved(lastStick_.x, lastStick_.y, p.x, p.y)) return;
  lastStick_ = p;
  if (joystickDrag_) {
    PointerMove(p);
  } else {
    // Without the button the source is shown where the automation has it.
    FollowAutomation();
    RepaintField();
  }
}

void CVAVIDO::JoystickUp(int stickX, int stickY) {
  if (!joystickDrag_ || !Alive()) return;
  PointerUp(StickToPixel(stickX, stickY));
}

void CVAVIDO::OpenBass() {
  if (setup_ == nullptr || project_ == nullptr) return;
  SpeakerLayout* layout = GetSpeakerLayout(project_);
  const int32_t lfeOn = setup_->lfeOn, lfeCount = layout->lfeSpeakerCount, flags = setup_->trackFlags;
  const float volume = setup_->lfeVolume, level = layout->lfeLevel;
  if (RunBassDialog(this, project_, setup_) != IDOK) {
    EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.lfeOn = lfeOn, s.trackFlags = flags, s.lfeVolume = volume; });
    // The layout is the project's, under the play lock as ever.
    PlayLock lock;
    SetLfeSpeakerCount(layout, lfeCount);
    layout->lfeLevel = level;
  }
  if (layout->lfeSpeakerCount != lfeCount) {
    // The LFE speaker came or went: the speaker list and the LFE field
    // follow, so that no entry names a speaker it does not edit.
    const int entry = static_cast<int>(::SendDlgItemMessage(m_hWnd, kSpeakerCombo, CB_GETCURSEL, 0, 0));
    if (track_ == nullptr || (track_->si_MixFlags & kTrackSurround) == 0) {
      if (layout->lfeSpeakerCount > 0) visibleGroups_ |= kGroupLfe;
      else visibleGroups_ &= ~kGroupLfe;
    }
    FillSpeakerCombo();
    ShowLayoutFields();
    SelectSpeaker(std::clamp(entry, 0, std::max(GetSpeakerCount(layout) - 1, 0)));
  }
  Recompute();
  RefreshControls();
  RepaintField();
}

void CVAVIDO::OpenPanSettings() {
  if (setup_ == nullptr || project_ == nullptr) return;
  SpeakerLayout* layout = GetSpeakerLayout(project_);
  const int32_t sigmaFlag = setup_->sigmaConstFlag, link = layout->linkAllTracks;
  const float sigmaLevel = setup_->sigmaConstLevel, curve = setup_->fadeCurvePara, offset = setup_->fadeOffset;
  if (RunPanSettingsDialog(this, project_, track_, setup_) != IDOK) {
    EditSurroundSetup(setup_, [&](SurroundSetup& s) {
      s.sigmaConstFlag = sigmaFlag, s.sigmaConstLevel = sigmaLevel;
      s.fadeCurvePara = curve, s.fadeOffset = offset;
    });
    layout->linkAllTracks = link;
  }
  Recompute();
  RefreshControls();
  RepaintField();
}

void CVAVIDO::LoadSetupFile() {
  if (setup_ == nullptr || project_ == nullptr) return;
  std::string folder = GetPresetFolder(""), name = kSetupName, path;
  if (ShowFileDialog(kSetupTitleId, folder, name, kSetupFilter, kFileFilterId, 0, nullptr, &path) != 1 || path.empty())
    return;
  LoadSetupFrom(path);
}

void CVAVIDO::LoadSetupFrom(const std::string& path) {
  if (setup_ == nullptr || project_ == nullptr) return;
  // Read into a copy: the mix sees the set-up change whole or not at all.
  SurroundSetup loaded = *setup_;
  if (!ReadSurroundSetupFile(project_, track_, path, &loaded)) {
    (void)ShowMessageText(("Could not read " + path).c_str(), 0);
    return;
  }
  Publish(setup_, loaded);
  ReloadGroups();
  Recompute();
  RefreshControls();
  RepaintField();
  Link();
}

void CVAVIDO::SaveSetupFile() {
  if (setup_ == nullptr || project_ == nullptr) return;
  std::string folder = GetPresetFolder(""), name = kSetupName, path;
  if (ShowFileDialog(kSetupTitleId, folder, name, kSetupFilter, kFileFilterId, kFileDialogSave | kFileDialogAskReplace,
                     nullptr, &path) != 1 ||
      path.empty())
    return;
  // A name given without extension gets ".sur"; one with its own (".SUR"
  // among them) keeps it.
  ChangeFileExtension(path, ".sur", false);
  if (!WriteSurroundSetupFile(project_, setup_, path))
    (void)ShowMessageText(("Could not write " + path).c_str(), 0);
  else
    FillPresetCombo();
}

void CVAVIDO::Place() {
  if (setup_ == nullptr) return;
  SetTitle();
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  const int height = r.bottom - r.top;
  if (setup_->windowLeft != 0) {
    ::SetWindowPos(m_hWnd, nullptr, setup_->windowLeft, setup_->windowTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  // The free area: the main window's client area.
  RECT area{0, 0, 0, 0};
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr && main != this) {
    ::GetClientRect(main->GetSafeHwnd(), &area);
    POINT a{0, 0};
    ::ClientToScreen(main->GetSafeHwnd(), &a);
    area.left += a.x, area.right += a.x, area.top += a.y, area.bottom += a.y;
  }
  const int top = area.top + PannerCascadeTop(trackIndex_, (area.bottom - area.top) - height);
  ::SetWindowPos(m_hWnd, nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CVAVIDO::PaintField(HDC dc) {
  if (setup_ == nullptr || !fieldShown_) return;
  // A track not in surround shows the two front speakers and no source.
  const bool surround = track_ == nullptr || (track_->si_MixFlags & kTrackSurround) != 0;
  const RECT f = FieldRect();
  const int w = f.right - f.left, h = f.bottom - f.top;
  HBRUSH back = ::CreateSolidBrush(RGB(18, 26, 44));
  ::FillRect(dc, &f, back);
  ::DeleteObject(back);
  HPEN grid = ::CreatePen(PS_DOT, 1, style_.dottedGrid);
  HPEN zero = ::CreatePen(PS_SOLID, 1, style_.zeroGrid);
  HGDIOBJ oldPen = ::SelectObject(dc, grid);
  if (setup_->pannerMode != 2) {
    for (int i = 1; i < 8; ++i) {
      const int x = f.left + i * w / 8, y = f.top + i * h / 8;
      ::MoveToEx(dc, x, f.top, nullptr);
      ::LineTo(dc, x, f.bottom);
      ::MoveToEx(dc, f.left, y, nullptr);
      ::LineTo(dc, f.right, y);
    }
    ::SelectObject(dc, zero);
    ::MoveToEx(dc, f.left + w / 2, f.top, nullptr);
    ::LineTo(dc, f.left + w / 2, f.bottom);
    ::MoveToEx(dc, f.left, f.top + h / 2, nullptr);
    ::LineTo(dc, f.right, f.top + h / 2);
  }
  if (setup_->pannerMode == 0 && setup_->showSoundField != 0 && surround) {
    // Where the level falls step by step around the main source: red
    // near it, blue far out.
    const POINT c = SourcePixel(0);
    HRGN clip = ::CreateRectRgn(f.left, f.top, f.right, f.bottom);
    ::SelectClipRgn(dc, clip);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    for (const LevelRing& ring : SoundFieldRings(*setup_, w)) {
      HPEN pen = ::CreatePen(PS_SOLID, 1, PannerRampColour(ring.db));
      ::SelectObject(dc, pen);
      ::Ellipse(dc, c.x - ring.radius, c.y - ring.radius, c.x + ring.radius + 1, c.y + ring.radius + 1);
      ::SelectObject(dc, grid);
      ::DeleteObject(pen);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(clip);
  }
  PaintLegends(dc);
  if (setup_->pannerMode == 2) PaintAngleField(dc, grid, zero, surround);
  ::SetBkMode(dc, TRANSPARENT);
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  const int mains = layout != nullptr ? std::clamp(layout->mainSpeakerCount, 0, kMaxSpeakers) : 0;
  for (int i = 0; i < mains; ++i) {
    if (!surround && i >= 2) continue;
    const POINT s = SpeakerPixel(i);
    const double db = SpeakerLevelDb(setup_->resultDb[i][0], setup_->resultDb[i][1]);
    if (setup_->pannerMode == 1) {
      // The level a speaker receives: a ring of 36 pixels, filled up to it at 0 dB.
      HPEN ring = ::CreatePen(PS_SOLID, 1, RGB(64, 79, 112));
      ::SelectObject(dc, ring);
      HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
      ::Ellipse(dc, s.x - kLevelRing, s.y - kLevelRing, s.x + kLevelRing, s.y + kLevelRing);
      ::SelectObject(dc, oldBrush);
      ::SelectObject(dc, zero);
      ::DeleteObject(ring);
      if (const int r = LevelCircleRadius(db); r > 0) {
        const uint32_t c = PannerRampColour(db);
        HPEN pen = ::CreatePen(PS_SOLID, 1, c);
        HBRUSH fill = ::CreateSolidBrush(RGB(static_cast<int>((c & 0xFF) * 0.392157), 0,
                                             static_cast<int>(((c >> 16) & 0xFF) * 0.392157)));
        ::SelectObject(dc, pen);
        HGDIOBJ ob = ::SelectObject(dc, fill);
        ::Ellipse(dc, s.x - r, s.y - r, s.x + r, s.y + r);
        ::SelectObject(dc, ob);
        ::SelectObject(dc, zero);
        ::DeleteObject(pen);
        ::DeleteObject(fill);
      }
    }
    const bool off = (setup_->channelFlags[i] & 1) != 0;
    if (!DrawPointPicture(dc, off ? kPictureSpeakerOff : kPictureSpeaker, s)) {
      HBRUSH speaker = ::CreateSolidBrush(off ? RGB(90, 90, 90) : RGB(170, 197, 240));
      HGDIOBJ ob = ::SelectObject(dc, speaker);
      ::Rectangle(dc, s.x - kPointRadius, s.y - kPointRadius, s.x + kPointRadius, s.y + kPointRadius);
      ::SelectObject(dc, ob);
      ::DeleteObject(speaker);
    }
    if (setup_->showNames != 0) {
      const std::string label = AbbreviateSpeakerName(layout->speakerName[i]);
      ::SetTextColor(dc, off ? style_.nameTextDisabled : style_.nameText);
      ::TextOut(dc, s.x - 6, s.y + kPointRadius + 1, label.c_str(), static_cast<int>(label.size()));
    }
    if ((setup_->showFlags & 3) != 0) {
      const std::string text = db <= -90.0 ? std::string("off") : Format("%.1f", db);
      ::SetTextColor(dc, style_.volumeText);
      ::TextOut(dc, s.x - 10, s.y - kPointRadius - 14, text.c_str(), static_cast<int>(text.size()));
    }
  }
  // The source points, the selected one last (on top).
  const int visible = !surround ? 0 : (setup_->sourceMode == 0 || setup_->sourceMode == 5) ? 1 : kSourceCount;
  const char* roles[] = {"M", "L", "R", "ST"};
  for (int k = 0; k < visible; ++k) {
    const int i = k == visible - 1 ? selectedSource_ : (selectedSource_ == 0 ? 1 : 0);
    const POINT s = SourcePixel(i);
    if (!DrawPointPicture(dc, i == selectedSource_ ? kPictureSource : kPictureOtherSource, s)) {
      HBRUSH ball = ::CreateSolidBrush(i == selectedSource_ ? RGB(230, 30, 30) : RGB(150, 60, 60));
      HGDIOBJ ob = ::SelectObject(dc, ball);
      ::Ellipse(dc, s.x - kPointRadius, s.y - kPointRadius, s.x + kPointRadius, s.y + kPointRadius);
      ::SelectObject(dc, ob);
      ::DeleteObject(ball);
    }
    const int role = setup_->sourceMode == 0 ? 0 : setup_->sourceMode == 5 ? 3 : 1 + i;
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::TextOut(dc, s.x - 4, s.y + kPointRadius + 1, roles[role], static_cast<int>(std::strlen(roles[role])));
  }
  // The path being drawn.
  if (drawMode_ && path_.Count() > 1) {
    ::SelectObject(dc, zero);
    const auto& pts = path_.Points();
    ::MoveToEx(dc, f.left + pts[0].x, f.top + pts[0].y, nullptr);
    for (const FieldPoint& q : pts) ::LineTo(dc, f.left + q.x, f.top + q.y);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(grid);
  ::DeleteObject(zero);
}

void CVAVIDO::PaintAngleField(HDC dc, HPEN grid, HPEN zero, bool withSource) {
  const RECT f = FieldRect();
  const int w = f.right - f.left, h = f.bottom - f.top;
  const int cx = f.left + w / 2, cy = f.top + h / 2;
  auto circle = [&](int r) { ::Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1); };
  auto at = [&](double degrees, double r) {
    const double a = degrees * kPi / 180.0;
    return POINT{cx + static_cast<int>(std::floor(std::sin(a) * r + 0.5)),
                 cy + static_cast<int>(std::floor(0.5 - std::cos(a) * r))};
  };
  // The room: three outer circles, the inner circle the speakers' wedges
  // stand on, and rays every 30 degrees.
  const int outer = h / 2;
  const int inner = outer - 4 - (h * 60 / 666 - 8);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  HPEN shadow = ::CreatePen(PS_SOLID, 1, style_.shadowGrid);
  HPEN ring = ::CreatePen(PS_SOLID, 1, RGB(44, 59, 92));
  ::SelectObject(dc, shadow);
  for (int r : {outer, outer - 2, outer - 4}) circle(r);
  ::SelectObject(dc, ring);
  circle(inner);
  circle(inner - 2);
  if (setup_->showSoundField != 0 && withSource) {
    // How the level falls off to both sides of the source's direction:
    // quiet and wide first, loud and narrow on top, laid over the field.
    const POINT s = SourcePixel(0);
    const AngleWedges picture = SourceAngleWedges(*setup_, s.x - cx, s.y - cy, inner);
    for (const LevelWedge& wedge : picture.wedges) {
      const COLORREF c = PannerRampColour(wedge.db);
      // Blended over the field's ground at 135 of 255.
      auto mix = [](int a, int b) { return (a * 135 + b * 120) / 255; };
      const COLORREF blended = RGB(mix(GetRValue(c), 18), mix(GetGValue(c), 26), mix(GetBValue(c), 44));
      HPEN pen = ::CreatePen(PS_SOLID, 1, blended);
      HBRUSH fill = ::CreateSolidBrush(blended);
      ::SelectObject(dc, pen);
      HGDIOBJ ob = ::SelectObject(dc, fill);
      // Counter-clockwise from the right-hand edge to the left-hand one.
      const POINT a = at(picture.direction + wedge.halfWidth, inner), b = at(picture.direction - wedge.halfWidth, inner);
      ::Pie(dc, cx - inner, cy - inner, cx + inner + 1, cy + inner + 1, a.x, a.y, b.x, b.y);
      ::SelectObject(dc, ob);
      ::SelectObject(dc, ring);
      ::DeleteObject(pen);
      ::DeleteObject(fill);
    }
    ::SelectObject(dc, zero);
    const POINT from = at(picture.direction, inner - 10), to = at(picture.direction, inner + 10);
    ::MoveToEx(dc, from.x, from.y, nullptr);
    ::LineTo(dc, to.x, to.y);
  }
  ::SelectObject(dc, grid);
  for (int degrees = 0; degrees < 360; degrees += 30) {
    const POINT end = at(degrees, inner - 2);
    ::SelectObject(dc, degrees % 90 == 0 ? zero : grid);
    ::MoveToEx(dc, cx, cy, nullptr);
    ::LineTo(dc, end.x, end.y);
  }
  // The degrees, counted round from the front (360) against the clock,
  // each written along the circle just outside the inner one.
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, style_.legendText);
  const UINT oldAlign = ::SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  for (int degrees = 0; degrees < 360; degrees += 30) {
    HFONT font = ::CreateFont(16, 0, -degrees * 10, -degrees * 10, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    const std::string text = std::to_string(degrees == 0 ? 360 : 360 - degrees);
    const POINT p = at(degrees, inner + 2);
    ::TextOut(dc, p.x, p.y, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
  }
  ::SetTextAlign(dc, oldAlign);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, grid);
  ::DeleteObject(shadow);
  ::DeleteObject(ring);
}

void CVAVIDO::PaintLegends(HDC dc) {
  if (setup_ == nullptr || setup_->pannerMode > 1) return;
  const RECT f = FieldRect();
  // The strips are painted over first: a mode change leaves no old labels.
  const RECT xs{f.left - kLegendOverhang, f.top - kXLegendStrip, f.right + kLegendOverhang, f.top};
  const RECT ys{f.left - kYLegendStrip, f.top - 10, f.left, f.bottom + 10};
  HBRUSH back = ::CreateSolidBrush(kLegendBack);
  ::FillRect(dc, &xs, back);
  ::FillRect(dc, &ys, back);
  ::DeleteObject(back);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, style_.legendText);
  const UINT oldAlign = ::SetTextAlign(dc, TA_CENTER | TA_TOP);
  // The text stands on the bottom of the strip.
  const int xTop = f.top - static_cast<int>(tm.tmHeight) + 1;
  const bool panLaw = setup_->pannerMode == 1;
  const double sx = panLaw ? kPanLawLegendScaleX : 1.0, sy = panLaw ? kPanLawLegendScaleY : 1.0;
  for (const LegendLabel& l : XLegendLabels(f.left, f.right, xTop, kLegendTicks, sx))
    ::TextOut(dc, l.x, l.y, l.text.c_str(), static_cast<int>(l.text.size()));
  ::SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
  for (const LegendLabel& l : YLegendLabels(f.top, f.bottom, f.left, static_cast<int>(tm.tmHeight), kLegendTicks, sy))
    ::TextOut(dc, l.x, l.y, l.text.c_str(), static_cast<int>(l.text.size()));
  ::SetTextAlign(dc, oldAlign);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
}

LRESULT CVAVIDO::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZING:
      KeepSizing(wParam, reinterpret_cast<RECT*>(lParam));
      return TRUE;
    case WM_SIZE: {
      const LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
      Relayout();
      return r;
    }
    case WM_VSCROLL:
      if (lParam != 0 && ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kWidthBar) {
        if (Alive()) ScrollWidth(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The panner in front is the program's current panner.
      if (LOWORD(wParam) != WA_INACTIVE && Alive() && track_ != nullptr) {
        if (SpeakerLayout* layout = GetSpeakerLayout(project_)) layout->currentTrack = track_->si_TrackNumber;
        // What the mixer or another window changed meanwhile shows now:
        // the places remembered from before count no more.
        if (!buttonDown_) {
          lastPointer_ = POINT{kForgottenPosition, kForgottenPosition};
          if (following_) {
            following_ = false;
            followX_ = followY_ = kForgottenPosition;
          }
          Recompute();
          FollowAutomation();
          RefreshControls();
          RepaintField();
        }
      }
      break;
    case WM_SHOWWINDOW:
      if (wParam != 0 && !placed_) {
        placed_ = true;
        Place();
      }
      break;
    case WM_TIMER:
      if (wParam == kWatchTimer) {
        if (!Alive()) return 0;
        if (liveMode_ && buttonDown_ && !RecordLive(LivePlayPosition())) PointerUp(lastPointer_);
        if (!buttonDown_) FollowAutomation();
        UpdateMeters();
        return 0;
      }
      break;
    case WM_PAINT: {
      const LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
      if (!Alive()) return r;
      HDC dc = ::GetDC(m_hWnd);
      PaintField(dc);
      PaintMeterLabels(dc);
      ::ReleaseDC(m_hWnd, dc);
      return r;
    }
    case WM_LBUTTONDOWN:
      if (!Alive()) return 0;
      PointerDown(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, false);
      return 0;
    case WM_MOUSEMOVE:
      if (buttonDown_ && !joystickDrag_ && Alive())
        PointerMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONUP:
      if (buttonDown_ && !joystickDrag_ && Alive())
        PointerUp(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_CLOSE:
      OnCancel();
      return 0;
    case WM_DESTROY:
      KillTimer(kWatchTimer);
      break;
    default: break;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

BOOL CVAVIDO::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) {
    char cls[32] = {};
    HWND focus = ::GetFocus();
    if (focus != nullptr) ::GetClassName(focus, cls, sizeof cls);
    const bool inEdit = strcasecmp(cls, "Edit") == 0 || strcasecmp(cls, "RichEdit") == 0 || strcasecmp(cls, "MixerEdit") == 0;
    if (!inEdit) {
      const int key = static_cast<int>(msg->wParam);
      if (msg->message == WM_KEYDOWN && key == VK_SPACE) {
        MySpace(project_);
        return TRUE;
      }
      // The letter keys shape a drag while they are held; they go nowhere else.
      const int mode = key == 'Y' || key == 'Z' ? 0 : key == 'X' ? 1 : key == 'C' ? 2 : key == 'A' ? 3 : -2;
      if (mode != -2) {
        keyMode_ = msg->message == WM_KEYDOWN ? mode : kKeyFree;
        // The next drag with a letter takes its distance or angle afresh.
        if (msg->message == WM_KEYUP) dragReference_ = kNoDragReference;
        return TRUE;
      }
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

void CVAVIDO::OnOK() {
  if (!Alive()) {
    Close(false);
    return;
  }
  // A value typed and left with Enter counts.
  if (HWND focus = ::GetFocus(); focus != nullptr && ::GetParent(focus) == m_hWnd) EditDone(::GetDlgCtrlID(focus));
  Close(true);
}

void CVAVIDO::OnCancel() { Close(false); }

void CVAVIDO::Close(bool keep) {
  if (closing_) return;
  closing_ = true;
  if (setup_ != nullptr) {
    RECT r{};
    if (m_hWnd != nullptr) ::GetWindowRect(m_hWnd, &r);
    if (keep) {
      if (project_ != nullptr) ++project_->pi_Modified;
    } else {
      Publish(setup_, cancelCopy_);
      if (project_ != nullptr) ComputeSurroundGains(project_, setup_, 0, 2, nullptr);
    }
    EditSurroundSetup(setup_, [&](SurroundSetup& s) {
      s.windowLeft = r.left;
      s.windowTop = r.top;
      s.editFlags &= ~kSurroundRecording;
      s.panelOpen = 0;
    });
    // The handle is the record's own, which a publish keeps: let go of it alone.
    std::atomic_ref<uint32_t>(setup_->panDialog).store(0, std::memory_order_relaxed);
  }
  if (buttonDown_ && !joystickDrag_) ::ReleaseCapture();
  buttonDown_ = false;
  liveMode_ = false;
  live_.clear();
  path_.Clear();
  if (m_hWnd != nullptr) DestroyWindow();
}

void CVAVIDO::PostNcDestroy() {
  // Close has given the set-up back; a window destroyed from outside (the
  // program's end) leaves it alone, as its project may be gone already.
  delete this;
}

int OpenPannerWindow(ProjektInfo* project, SampleInfo* track) {
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (project == nullptr || setup == nullptr) return 0;
  if (CVAVIDO* open = CVAVIDO::Find(setup)) {
    ::ShowWindow(open->GetSafeHwnd(), SW_SHOW);
    ::BringWindowToTop(open->GetSafeHwnd());
    ::SetForegroundWindow(open->GetSafeHwnd());
    return 1;
  }
  RegisterStandardControls();
  RegisterPannerTemplates();
  // A panner left marked open by a window that is gone opens again.
  EditSurroundSetup(setup, [](SurroundSetup& s) { s.panelOpen = 0; });
  CWnd* parent = AfxGetMainWnd();
  auto* panner = new CVAVIDO(parent, setup, project, track);
  Panners().push_back(panner);
  if (!panner->Create(kPannerTemplate, parent)) {
    // A window made and taken down again has deleted its object already.
    auto& list = Panners();
    if (std::find(list.begin(), list.end(), panner) != list.end()) delete panner;
    return 0;
  }
  EditSurroundSetup(setup, [](SurroundSetup& s) { s.panelOpen = 1; });
  // The handle is the record's own, which a publish keeps.
  std::atomic_ref<uint32_t>(setup->panDialog).store(NextHandle(), std::memory_order_relaxed);
  ::ShowWindow(panner->GetSafeHwnd(), SW_SHOW);
  return 1;
}

void RefreshTrackPanners(int what, int trackIndex, ProjektInfo* project) {
  if (project == nullptr) return;
  const std::vector<CVAVIDO*> list = Panners();
  for (CVAVIDO* p : list) {
    if (p->Track() == nullptr || !std::count(Panners().begin(), Panners().end(), p)) continue;
    SurroundSetup* s = p->Setup();
    if (s == nullptr || CVAVIDO::Find(s) != p) continue;
    const SampleInfo* track = GetTrackByIndex(project, trackIndex);
    if (p->Track() == track) continue;
    bool ours = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && !ours; t = ListNextAs(t))
      ours = t == p->Track();
    if (ours) p->RefreshFromOutside(what == 0);
  }
}

void ResetTrackSurroundPosition(ProjektInfo* project, int trackIndex, int switchOn) {
  SampleInfo* track = GetTrackByIndex(project, trackIndex);
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (setup == nullptr) return;
  CVAVIDO* open = CVAVIDO::Find(setup);
  // The mix sees the new place whole.
  EditSurroundSetup(setup, [](SurroundSetup& s) {
    ApplySurroundStartSetup(&s);
    s.editFlags &= ~(kSurroundRecording | kSurroundAutomated);
  });
  {
    // Position automation off: the track plays from the place itself.
    PlayLock lock;
    track->si_MixFlags &= ~(kTrackSurroundAutomation | kTrackSurroundFollows);
  }
  if (switchOn == 1) (void)SetTrackSurround(project, track, 1, 0);
  if (open != nullptr) open->RefreshFromOutside(true);
  RedrawArrangement(project);
}

void UpdatePannersAtPosition(int64_t position, ProjektInfo* project) {
  if (project == nullptr) return;
  const SpeakerLayout* layout = FindSpeakerLayout(project);
  const bool wholeProject = layout != nullptr && layout->surroundOutput != 0;
  const std::vector<CVAVIDO*> list = Panners();
  for (CVAVIDO* p : list) {
    if (!std::count(Panners().begin(), Panners().end(), p) || p->Track() == nullptr) continue;
    SurroundSetup* s = p->Setup();
    if (s == nullptr || CVAVIDO::Find(s) != p) continue;
    bool ours = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && !ours; t = ListNextAs(t))
      ours = t == p->Track();
    if (!ours) continue;
    if (wholeProject) p->RecordOrFollowAutomation(position);
    else if ((p->Track()->si_MixFlags & kTrackSurround) != 0) p->RecordOrFollowAutomation(-1);
  }
}

}  // namespace rx
