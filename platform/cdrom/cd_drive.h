#pragma once
// Reading audio CDs back: the drive table (detected drives with vendor and
// product names, a saved configuration of them), one drive's tray, status,
// track range and raw audio sectors. Two back ends: the system's drives
// through libcdio, and an image file of raw sectors for tests and for
// machines without a drive. User-interface thread; nothing here is shared.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rx::platform::cdrom {

// A raw audio sector: 588 stereo frames of 16 bits.
inline constexpr int kSectorBytes = 2352;
inline constexpr int kFramesPerSector = 588;
// Sectors asked for in one read.
inline constexpr int kReadSectors = 10;
// The wait for a loaded disc: this many status queries this far apart.
inline constexpr int kReadyPolls = 100;
inline constexpr int kReadyPollMillis = 100;

struct TDriveInfo {
  std::string device;   // what the back end opens ("/dev/sr0", an image file)
  std::string vendor;
  std::string product;
};

// What a status query tells of the drive.
struct TDriveStatus {
  bool ready = false;     // a disc is loaded and can be read
  bool trayOpen = false;  // the tray is out
};

// One track of the disc's table of contents.
struct TTrackListEntry {
  int number = 0;
  int32_t firstSector = 0;
  int32_t sectors = 0;
  bool audio = true;
};
struct TTrackList {
  std::vector<TTrackListEntry> tracks;
  // The first sector of the disc's audio and the sectors from there to the
  // end of its last audio track.
  int32_t firstSector = 0;
  int32_t length = 0;
};

// One drive. Raw audio is read between PrepareCDDA and FinishCDDA; reads
// are synchronous, so a ReadCDDA that returns has completed.
class CSCSICD {
 public:
  virtual ~CSCSICD() = default;
  virtual const TDriveInfo& Info() const = 0;
  virtual void LockDoor(bool locked) = 0;
  // Opens the tray; a reader that was prepared is finished first.
  virtual void EjectDisk() = 0;
  virtual void CloseTray() = 0;
  [[nodiscard]] virtual TDriveStatus Get_DriveStatus() = 0;
  // The number of tracks on the disc, 0 when none can be read.
  [[nodiscard]] virtual int ReadMaxTracks() = 0;
  // The disc's tracks; false (and Lasterror set) when it has no audio
  // track that can be read.
  [[nodiscard]] virtual bool ReadTrackInfo(TTrackList* list) = 0;
  // Makes the drive ready to read raw audio; false when no disc can be read.
  [[nodiscard]] virtual bool PrepareCDDA() = 0;
  // Raw audio sectors from `address` into buffer (count x kSectorBytes);
  // the sectors read, 0 on a failure or without PrepareCDDA. `flags` is
  // reserved (0).
  [[nodiscard]] virtual int ReadCDDA(int32_t address, int count, uint8_t* buffer, int flags) = 0;
  // Ends raw reading; harmless when nothing was prepared.
  virtual void FinishCDDA() = 0;
  // The drive's last error code, 0 when none.
  [[nodiscard]] virtual int Lasterror() const = 0;
};

// What reaches the drives: the presence test, the detected drives and
// opening one of them.
class CdAccess {
 public:
  virtual ~CdAccess() = default;
  // False when the machine offers no CD access at all.
  [[nodiscard]] virtual bool Available() const = 0;
  [[nodiscard]] virtual std::vector<TDriveInfo> DetectDrives() = 0;
  // Null when the drive cannot be opened.
  [[nodiscard]] virtual std::unique_ptr<CSCSICD> Open(const TDriveInfo& drive) = 0;
};

// The access in force: the system's drives unless another is installed.
CdAccess& GetCdAccess();
// Installs an access (not owned); null restores the system's. Returns the
// previous one.
CdAccess* SetCdAccess(CdAccess* access);

// The system's drives through libcdio.
std::unique_ptr<CdAccess> MakeSystemCdAccess();

// One drive whose disc is an image file of raw sectors (2352 bytes each,
// audio from sector 0). The disc reports ready after `readyAfterPolls`
// status queries; a missing file is a drive without a disc.
class ImageCdAccess : public CdAccess {
 public:
  ImageCdAccess(std::string imagePath, std::string vendor, std::string product);
  void SetReadyAfterPolls(int polls) { readyAfterPolls_ = polls; }
  // The tray was opened and closed (the written disc reloaded) this often.
  [[nodiscard]] int Reloads() const { return reloads_; }
  bool Available() const override { return true; }
  std::vector<TDriveInfo> DetectDrives() override;
  std::unique_ptr<CSCSICD> Open(const TDriveInfo& drive) override;

 private:
  friend class ImageDrive;
  TDriveInfo info_;
  int readyAfterPolls_ = 0;
  int reloads_ = 0;
};

// The drive table: the detected drives and the configuration saved from an
// earlier run ("cddrives.ini" in the settings folder). A saved table whose
// count differs from the detected one, or whose first four drives differ in
// vendor or product, gives way to the detected drives.
class CMapDrive {
 public:
  explicit CMapDrive(CdAccess& access);
  [[nodiscard]] const std::vector<TDriveInfo>& Drives() const { return drives_; }
  // The first drive whose vendor and product start with the given names
  // (no case, over the shorter length); -1 when none does.
  [[nodiscard]] int FindDrive(const std::string& vendor, const std::string& product) const;
  // Forgets the saved configuration and takes the detected drives.
  void Reset();
  bool Save() const;
  static std::string ConfigPath();

 private:
  CdAccess& access_;
  std::vector<TDriveInfo> detected_;
  std::vector<TDriveInfo> drives_;
};

// The pause between two status queries of the readiness wait: by default
// it pumps the waiting commands and sleeps; tests install one that does not
// sleep. Null restores the default.
void SetReadyPollWait(std::function<void(int millis)> wait);
// Queries the drive up to kReadyPolls times, kReadyPollMillis apart; true
// as soon as a disc is ready.
[[nodiscard]] bool WaitForDisc(CSCSICD& drive);

}  // namespace rx::platform::cdrom
