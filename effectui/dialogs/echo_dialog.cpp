/*
 * Runs the modal echo editor, either on the shared offline records for a destructive edit or on
 * the live records of one track. Faders, fields, mode buttons and presets change the working
 * values in v_ and end in UpdateModeControls, which writes the records and redraws the graph.
 * busy_ is raised while code writes to controls, so that the notifications this causes are not
 * taken for user input. The records therefore change before OK, and Cancel relies on copies taken
 * before the first Refresh. InstallEchoDialogs hooks both ways of opening into the effect steps
 * and the mixer slots.
 */
#include "effectui/dialogs/echo_dialog.h"
#include "effectui/dialogs/dialog_command_prefix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/echo/echo_offline.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effectui/dialogs/echo_graph.h"
#include "effectui/dialogs/view_span.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/resample/resample_dialog_items.h"
#include "effectui/services/effect_dialog_caption.h"
#include "engine/core/failure.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/transport.h"
#include "engine/playback/track_meters.h"
#include "engine/services/mix_records.h"
#include "engine/storage/progress.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace df = dialog_fields;
namespace ev = echo_dialog;
namespace pf = rx::platform;

namespace {

// The destructive options' bit of the echo in both option words.
constexpr uint32_t kEchoOptionBit = 0x400000;
constexpr uint32_t kEchoEditing = 0x1;  // the editor is open on the record
constexpr uint32_t kEchoEdited = 0x40;  // the record was edited by hand
constexpr uint32_t kEchoTimeUnitSamples = 0x100;

// The position in this table and in kModeIds is the mode number kept in v_.mode: Refresh checks
// the button whose index equals it, and OnCommand passes the index to OnMode. The two tables must
// keep the same order.
constexpr const char* kModeNames[5] = {"1 Delay", "Feedback", "Multi Tap", "Track Delay", "Hall"};
constexpr int kModeIds[5] = {CEcho::kMode1, CEcho::kMode2, CEcho::kMode3, CEcho::kMode4, CEcho::kMode5};

// The graph's place holder and everything around it, in dialog units.
constexpr short kGraphX = 8, kGraphY = 8, kGraphCx = 305, kGraphCy = 100;
// The number fields hang off these two values: a field starts 4 units under its fader, at 130 + 78
// + 4 = 212.
constexpr short kFaderTop = 130, kFaderCy = 78;

// Builds the dialog in memory, so the constructor can hand it to InitModalIndirect without a
// resource. The feedback and hall frames share one rectangle; UpdateModeControls shows one of them
// at a time.
rx::ui::dlg::DialogTemplate EchoTemplate() {
  using namespace resample_dialog;
  using I = CEcho;
  constexpr DWORD vfader = TBS_VERT | TBS_NOTICKS | WS_TABSTOP;
  rx::ui::dlg::DialogTemplate t = Frame(CEcho::kCaption, 460, 262);
  auto fader = [](int id, short x) { return Item("msctls_trackbar32", id, "", x, kFaderTop, 18, kFaderCy, vfader); };
  auto field = [](int id, short x, short cx) { return EditBox(id, x, kFaderTop + kFaderCy + 4, cx); };
  auto group = [](int id, const char* text, short x, short y, short cx, short cy) {
    return Item("Button", id, text, x, y, cx, cy, BS_GROUPBOX);
  };
  t.items = {
      Item("Static", I::kGraph, "", kGraphX, kGraphY, kGraphCx, kGraphCy, SS_BITMAP),
      // The modes beside the graph.
      RateButton(I::kMode1, kModeNames[0], 328, 20, 120), RateButton(I::kMode2, kModeNames[1], 328, 37, 120),
      RateButton(I::kMode3, kModeNames[2], 328, 54, 120), RateButton(I::kMode4, kModeNames[3], 328, 71, 120),
      RateButton(I::kMode5, kModeNames[4], 328, 88, 120),
      // The delay: fader, tempo and sample position.
      Label(I::kStaticOriginal, "Delay [ms]", 12, 118, 60), fader(I::kDelayFader, 24),
      Label(I::kStaticBpm, "BPM", 48, 136, 40), EditBox(I::kTempo, 48, 148, 44),
      Label(4366, "Samples", 48, 170, 40), EditBox(I::kTime, 48, 182, 44),
      // Feedback or room size, and the hall's colour.
      Label(I::kStaticHall, "Decay [%]", 110, 118, 60), fader(I::kSizeFader, 118), field(I::kSizeField, 110, 34),
      Label(I::kMarkBig, "big", 140, kFaderTop, 20), Label(I::kMarkSmall, "small", 140, kFaderTop + kFaderCy - 10, 24),
      Label(4367, "Colour", 174, 118, 40), fader(I::kColourFader, 178), field(I::kColourField, 170, 34),
      Label(I::kMarkBright, "bright", 200, kFaderTop, 26),
      Label(I::kMarkDark, "dark", 200, kFaderTop + kFaderCy - 10, 24),
      // Wet and dry.
      Label(4368, "Wet", 246, 118, 30), fader(I::kWetFader, 248), field(I::kWetField, 240, 30),
      Label(4369, "Dry", 286, 118, 30), fader(I::kDryFader, 288), field(I::kDryField, 280, 30),
      // Options.
      CheckBox(I::kPingPong, "Ping-pong", 328, 124, 70), CheckBox(I::kLink, "Link wet/dry", 328, 138, 70),
      AutoCheck(I::kBypass, "Bypass", 328, 152, 60), CheckBox(I::kCreateCopy, "Create copy", 328, 166, 70),
      CheckBox(I::kCrossfade, "Crossfade", 328, 180, 70),
      PushButton(I::kDestructOptions, "Options...", 328, 196, 60),
      // Presets.
      Label(I::kStaticPreset, "Presets", 12, 230, 30), ListBox(I::kPresetList, 44, 228, 150),
      PushButton(I::kLoad, "&Load", 198, 228, 34), PushButton(I::kSave, "&Save", 234, 228, 34),
      PushButton(I::kDelete, "Delete", 270, 228, 34),
      // The dialog's buttons.
      PushButton(I::kPreview, "&Play", 12, 246, 44), PushButton(I::kCloseSubform, "Close", 60, 246, 40),
      DefaultButton(IDOK, "&OK", 316, 246, 44), PushButton(IDCANCEL, "&Cancel", 364, 246, 44),
      PushButton(I::kHelp, "&Help", 412, 246, 44),
      // Frames last, so that they stay behind what they surround.
      group(I::kFrameModes, "Mode", 322, 6, 132, 102),
      group(I::kFrameEcho, "Delay", 6, 110, 94, 114),
      group(I::kFrameDecay, "Feedback", 104, 110, 128, 114),
      group(I::kFrameHall, "Hall", 104, 110, 128, 114),
      group(I::kFrameWet, "Mix", 236, 110, 80, 114),
      group(I::kFrameOptions, "Options", 322, 110, 132, 114),
      Item("Static", I::kFramePresets, "", 6, 224, 304, 20, 0),
      Item("Static", I::kFrameButtons, "", 6, 244, 450, 18, 0),
      Item("Static", I::kFrameBig, "", 0, 0, 460, 262, 0),
  };
  return t;
}

// The format must take exactly one double. Text beyond 63 characters is cut off by snprintf.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Walks the project's tracks until the first null one or the 4096th index. Gives -1 for a track
// that is not found, the same value the constructor uses when no number is passed.
int TrackNumberOf(rx::ProjektInfo* project, rx::SampleInfo* track) {
  for (int i = 0; i < 4096; ++i) {
    rx::SampleInfo* t = rx::GetTrackByIndex(project, i);
    if (t == nullptr) break;
    if (t == track) return i;
  }
  return -1;
}

}  // namespace

