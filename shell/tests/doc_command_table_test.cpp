// The document's command table as the lookups use it: FindDocCommand halves
// it by first id, so its rows must be sorted ranges that share no id, and
// every id must find the row that holds it; the object step commands are
// two ids an operation, none shared with another operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "shell/document/doc_command_table.h"

namespace rx {
namespace {

TEST(DocCommandTable, RowsAreSortedRangesThatShareNoIdAndEachIdFindsItsRow) {
  int count = 0;
  const DocCommandRow* rows = DocCommandRows(&count);
  ASSERT_GT(count, 700);
  for (int i = 0; i < count; ++i) {
    const DocCommandRow& row = rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i << " id " << row.first);
    ASSERT_NE(row.prompt, nullptr);
    EXPECT_LE(row.first, row.last) << "a range runs upwards";
    if (i > 0) {
      EXPECT_LT(rows[i - 1].last, row.first) << "after the row before, sharing no id with it";
    }
    // The ends and the middle of the range find this row.
    for (uint32_t id : {row.first, row.last, row.first + (row.last - row.first) / 2})
      EXPECT_EQ(FindDocCommand(id), &row) << id;
    // The ids just outside it are another row's or none.
    if (row.first > 0) {
      EXPECT_NE(FindDocCommand(row.first - 1), &row);
    }
    EXPECT_NE(FindDocCommand(row.last + 1), &row);
    if (i > 0 && rows[i - 1].last + 1 < row.first) {
      EXPECT_EQ(FindDocCommand(rows[i - 1].last + 1), nullptr) << "the gap before the row";
      EXPECT_EQ(FindDocCommand(row.first - 1), nullptr) << "the gap before the row";
    }
  }
  EXPECT_EQ(FindDocCommand(rows[0].first - 1), nullptr);
  EXPECT_EQ(FindDocCommand(rows[count - 1].last + 1), nullptr);
}

TEST(DocCommandTable, EveryObjectStepOperationHasTwoIdsOfItsOwnAndTheirRows) {
  int steps = 0;
  const ObjectStepCommand* step = ObjectStepCommands(&steps);
  ASSERT_EQ(steps, 28);
  std::set<uint32_t> ids;
  for (int i = 0; i < steps; ++i) {
    const ObjectStepCommand& s = step[i];
    SCOPED_TRACE(s.text);
    EXPECT_TRUE(ids.insert(s.variant0).second) << s.variant0 << " is another operation's";
    EXPECT_TRUE(ids.insert(s.variant1).second) << s.variant1 << " is another operation's";
    for (const int variant : {0, 1}) {
      const uint32_t id = variant == 0 ? s.variant0 : s.variant1;
      uint32_t operation = 0;
      int found = -1;
      ASSERT_TRUE(FindObjectStepCommand(id, &operation, &found)) << id;
      EXPECT_EQ(operation, s.variant0);
      EXPECT_EQ(found, variant);
      EXPECT_NE(FindDocCommand(id), nullptr) << "the document answers " << id;
    }
  }
  uint32_t operation = 0;
  int variant = -1;
  EXPECT_FALSE(FindObjectStepCommand(33383, &operation, &variant));
  EXPECT_FALSE(FindObjectStepCommand(33924, &operation, &variant));
}

}  // namespace
}  // namespace rx
