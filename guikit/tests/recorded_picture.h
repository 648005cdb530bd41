#pragma once
// A window compared pixel for pixel with the picture recorded for it: the
// places, sizes, colours and texts of a dialog and its controls as the user
// first sees them. The pictures live in <folder>/golden/<name>.png of the
// source tree (the name made a file name). RX_RECORD_PICTURES=1 writes the
// present picture instead, for a change of look made on purpose (the new
// file is then looked at before it is committed). On a difference the
// picture seen is kept as <name>-seen.png in RX_UI_SNAPSHOT_DIR, else in
// the temporary folder.
//
// User-interface thread (the test's).
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/winapi.h"

namespace rx::recordedpicture {

// `folder` the tests' folder of the source tree ("effectui/tests"); `image`
// a snapshot of the window.
// The file's name: `name` in lower-case letters, digits and dashes; the
// second and later pictures of one name within one test add "-2", "-3"...
inline std::string RecordedPictureFile(const std::string& name) {
  std::string file;
  for (char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep || (c >= 'A' && c <= 'Z')) file += static_cast<char>(keep ? c : c - 'A' + 'a');
    else if (!file.empty() && file.back() != '-') file += '-';
  }
  while (!file.empty() && file.back() == '-') file.pop_back();
  static std::map<std::string, int> taken;
  // A test run again in the same process (--gtest_repeat, a rerun of a
  // failure) names its pictures as its first run did, not "-2" files that
  // were never recorded.
  struct ForgetAtTestStart : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { taken.clear(); }
  };
  static const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetAtTestStart);
    return true;
  }();
  (void)listening;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string key = (test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "") + "/" + file;
  const int n = ++taken[key];
  return n == 1 ? file : file + "-" + std::to_string(n);
}

inline void ExpectRecordedImage(const QImage& image, const std::string& folder, const std::string& picture) {
  const std::string name = RecordedPictureFile(picture);
  const QImage shot = image.convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(shot.isNull()) << name;
  const std::string path = RX_SOURCE_DIR + "/" + folder + "/golden/" + name + ".png";
  const char* record = std::getenv("RX_RECORD_PICTURES");
  if (record != nullptr && std::string(record) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(shot.save(QString::fromStdString(path), "PNG")) << path;
    return;
  }
  QImage recorded(QString::fromStdString(path));
  ASSERT_FALSE(recorded.isNull()) << "no recorded picture " << path << " (RX_RECORD_PICTURES=1 writes it)";
  recorded = recorded.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(recorded.size(), shot.size()) << name << ": the window's size changed";
  int differ = 0;
  QRect where;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) != recorded.pixel(x, y)) {
        ++differ;
        where |= QRect(x, y, 1, 1);
      }
  if (differ != 0) {
    const char* dir = std::getenv("RX_UI_SNAPSHOT_DIR");
    const std::string seen =
        (dir != nullptr ? std::string(dir) : std::filesystem::temp_directory_path().string()) + "/" + name + "-seen.png";
    (void)shot.save(QString::fromStdString(seen), "PNG");
    ADD_FAILURE() << name << ": " << differ << " pixels differ from the recorded picture, within x " << where.left()
                  << ".." << where.right() << ", y " << where.top() << ".." << where.bottom() << " (seen: " << seen
                  << ")";
  }
}

// The picture named by `stem` and the running test's name, for a snapshot
// taken in a helper that several tests share.
inline void ExpectRecordedImageOfTest(const QImage& image, const std::string& folder, const std::string& stem) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  ExpectRecordedImage(image, folder, stem + "-" + (test != nullptr ? test->name() : ""));
}

inline void ExpectRecordedPicture(HWND window, const std::string& folder, const std::string& name) {
  ASSERT_TRUE(::IsWindow(window)) << name;
  ExpectRecordedImage(ui::testing::Snapshot(window), folder, name);
}

}  // namespace rx::recordedpicture