// In offline mode echo and hall may be null here, because OnInitDialog attaches the offline
// records later. The preset hooks read echo_ and hall_ through this when they are called, so they
// see the records attached by then.
CEcho::CEcho(rx::ProjektInfo* project, rx::EchoSettings* echo, rx::ReverbState* hall, bool offline,
             rx::SampleInfo* track, int trackNumber)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      project_(project),
      echo_(echo),
      hall_(hall),
      offline_(offline),
      track_(track),
      trackNumber_(trackNumber) {
  InitModalIndirect(EchoTemplate(), nullptr);
  PresetFormat format{ev::kPresetExtension, "(*.ech)|*.ech|(*.*)|*.*||", ""};
  EffectPresetList::Hooks hooks;
  hooks.read = [this](const std::string& path) { LoadPreset(path); };
  hooks.write = [this](PresetWrite& w) { return ev::WriteEchoPreset(w.ini(), v_, echo_, hall_); };
  hooks.restore = [this](EffectPresetList::Special) {
    // The first entry: the values of the records the dialog edits.
    ev::LoadFromRecords(&v_, echo_, hall_);
    Refresh();
  };
  hooks.refresh = [this] { df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, *presets_); };
  // The list keeps working on presetState_ by pointer; that member is declared before presets_ and
  // so is destroyed after it.
  presets_ = std::make_unique<EffectPresetList>(format, &presetState_, std::move(hooks));
}

// The picture control only displays the bitmap; the dialog made it and has to delete it.
CEcho::~CEcho() {
  if (graph_ != nullptr) ::DeleteObject(graph_);
}

// The link is a flag in the record, not one of the values in v_, so without a record the levels
// count as unlinked. Code that changes the flags must do so before asking this.
bool CEcho::Linked() const { return echo_ != nullptr && (echo_->flags & rx::kEchoDryLinked) != 0; }

// Zero stands for no usable rate: ShowDelay then leaves the sample field empty, and OnFieldLeft
// ignores what is typed into it.
int32_t CEcho::Rate() const { return project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 0; }

