#pragma once
// The surround panner window of a track: a modeless window over the
// track's SurroundSetup with the panner field (speakers and the two source
// points, moved with the pointer), the modes, the position, width, centre,
// LFE and speaker fields, the display options, position automation (live
// and drawn), the link group, the set-up files and the two settings
// dialogs. Every change goes into the set-up at once, so playback follows;
// OK keeps the changes, Cancel puts back the set-up as it was when the
// window opened (published to the mix whole, between two blocks).
//
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/mixing/surround_setup.h"
#include "io/surround/panner_geometry.h"
#include "io/surround/panner_style.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/dlg/cdialog.h"

namespace rx {

class CQV_Knob;
class CQV_PeakMeterCtrl;

// Undo text of a recorded or drawn movement.
inline constexpr int kPannerAutomationUndoText = 505;

// The groups of the panner's controls, shown, hidden and filled together.
enum PannerGroup : uint32_t {
  kGroupPannerMode = 0x1,
  kGroupSourceMode = 0x2,
  kGroupPosition = 0x4,
  kGroupWidth = 0x8,
  kGroupPanSettings = 0x10,
  kGroupCentre = 0x20,
  kGroupLfe = 0x40,
  kGroupSpeaker = 0x80,
  kGroupAutomation = 0x100,
  kGroupLink = 0x200,
  kGroupPresets = 0x400,
  kGroupField = 0x800,
  kGroupMeters = 0x1000,
  kGroupDisplay = 0x2000,
  kGroupSurroundSwitch = 0x4000,
  kGroupInfo = 0x10000,
  kAllPannerGroups = 0x17FFF,
  // What a panner mode shows (and matrix mode hides): the groups of a
  // source placed on the field.
  kFieldPannerGroups = kGroupPosition | kGroupWidth | kGroupPanSettings | kGroupCentre | kGroupLfe | kGroupSpeaker |
                       kGroupAutomation | kGroupField | kGroupDisplay,
};
// ShowPannerGroups' modes.
enum : int { kGroupsFill = 1, kGroupsShow = 2, kGroupsHide = 3 };

// The program-wide switch of the speaker settings kept for all tracks,
// which every panner shows.
[[nodiscard]] bool GlobalSpeakerSettings();
void SetGlobalSpeakerSettings(bool on);

// The panner's title: the track it edits (list index) and its project.
[[nodiscard]] std::string PannerTitle(int trackIndex, const char* projectName, bool transitionMaker);

class CVAVIDO : public CDialog {
 public:
  // The panner of `track`'s set-up; the window itself is made by Open.
  CVAVIDO(CWnd* parent, SurroundSetup* setup, ProjektInfo* project, SampleInfo* track);
  ~CVAVIDO() override;
  CVAVIDO(const CVAVIDO&) = delete;
  CVAVIDO& operator=(const CVAVIDO&) = delete;

  // The open panner of a set-up, null for none.
  [[nodiscard]] static CVAVIDO* Find(const SurroundSetup* setup);
  // Closes every open panner of the project as Cancel does (the project
  // goes away).
  static void CloseAll(const ProjektInfo* project);

