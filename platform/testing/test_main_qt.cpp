#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <cstdlib>

#include "platform/testing/test_env.h"

// One QApplication per test binary, offscreen unless the caller chose a
// platform, with a fixed font so that text measurements are the same on every
// machine.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  rx::testing::PrepareTestEnvironment();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  QApplication::setFont(font);
  return RUN_ALL_TESTS();
}