// Takes only the corner from the control and the size from the constants, since RedrawGraph
// resizes the control to 457 by 163 pixels. Gives an empty rectangle when the control does not
// exist.
RECT CEcho::GraphRect() const {
  RECT r{};
  HWND place = ::GetDlgItem(GetSafeHwnd(), kGraph);
  if (place == nullptr) return r;
  ::GetWindowRect(place, &r);
  POINT p{r.left, r.top};
  ::ScreenToClient(GetSafeHwnd(), &p);
  return RECT{p.x, p.y, p.x + kGraphWidth, p.y + kGraphHeight};
}

BOOL CEcho::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // The skin pictures first: without them there is no dialog to show.
  const std::string folder = rx::GetBitmapsFolder();
  if (!pf::FileExists(folder + kPicture) || !pf::FileExists(folder + kPressedPicture)) {
    (void)rx::ShowMessageText((std::string(kGraphicsMissing) + folder).c_str(), 0);
    // Ends before the offline records are attached or any record is written. The callers get
    // IDCANCEL and treat it like a cancelled edit.
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // The caption names where the echo works: the range, or the mixer track.
  rx::SetEffectDialogCaption(d, offline_ ? 1 : 3, trackNumber_, nullptr);
  rx::ProcessRunFlag.store(1);
  if (offline_) {
    rx::echo::OfflineEchoBlock& o = rx::echo::GetOfflineEcho();
    echo_ = &o.echo;
    hall_ = &o.hall;
    // Nothing of an earlier run's buffers is taken over.
    rx::FreeEchoBuffers(echo_, hall_);
    // The copies must be taken after the buffers are freed, so that they carry none, and before
    // Refresh below, which already writes the dialog's values into the records.
    openingEcho_ = *echo_;
    openingHall_ = *hall_;
  }
  ev::LoadFromRecords(&v_, echo_, hall_);
  ++busy_;
  df::SetupFader(d, kWetFader, 100);
  df::SetupFader(d, kDryFader, 100);
  df::SetupFader(d, kColourFader, 100);
  CheckDlgButton(d, kPingPong, echo_ != nullptr && (echo_->flags & rx::kEchoCrossChannel) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kLink, Linked() ? BST_CHECKED : BST_UNCHECKED);
  // Create copy is offered for an offline edit unless the project is a virtual one with the wave
  // view flag set.
  const bool flagged = project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual &&
                       (project_->pi_Flags & rx::kPiWaveView) != 0;
  df::Show(d, kCreateCopy, offline_ && !flagged);
  df::Show(d, kDestructOptions, offline_);
  df::Enable(d, kDestructOptions, rx::HasDestructEffectOptions());
  // The crossfade box stays hidden, so the choice given to SetDestructiveOptions comes back from
  // crossfade() unchanged.
  df::Show(d, kCrossfade, false);
  df::Show(d, kBypass, !offline_);
  df::Show(d, kCloseSubform, false);
  df::Enable(d, kCloseSubform, false);
  // Set even when the box is hidden, because OnOK reads the choice back from the control.
  CheckDlgButton(d, kCreateCopy, createCopy_ ? BST_CHECKED : BST_UNCHECKED);
  // Bypass is the inverse of the record's on flag: a record with kEchoOn clear shows the box
  // checked.
  CheckDlgButton(d, kBypass, echo_ != nullptr && (echo_->flags & rx::kEchoOn) == 0 ? BST_CHECKED : BST_UNCHECKED);
  --busy_;
  ShowPresets();
  // Through UpdateModeControls this also reaches ApplyToRecords, so opening the dialog on a track
  // already sets up its buffers.
  Refresh();
  RestorePlacement();
  return TRUE;
}

void CEcho::ShowPresets() {
  presets_->Show(!offline_);
  df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, *presets_);
}

// Turns the dialog's values back into the hall's own: the room size is kept as an offset from the
// minimum, and a colour of 75 percent becomes a damping of 0.75. The delay is the reverb time only
// in hall mode, so in the other modes the stored decay is left alone.
void CEcho::InitEchoHall() {
  if (hall_ == nullptr) return;
  hall_->roomSize = v_.roomSizeOffset + ev::kRoomSizeMin;
  hall_->damping = v_.cutOffPercent * 0.01f;
  if (v_.mode == ev::kModeHall) hall_->decayMs = v_.delayMs;
}

// Does nothing without an echo record, not even to the hall. Otherwise it may be called
// repeatedly; it runs after edits, before a preview and on OK.
void CEcho::ApplyToRecords() {
  if (echo_ == nullptr) return;
  ev::ApplyToEcho(v_, echo_);
  // The time field counts samples.
  echo_->flags |= kEchoTimeUnitSamples;
  InitEchoHall();
  // The buffers follow where something plays through them: the track's
  // echo always, the offline records while the preview runs.
  const float feedback = static_cast<float>(v_.feedbackPercent) * 0.01f;
  if (!offline_) {
    (void)rx::SetupEchoBuffers(project_, echo_, hall_, feedback, rx::kEchoRingFloat);
  } else if (previewing_) {
    (void)rx::SetupEchoBuffers(project_, echo_, v_.mode == ev::kModeHall ? hall_ : nullptr, feedback, 1);
  }
}

