// The table's reader: the rows as the suites see them, and one line naming
// the place for every way a row can be wrong, so that a typo in the table
// never silently drops or adds a case.

#include "tests/behaviours/behaviour_table.h"

#include <gtest/gtest.h>

namespace {

const std::string Header =
    "Prose before the table.\n"
    "\n"
    "| case | behaviour | X11 | Wine | Chromium |\n"
    "|---|---|---|---|---|\n";

// The second row has no blanks around its pipes and an escaped pipe inside a cell. The blank line
// ends the table: were the five cells after it read as a row, the parse would fail, since "not"
// has no backticks.
TEST(BehaviourTableTest, ReadsEveryRowWithItsCellsAndLine) {
    const std::string text = Header +
                             "| `scene` | the picture | yes | yes: scaled | no: no screen |\n"
                             "|`help`|`?help` shows \\| the usage|no: none|yes|yes|\n"
                             "\n"
                             "| not | a | row | of | it |\n";
    std::vector<BehaviourRow> rows;
    std::string reason;
    ASSERT_TRUE(ParseBehaviourTable(text, "t.md", rows, reason)) << reason;
    // Stops the test here on a wrong count, because the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "scene");
    EXPECT_EQ(rows[0].behaviour, "the picture");
    EXPECT_EQ(rows[0].line, 5);
    EXPECT_TRUE(rows[0].On(Platform::X11).runs);
    EXPECT_EQ(rows[0].On(Platform::X11).note, "");
    EXPECT_TRUE(rows[0].On(Platform::Wine).runs);
    EXPECT_EQ(rows[0].On(Platform::Wine).note, "scaled");
    EXPECT_FALSE(rows[0].On(Platform::Chromium).runs);
    EXPECT_EQ(rows[0].On(Platform::Chromium).note, "no screen");
    EXPECT_EQ(rows[1].name, "help");
    // The escape's backslash is gone but the backticks stay: the parser strips those from the
    // case's name alone.
    EXPECT_EQ(rows[1].behaviour, "`?help` shows | the usage");
    EXPECT_FALSE(rows[1].On(Platform::X11).runs);
    EXPECT_EQ(rows[1].On(Platform::X11).note, "none");
    EXPECT_TRUE(rows[1].On(Platform::Chromium).runs);
}

TEST(BehaviourTableTest, MalformedTableIsRefusedWithTheLineNamingIt) {
    const struct {
        const char* label;
        std::string text;
        std::string reason;  // the whole line
    } cases[] = {
        {"no header", "| case | behaviour |\n|---|---|\n",
         "t.md:0: no table with the header | case | "
         "behaviour | X11 | Wine | Chromium |"},
        {"no dashes", Header.substr(0, Header.find("|---")) + "| `a` | b | yes | yes | yes |\n",
         "t.md:4: the header is not followed by the line of dashes |---|---|---|---|---|"},
        {"empty", Header + "\n", "t.md:3: the table has no row"},
        {"a cell short", Header + "| `a` | b | yes | yes |\n",
         "t.md:5: the row has 4 cells; it needs 5: case, behaviour, X11, Wine, Chromium"},
        {"no end pipe", Header + "| `a` | b | yes | yes | yes\n",
         "t.md:5: the row does not end with a pipe"},
        {"no backticks", Header + "| a | b | yes | yes | yes |\n",
         "t.md:5: the case \"a\" is not a name of lower-case letters, digits and dashes in "
         "backticks"},
        {"odd name", Header + "| `Scale 2` | b | yes | yes | yes |\n",
         "t.md:5: the case \"`Scale 2`\" is not a name of lower-case letters, digits and dashes in "
         "backticks"},
        {"no behaviour", Header + "| `a` |  | yes | yes | yes |\n",
         "t.md:5: the case `a` says no behaviour"},
        {"neither", Header + "| `a` | b | yes | maybe | yes |\n",
         "t.md:5: the Wine cell of `a` is \"maybe\": a cell is yes, yes: how the case differs, or "
         "no: why not"},
        {"yes glued", Header + "| `a` | b | yes | yes | yesterday |\n",
         "t.md:5: the Chromium cell of `a` is \"yesterday\": a cell is yes, yes: how the case "
         "differs, or no: why not"},
        {"bare no", Header + "| `a` | b | no | yes | yes |\n",
         "t.md:5: the X11 cell of `a` is \"no\": a cell is yes, yes: how the case differs, or no: "
         "why not"},
        {"no without why", Header + "| `a` | b | yes | no: | yes |\n",
         "t.md:5: the Wine cell of `a` says \"no:\" and no more: a no says why"},
        {"repeated",
         Header + "| `a` | b | yes | yes | yes |\n| `c` | d | yes | yes | yes |\n"
                  "| `a` | e | yes | yes | yes |\n",
         "t.md:7: the case `a` is already in the row of line 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts empty for each case, so rows found after the call were put there by the parse
        // itself; "repeated" has stored two of them by the time it is refused.
        std::vector<BehaviourRow> rows;
        std::string reason;
        EXPECT_FALSE(ParseBehaviourTable(c.text, "t.md", rows, reason));
        // Compares the whole reason, so a change of wording in the parser has to be made here as
        // well.
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(rows.empty()) << "rows of a refused table are kept";
    }
}

// The project's own table reads, and names each case once.
TEST(BehaviourTableTest, ProjectsTableReads) {
    std::vector<BehaviourRow> rows;
    std::string reason;
    // The macro has to expand to a string literal, because the lines below join ".absent" to it at
    // compile time.
    ASSERT_TRUE(ReadBehaviourTable(DEMO_BEHAVIOURS_TABLE, rows, reason)) << reason;
    EXPECT_FALSE(rows.empty());
    // No line has been read when the file does not open, so this reason carries the path without a
    // line number.
    EXPECT_FALSE(ReadBehaviourTable(DEMO_BEHAVIOURS_TABLE ".absent", rows, reason));
    EXPECT_EQ(reason, DEMO_BEHAVIOURS_TABLE ".absent: cannot be read");
}

}  // namespace
