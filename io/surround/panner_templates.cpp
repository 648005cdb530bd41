#include "io/surround/panner_templates.h"

#include <algorithm>
#include <utility>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

using ui::dlg::DialogItem;
using ui::dlg::DialogTemplate;

using dlgt::Check;
using dlgt::Edit;
using dlgt::Frame;
using dlgt::Group;
using dlgt::Push;
using dlgt::Radio;
using dlgt::Register;

void Label(DialogTemplate& t, int id, const char* text, short x, short y, short cx) {
  dlgt::Static(t, id, text, x, y, cx);
}
// The panner's lists open taller than the program's other drop-downs.
void Combo(DialogTemplate& t, int id, short x, short y, short cx) { dlgt::Combo(t, id, x, y, cx, false, 90); }

DialogTemplate PannerTemplate() {
  using namespace panner;
  // The panner names its track once it is shown.
  DialogTemplate t = Frame("Surround Editor", 392, 266, true);
  // Resized by its edges: the field grows with the window.
  t.style |= WS_THICKFRAME;
  // The field: the window paints it over the rectangle of this (hidden)
  // placeholder and takes the pointer there itself.
  // The input meter left of the field, the output meter right of it; the
  // window gives both the size of their pictures.
  Label(t, kInputLabel, "  Input", 4, 4, 30);
  t.items.push_back({"Static", kInputMeter, "PM Input", 4, 16, 25, 140, SS_LEFT});
  Label(t, kInputPeakLabels, "L       R", 4, 158, 25);
  t.items.push_back({"Static", kField, "Static", 34, 16, 176, 168, SS_LEFT});
  // The width of the sound field on a bar of its own under the field, top
  // = wide, with the value beside it.
  t.items.push_back({"ScrollBar", kWidthBar, "", 200, 140, 10, 44, SBS_VERT | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Static", kWidthBarText, "Static", 176, 176, 22, 8, SS_RIGHT | WS_VISIBLE});
  Label(t, kOutputLabel, "   Output", 219, 4, 45);
  t.items.push_back({"Static", kOutputMeter, "PM Output", 219, 16, 45, 140, SS_LEFT});
  t.items.push_back({"Static", kOutputPeakLabels, "", 219, 158, 45, 10, SS_LEFT});
  // One of three is down; the first shows the output meter as it is made.
  for (int id = kChoiceFirst; id <= kChoiceLast; ++id) {
    const char* const texts[] = {"1", "2", "3"};
    t.items.push_back({"Button", id, texts[id - kChoiceFirst], static_cast<short>(219 + 15 * (id - kChoiceFirst)), 170,
                       14, 12, BS_CHECKBOX | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP});
  }
  // The right-hand column.
  Label(t, kModeLabel, "Mode:", 268, 6, 40);
  Combo(t, kModeCombo, 268, 16, 120);
  Label(t, kSourceModeLabel, "Pan:", 268, 32, 40);
  Combo(t, kSourceModeCombo, 268, 42, 120);
  Label(t, kPosLabel, "Position", 268, 60, 40);
  Label(t, kXLabel, "x", 268, 72, 8);
  Edit(t, kPosX, 278, 70, 40);
  Label(t, kYLabel, "y", 326, 72, 8);
  Edit(t, kPosY, 336, 70, 40);
  Label(t, kWidthLabel, "Width:", 268, 88, 40);
  Edit(t, kWidth, 310, 86, 40);
  Label(t, kWidthUnit, "%", 354, 88, 20);
  Label(t, kCentreLabel, "Center:", 268, 104, 40);
  Edit(t, kCentre, 310, 102, 40);
  Label(t, kCentreUnit, "%", 354, 104, 20);
  Label(t, kLfeLabel, "LFE:", 268, 120, 40);
  Edit(t, kLfe, 310, 118, 40);
  Label(t, kLfeUnit, "dB", 354, 120, 20);
  Group(t, kSpeakerFrame, "Speaker", 264, 132, 124, 54);
  Combo(t, kSpeakerCombo, 268, 142, 116);
  Label(t, kSpeakerLevelLabel, "Volume:", 268, 158, 30);
  Edit(t, kSpeakerLevel, 300, 156, 36);
  Check(t, kSpeakerMute, "Mute", 342, 157, 40);
  Label(t, kDelayLabel, "Delay:", 268, 172, 30);
  Label(t, kDelayLeftLabel, "L", 300, 172, 6);
  Edit(t, kDelayLeft, 307, 170, 30);
  Label(t, kDelayRightLabel, "R", 342, 172, 6);
  Edit(t, kDelayRight, 349, 170, 30);
  // The lower area.
  Check(t, kShowVolume, "Volume", 8, 190, 44);
  Check(t, kShowSoundField, "Sound field", 54, 190, 56);
  Check(t, kShowName, "Name ", 112, 190, 36);
  Check(t, kShowPanDelay, "Pan delay", 150, 190, 48);
  Check(t, kTrackSurroundSwitch, "Surround active", 200, 190, 64);
  Check(t, kAutomation, "Automation", 8, 204, 52);
  Push(t, kRecord, "Rec", 62, 202, 24);
  t.items.push_back({"Button", kDraw, "Draw", 88, 202, 30, 14, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP});
  Push(t, kOpenPanSettings, "Pan settings...", 122, 202, 62);
  Push(t, kOpenBass, "Bass...", 186, 202, 36);
  Label(t, kGroupLabel, "Group:", 226, 205, 26);
  Combo(t, kGroupCombo, 254, 202, 40);
  Group(t, kReverbFrame, "Surround reverb ", 300, 187, 88, 28);
  t.items.push_back({"Button", kReverbSwitch, "On", 303, 197, 39, 14,
                     BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP});
  Push(t, kReverbEdit, "Edit", 346, 197, 38);
  Label(t, kPresetLabel, "Preset:", 8, 221, 28);
  Combo(t, kPresetCombo, 38, 218, 80);
  Push(t, kLoadSetup, "Load...", 122, 218, 36);
  Push(t, kSaveSetup, "Save...", 160, 218, 36);
  Push(t, kPlay, "&Play / Stop", 200, 218, 50);
  t.items.push_back({"Button", IDOK, "&OK", 270, 218, 36, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  Push(t, IDCANCEL, "&Cancel", 310, 218, 36);
  Push(t, kHelp, "&Help", 350, 218, 36);
  Check(t, kGlobalSpeakers, "global speaker settings", 8, 234, 100);
  t.items.push_back({"Button", kPictureButton1, "", 112, 234, 12, 12, BS_PUSHBUTTON | BS_BITMAP | WS_VISIBLE});
  t.items.push_back({"Button", kPictureButton2, "", 126, 234, 12, 12, BS_PUSHBUTTON | BS_BITMAP | WS_VISIBLE});
  // The link group's copy and paste stand with its combo.
  Push(t, kCopy, "Copy", 150, 234, 30, 12);
  Push(t, kPaste, "Paste", 182, 234, 30, 12);
  Push(t, kInfo, "Info", 350, 234, 36, 12);
  // The last row.
  auto toggle = [&](int id, const char* text, short x, short cx) {
    t.items.push_back({"Button", id, text, x, 252, cx, 12, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP});
  };
  toggle(kLfeOnly, "LFE only", 8, 38);
  Push(t, kDeleteSetup, "Delete", 50, 252, 32, 12);
  Push(t, kPanLawAll, "Pan-law all", 86, 252, 48, 12);
  // The three pan edits each with its unit after it, the two knobs each
  // with its name before it; a pair never straddles the output meter's
  // edge, from which the window's growth moves controls right.
  Edit(t, kPanLaw, 138, 252, 24);
  Label(t, kPanLawUnit, "dB", 164, 254, 10);
  Edit(t, kPan1, 178, 252, 22);
  Label(t, kPan1Unit, "deg", 202, 254, 13);
  Edit(t, kPan2, 220, 252, 20);
  Label(t, kPan2Unit, "%", 242, 254, 8);
  toggle(kLeftToRight, "L>R", 252, 16);
  toggle(kRightToLeft, "R>L", 269, 16);
  toggle(kInverseLeft, "-L", 286, 16);
  toggle(kInverseRight, "-R", 303, 16);
  Label(t, kPanKnobLabel, "Pan", 321, 254, 13);
  t.items.push_back({"Static", kPanKnob, "", 334, 250, 14, 14, SS_LEFT | WS_VISIBLE});
  Label(t, kWidthKnobLabel, "Width", 350, 254, 20);
  t.items.push_back({"Static", kWidthKnob, "", 371, 250, 14, 14, SS_LEFT | WS_VISIBLE});
  // The frames draw their edges only, round what they hold.
  dlgt::Frame(t, kGraphicFrame, 2, 2, 215, 186);
  dlgt::Frame(t, kGroupFrame, 224, 199, 72, 19);
  dlgt::Frame(t, kPresetFrame, 4, 216, 194, 17);
  dlgt::Frame(t, kButtonFrame, 267, 216, 122, 33);
  dlgt::Frame(t, kBigFrame, 0, 0, 392, 266);
  return t;
}

DialogTemplate BassTemplate() {
  using namespace bass;
  DialogTemplate t = Frame("Bass management", 200, 124, false);
  Check(t, kLfeActive, "LFE Active", 8, 8, 90);
  Check(t, kLfeTrackActive, "LFE Track Active", 8, 22, 90);
  Check(t, kLfeOnly, "Track To LFE Channel Only", 8, 36, 120);
  Label(t, 1532, "LFE volume (dB):", 8, 54, 70);
  Edit(t, kLfeVolume, 84, 52, 44);
  Label(t, 1536, "LFE level (dB):", 8, 70, 70);
  Edit(t, kLfeLevel, 84, 68, 44);
  Label(t, 1533, "Cutoff (Hz):", 8, 86, 70);
  Edit(t, kCutoff, 84, 84, 44, true);
  Label(t, 1534, "Slope (dB):", 134, 86, 40);
  Edit(t, kSlope, 172, 84, 24, true);
  t.items.push_back({"Button", IDOK, "OK", 92, 104, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  Push(t, IDCANCEL, "Cancel", 146, 104, 50);
  return t;
}

DialogTemplate PanSettingsTemplate() {
  using namespace pansettings;
  DialogTemplate t = Frame("Surround Pannings Settings Track", 300, 190, false);
  // The curve panel's corners come from these two placeholders.
  t.items.push_back({"Static", kCurvePanel, "", 40, 20, 160, 100, SS_LEFT});
  Radio(t, kScaleLin, "dB lin", 40, 124, 40, true);
  Radio(t, kScaleLog, "dB log", 84, 124, 40, false);
  Label(t, 1540, "Curve:", 210, 10, 40);
  Edit(t, kCurve, 250, 8, 44);
  Label(t, 1538, "Source x:", 210, 26, 40);
  Edit(t, kSourceX, 250, 24, 44);
  Label(t, 1539, "Source y:", 210, 42, 40);
  Edit(t, kSourceY, 250, 40, 44);
  Label(t, 1545, "Offset (dB):", 210, 58, 40);
  Edit(t, kOffset, 250, 56, 44);
  Label(t, 1116, "Length:", 210, 74, 40);
  Edit(t, kLength, 250, 72, 44, true);
  Check(t, kAutoLength, "Auto Lenght Mode", 210, 90, 86);
  Check(t, kConstantSum, "Constant Sum Output Level Mode", 8, 142, 140);
  Edit(t, kConstantLevel, 150, 140, 44);
  Check(t, kLinkAll, "Link All Tracks", 8, 156, 90);
  Push(t, kToAllTracks, "Panning Settings To All Channels", 100, 154, 130);
  t.items.push_back({"Button", IDOK, "OK", 190, 172, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  Push(t, IDCANCEL, "Cancel", 244, 172, 50);
  return t;
}

}  // namespace

void RegisterPannerTemplates() {
  Register(kPannerTemplate, PannerTemplate());
  Register(kBassTemplate, BassTemplate());
  Register(kPanSettingsTemplate, PanSettingsTemplate());
}

}  // namespace rx