// Pass false when the change came from the delay fader itself, so that its range and thumb are not
// reset while the user drags it. Pass true when the mode or the value changed by another way.
void CEcho::ShowDelay(bool fader) {
  HWND d = GetSafeHwnd();
  ++busy_;
  SetDlgItemText(d, kTempo, ev::TempoText(v_.delayMs).c_str());
  if (fader) {
    // The range depends on the mode and goes first, because a trackbar limits a position to the
    // range it has.
    df::SetupFader(d, kDelayFader, ev::DelayFaderMax(v_.mode));
    df::SetFader(d, kDelayFader, static_cast<int>(v_.delayMs));
  }
  if (Rate() > 0) {
    // The field shows the position of the last sample within the delay, counted from zero. At
    // 44100 Hz, 500 ms gives 22050 - 1 = 22049; OnFieldLeft adds the 1 back. A delay of 0 would
    // give -1 and is shown as 0.
    const long position = static_cast<long>(Rate() * v_.delayMs * 0.001 - 1.0);
    df::SetEditInteger(d, kTime, std::max(0L, position));
  } else {
    SetDlgItemText(d, kTime, "");
  }
  --busy_;
}

// Writes both levels even when one was moved, since with the link on a change of wet or dry can
// move the other.
void CEcho::ShowLevels() {
  HWND d = GetSafeHwnd();
  ++busy_;
  df::SetFader(d, kWetFader, v_.wetPercent);
  df::SetFader(d, kDryFader, v_.dryPercent);
  df::SetEditInteger(d, kWetField, v_.wetPercent);
  df::SetEditInteger(d, kDryField, v_.dryPercent);
  --busy_;
}

// One fader and one field serve two values. In hall mode the fader runs from 0 to 40 and the field
// adds the minimum room size to it; otherwise both show the feedback from 0 to 100 percent.
void CEcho::ShowSize() {
  HWND d = GetSafeHwnd();
  ++busy_;
  if (v_.mode == ev::kModeHall) {
    df::SetupFader(d, kSizeFader, 40);
    df::SetFader(d, kSizeFader, static_cast<int>(v_.roomSizeOffset));
    SetDlgItemText(d, kSizeField, Format("%.0f", v_.roomSizeOffset + ev::kRoomSizeMin).c_str());
    SetDlgItemText(d, kStaticHall, "Room size [ms]");
  } else {
    df::SetupFader(d, kSizeFader, 100);
    df::SetFader(d, kSizeFader, v_.feedbackPercent);
    df::SetEditInteger(d, kSizeField, v_.feedbackPercent);
    SetDlgItemText(d, kStaticHall, "Decay [%]");
  }
  // The colour is held in percent but shown as a fraction: 80 puts the fader at 80 and the text at
  // 0.80.
  SetDlgItemText(d, kColourField, Format("%.2f", v_.cutOffPercent * 0.01).c_str());
  df::SetFader(d, kColourFader, static_cast<int>(std::lround(v_.cutOffPercent)));
  --busy_;
}

// Shows v_ in the controls and then applies it, for use after the values were replaced as a whole:
// on opening, on a mode change or when a preset is loaded or restored. Without a window it returns
// before touching v_ or the records.
void CEcho::Refresh() {
  HWND d = GetSafeHwnd();
  if (d == nullptr) return;
  // Without a record only the feedback echo can be shown.
  if (echo_ == nullptr) v_.mode = ev::kModeFeedback;
  ++busy_;
  for (int m = 0; m < 5; ++m) CheckDlgButton(d, kModeIds[m], m == v_.mode ? BST_CHECKED : BST_UNCHECKED);
  --busy_;
  ShowDelay(true);
  ShowLevels();
  ShowSize();
  UpdateModeControls();
}

// The common last step of fader, field, link and mode changes. New code that edits v_ should end
// here or in Refresh, or the records and the graph stay behind the controls.
void CEcho::UpdateModeControls() {
  HWND d = GetSafeHwnd();
  const bool hall = v_.mode == ev::kModeHall;
  df::Enable(d, kColourField, hall);
  df::Enable(d, kColourFader, hall);
  // The casts give the list one element type, which a range-for over a braced list needs; 4367 is
  // the colour label's plain number.
  for (int id : {static_cast<int>(kMarkDark), static_cast<int>(kColourField), static_cast<int>(kMarkBright),
                 static_cast<int>(kFrameHall), static_cast<int>(kColourFader), 4367})
    df::Show(d, id, hall);
  df::Show(d, kPingPong, !hall);
  df::Show(d, kFrameDecay, !hall);
  ApplyToRecords();
  RedrawGraph();
}

