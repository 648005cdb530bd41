// The fault seam itself: how many calls pass, what the failing one does, and
// what follows it.
#include "platform/base/writefault.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "test_files_util.h"

namespace rx::platform {
namespace {

class FaultSeam : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testutil::FreshFolder("fault_seam") + "/f.bin";
    testutil::Spit(path_, std::string(100, 'x'));
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { ::close(fd_); }
  std::string path_;
  int fd_ = -1;
};

TEST_F(FaultSeam, ReadsPassThenFailOrComeUpShortThenEnd) {
  char b[40];
  {
    ScopedReadFault fault(2);
    EXPECT_EQ(PreadFd(fd_, b, 40, 0), 40);
    EXPECT_EQ(PreadFd(fd_, b, 40, 40), 40);
    errno = 0;
    EXPECT_EQ(PreadFd(fd_, b, 40, 0), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(ReadFd(fd_, b, 40), -1);
    EXPECT_EQ(ReadFaultsHit(), 2);
  }
  EXPECT_EQ(PreadFd(fd_, b, 40, 0), 40);
  {
    ScopedReadFault fault(0, true);
    // Half of what the file gave, then the end of the file.
    EXPECT_EQ(PreadFd(fd_, b, 40, 80), 10);
    EXPECT_EQ(PreadFd(fd_, b, 40, 0), 0);
  }
  EXPECT_EQ(PreadFd(fd_, b, 40, 80), 20);
}

// A passing fault fails its run of reads only; a lasting fault armed after
// it fails every read again.
TEST_F(FaultSeam, APassingReadFaultFailsItsReadsAndLetsTheNextThrough) {
  char b[40];
  for (const int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    ScopedPassingReadFault fault(1, failing);
    EXPECT_EQ(PreadFd(fd_, b, 40, 0), 40);
    for (int i = 0; i < failing; ++i) {
      errno = 0;
      EXPECT_EQ(PreadFd(fd_, b, 40, 40), -1);
      EXPECT_EQ(errno, EIO);
    }
    EXPECT_EQ(PreadFd(fd_, b, 40, 40), 40);
    EXPECT_EQ(ReadFd(fd_, b, 40), 40);
    EXPECT_EQ(ReadFaultsHit(), failing);
  }
  ScopedReadFault fault(0);
  EXPECT_EQ(PreadFd(fd_, b, 40, 0), -1);
  EXPECT_EQ(PreadFd(fd_, b, 40, 0), -1);
}

TEST_F(FaultSeam, WritesPassThenFailOrComeUpShortThenFail) {
  const std::string data(40, 'y');
  {
    ScopedWriteFault fault(1);
    EXPECT_EQ(PwriteFd(fd_, data.data(), 40, 0), 40);
    errno = 0;
    EXPECT_EQ(PwriteFd(fd_, data.data(), 40, 0), -1);
    EXPECT_EQ(errno, ENOSPC);
  }
  {
    ScopedWriteFault fault(0, true);
    EXPECT_EQ(PwriteFd(fd_, data.data(), 40, 0), 20);
    EXPECT_EQ(WriteFd(fd_, data.data(), 40), -1);
    EXPECT_EQ(WriteFaultsHit(), 2);
  }
  EXPECT_EQ(PwriteFd(fd_, data.data(), 40, 0), 40);
}

}  // namespace
}  // namespace rx::platform
