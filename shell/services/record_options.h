#pragma once
// The small dialogs around recording: the extended recording options (a
// page of check boxes over the settings words) and the CD burn settings
// (speed, simulation, copies, CD-Text, an open session, test and compare).
// User-interface thread; both modal.
#include <cstdint>
#include <string>

#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

struct ProjektInfo;

inline constexpr int kExtendedRecordOptionsDialog = 705;
inline constexpr int kBurnSettingsDialog = 107;
inline constexpr int kKeepRecordingDialog = 198;

// The project's CD-Text flag (pi_Flags).
inline constexpr uint32_t kPiCdText = 0x400000;

// What the CD writing knows of the writer (drive flag 0x2: speeds are
// reported, 0x40: CD-Text capable).
struct CdDriveInfo {
  int maxWriteRate = 0;      // frames a second
  uint32_t speedMask = 0;    // bit n: speed n + 1
  uint32_t flags = 0;
  bool simulation = false;   // the default of the simulation box
};
struct CdWriterDevice {
  bool hasInfo = false;
  CdDriveInfo info;
  uint64_t deviceSpeedMask = 0;
};
// The burn job as the CD writing keeps it.
struct CdBurnJob {
  int burnMode = 0;      // 0 an audio CD written on the fly
  int loadPercent = -1;  // the measured playback load; negative unknown
};

class CExtendedRecordOptions : public CBeautyDialog {
 public:
  explicit CExtendedRecordOptions(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};
// Runs the dialog with no parent; IDOK when the settings were stored.
INT_PTR OpenExtendedRecordOptions();

class CRecOpt : public CBeautyDialog {
 public:
  CRecOpt(CWnd* parent, uint64_t allowedSpeedMask, const CdWriterDevice* writer, bool prepareSessions,
          ProjektInfo* project, const CdBurnJob& job);

  // Read by the caller after IDOK.
  int simulation = 0;
  int copies = 1;
  int prepareSessions = 0;
  int speed = 0;         // X factor
  int highestSpeed = 0;  // bit number (1-based) of the highest allowed speed
  [[nodiscard]] uint64_t speedMask() const { return mask_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void WarnBurnSpeed();
  void ShowSpeed();
  int ListSpeed() const;
  uint64_t allowed_;
  const CdWriterDevice* writer_;
  ProjektInfo* project_;
  CdBurnJob job_;
  uint64_t mask_ = 0;
};

// "Recording finished": reports record errors, an overload or a full disk,
// lets the user correct the record start and asks whether the recording is
// kept.
class CKeepTrack : public CBeautyDialog {
 public:
  CKeepTrack(ProjektInfo* project, int64_t startPosition, bool extraButtons);
  int64_t position;
  bool positionEdited = false;
  [[nodiscard]] int errorCount() const { return errors_; }
  [[nodiscard]] const std::string& messageLine() const { return message_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowRecordPosition(int64_t value, bool apply);
  ProjektInfo* project_;
  bool extraButtons_;
  bool textChanged_ = false;
  bool redText_ = false;
  int errors_ = 0;
  std::string message_;
};
// After a recording: 1 keep, 0 delete. newTargetMade: the recording made a
// new record target (without one there is nothing to ask).
int AskKeepRecording(ProjektInfo* project, bool newTargetMade);

void RegisterRecordOptionTemplates();

}  // namespace rx