  [[nodiscard]] SurroundSetup* Setup() const { return setup_; }
  [[nodiscard]] SampleInfo* Track() const { return track_; }
  [[nodiscard]] const SurroundSetup& CancelCopy() const { return cancelCopy_; }
  // The field in client pixels.
  [[nodiscard]] RECT FieldRect() const;
  // Where source point i and speaker i are drawn, in client pixels.
  [[nodiscard]] POINT SourcePixel(int i) const;
  [[nodiscard]] POINT SpeakerPixel(int i) const;
  [[nodiscard]] int SelectedSpeaker() const { return selectedSpeaker_; }
  [[nodiscard]] const DrawnPath& Path() const { return path_; }
  // The input (0) and the output (1) meter, null when the template has none.
  [[nodiscard]] const CQV_PeakMeterCtrl* Meter(int which) const;
  // The pan (0) and the width (1) knob's position, -1 without it.
  [[nodiscard]] int KnobPosition(int which) const;
  // The peak marks start again from the next levels (a new play).
  void RequestPeakReset() { peakResetPending_ = true; }
  // The cursor moved to `position` (-1: the start of the marked range):
  // a live recording takes it, else the field follows the automation there.
  void RecordOrFollowAutomation(int64_t position);
  // Another panner's speaker moved or its set-up was copied here: the
  // field shows it (reload: the controls too).
  void RefreshFromOutside(bool reload);
  // The width as the scroll bar beside the field shows it (top: 100).
  [[nodiscard]] int WidthBarValue() const;
  // The groups `groups` filled with the set-up's values (kGroupsFill),
  // shown as the track and the mode ask (kGroupsShow: the LFE group only
  // left as it is, automation, link group, display options and the
  // surround switch only while the panner's state has them), or hidden
  // (kGroupsHide).
  void ShowPannerGroups(int mode, uint32_t groups);
  [[nodiscard]] uint32_t VisibleGroups() const { return visibleGroups_; }
  // Whether the field is shown (not in matrix mode).
  [[nodiscard]] bool FieldShown() const { return fieldShown_; }
  // Which of the three buttons under the output meter is down (265..267).
  [[nodiscard]] int Choice() const { return choice_; }
  // Joystick 1 (stick 0 .. 65535 per axis): press, move, release.
  void JoystickDown(int stickX, int stickY);
  void JoystickMove(int stickX, int stickY);
  void JoystickUp(int stickX, int stickY);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

 private:
  void Place();
  void CreateMeters();
  // Every timer tick: the levels of the last block the mix panned.
  void UpdateMeters();
  void PaintMeterLabels(HDC dc);
  // The output meter shows the two channels of the surround mix, "L" and "R".
  void RebuildOutputLabels();
  void Choose(int id);
  // After a set-up came from a file, a preset or a link group: the
  // groups, modes and values shown again.
  void ReloadGroups();
  void FillCombos();
  void FillSpeakerCombo();
  // The LFE and centre fields shown as the layout has those speakers.
  void ShowLayoutFields();
  void RefreshControls();
  void ShowPosition();
  void Recompute();
  void RepaintField();
  void PaintField(HDC dc);
  void EditDone(int id);
  void SelectSpeaker(int entry);
  void ShowSpeaker();
  void ApplyPannerMode(int mode);
  void ApplySourceMode(int mode);
  void SetAutomation(bool on);
  void SetDrawMode(bool on);
  void StartRecordingState();
  // Puts the main source back; `wrote`: the envelopes changed, which is one
  // step to undo.
  void StopRecordingState(bool wrote);
  // false when the path was too short to write anything.
  bool WriteDrawnPath();
  // Live recording: while a source is dragged with position automation on
  // during this project's playback, the place it held from one play
  // position to the next goes into the position envelopes.
  [[nodiscard]] int64_t LivePlayPosition() const;
  // false once the play passed the end of the marked range: the drag ends.
  bool RecordLive(int64_t position);
  void WriteLivePath();
  // With position automation on and nothing recorded, the field shows the
  // main source where the automation has it at the play position (the
  // cursor while nothing plays).
  void FollowAutomation(int64_t position = -1);
  void ScrollWidth(unsigned code, int thumb);
  void WidthTyped();
  void PaintLegends(HDC dc);
  // withSource: the source's wedges too (a track in surround).
  void PaintAngleField(HDC dc, HPEN grid, HPEN zero, bool withSource);
  void SetTitle();
  // The controls as the template placed them, then moved for the window's
  // size: the right-hand column and the lower rows follow the right and
  // the bottom edge, the field grows.
  void RememberLayout();
  void LoadPointPictures();
  // False when the skin has no such picture (the point is drawn instead).
  bool DrawPointPicture(HDC dc, int picture, POINT centre) const;
  void Relayout();
  void KeepSizing(WPARAM edge, RECT* r) const;
  void OpenBass();
  void OpenPanSettings();
  void FillPresetCombo();
  void DeletePreset();
  void CreateKnobs();
  void ChoosePreset(int entry);
  void LoadSetupFile();
  void LoadSetupFrom(const std::string& path);
  void SaveSetupFile();
  void Link();
  void PointerDown(POINT p, bool joystick);
  void PointerMove(POINT p);
  void PointerUp(POINT p);
  // The dragged source to field point `to`, shaped by the keys held, and
  // the other source after it.
  void MoveSource(FieldPoint to);
  void Close(bool keep);
  // Whether the project and the track the set-up belongs to are still
  // open, without letting go of them.
  bool SetupThere() const;
  // Whether the project and the track are still there; when not, the
  // panner lets go of them and closes.
  bool Alive();
  POINT StickToPixel(int stickX, int stickY) const;
  void SetText(int id, const std::string& text);
  [[nodiscard]] double Number(int id) const;
  [[nodiscard]] int ProjectRate() const;

