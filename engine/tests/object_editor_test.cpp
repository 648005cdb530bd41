// What the object editor offers the rest of the program: the semitones of a
// pitch ratio and the refresh after an effect edit.
#include "engine/playback/object_editor.h"

#include <gtest/gtest.h>

namespace rx {
namespace {

TEST(ObjectEditor, PitchRatioToSemitones) {
  struct Case {
    double ratio, semitones;
  };
  // 0.1 and 10 are the limits of the pitch fields; no ratio, no pitch.
  for (const Case& c : {Case{2.0, 12.0}, Case{0.5, -12.0}, Case{1.0, 0.0}, Case{10.0, 39.863137},
                        Case{0.1, -39.863137}, Case{0.0, 0.0}, Case{-2.0, 0.0}})
    EXPECT_NEAR(PitchRatioToSemitones(c.ratio), c.semitones, 1e-6) << c.ratio;
}

TEST(ObjectEditor, ARefreshReachesTheInstalledEditorOnly) {
  RefreshObjectEditor(nullptr);  // no editor: nothing to do
  int refreshes = 0;
  void* seen = &refreshes;
  SetObjectEditorRefresher([&](void* window) {
    ++refreshes;
    seen = window;
  });
  RefreshObjectEditor(nullptr);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(seen, nullptr);
  SetObjectEditorRefresher({});
  RefreshObjectEditor(nullptr);
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace rx
