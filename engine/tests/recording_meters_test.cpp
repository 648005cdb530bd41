// The record window's meters: thresholds and colour zones of the 20
// segments, the lit rule with the held segment, and the level verdict.
#include <gtest/gtest.h>

#include "engine/recording/record_meters.h"
#include "engine/recording/record_units.h"

namespace rx {
namespace {

TEST(RecordMeters, TheTopSegmentsAreOrangeAndRedAtTheirLevels) {
  // The meter is shared and not a copy: UpdateRecordMeterLevels is given only the unit, and its
  // effect is seen through this reference. Whatever an earlier step left in the meter stays until
  // a reset.
  PeakMeter& m = *RecordMeter(0);
  LayoutRecordMeter(&m, 100, 50, 12, 93, 2);
  EXPECT_EQ(m.segmentCount, 20);
  EXPECT_EQ(m.segments[19].threshold, 32767);
  // Colours keep red in the lowest byte: 0x0000FF is red, 0x0080FF orange and 0x00FFFF yellow.
  EXPECT_EQ(m.segments[19].litColour, 0x0000FFu) << "red";
  EXPECT_EQ(m.segments[18].threshold, 32760);
  EXPECT_EQ(m.segments[18].litColour, 0x0080FFu) << "orange";
  EXPECT_EQ(m.segments[0].threshold, 0);
  EXPECT_EQ(m.segments[1].threshold, 10) << "70 dB below full scale";
  EXPECT_EQ(m.segments[10].threshold, 3276) << "20 dB";
  EXPECT_EQ(m.segments[11].litColour, 0x00FFFFu);
  EXPECT_EQ(m.segments[11].unlitColour, 0x808080u);
  EXPECT_EQ(m.segments[17].threshold, 27570) << "1.5 dB";
  // Step = 93 / 20 + 1 = 5 pixels; the top segment starts 3 above the top.
  EXPECT_EQ(m.segments[19].top, 47);
  EXPECT_EQ(m.segments[19].bottom, 51);
  EXPECT_EQ(m.segments[0].top, 47 + 19 * 5);
  EXPECT_EQ(m.segments[0].left, 101);
  EXPECT_EQ(m.segments[0].right, 111);

  struct Case {
    int32_t level;
    bool orange, red;
  };
  for (const Case c : {Case{32767, true, true}, Case{32760, true, false}, Case{32759, false, false}}) {
    // The clear flag is needed in each pass. Without it the segment held from the level before
    // would stay lit and hide the result of the lower one.
    ResetRecordMeterLevel(&m, true, 1024);
    RecordUnit unit;
    unit.peakLeft = c.level;
    UpdateRecordMeterLevels(&unit, 1000);
    EXPECT_EQ(RecordSegmentDueLit(&m, 18), c.orange) << c.level;
    EXPECT_EQ(RecordSegmentDueLit(&m, 19), c.red) << c.level;
    EXPECT_TRUE(RecordSegmentDueLit(&m, 0));
  }
  // The highest threshold reached stays lit after the level fell, until a
  // reset with the clear flag.
  ResetRecordMeterLevel(&m, true, 1024);
  RecordUnit unit;
  unit.peakLeft = 32760;
  UpdateRecordMeterLevels(&unit, 1000);
  unit.peakLeft = 100;
  UpdateRecordMeterLevels(&unit, 5000);
  EXPECT_LT(m.peak, 32760);
  EXPECT_TRUE(RecordSegmentDueLit(&m, 18)) << "the held segment";
  EXPECT_FALSE(RecordSegmentDueLit(&m, 17));
  ResetRecordMeterLevel(&m, false, 4096);
  EXPECT_TRUE(RecordSegmentDueLit(&m, 18));
  // The second number sets how fast the level falls, with one factor of 0.8 for each 1024: 4096
  // gives four of them, about 0.41.
  EXPECT_NEAR(m.fallFactor, 0.8 * 0.8 * 0.8 * 0.8, 1e-9);
  ResetRecordMeterLevel(&m, true, 0);
  EXPECT_FALSE(RecordSegmentDueLit(&m, 18));
}

// The lower limit depends on the last verdict. A level has to exceed 1000 to become optimal, but
// once optimal it stays so until it drops to 500, so a signal hovering around 1000 does not
// flicker. At 600 the verdict is optimal only after optimal; after too high it is too low. The
// upper limit has no such margin: 29000 is optimal and 29001 too high.
TEST(RecordMeters, VerdictKeepsOptimalDownTo500) {
  struct Case {
    int32_t level;
    int last, verdict;
  };
  const Case cases[] = {
      {29000, kVerdictOptimal, kVerdictOptimal}, {29001, kVerdictOptimal, kVerdictTooHigh},
      {29000, kVerdictTooLow, kVerdictOptimal},  {1001, kVerdictTooLow, kVerdictOptimal},
      {1000, kVerdictTooLow, kVerdictTooLow},    {800, kVerdictOptimal, kVerdictOptimal},
      {600, kVerdictOptimal, kVerdictOptimal},   {600, kVerdictTooLow, kVerdictTooLow},
      {500, kVerdictOptimal, kVerdictTooLow},    {600, kVerdictTooHigh, kVerdictTooLow},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordLevelVerdict(c.level, c.last), c.verdict) << c.level << " after " << c.last;
  EXPECT_EQ(RecordVerdictText(kVerdictTooHigh), 98);
  EXPECT_EQ(RecordVerdictColour(kVerdictTooHigh), 0xDCDCF0u);
  EXPECT_EQ(RecordVerdictColour(kVerdictOptimal), 0xDCF0DCu);
  EXPECT_EQ(RecordVerdictColour(kVerdictTooLow), 0xDCDCDCu);
}

}  // namespace
}  // namespace rx
