// The state tags of an object's label: fixed order, each with its blank,
// the mono tag from the source's channel count.
#include "shell/objecteditor/object_state_text.h"

#include <gtest/gtest.h>

#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/plugin_block.h"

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

// The placement tag by pan mode: the plain placement shows none, a
// narrowed or moved one "Pan ", a special one "pan ".
TEST(ObjectStateText, ThePanTagReadsThePlacementByItsMode) {
  constexpr uint32_t kMinus45 = kObjectBalanceMode, kPanorama = kObjectTwoPanMode;
  struct Case {
    const char* what;
    uint32_t flags, flags1;
    int32_t pan;
    float width;
    int state;
  };
  const Case cases[] = {
      {"balance, centre and full width", 0, 0, 0, 0.0f, 0},
      {"balance, moved", 0, 0, -16384, 0.0f, 1},
      {"balance, narrowed", 0, 0, 0, -0.5f, 1},
      {"balance, mono", 0, 0, 0, -1.0f, -1},
      {"balance, mono and moved", 0, 0, 100, -1.0f, 1},
      {"-4.5 dB, centre", kMinus45, 0, 0, 0.0f, 0},
      {"-4.5 dB, mono", kMinus45, 0, 0, -1.0f, -1},
      {"-4.5 dB, wide", kMinus45, 0, 0, 0.5f, 1},
      {"panorama, both ends", kPanorama, 0, -32768, 1.0f, 1},
      {"panorama, left at the centre", kPanorama, 0, 0, 1.0f, -1},
      {"panorama, right at the centre", kPanorama, 0, -32768, 0.0f, -1},
      {"panorama, both hard right", kPanorama, 0, 32768, -1.0f, 0},
      {"volume, 0 dB both", 0, kObjectSeparateGains, 0, 0.0f, 0},
      {"volume, left lower", 0, kObjectSeparateGains, -8000, 0.0f, 1},
      {"volume, right lower", 0, kObjectSeparateGains, 0, -0.25f, 1},
      // A right side all the way down is a volume, not a mono placement;
      // with the -4.5 dB mode the gains bit is no volume mode.
      {"volume, right off", 0, kObjectSeparateGains, 0, -1.0f, 1},
      {"-4.5 dB beside the gains bit, mono", kMinus45, kObjectSeparateGains, 0, -1.0f, -1},
  };
  SampleInfo stereo{};
  stereo.si_Channels = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayListEntry o{};
    o.ple_SI = &stereo;
    o.ple_Flags = c.flags;
    o.ple_Flags1 = c.flags1;
    o.ple_Pan = c.pan;
    o.ple_Width = c.width;
    EXPECT_EQ(GetObjectPanState(&o), c.state);
    EXPECT_EQ(GetObjectStateText(&o), c.state == 0 ? "" : c.state < 0 ? "pan " : "Pan ");
  }
  EXPECT_EQ(GetObjectPanState(nullptr), 0);
}

// The DirectX tag needs a graph whose effects are on; the tags keep their
// order round it.
TEST(ObjectStateText, DirectXTagFollowsTheGraphAndTheEffectsSwitch) {
  SampleInfo mono{}, stereo{};
  mono.si_Channels = 1;
  stereo.si_Channels = 2;
  int graph = 0;
  struct Case {
    uint32_t flags, flags1;
    void* graph;
    SampleInfo* source;
    int32_t pan;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, &graph, &stereo, 0, "DirX "},
      {0, 0, nullptr, &stereo, 0, ""},
      {0, kObjectEffectsOff, &graph, &stereo, 0, ""},
      {kObjLeftOff | kObjInvertRight, 0, &graph, &mono, 0, "MuL Mono DirX InR "},
      {kObjectSwapChannels | kObjNoProcessing, 0, &graph, &mono, 4000, "R-L Pan Mono DirX NoFX "},
  };
  for (const Case& c : cases) {
    PlayListEntry o{};
    o.ple_Flags = c.flags;
    o.ple_Flags1 = c.flags1;
    o.ple_FilterGraph = c.graph;
    o.ple_SI = c.source;
    o.ple_Pan = c.pan;
    EXPECT_EQ(GetObjectStateText(&o), c.text) << std::hex << c.flags << " " << c.flags1;
  }
}

// The plug-in tags come from the host, behind "DirX" and before "InL",
// only while the object's effects are on; without a slot table or a host
// there are none.
TEST(ObjectStateText, PluginNamesSitBetweenTheDirectXAndTheInvertTags) {
  SampleInfo stereo{};
  stereo.si_Channels = 2;
  int table = 0;  // the host's slot table; the text only hands it on
  PluginBlockHost host;
  host.appendShortNames = [](const void* t, std::string* text) {
    if (*static_cast<const int*>(t) > 0) *text += " Comp VST";
  };
  struct Case {
    const char* what;
    bool withHost, withTable, graph;
    uint32_t flags, flags1;
    int plugins;
    const char* text;
  };
  const Case cases[] = {
      {"names after DirX", true, true, true, kObjInvertLeft, 0, 1, "DirX  Comp VST InL "},
      {"names alone", true, true, false, 0, 0, 1, " Comp VST "},
      {"effects off", true, true, true, kObjInvertLeft, kObjectEffectsOff, 1, "InL "},
      {"no plug-in on", true, true, false, kObjNoProcessing, 0, 0, "NoFX "},
      {"no slot table", true, false, false, 0, 0, 1, ""},
      {"no host", false, true, false, kObjInvertRight, 0, 1, "InR "},
  };
  int graph = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPluginBlockHost(c.withHost ? host : PluginBlockHost{});
    table = c.plugins;
    PlayListEntry o{};
    o.ple_SI = &stereo;
    o.ple_Flags = c.flags;
    o.ple_Flags1 = c.flags1;
    o.ple_FilterGraph = c.graph ? &graph : nullptr;
    o.ple_PluginSlots = c.withTable ? &table : nullptr;
    EXPECT_EQ(GetObjectStateText(&o), c.text);
  }
  SetPluginBlockHost({});
}

}  // namespace
}  // namespace rx