// Takes a fader's new position into v_ and rewrites the number that belongs to it. An id that is
// not one of the five faders returns without applying anything.
void CEcho::OnFader(int id, int position) {
  HWND d = GetSafeHwnd();
  switch (id) {
    case kDelayFader:
      // The fader cannot set a delay of zero: position 0 counts as 1 ms.
      v_.delayMs = static_cast<float>(std::max(1, position));
      ShowDelay(false);
      break;
    case kWetFader:
      ev::SetWet(&v_, position, Linked());
      ShowLevels();
      break;
    case kDryFader:
      ev::SetDry(&v_, position, Linked());
      ShowLevels();
      break;
    case kSizeFader:
      // Only the text is rewritten here, not the fader as ShowSize would do, and busy_ covers the
      // notification that the text change sends.
      ++busy_;
      if (v_.mode == ev::kModeHall) {
        v_.roomSizeOffset = static_cast<float>(std::clamp(position, 0, 40));
        SetDlgItemText(d, kSizeField, Format("%.0f", v_.roomSizeOffset + ev::kRoomSizeMin).c_str());
      } else {
        v_.feedbackPercent = std::clamp(position, 0, 100);
        df::SetEditInteger(d, kSizeField, v_.feedbackPercent);
      }
      --busy_;
      break;
    case kColourFader:
      // The lower end of 1 percent matches the 0.01 that the colour field accepts as its smallest
      // value.
      v_.cutOffPercent = static_cast<float>(std::clamp(position, 1, 100));
      ++busy_;
      SetDlgItemText(d, kColourField, Format("%.2f", v_.cutOffPercent * 0.01).c_str());
      --busy_;
      break;
    default:
      return;
  }
  UpdateModeControls();
}

// Takes over a typed value once its field is left, limits it and writes it back, so the user sees
// what was really taken. OnOK also calls this with the id of whatever control has the focus, which
// is why unknown ids must fall through without effect.
void CEcho::OnFieldLeft(int id) {
  HWND d = GetSafeHwnd();
  switch (id) {
    case kTempo: {
      // Hall mode accepts slower tempos than the echo modes, 6 instead of 30 beats per minute.
      const double minimum = v_.mode == ev::kModeHall ? 6.0 : 30.0;
      const double bpm = std::clamp(df::EditReal(d, kTempo, 100), minimum, 60000.0);
      v_.delayMs = ev::DelayOfTempo(bpm);
      ShowDelay(true);
      break;
    }
    case kTime: {
      if (Rate() <= 0) return;
      const long p = df::EditInteger(d, kTime, 100);
      // The reverse of the sum in ShowDelay: at 44100 Hz, position 22049 gives 22050 * 1000 /
      // 44100 = 500 ms. The sum is done in double so that large positions keep their precision
      // until the result is stored.
      float ms = static_cast<float>((static_cast<double>(p) + 1.0) * 1000.0 / Rate());
      if (v_.mode == ev::kModeHall) {
        ms = std::clamp(ms, 1.0f, static_cast<float>(ev::kHallDelayMax));
      } else {
        ms = std::clamp(ms, 0.0f, static_cast<float>(ev::kDelayMax));
      }
      v_.delayMs = ms;
      ShowDelay(true);
      break;
    }
    case kSizeField:
      if (v_.mode == ev::kModeHall) {
        const float size =
            std::clamp(static_cast<float>(df::EditReal(d, kSizeField, 100)), ev::kRoomSizeMin, ev::kRoomSizeMax);
        v_.roomSizeOffset = size - ev::kRoomSizeMin;
      } else {
        // Out-of-range input is limited, not refused: 130 becomes 100, and ShowSize then puts 100
        // into the field.
        v_.feedbackPercent = static_cast<int>(std::clamp(df::EditInteger(d, kSizeField, 100), 0L, 100L));
      }
      ShowSize();
      break;
    case kColourField:
      if (v_.mode != ev::kModeHall) return;
      // Limited as a fraction before it is turned into percent: 0.5 gives 50, 2 gives 100 and 0
      // gives 1.
      v_.cutOffPercent =
          std::clamp(static_cast<float>(df::EditReal(d, kColourField, 100)), 0.01f, 1.0f) * 100.0f;
      ShowSize();
      break;
    case kWetField:
      ev::SetWet(&v_, static_cast<int>(df::EditInteger(d, kWetField, 100)), Linked());
      ShowLevels();
      break;
    case kDryField:
      ev::SetDry(&v_, static_cast<int>(df::EditInteger(d, kDryField, 100)), Linked());
      ShowLevels();
      break;
    default:
      return;
  }
  UpdateModeControls();
}

// Switches the mode and refreshes everything, since the mode decides the fader ranges and which
// controls are shown. Without an echo record the feedback mode is kept whatever was pressed.
void CEcho::OnMode(int mode) {
  if (echo_ == nullptr) mode = ev::kModeFeedback;
  // Keeps the reverb time when the hall is left. It has to happen before SelectMode, which may
  // replace the delay in v_, and InitEchoHall no longer stores it once the mode has changed.
  if (hall_ != nullptr && v_.mode == ev::kModeHall && mode != ev::kModeHall) hall_->decayMs = v_.delayMs;
  ev::SelectMode(&v_, mode, hall_);
  Refresh();
}

