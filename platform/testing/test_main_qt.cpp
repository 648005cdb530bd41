#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <cstdlib>

#include "platform/testing/expect_failure.h"
#include "platform/testing/test_env.h"

namespace {
QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform says for every shown window that it cannot stack or
// fade it; the window layer does that itself, so the notes are only noise.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
    return;
  if (g_defaultHandler) g_defaultHandler(type, context, text);
}
}  // namespace

// One QApplication per test binary, offscreen unless the caller chose a
// platform, with a fixed font so that text measurements are the same on every
// machine.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  rx::testing::PrepareTestEnvironment();
  rx::testing::WatchInternalFailures();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  g_defaultHandler = qInstallMessageHandler(&QuietOffscreenNotes);
  QApplication app(argc, argv);
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  QApplication::setFont(font);
  return RUN_ALL_TESTS();
}
