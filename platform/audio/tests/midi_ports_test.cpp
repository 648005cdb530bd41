#include "platform/audio/midi_ports.h"

#include <gtest/gtest.h>

namespace rx::audio {
namespace {

// The machine's own ports, whatever it has: a sequencer or none, the lists
// are consistent and connecting to an input that is gone fails cleanly.
TEST(MidiPorts, TheSystemsPortsAnswerWithOrWithoutASequencer) {
  std::unique_ptr<MidiBackend> system = MakeSystemMidiBackend();
  ASSERT_NE(system, nullptr);
  for (const MidiPort& p : system->InputPorts()) EXPECT_FALSE(p.name.empty());
  EXPECT_FALSE(system->OpenInput(MidiPort{"gone", 250, 99}));
  system->CloseInput(MidiPort{"gone", 250, 99});
  int shortest = 0, longest = 0;
  ASSERT_TRUE(system->TimerPeriodRange(&shortest, &longest));
  EXPECT_GE(shortest, 1);
  EXPECT_LE(shortest, longest);

  std::unique_ptr<MidiBackend> none = MakeNullMidiBackend();
  EXPECT_TRUE(none->InputPorts().empty());
  EXPECT_TRUE(none->OutputPorts().empty());
  EXPECT_FALSE(none->OpenInput(MidiPort{"x", 1, 0}));
}

TEST(MidiPorts, AnInstalledBackEndStandsInForTheSystemsUntilRemoved) {
  ScriptedMidiBackend scripted;
  scripted.inputs = {{"Keys", 20, 0}};
  MidiBackend* before = SetMidiBackend(&scripted);
  EXPECT_EQ(GetMidiBackend().InputPorts().size(), 1u);
  EXPECT_EQ(SetMidiBackend(before), &scripted);
  EXPECT_NE(&GetMidiBackend(), &scripted);
}

}  // namespace
}  // namespace rx::audio