// Returns at once when this dialog started no preview, so OnOK and OnCancel can call it
// unconditionally. It leaves the offline buffers to them.
void CEcho::StopPreview() {
  if (!previewing_) return;
  // The preview's state goes with it, so that the next Play starts at once.
  if (rx::PreviewPlayState() != 0) {
    rx::StopPlaybackUnits(1);
    rx::PreviewPlayState() = 0;
  }
  previewing_ = false;
  SetDlgItemText(GetSafeHwnd(), kPreview, "&Play");
}

// The button has three meanings: the transport's play for a track, stop while a preview of this
// dialog runs, and otherwise the start of a preview.
void CEcho::OnPreview() {
  // On a track the echo is heard in the mix: Play is the transport's.
  if (!offline_) {
    rx::MySpace(project_);
    return;
  }
  if (previewing_) {
    StopPreview();
    return;
  }
  // A file's view previews the wave under its range. Play stops whatever
  // plays; only when nothing did, the preview starts.
  ApplyToRecords();
  // The callback answers 1 only when playback really started; with 0 the button keeps its Play
  // text and previewing_ stays false.
  const int started = PreviewOnWave(project_, [this](rx::ProjektInfo* wave) {
    if (rx::StopPreviewIfPlaying(wave, rx::echo::kEchoPreviewMode) == 0) return 0;
    if (!rx::echo::BeginEchoPreview(wave)) return 0;
    if (rx::StartPreviewPlay(wave, this, rx::echo::kEchoPreviewMode, -1) == 0) {
      // BeginEchoPreview has succeeded by now, so a start that fails must release the offline
      // buffers here.
      rx::echo::FreeOfflineEchoBuffers();
      return 0;
    }
    return 1;
  });
  if (started == 0) return;
  // From now on ApplyToRecords also sets up the offline buffers, which lets changes be heard while
  // the preview runs.
  previewing_ = true;
  ++previewStarts_;
  SetDlgItemText(GetSafeHwnd(), kPreview, "&Stop");
}

// Replaces the values and, where there is a record, its flags. A preset without flags keeps the
// record's present ones.
void CEcho::LoadPreset(const std::string& path) {
  const uint32_t oldFlags = echo_ != nullptr ? echo_->flags : 0;
  const ev::EchoPreset p = ev::ReadEchoPreset(path);
  v_ = p.values;
  if (echo_ != nullptr) {
    uint32_t flags = p.hasFlags ? p.flags : oldFlags;
    // The slot's switch is the mixer's, not the preset's.
    flags = (flags & ~rx::kEchoOn) | (oldFlags & rx::kEchoOn);
    // Must be stored before the link box is set and before Refresh, because Linked() reads the
    // record. The ping-pong and link boxes are set here since Refresh does not touch them.
    echo_->flags = flags;
  }
  if (echo_ == nullptr) v_.mode = ev::kModeFeedback;
  if (hall_ != nullptr && v_.mode == ev::kModeHall) hall_->decayMs = v_.delayMs;
  HWND d = GetSafeHwnd();
  ++busy_;
  CheckDlgButton(d, kPingPong, echo_ != nullptr && (echo_->flags & rx::kEchoCrossChannel) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kLink, Linked() ? BST_CHECKED : BST_UNCHECKED);
  --busy_;
  Refresh();
}