  SurroundSetup* setup_;
  ProjektInfo* project_;
  SampleInfo* track_;
  int trackIndex_ = 0;
  uint64_t serial_ = 0;
  SurroundSetup cancelCopy_{};
  int dragSpeaker_ = 999;
  int dragSource_ = 999;
  bool buttonDown_ = false;
  bool joystickDrag_ = false;
  bool drawMode_ = false;
  int selectedSource_ = 0;
  int selectedSpeaker_ = 0;
  int keyMode_ = -1;
  float dragReference_ = -1000.0f;
  bool filling_ = false;
  bool placed_ = false;
  bool closing_ = false;
  DrawnPath path_;
  // The pieces recorded live since the last write: [from, to) at a place.
  struct LivePiece {
    int64_t from, to;
    int32_t x, y;
  };
  bool liveMode_ = false;
  bool liveEnded_ = false;
  bool liveWrote_ = false;
  int64_t livePosition_ = -1;  // the play position recorded up to
  std::vector<LivePiece> live_;
  POINT lastPointer_{0, 0};
  POINT lastStick_{-5000, -5000};
  bool following_ = false;
  int32_t followX_ = 0, followY_ = 0;
  std::vector<std::string> presets_;
  std::unique_ptr<CQV_PeakMeterCtrl> meters_[2];
  std::unique_ptr<CQV_Knob> knobs_[2];
  PannerStyle style_;
  bool peakResetPending_ = false;
  uint32_t visibleGroups_ = kAllPannerGroups;
  bool fieldShown_ = true;
  int choice_ = 0;
  // The surround controls and the field take input.
  bool controlsEnabled_ = true;
  bool wasPlaying_ = false;
  CScrollBar widthBar_;
  struct Placed {
    int id;
    RECT rect;  // client pixels as designed
  };
  std::vector<Placed> designed_;
  // The points' pictures: the selected source, the other source, a
  // speaker, a speaker switched off.
  enum { kPictureSource, kPictureOtherSource, kPictureSpeaker, kPictureSpeakerOff, kPointPictures };
  HBITMAP pictures_[kPointPictures] = {};
  SIZE baseClient_{0, 0};
  SIZE baseWindow_{0, 0};
};

// Opens the panner of the track (the hook OpenSurroundPanner calls, which
// InstallSurroundPanner installs with the mix's hooks): a second open
// brings the first to the front. 1 when a panner stands.
int OpenPannerWindow(ProjektInfo* project, SampleInfo* track);

// The open panners of the project's tracks other than the one with list
// index `trackIndex`: what 0 reloads them (controls and field), 1 redraws
// their field.
void RefreshTrackPanners(int what, int trackIndex, ProjektInfo* project);

// The track (list index) goes back to the place behind the centre that a
// new arrangement's second track starts at, with its sound-field shape;
// switchOn also routes it through the panner. Its position automation is
// switched off and a movement being drawn in its open panner stops.
void ResetTrackSurroundPosition(ProjektInfo* project, int trackIndex, int switchOn);

// The cursor of the project moved to `position`: with the layout playing
// the whole project, every open panner of its tracks records or follows
// the automation there; otherwise the open panners of its surround tracks
// do so at the start of the marked range.
void UpdatePannersAtPosition(int64_t position, ProjektInfo* project);

}  // namespace rx
