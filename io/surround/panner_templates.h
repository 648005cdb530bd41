#pragma once
// The program's own templates of the surround panner (359), its bass
// management dialog (367) and its pan settings dialog (368), and the ids
// of their controls. A language library that brings its own templates of
// these ids is used instead. User-interface thread.
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr UINT kPannerTemplate = 359;
inline constexpr UINT kBassTemplate = 367;
inline constexpr UINT kPanSettingsTemplate = 368;

namespace panner {
enum : int {
  kHelp = 57670,
  kPlay = 546,
  kFieldPlaceholder = 525,
  kField = 4382,
  kShowVolume = 552, kShowSoundField = 553, kShowName = 554, kShowPanDelay = 4385,
  kTrackSurroundSwitch = 567,
  kReverbSwitch = 568, kReverbEdit = 547,
  kAutomation = 550, kRecord = 551, kDraw = 555,
  kOpenPanSettings = 545, kOpenBass = 115, kInfo = 103,
  kLoadSetup = 190, kSaveSetup = 191, kDeleteSetup = 194,
  kModeCombo = 4403, kSourceModeCombo = 4408, kSpeakerCombo = 560, kGroupCombo = 4070, kPresetCombo = 1171,
  kModeLabel = 4402, kSourceModeLabel = 4404,
  kPosLabel = 4399, kXLabel = 4397, kYLabel = 4398, kPosX = 260, kPosY = 530,
  kWidthLabel = 4388, kWidth = 4406, kWidthUnit = 4400,
  kCentreLabel = 4396, kCentre = 114, kCentreUnit = 4401,
  kLfeLabel = 4386, kLfe = 532, kLfeUnit = 4387, kLfeOnly = 4483,
  kSpeakerFrame = 4384, kSpeakerLevelLabel = 4410, kSpeakerLevel = 527, kSpeakerMute = 4393,
  kDelayLabel = 4390, kDelayLeftLabel = 4394, kDelayRightLabel = 4395, kDelayLeft = 4391, kDelayRight = 4392,
  kGroupLabel = 4407, kPresetLabel = 4270,
  kInputLabel = 4413, kOutputLabel = 4414, kInputMeter = 4411, kOutputMeter = 4412,
  kInputPeakLabels = 4416, kOutputPeakLabels = 4417, kReverbFrame = 104,
  kWidthBar = 559, kWidthBarText = 564,
  // Three buttons of which one is down, under the output meter.
  kChoiceFirst = 265, kChoiceLast = 267,
  kGlobalSpeakers = 1170,
  // Controls the panner holds that act on nothing: the pan-law edit and
  // its button, two pan edits, the copy and paste of the link group, the
  // four channel swaps and inversions, two knobs showing the track's pan
  // and width, two picture buttons.
  kPanLawAll = 3991, kPanLaw = 3986, kPan1 = 485, kPan2 = 486,
  kCopy = 117, kPaste = 657,
  kLeftToRight = 3987, kRightToLeft = 3988, kInverseLeft = 3989, kInverseRight = 3990,
  kPanKnob = 1024, kWidthKnob = 1025,
  // Their captions: the units of the three edits, the names of the knobs.
  kPanLawUnit = 4484, kPan1Unit = 4487, kPan2Unit = 4488, kPanKnobLabel = 4489, kWidthKnobLabel = 4490,
  kPictureButton1 = 556, kPictureButton2 = 557,
  // Frames: round the field, the link group, the presets, the dialog
  // buttons, the whole window.
  kGraphicFrame = 4415, kGroupFrame = 1003, kPresetFrame = 850, kButtonFrame = 4409, kBigFrame = 844,
};
}  // namespace panner

namespace bass {
enum : int {
  kLfeVolume = 532, kLfeLevel = 536, kLfeActive = 546, kLfeTrackActive = 547, kLfeOnly = 548,
  kCutoff = 533, kSlope = 534, kInfo = 103,
};
}  // namespace bass

namespace pansettings {
enum : int {
  kSourceX = 538, kSourceY = 539, kCurve = 540, kCurveScroll = 565, kAutoLength = 541, kConstantSum = 542,
  kConstantLevel = 543, kOffset = 545, kLinkAll = 544, kScaleLin = 548, kScaleLog = 549, kToAllTracks = 117,
  kLength = 116, kCurvePanel = 307,
};
}  // namespace pansettings

// Registers the three templates in the program's module unless one of the
// id is there already. Idempotent.
void RegisterPannerTemplates();

}  // namespace rx
