// The state tags of an object's label: fixed order, each with its blank,
// the mono tag from the source's channel count.
#include "shell/objecteditor/object_state_text.h"

#include <gtest/gtest.h>

#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_render.h"

namespace rx {
namespace {

TEST(ObjectStateText, TagsFollowInTheirFixedOrder) {
  SampleInfo mono{}, stereo{};
  mono.si_Channels = 1;
  stereo.si_Channels = 2;
  struct Case {
    uint32_t flags;
    SampleInfo* source;
    const char* text;
  };
  const Case cases[] = {
      {0, &stereo, ""},
      {0, nullptr, ""},
      {0, &mono, "Mono "},
      {kObjLeftOff, &stereo, "MuL "},
      {kObjRightOff | kObjLeftOff, &stereo, "MuL MuR "},
      {kObjectSwapChannels | kObjRightOff, &mono, "MuR R-L Mono "},
      {kObjInvertRight | kObjInvertLeft | kObjNoProcessing, &stereo, "InL InR NoFX "},
      {kObjLeftOff | kObjNoProcessing | kObjectSwapChannels, &mono, "MuL R-L Mono NoFX "},
  };
  for (const Case& c : cases) {
    PlayListEntry o{};
    o.ple_Flags = c.flags;
    o.ple_SI = c.source;
    EXPECT_EQ(GetObjectStateText(&o), c.text) << std::hex << c.flags;
  }
  EXPECT_EQ(GetObjectStateText(nullptr), "");
}

}  // namespace
}  // namespace rx
