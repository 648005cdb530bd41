// The system's CD drives through libcdio; raw audio through its CD-DA
// reader, which knows each drive's read commands.
#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>

#include "platform/cdrom/cd_drive.h"

namespace rx::platform::cdrom {

namespace {

// Keeps its own copy of the drive's names and works with two kinds of libcdio handle. Status and
// track queries open a CdIo_t and destroy it before they return, while raw reading keeps reader_
// open from PrepareCDDA to FinishCDDA. The destructor ends a reading left open.
class SystemDrive : public CSCSICD {
 public:
  explicit SystemDrive(TDriveInfo info) : info_(std::move(info)) {}
  ~SystemDrive() override { FinishCDDA(); }
  const TDriveInfo& Info() const override { return info_; }
  void LockDoor(bool) override {}  // the tray stays free; nothing here locks it
  void EjectDisk() override {
    // The reader holds the device open, so it is closed before the tray moves; a later ReadCDDA
    // then returns 0 until PrepareCDDA has run again.
    FinishCDDA();
    if (cdio_eject_media_drive(info_.device.c_str()) != DRIVER_OP_SUCCESS) lastError_ = 1;
  }
  void CloseTray() override {
    // In and out parameter: DRIVER_DEVICE lets libcdio pick the driver, and the call may write its
    // choice back, hence a local variable.
    driver_id_t driver = DRIVER_DEVICE;
    if (cdio_close_tray(info_.device.c_str(), &driver) != DRIVER_OP_SUCCESS) lastError_ = 2;
  }
  TDriveStatus Get_DriveStatus() override {
    TDriveStatus status;
    // A new handle for each query: libcdio keeps the table of contents it has read in the handle,
    // so a kept one could miss a disc loaded since.
    CdIo_t* cdio = cdio_open(info_.device.c_str(), DRIVER_DEVICE);
    if (cdio == nullptr) return status;
    status.ready = cdio_get_first_track_num(cdio) != CDIO_INVALID_TRACK;
    cdio_destroy(cdio);
    return status;
  }
  int ReadMaxTracks() override {
    CdIo_t* cdio = cdio_open(info_.device.c_str(), DRIVER_DEVICE);
    if (cdio == nullptr) return 0;
    const track_t n = cdio_get_num_tracks(cdio);
    cdio_destroy(cdio);
    // The invalid mark is a nonzero track number and would pass for a count, so it becomes 0.
    return n == CDIO_INVALID_TRACK ? 0 : n;
  }
  bool ReadTrackInfo(TTrackList* list) override {
    *list = TTrackList{};
    CdIo_t* cdio = cdio_open(info_.device.c_str(), DRIVER_DEVICE);
    if (cdio == nullptr) {
      lastError_ = 3;
      return false;
    }
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
      // Track numbers need not begin at 1: first 3 and count 2 visit tracks 3 and 4.
      for (track_t t = first; t < first + count; ++t) {
        const lsn_t start = cdio_get_track_lsn(cdio, t);
        const lsn_t last = cdio_get_track_last_lsn(cdio, t);
        // A track without usable bounds is left out and the others stay, so the list can be
        // shorter than ReadMaxTracks says.
        if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < start) continue;
        list->tracks.push_back(
            TTrackListEntry{t, start, last - start + 1, cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO});
      }
    }
    cdio_destroy(cdio);
    // The audio's span: a data session after the music is not compared.
    const TTrackListEntry* firstAudio = nullptr;
    const TTrackListEntry* lastAudio = nullptr;
    // The pointers stay valid because the list no longer grows here.
    for (const TTrackListEntry& e : list->tracks) {
      if (!e.audio) continue;
      if (firstAudio == nullptr) firstAudio = &e;
      lastAudio = &e;
    }
    if (firstAudio == nullptr) {
      lastError_ = 3;
      return false;
    }
    list->firstSector = firstAudio->firstSector;
    // From the first audio sector to the end of the last audio track, with whatever lies between:
    // tracks at 0 (10000 sectors) and 12000 (3000 sectors) give 15000.
    list->length = lastAudio->firstSector + lastAudio->sectors - firstAudio->firstSector;
    return true;
  }
  bool PrepareCDDA() override {
    if (reader_ != nullptr) return true;
    reader_ = cdio_cddap_identify(info_.device.c_str(), CDDA_MESSAGE_FORGETIT, nullptr);
    if (reader_ == nullptr || cdio_cddap_open(reader_) != 0) {
      // Identify may have succeeded and only the open failed; closing here leaves reader_ null, so
      // the next call starts afresh.
      FinishCDDA();
      lastError_ = 5;
      return false;
    }
    return true;
  }
  int ReadCDDA(int32_t address, int count, uint8_t* buffer, int) override {
    if (reader_ == nullptr) {
      lastError_ = 5;
      return 0;
    }
    // Fewer sectors than asked for may come back, so callers go on from the returned count.
    // Negative error codes become 0 below.
    const long got = cdio_cddap_read(reader_, buffer, address, count);
    if (got <= 0) {
      lastError_ = 4;
      return 0;
    }
    return static_cast<int>(got);
  }
  void FinishCDDA() override {
    if (reader_ != nullptr) cdio_cddap_close(reader_);
    reader_ = nullptr;
  }
  int Lasterror() const override { return lastError_; }

 private:
  TDriveInfo info_;
  cdrom_drive_t* reader_ = nullptr;
  // Code of the latest failure: 1 eject, 2 close tray, 3 track list, 4 read, 5 reader not open. A
  // later success does not clear it, so a call is judged by its own result.
  int lastError_ = 0;
};

class SystemAccess : public CdAccess {
 public:
  bool Available() const override { return cdio_have_driver(DRIVER_DEVICE); }
  std::vector<TDriveInfo> DetectDrives() override {
    std::vector<TDriveInfo> drives;
    char** list = cdio_get_devices(DRIVER_DEVICE);
    if (list == nullptr) return drives;
    for (char** d = list; *d != nullptr; ++d) {
      TDriveInfo info{*d, "", ""};
      // A drive that cannot be opened or gives no hardware data stays in the list with empty
      // names.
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
    // The device names were copied into strings above, so the list can go.
    cdio_free_device_list(list);
    return drives;
  }
  std::unique_ptr<CSCSICD> Open(const TDriveInfo& drive) override { return std::make_unique<SystemDrive>(drive); }
};

}  // namespace

std::unique_ptr<CdAccess> MakeSystemCdAccess() { return std::make_unique<SystemAccess>(); }

}  // namespace rx::platform::cdrom
