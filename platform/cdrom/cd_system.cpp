// The system's CD drives through libcdio; raw audio through its CD-DA
// reader, which knows each drive's read commands.
#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>

#include "platform/cdrom/cd_drive.h"

namespace rx::platform::cdrom {

namespace {

class SystemDrive : public CdDrive {
 public:
  explicit SystemDrive(DriveInfo info) : info_(std::move(info)) {}
  ~SystemDrive() override { CloseReader(); }
  const DriveInfo& Info() const override { return info_; }
  void LockDoor(bool) override {}  // the tray stays free; nothing here locks it
  void Eject() override {
    CloseReader();
    if (cdio_eject_media_drive(info_.device.c_str()) != DRIVER_OP_SUCCESS) lastError_ = 1;
  }
  void CloseTray() override {
    driver_id_t driver = DRIVER_DEVICE;
    if (cdio_close_tray(info_.device.c_str(), &driver) != DRIVER_OP_SUCCESS) lastError_ = 2;
  }
  bool IsDiscReady() override {
    CdIo_t* cdio = cdio_open(info_.device.c_str(), DRIVER_DEVICE);
    if (cdio == nullptr) return false;
    const bool ready = cdio_get_first_track_num(cdio) != CDIO_INVALID_TRACK;
    cdio_destroy(cdio);
    return ready;
  }
  bool ReadTrackRange(int32_t* first, int32_t* length) override {
    if (!OpenReader()) return false;
    const lsn_t a = cdio_cddap_disc_firstsector(reader_);
    const lsn_t b = cdio_cddap_disc_lastsector(reader_);
    if (a < 0 || b < a) {
      lastError_ = 3;
      return false;
    }
    *first = a;
    *length = b - a + 1;
    return true;
  }
  int ReadAudio(int32_t sector, int count, uint8_t* buffer) override {
    if (!OpenReader()) return 0;
    const long got = cdio_cddap_read(reader_, buffer, sector, count);
    if (got <= 0) {
      lastError_ = 4;
      return 0;
    }
    return static_cast<int>(got);
  }
  int LastError() const override { return lastError_; }

 private:
  bool OpenReader() {
    if (reader_ != nullptr) return true;
    reader_ = cdio_cddap_identify(info_.device.c_str(), CDDA_MESSAGE_FORGETIT, nullptr);
    if (reader_ == nullptr || cdio_cddap_open(reader_) != 0) {
      CloseReader();
      lastError_ = 5;
      return false;
    }
    return true;
  }
  void CloseReader() {
    if (reader_ != nullptr) cdio_cddap_close(reader_);
    reader_ = nullptr;
  }

  DriveInfo info_;
  cdrom_drive_t* reader_ = nullptr;
  int lastError_ = 0;
};

class SystemAccess : public CdAccess {
 public:
  bool Available() const override { return cdio_have_driver(DRIVER_DEVICE); }
  std::vector<DriveInfo> DetectDrives() override {
    std::vector<DriveInfo> drives;
    char** list = cdio_get_devices(DRIVER_DEVICE);
    if (list == nullptr) return drives;
    for (char** d = list; *d != nullptr; ++d) {
      DriveInfo info{*d, "", ""};
      if (CdIo_t* cdio = cdio_open(*d, DRIVER_DEVICE)) {
        cdio_hwinfo_t hw{};
        if (cdio_get_hwinfo(cdio, &hw)) {
          info.vendor = hw.psz_vendor;
          info.product = hw.psz_model;
        }
        cdio_destroy(cdio);
      }
      drives.push_back(std::move(info));
    }
    cdio_free_device_list(list);
    return drives;
  }
  std::unique_ptr<CdDrive> Open(const DriveInfo& drive) override { return std::make_unique<SystemDrive>(drive); }
};

}  // namespace

std::unique_ptr<CdAccess> MakeSystemCdAccess() { return std::make_unique<SystemAccess>(); }

}  // namespace rx::platform::cdrom
