/*
 * Gives callers a CD drive behind one interface, with a back end that plays an image file as a
 * disc, a saved table of drives and a wait for a disc. An installed access takes the place of the
 * system one; drives are detected and opened through it. The table starts from the detected drives
 * and takes saved entries only when they fit these. For audio, a drive is prepared, read by sector
 * address and then finished.
 */
#include "platform/cdrom/cd_drive.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"

namespace rx::platform::cdrom {

namespace {

CdAccess* g_installed = nullptr;

// A local static is built at first use, so it is there even for a call made while other files'
// globals are still being set up.
std::function<void(int)>& PollWait() {
  static std::function<void(int)> wait;
  return wait;
}

bool StartsWithNoCase(const std::string& a, const std::string& b) {
  // Only the shorter length is compared, so "PLEX" and "Plextor" match in either order and an
  // empty string matches every other.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

CdAccess& GetCdAccess() {
  // Looked up at each call, so a reference a caller keeps does not follow a later change of the
  // installed access.
  if (g_installed != nullptr) return *g_installed;
  static const std::unique_ptr<CdAccess> system = MakeSystemCdAccess();
  return *system;
}

// Takes no ownership: the access must live until it is replaced. The previous one is returned so
// that the caller can put it back; null brings the system access back.
CdAccess* SetCdAccess(CdAccess* access) {
  CdAccess* previous = g_installed;
  g_installed = access;
  return previous;
}

// ---- image back end ------------------------------------------------------------------

class ImageDrive : public CSCSICD {
 public:
  explicit ImageDrive(ImageCdAccess& owner) : owner_(owner) {}
  ~ImageDrive() override { FinishCDDA(); }
  const TDriveInfo& Info() const override { return owner_.info_; }
  void LockDoor(bool) override {}
  // Closing the image makes reads fail until the next prepare, and the poll count starts again for
  // the disc that is loaded next.
  void EjectDisk() override {
    FinishCDDA();
    polls_ = 0;
    ejected_ = true;
  }
  void CloseTray() override {
    // Only a close that follows an eject counts as a reload.
    if (ejected_) ++owner_.reloads_;
    ejected_ = false;
  }
  TDriveStatus Get_DriveStatus() override {
    TDriveStatus status;
    status.trayOpen = ejected_;
    // An ejected drive does not use up polls. With readyAfterPolls_ at 2, two polls return here
    // and the third is the first to look for the image.
    if (ejected_ || polls_++ < owner_.readyAfterPolls_) return status;
    status.ready = FileExists(owner_.info_.device);
    return status;
  }
  int ReadMaxTracks() override { return Sectors() > 0 ? 1 : 0; }
  bool ReadTrackInfo(TTrackList* list) override {
    *list = TTrackList{};
    // The whole image is one track that starts at sector 0.
    const int32_t sectors = ejected_ ? 0 : Sectors();
    if (sectors <= 0) {
      lastError_ = 1;
      return false;
    }
    list->tracks.push_back(TTrackListEntry{1, 0, sectors, true});
    list->firstSector = 0;
    list->length = sectors;
    return true;
  }
  bool PrepareCDDA() override {
    if (file_ != nullptr) return true;
    if (!ejected_) file_ = std::fopen(owner_.info_.device.c_str(), "rb");
    if (file_ == nullptr) lastError_ = 2;
    return file_ != nullptr;
  }
  int ReadCDDA(int32_t address, int count, uint8_t* buffer, int) override {
    if (file_ == nullptr || address < 0 || count <= 0) {
      lastError_ = 3;
      return 0;
    }
    if (fseeko(file_, static_cast<off_t>(address) * kSectorBytes, SEEK_SET) != 0) return 0;
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(count) * kSectorBytes, file_);
    // A sector the image lacks reads as silence, as a drive's lead-out does.
    std::fill(buffer + got, buffer + static_cast<std::size_t>(count) * kSectorBytes, uint8_t{0});
    // The full count even past the end: a read of 4 sectors at address 8 of a 10-sector image
    // gives 2 from the file, 2 of zeros, and returns 4.
    return count;
  }
  void FinishCDDA() override {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }
  int Lasterror() const override { return lastError_; }

 private:
  int32_t Sectors() const {
    const int64_t bytes = FileSize(owner_.info_.device);
    // Whole sectors only: an image of two and a half counts as 2. The upper bound keeps the cast
    // in range.
    return bytes < kSectorBytes ? 0 : static_cast<int32_t>(std::min<int64_t>(bytes / kSectorBytes, INT32_MAX));
  }

  // The drive reads its settings and counts its reloads here, so the owner must outlive it.
  ImageCdAccess& owner_;
  std::FILE* file_ = nullptr;
  int polls_ = 0;
  bool ejected_ = false;
  // Kept through later successes: 1 for no track, 2 for an image that did not open, 3 for a read
  // refused.
  int lastError_ = 0;
};

ImageCdAccess::ImageCdAccess(std::string imagePath, std::string vendor, std::string product)
    : info_{std::move(imagePath), std::move(vendor), std::move(product)} {}

std::vector<TDriveInfo> ImageCdAccess::DetectDrives() { return {info_}; }

std::unique_ptr<CSCSICD> ImageCdAccess::Open(const TDriveInfo& drive) {
  if (drive.device != info_.device) return nullptr;
  return std::make_unique<ImageDrive>(*this);
}

// ---- drive table ---------------------------------------------------------------------

std::string CMapDrive::ConfigPath() { return SettingsFolder() + "/cddrives.ini"; }

CMapDrive::CMapDrive(CdAccess& access) : access_(access) {
  detected_ = access_.DetectDrives();
  drives_ = detected_;
  IniFile saved;
  if (!FileExists(ConfigPath()) || !saved.Load(ConfigPath())) return;
  const int count = saved.GetInt("Drives", "Count", -1);
  // A missing count reads as -1, which no table size equals.
  if (count != static_cast<int>(detected_.size())) return;
  // Built aside and moved in once whole, so each early return leaves the detected drives in use.
  std::vector<TDriveInfo> table;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    TDriveInfo d{saved.GetString("Drives", "Device" + n, ""), saved.GetString("Drives", "Vendor" + n, ""),
                saved.GetString("Drives", "Product" + n, "")};
    if (i < 4 && (d.vendor != detected_[i].vendor || d.product != detected_[i].product)) return;
    // The device is the detected one: a saved path never picks what is opened.
    d.device = detected_[i].device;
    table.push_back(std::move(d));
  }
  drives_ = std::move(table);
}

// The first match in table order wins; -1 when there is none.
int CMapDrive::FindDrive(const std::string& vendor, const std::string& product) const {
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    if (StartsWithNoCase(drives_[i].vendor, vendor) && StartsWithNoCase(drives_[i].product, product)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void CMapDrive::Reset() {
  // Without the file, the next table built starts from detection too.
  DeleteFile(ConfigPath());
  detected_ = access_.DetectDrives();
  drives_ = detected_;
}

bool CMapDrive::Save() const {
  if (!EnsureSettingsFolder()) return false;
  IniFile ini;
  ini.SetPath(ConfigPath());
  ini.Set("Drives", "Count", std::to_string(drives_.size()));
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const std::string n = std::to_string(i);
    // Written for the record: loading puts the detected device in its place.
    ini.Set("Drives", "Device" + n, drives_[i].device);
    ini.Set("Drives", "Vendor" + n, drives_[i].vendor);
    ini.Set("Drives", "Product" + n, drives_[i].product);
  }
  return ini.Save();
}

// ---- readiness wait ------------------------------------------------------------------

void SetReadyPollWait(std::function<void(int)> wait) { PollWait() = std::move(wait); }

bool WaitForDisc(CSCSICD& drive) {
  for (int i = 0; i < kReadyPolls; ++i) {
    if (drive.Get_DriveStatus().ready) return true;
    // An installed wait replaces both the dispatch and the sleep. It also runs after the last
    // failed poll, so a drive that never gets ready costs kReadyPolls full waits.
    if (PollWait()) {
      PollWait()(kReadyPollMillis);
    } else {
      GetUserBridge().DispatchPendingCommands(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(kReadyPollMillis));
    }
  }
  return false;
}

}  // namespace rx::platform::cdrom
