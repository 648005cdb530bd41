/*
 * Checks how the MIDI device layer counts ports, picks a timer period and opens and closes inputs,
 * using a scripted backend that logs opens, resets and closes. InitMidiDevices has to run once the
 * backend is installed, since the counts and the timer period are taken from it then. An open
 * input carries a mask of uses, and the tests compare that mask with the backend's log to see when
 * a device is really touched.
 */
#include "engine/playback/midi_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/midi_ports.h"

namespace rx {
namespace {

class MidiDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ports_.inputs = {{"Keys", 20, 0}, {"Pads", 24, 0}, {"Clock", 28, 1}};
    ports_.outputs = {{"Synth", 128, 0}, {"Keys", 20, 0}};
    previous_ = audio::SetMidiBackend(&ports_);
  }
  void TearDown() override {
    // The order matters: inputs close while the scripted ports are still the backend, and the
    // final start then works on the restored one, not on ports_, which ends with the fixture.
    CloseMidiInputs(0, true);
    audio::SetMidiBackend(previous_);
    (void)InitMidiDevices();
  }
  audio::ScriptedMidiBackend ports_;
  audio::MidiBackend* previous_ = nullptr;
};

TEST_F(MidiDevicesTest, TheStartCountsThePortsAndTakesTheTimersShortestPeriod) {
  struct Case {
    const char* name;
    bool hasTimer;
    int shortest, longest;
    int resolution;
  };
  // The shortest period is raised to at least 1 and cut to the longest: 0 gives 1, and 20 with a
  // longest of 10 gives 10. Without a timer the range is ignored and the result is 1.
  for (const Case& c : {Case{"plain", true, 1, 1000000, 1}, Case{"coarse", true, 4, 1000000, 4},
                        Case{"zero period", true, 0, 1000000, 1}, Case{"shortest above longest", true, 20, 10, 10},
                        Case{"no timer", false, 50, 60, 1}}) {
    ports_.hasTimer = c.hasTimer;
    ports_.shortest = c.shortest;
    ports_.longest = c.longest;
    ASSERT_EQ(InitMidiDevices(), 1) << c.name;
    EXPECT_EQ(GetMidiInDeviceCount(), 3) << c.name;
    EXPECT_EQ(GetMidiOutDeviceCount(), 2) << c.name;
    EXPECT_EQ(GetMidiTimerResolution(), c.resolution) << c.name;
  }
}

TEST_F(MidiDevicesTest, AnInputClosesWhenItsLastUseGoes) {
  ASSERT_EQ(InitMidiDevices(), 1);
  EXPECT_EQ(OpenMidiInput(0, 0x1), 1);
  EXPECT_EQ(OpenMidiInput(0, 0x4), 1);  // a second use of an open device opens nothing
  EXPECT_EQ(OpenMidiInput(2, 0x4), 1);
  EXPECT_EQ(ports_.calls, (std::vector<std::string>{"open Keys", "open Clock"}));
  EXPECT_EQ(GetMidiInputUse(0), 0x5u);

  // Clearing one use leaves the device open for the other.
  ports_.calls.clear();
  CloseMidiInputs(0x1, false);
  EXPECT_TRUE(IsMidiInputOpen(0));
  EXPECT_EQ(GetMidiInputUse(0), 0x4u);
  EXPECT_TRUE(ports_.calls.empty());

  // The last use gone, the device is reset and closed; a device never
  // opened is not touched.
  CloseMidiInputs(0x4, false);
  EXPECT_FALSE(IsMidiInputOpen(0));
  EXPECT_FALSE(IsMidiInputOpen(2));
  // One call closes both devices, as 0x4 was the last use of each; every reset comes before its
  // close.
  EXPECT_EQ(ports_.calls, (std::vector<std::string>{"reset Keys", "close Keys", "reset Clock", "close Clock"}));

  // "All" closes whatever the uses are.
  ASSERT_EQ(OpenMidiInput(1, 0x80), 1);
  ports_.calls.clear();
  // The mask 0x1 does not cover the use 0x80, so it is the flag that closes the device.
  CloseMidiInputs(0x1, true);
  EXPECT_FALSE(IsMidiInputOpen(1));
  EXPECT_EQ(GetMidiInputUse(1), 0u);
  EXPECT_EQ(ports_.calls, (std::vector<std::string>{"reset Pads", "close Pads"}));
}

TEST_F(MidiDevicesTest, ADeviceThatIsMissingOrRefusesIsNotOpened) {
  ASSERT_EQ(InitMidiDevices(), 1);
  EXPECT_EQ(OpenMidiInput(-1, 0x1), 0);
  // With three inputs, index 3 is the first one out of range.
  EXPECT_EQ(OpenMidiInput(3, 0x1), 0);
  ports_.refuseOpen = true;
  EXPECT_EQ(OpenMidiInput(1, 0x1), 0);
  EXPECT_FALSE(IsMidiInputOpen(1));
  EXPECT_EQ(GetMidiInputUse(1), 0u) << "a refused open records no use";
  ports_.calls.clear();
  CloseMidiInputs(0, true);
  EXPECT_TRUE(ports_.calls.empty()) << "nothing to close";

  // A new start closes what the old one had open.
  ports_.refuseOpen = false;
  ASSERT_EQ(OpenMidiInput(1, 0x1), 1);
  ports_.calls.clear();
  ASSERT_EQ(InitMidiDevices(), 1);
  EXPECT_EQ(ports_.calls, (std::vector<std::string>{"reset Pads", "close Pads"}));
  EXPECT_FALSE(IsMidiInputOpen(1));
}

}  // namespace
}  // namespace rx
