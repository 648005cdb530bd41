// The document's command table as the lookups use it: FindDocCommand halves
// it by first id, so its rows must be sorted ranges that share no id, and
// every id must find the row that holds it; the object step commands are
// two ids an operation, none shared with another operation; and the ids
// and prompts are those of the program, line by line of a data file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/ui/testing/source_dir.h"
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

// The escapes of the data file: \n a new line, \t a tab, \\ one backslash.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i] == 't' ? '\t' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// Every handler the document has, its first and last id and the prompt its
// status line shows, and no other: an id moved by one, a range cut or
// grown, a prompt on the wrong id all show.
TEST(DocCommandTable, EveryRowHasTheIdsAndThePromptOfTheProgram) {
  std::ifstream in(RX_SOURCE_DIR + "/shell/tests/data/document_commands.tsv");
  ASSERT_TRUE(in.good());
  int lines = 0, prompts = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++lines;
    std::istringstream fields(line);
    uint32_t first = 0, last = 0;
    std::string prompt;
    fields >> first >> last;
    std::getline(fields >> std::ws, prompt);
    SCOPED_TRACE(line);
    const DocCommandRow* row = FindDocCommand(first);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->first, first);
    EXPECT_EQ(row->last, last);
    if (prompt == "*") continue;
    ASSERT_GE(prompt.size(), 2u);
    ++prompts;
    EXPECT_EQ(row->prompt, Unescaped(prompt.substr(1, prompt.size() - 2)));
  }
  int count = 0;
  (void)DocCommandRows(&count);
  EXPECT_EQ(count, lines) << "a handler the program does not have, or one missing";
  EXPECT_GT(prompts, 450);
}

}  // namespace
}  // namespace rx
