#pragma once
// The track dialog of an arrangement (command 33352, Shift+click on a
// track's title, the mixer strip's name): the track's name, its output (a
// device or a submix bus after it), record device, channel, file name and
// folder, record options, stereo link, surround and colour. The dialog
// runs in a loop so that the user can step to the neighbour tracks, hand
// the next track the next device or switch between the two layouts
// without leaving it. Device and routing choices act at once (one undo
// step "Track routing" for all of them, merged); the rest is taken on OK.
// User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"

namespace rx {

inline constexpr int kCmdTrackInfo = 33352;
// The layouts: the standard one, the short one, and the one of a track
// switched off (which offers no layout choice).
inline constexpr UINT kTrackInfoStandard = 155;
inline constexpr UINT kTrackInfoShort = 2183;
inline constexpr UINT kTrackInfoOff = 4837;

// What a dialog pass asks its loop to do next.
enum TrackInfoExit : int {
  kTrackInfoDone = 0,
  kTrackInfoPrevious = 1,
  kTrackInfoNext = 2,
  kTrackInfoNextOutput = 4,
  kTrackInfoNextInput = 5,
  kTrackInfoNextBoth = 6,
  kTrackInfoLayoutStandard = 7,
  kTrackInfoLayoutStandard2 = 8,
  kTrackInfoLayoutShort = 9,
};

// The commands of the record-name popup (470): every track of the project
// gets a record file name, n its position from 1.
enum : int {
  kCmdRecordNameProject = 39760,      // "<project>_nn"
  kCmdRecordNameNumbered = 39761,     // "<this track's record name>_nn"
  kCmdRecordNameTrack = 39762,        // "<track name>"
  kCmdRecordNameNumberTrack = 39763,  // "nn_<track name>"
  kCmdRecordNameProjectTrack = 39764, // "<project>_<track name>"
  kCmdTrackNamesFromObjects = 42189,
  kCmdTrackNamesFromSources = 42190,
};

// A record file name's name part made safe to stand in the record folder:
// blanks, "." and ":", every path separator ("/" and "\") and every
// control character become "_", so that no name leaves the folder or
// hides its extension.
void ReplaceNameSeparators(std::string& text);
// The record file name (with ".wav") that `command` gives the track named
// `trackName` at position n (from 1) of the project stored as
// `projectFile`, when the dialog that chose it shows the track at position
// currentN with its record name `currentRecordName`; empty for another
// command.
[[nodiscard]] std::string RecordNameByPattern(const std::string& projectFile, const std::string& currentRecordName,
                                              int currentN, const std::string& trackName, int n, int command);
// Gives every track its name by the pattern; the number of tracks named.
int ApplyRecordNamePattern(ProjektInfo* project, const SampleInfo* current, int command);
// 42189 / 42190: every track with objects takes the name of its first
// object, or the file name (no folder, no extension) of that object's
// source, when not empty. The number of tracks renamed.
int NameTracksFromObjects(ProjektInfo* project, bool sourceNames);

// The next track's devices as the step buttons hand them on (never past
// the last device of `deviceCount`): the output device after this track's
// (a left-recording track panned hard left gives its own device and pan
// hard right; a right-recording one panned hard right the next device and
// pan hard left); the record device after this track's (after a left track
// the right channel of the same device, after a right one the left of the
// next; stereo and mono keep their kind). The next track is armed with
// this one when its device changed (always after a left track).
void HandNextOutputDevice(const SampleInfo* track, SampleInfo* next, int deviceCount);
void HandNextRecordDevice(const SampleInfo* track, SampleInfo* next, int deviceCount);

// Record channel of a track (1 left, 2 right, 4 stereo, 8 mono) and the
// radio button index (stereo, mono, left, right) it shows as.
[[nodiscard]] int RecordChannelRadio(int inputMode);
[[nodiscard]] int RecordChannelOfRadio(int radio);

// "22050" ... "48000" (with " Hz" when `withUnit`) into the combo box;
// nothing without the dialog or the control.
void FillSampleRateCombo(HWND dialog, int controlId, bool withUnit);
// The output list: every wave-out device, then the submix buses after the
// track ("Submix: <name> (Track nn)", or "Submix (Track nn)" unnamed); the
// entry of the track's output selected. The number of entries.
int FillTrackOutputCombo(HWND dialog, int controlId, const ProjektInfo* project, const SampleInfo* track);
// Every wave-in device; `selection` selected.
void FillRecordDeviceCombo(HWND dialog, int controlId, int selection);

class CTrackInfo : public CBeautyDialog {
 public:
  CTrackInfo(UINT templateId, ProjektInfo* project, SampleInfo* track, int trackIndex, CWnd* parent = nullptr);

  // The edited values (taken from the track before the dialog runs, read
  // back by the loop after OK).
  std::string name;
  bool linked = false, surround = false, ramRecording = false, playWhileRecording = false;
  bool floatRecording = false, hardwareMonitoring = false;
  int channelRadio = 0;  // stereo, mono, left, right
  int32_t colour = -1;
  int exitCode = kTrackInfoDone;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowRecordName();
  void RecordNameTyped();
  void RecordFolderTyped();
  void ChooseRecordFolder();
  void ChooseRecordFile();
  void OutputChosen();
  void InputChosen();
  void AllTracksOutput();
  void AllTracksInput();
  void RamRecordingSwitched();
  void ShowNamePopup();
  void ChooseColour();
  void EndWith(int code);

  void ShowColour();

  ProjektInfo* project_;
  SampleInfo* track_;
  int trackIndex_;
  UINT template_;
  // The colour button draws itself in the track's colour.
  CColorButton colourButton_;
  CColoredFrame frames_[2];
};

// Runs the dialog for track `track` (index from 0) and, as the user asks,
// for its neighbours. 1 when OK ended it, 0 for Cancel or no such track.
int ShowTrackInfoDialog(ProjektInfo* project, int track);

}  // namespace rx