BOOL CEcho::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  HWND d = GetSafeHwnd();
  // Presets, field changes and other shared commands are routed first; only what comes back as
  // kOwn is handled below. The busy state goes along, so that text written by the dialog is not
  // taken for typing.
  DialogCommandPrefix prefix = DialogCommandPrefix::Presets(
      busy_ > 0, [this](int field) { OnFieldLeft(field); }, presets_.get(), kPresetList, kLoad, kSave, kDelete);
  if (const CommandRoute route = RouteDialogCommand(d, wParam, prefix); route != CommandRoute::kOwn)
    return AnswerRoutedCommand(route, [&] { return rx::CBeautyDialog::OnCommand(wParam, lParam); });
  for (int m = 0; m < 5; ++m) {
    if (id == kModeIds[m]) {
      OnMode(m);
      return TRUE;
    }
  }
  switch (id) {
    case kPingPong:
      if (echo_ != nullptr) {
        if (IsDlgButtonChecked(d, kPingPong) == BST_CHECKED)
          echo_->flags |= rx::kEchoCrossChannel;
        else
          echo_->flags &= ~rx::kEchoCrossChannel;
      }
      RedrawGraph();
      return TRUE;
    case kLink:
      if (echo_ != nullptr) {
        if (IsDlgButtonChecked(d, kLink) == BST_CHECKED) {
          echo_->flags |= rx::kEchoDryLinked;
          // Switching the link on adjusts dry to wet at once: wet 30 makes dry 70. Switching it
          // off leaves both levels where they are.
          v_.dryPercent = 100 - v_.wetPercent;
          ShowLevels();
        } else {
          echo_->flags &= ~rx::kEchoDryLinked;
        }
      }
      UpdateModeControls();
      return TRUE;
    case kBypass: {
      if (offline_ || project_ == nullptr || track_ == nullptr) return TRUE;
      const bool bypassed = IsDlgButtonChecked(d, kBypass) != BST_CHECKED;
      CheckDlgButton(d, kBypass, bypassed ? BST_CHECKED : BST_UNCHECKED);
      rx::SwitchTrackFx(project_, track_, 39, bypassed ? rx::kFxOff : rx::kFxOn, nullptr);
      return TRUE;
    }
    case kCreateCopy:
      createCopy_ = IsDlgButtonChecked(d, kCreateCopy) == BST_CHECKED;
      return TRUE;
    case kDestructOptions:
      (void)rx::ShowDestructEffectOptions();
      return TRUE;
    case kPreview:
      OnPreview();
      return TRUE;
    case kHelp:
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CEcho::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A scroll message from a trackbar carries its window in lParam; zero means a scroll bar of the
  // dialog itself. The position is read from the bar, because wParam holds it only for some scroll
  // codes.
  if ((msg == WM_VSCROLL || msg == WM_HSCROLL) && lParam != 0) {
    if (busy_ > 0) return 0;
    HWND bar = reinterpret_cast<HWND>(lParam);
    const int id = ::GetDlgCtrlID(bar);
    OnFader(id, df::FaderPositionOf(bar));
    return 0;
  }
  // The window still has its handle and place at this point, and it is reached however the dialog
  // was closed.
  if (msg == WM_DESTROY) SavePlacement();
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// Takes a pending field, checks the values and applies them. A failed check returns without
// EndDialog, so the dialog stays open with the values as they are.
void CEcho::OnOK() {
  HWND d = GetSafeHwnd();
  // A field typed into and not left yet counts.
  if (HWND focus = ::GetFocus(); focus != nullptr && ::GetParent(focus) == d) OnFieldLeft(::GetDlgCtrlID(focus));
  if (v_.feedbackPercent < 0 || v_.feedbackPercent > 200) {
    (void)rx::ShowMessageText("Please enter an integer between 0 and 200.", 0);
    return;
  }
  if (v_.delayMs < 0.0f || v_.delayMs > 10000.0f) {
    (void)rx::ShowMessageText("Please enter a number between 0 and 10000.", 0);
    return;
  }
  ApplyToRecords();
  if (offline_) {
    // Playback stops before the buffers are released, because the preview plays through them.
    StopPreview();
    (void)rx::StopPlayback(0x1);
    rx::echo::FreeOfflineEchoBuffers();
  }
  if (::GetDlgItem(d, kCreateCopy) != nullptr) createCopy_ = IsDlgButtonChecked(d, kCreateCopy) == BST_CHECKED;
  EndDialog(IDOK);
}

// Puts the offline records back itself. For a track it only ends the dialog; RunTrackEchoEditor
// restores the records when it sees an answer other than OK.
void CEcho::OnCancel() {
  if (offline_) {
    StopPreview();
    (void)rx::StopPlayback(0x1);
    rx::echo::FreeOfflineEchoBuffers();
    // The next opening shows what this one found, not the cancelled edit.
    if (echo_ != nullptr) *echo_ = openingEcho_;
    if (hall_ != nullptr) *hall_ = openingHall_;
  }
  EndDialog(IDCANCEL);
}

// Paints into a bitmap kept by the dialog and hands that to the picture control. Returns quietly
// when there is no window, no control or no screen context.
void CEcho::RedrawGraph() {
  HWND d = GetSafeHwnd();
  HWND place = d != nullptr ? ::GetDlgItem(d, kGraph) : nullptr;
  if (place == nullptr) return;
  HDC screen = ::GetDC(d);
  if (screen == nullptr) return;
  // Made once and painted over on later calls. The control is sized in pixels here because the
  // template could only place it in dialog units.
  if (graph_ == nullptr) {
    graph_ = ::CreateCompatibleBitmap(screen, kGraphWidth, kGraphHeight);
    ::SetWindowPos(place, nullptr, 0, 0, kGraphWidth, kGraphHeight, SWP_NOMOVE | SWP_NOZORDER);
  }
  HDC dc = ::CreateCompatibleDC(screen);
  // The previous bitmap is selected back before the picture is handed over, as a bitmap can be
  // selected into only one device context at a time.
  HGDIOBJ old = ::SelectObject(dc, graph_);
  PaintGraph(dc);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(d, screen);
  // The picture control shows the graph on every paint of its own.
  ::SendMessage(place, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(graph_));
}

void CEcho::PaintGraph(HDC dc) {
  ++graphDraws_;
  ev::DrawEchoGraph(dc, kGraphWidth, kGraphHeight, v_, Linked());
}

// Stores only the upper left corner, under the keys EchoDlgLeftEdge and EchoDlgTopEdge; the size
// is fixed by the template.
void CEcho::SavePlacement() {
  RECT r{};
  if (!::GetWindowRect(GetSafeHwnd(), &r)) return;
  const std::string ini = rx::ProgramIniPath();
  (void)pf::WriteProfileInt(ini, "Windows", std::string(kPlacementName) + "LeftEdge", r.left);
  (void)pf::WriteProfileInt(ini, "Windows", std::string(kPlacementName) + "TopEdge", r.top);
}

void CEcho::RestorePlacement() {
  const std::string ini = rx::ProgramIniPath();
  // -32000 is the default for a missing entry and makes the check below fail, so a first opening
  // is centred.
  const int left = pf::GetProfileInt(ini, "Windows", std::string(kPlacementName) + "LeftEdge", -32000);
  const int top = pf::GetProfileInt(ini, "Windows", std::string(kPlacementName) + "TopEdge", -32000);
  RECT r{};
  ::GetWindowRect(GetSafeHwnd(), &r);
  // Measured against the primary screen. A dialog 900 pixels wide is accepted at left -870, as
  // -870 + 900 - 20 = 10, but not at -880, which gives 0; on a screen 1920 wide the last accepted
  // left is 1904.
  const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  // A stored place whose title strip would lie off the screen is not taken.
  const bool onScreen = left > -32000 && top > -32000 && left + (r.right - r.left) - 20 > 0 && left < sw - 15 &&
                        top + 15 > 0 && top < sh - 15;
  if (onScreen) {
    ::SetWindowPos(GetSafeHwnd(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  } else {
    CenterWindow();
  }
}

// Passes null records because the offline mode attaches its own. The program's options preset the
// dialog and are written back only after OK, so Cancel or missing graphics leave them unchanged.
int RunEchoDialogModal(rx::ProjektInfo* project) {
  CEcho dialog(project, nullptr, nullptr, true);
  dialog.SetDestructiveOptions((rx::EffectUndoOptionBits() & kEchoOptionBit) != 0,
                               (rx::EffectCrossfadeOptionBits() & kEchoOptionBit) != 0);
  if (dialog.DoModal() != IDOK) return 0;
  // Sets or clears just the echo's bit; the other bits of the option word are kept.
  auto store = [](uint32_t& word, bool on) { word = on ? (word | kEchoOptionBit) : (word & ~kEchoOptionBit); };
  store(rx::EffectUndoOptionBits(), dialog.createCopy());
  store(rx::EffectCrossfadeOptionBits(), dialog.crossfade());
  return 1;
}

// Edits the track's own records in place, so the effect is heard while the dialog is open. Gives 0
// only when the track has no mix settings, and 1 even after Cancel.
int RunTrackEchoEditor(rx::ProjektInfo* project, rx::SampleInfo* track) {
  rx::TrackMixSettings* tms = rx::GetTrackMixSettings(nullptr, track, nullptr);
  if (tms == nullptr) return 0;
  // The copies Cancel gives back: values only, the buffers are made again.
  rx::EchoSettings echo = tms->echo;
  rx::ReverbState hall = tms->reverb;
  // The dialog frees and rebuilds the buffers while it runs, so pointers kept in the copies would
  // be stale by the time Cancel writes them back.
  echo.buffer = nullptr;
  echo.bufferBytes = 0;
  echo.readPos = 0;
  hall.buffer = nullptr;
  hall.bufferLength = 0;
  // Set after the copy was taken, so that Cancel also takes back the edited mark if the record did
  // not have it before.
  tms->echo.flags |= kEchoEdited | kEchoEditing;
  CEcho dialog(project, &tms->echo, &tms->reverb, false, track, TrackNumberOf(project, track));
  const INT_PTR answer = dialog.DoModal();
  if (answer != IDOK) {
    // The edit's buffers go first, while the records still point to them. After the old values are
    // back, new buffers are set up from the stored feedback, where 32767 stands for 1.0.
    rx::FreeEchoBuffers(&tms->echo, &tms->reverb);
    tms->echo = echo;
    tms->reverb = hall;
    (void)rx::SetupEchoBuffers(project, &tms->echo, &tms->reverb, static_cast<float>(echo.feedback) / 32767.0f,
                               rx::kEchoRingFloat);
  }
  // Cleared after both answers; after OK the edited mark stays.
  tms->echo.flags &= ~kEchoEditing;
  return 1;
}

// The processor is installed along with the dialog, since OK only leaves the settings in the
// offline records and the run works from there.
void InstallEchoDialogs() {
  // The run and the preview fill the dialog's OK and Play hand over to.
  rx::echo::InstallEchoOfflineProcessor();
  rx::GetEffectSlotHooks().openEcho = &RunTrackEchoEditor;
  (void)rx::SetFxDialogStep(rx::kFxEcho, [](rx::ProjektInfo* project, int, int) {
    rx::FxDialogAnswer a;
    // Only an accepted dialog lets the step report ok; a cancelled one reports false.
    a.ok = RunEchoDialogModal(project) == 1;
    return a;
  });
}

void RemoveEchoDialogs() {
  rx::EffectSlotHooks& hooks = rx::GetEffectSlotHooks();
  // Cleared only while it is still this dialog's opener, so one that was installed later stays in
  // place. The destructive step is reset without such a check.
  if (hooks.openEcho == &RunTrackEchoEditor) hooks.openEcho = nullptr;
  (void)rx::SetFxDialogStep(rx::kFxEcho, nullptr);
}
