/*
 * Checks how runs are inserted by priority, clipped to the frame, given spans from the pool and
 * resolved into pixels. A row starts as one placeholder span at priority 0; a new run replaces
 * what has equal or lower priority and stays hidden under what is higher. The tests read a row's
 * list back and compare borders, priorities and source addresses, and many also count the spans
 * taken, which fixes the cost of an insert as well as its result. Spans point at the caller's
 * pixels, so a buffer must stay alive and unchanged until the frame is presented.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/memory/memory_display.h"
#include "render/span_display.h"
#include "render/span_pool.h"
#include "span_test_support.h"
#include "tests/support/frame_picture.h"

namespace {

using frame_picture::PictureKey;
using frame_picture::ShowsPicture;

// size is in bytes. The buffers of one list must not overlap, since DescribeRow keeps the last one
// that matches.
struct NamedBuffer {
    char name;
    const uint8_t* base;
    int32_t size;
};

// "[0,2) 0 P; [2,6) 5 A; [6,10) 0 P+6": each span with the buffer its source
// lies in and the offset into it; empty spans show no source.
std::string DescribeRow(const SpanDisplay& display, int32_t row,
                        const std::vector<NamedBuffer>& buffers) {
    std::string text;
    for (const ListedSpan& span : RowList(display, row)) {
        if (!text.empty()) text += "; ";
        text += "[" + std::to_string(span.start) + "," + std::to_string(span.end) + ") " +
                std::to_string(span.priority) + " ";
        if (span.end == span.start) {
            text += "(empty)";
            continue;
        }
        // Stays "?" when the source lies in none of the buffers, so a stray pointer fails the
        // comparison with the expected text.
        std::string where = "?";
        // A source is also compared with buffers it does not belong to. The built-in operators
        // leave the order of pointers into different arrays unspecified; std::less and
        // std::less_equal give a total order.
        for (const NamedBuffer& buffer : buffers) {
            // Half-open: a buffer's end may be the next buffer's start.
            const std::less_equal<const uint8_t*> atOrBefore;
            const std::less<const uint8_t*> before;
            if (atOrBefore(buffer.base, span.source) &&
                before(span.source, buffer.base + buffer.size)) {
                const long offset = static_cast<long>(span.source - buffer.base);
                where = std::string(1, buffer.name) + (offset ? "+" + std::to_string(offset) : "");
            }
        }
        text += where;
    }
    return text;
}

TEST(SpanDisplayInsert, WorkedExampleOnOneRow) {
    ProbeDisplay display(10, 1);
    // The forty values differ from each other and from the placeholder's 0, so a pixel in the
    // picture identifies both its buffer and its offset.
    uint8_t a[10], b[10], c[10], d[10];
    for (int i = 0; i < 10; ++i) {
        a[i] = static_cast<uint8_t>(10 + i);
        b[i] = static_cast<uint8_t>(20 + i);
        c[i] = static_cast<uint8_t>(30 + i);
        d[i] = static_cast<uint8_t>(40 + i);
    }
    const std::vector<NamedBuffer> buffers = {
        {'P', display.Placeholder(), 10}, {'A', a, 10}, {'B', b, 10}, {'C', c, 10}, {'D', d, 10}};

    display.BeginFrame();
    EXPECT_EQ(SpansTaken(*display.pool), 1);
    EXPECT_EQ(DescribeRow(display, 0, buffers), "[0,10) 0 P");

    // A letter names the buffer and the offset of its pixel: a..j are a[0] to
    // a[9], k..t b's, A..J c's, K..T d's.
    const PictureKey key = {
        {".", 0}, {"abcdefghij", 10}, {"klmnopqrst", 20}, {"ABCDEFGHIJ", 30}, {"KLMNOPQRST", 40}};

    // source is the pixel for column x0, not for column 0 of the row. spansTaken counts what this
    // step alone takes from the pool.
    struct Step {
        int32_t x0, x1;
        const uint8_t* source;
        int8_t priority;
        const char* list;
        int64_t spansTaken;
        const char* picture;
    };
    // The steps build on each other, so their order matters. The first cuts the placeholder in two
    // and takes a span for the run and one for the right-hand rest. In the second, B is hidden
    // under A at columns 4 and 5 and starts at column 6 with B+2. The third fills around A without
    // a new span, and the fourth has A's own priority and replaces it. Spans that lose all their
    // columns can stay in the list as empty ones at column 10.
    const Step steps[] = {
        {2, 6, a, 5, "[0,2) 0 P; [2,6) 5 A; [6,10) 0 P+6", 2, "..abcd...."},
        {4, 9, b, 3, "[0,2) 0 P; [2,6) 5 A; [6,9) 3 B+2; [9,10) 0 P+9", 1, "..abcdmno."},
        {0, 10, c, 4, "[0,2) 4 C; [2,6) 5 A; [6,10) 4 C+6; [10,10) 0 (empty)", 0, "ABabcdGHIJ"},
        {0, 10, d, 5, "[0,10) 5 D; [10,10) 4 (empty); [10,10) 0 (empty)", 0, "KLMNOPQRST"},
    };
    for (const Step& step : steps) {
        const int64_t before = SpansTaken(*display.pool);
        display.InsertSpan(0, step.x0, step.x1, step.source, step.priority);
        SCOPED_TRACE(testing::Message() << "after InsertSpan(0, " << step.x0 << ", " << step.x1
                                        << ", ..., " << int{step.priority} << ")");
        EXPECT_EQ(DescribeRow(display, 0, buffers), step.list);
        EXPECT_EQ(SpansTaken(*display.pool) - before, step.spansTaken);
        // The next step inserts into the same list, so presenting must leave the row lists as they
        // are.
        display.Present();
        EXPECT_TRUE(ShowsPicture(display, {step.picture}, key));
    }
}

// Runs that every span they meet hides: nothing changes, no span is taken.
TEST(SpanDisplayInsert, HiddenRunChangesNothing) {
    ProbeDisplay display(16, 1);
    uint8_t high[16] = {}, low[16] = {};
    const std::vector<NamedBuffer> buffers = {
        {'P', display.Placeholder(), 16}, {'H', high, 16}, {'L', low, 16}};

    struct Case {
        const char* name;
        int32_t x0, x1;
        int8_t priority;
    };
    // Around the two 9s, columns 12..15 still show the placeholder at 0, which is enough to hide
    // priority -1. The last case meets all three spans of the row in one insert.
    const Case cases[] = {
        {"under the 9s", 4, 12, 8},
        {"under the 9 on the left, exactly", 0, 4, 8},
        {"negative over the placeholder", 12, 16, -1},
        {"lowest over everything", 0, 16, -128},
    };
    for (const Case& hidden : cases) {
        // Every case starts from a fresh row, so a run that wrongly changed the list cannot affect
        // the next case.
        display.BeginFrame();
        display.InsertSpan(0, 0, 4, high, 9);
        display.InsertSpan(0, 4, 12, high + 4, 9);
        const std::string before = DescribeRow(display, 0, buffers);
        const int64_t takenBefore = SpansTaken(*display.pool);
        display.InsertSpan(0, hidden.x0, hidden.x1, low, hidden.priority);
        EXPECT_EQ(DescribeRow(display, 0, buffers), before) << hidden.name;
        EXPECT_EQ(SpansTaken(*display.pool), takenBefore) << hidden.name;
    }
}

TEST(SpanDisplayDrawImage, ClipsToTheFrame) {
    static uint8_t image[10 * 5];
    // The expected rectangle is half-open in both directions. sourceOffset counts pixels from the
    // start of the image to the first one that is visible.
    struct Case {
        const char* name;
        int32_t x, y;
        int16_t w, h;
        int32_t firstRow, endRow, x0, x1;  // expected rectangle; endRow == firstRow: none
        long sourceOffset;                 // of the first inserted row
    };
    // At (-3, -2) two rows and three columns are cut, so the source starts at 2 * 10 + 3 = 23 and
    // columns 0..6 of rows 0..2 remain. At (635, 478) the right and bottom are cut and the source
    // stays at 0. The cases near the int32 limits have an x + w or a -x that int32 cannot hold.
    const Case cases[] = {
        {"off the top-left corner", -3, -2, 10, 5, 0, 3, 0, 7, 2 * 10 + 3},
        {"off the bottom-right corner", 635, 478, 10, 5, 478, 480, 635, 640, 0},
        {"inside", 100, 200, 10, 5, 200, 205, 100, 110, 0},
        {"right of the frame", 640, 0, 10, 5, 0, 0, 0, 0, 0},
        {"left of the frame", -10, 0, 10, 5, 0, 0, 0, 0, 0},
        {"below the frame", 0, 480, 10, 5, 0, 0, 0, 0, 0},
        {"above the frame", 0, -5, 10, 5, 0, 0, 0, 0, 0},
        {"zero width", 5, 5, 0, 5, 0, 0, 0, 0, 0},
        {"zero height", 5, 5, 10, 0, 0, 0, 0, 0, 0},
        {"negative width", 5, 5, -10, 5, 0, 0, 0, 0, 0},
        {"near the largest x", INT32_MAX - 3, 0, 10, 5, 0, 0, 0, 0, 0},
        {"at the smallest x", INT32_MIN, 0, 32767, 5, 0, 0, 0, 0, 0},
        {"at the smallest y", 0, INT32_MIN, 10, 32767, 0, 0, 0, 0, 0},
    };
    ProbeDisplay display(640, 480);
    for (const Case& draw : cases) {
        display.BeginFrame();
        display.DrawImage(draw.x, draw.y, image, draw.w, draw.h, 3);
        const int32_t rowsInserted = draw.endRow - draw.firstRow;
        // With nothing inserted, the pool has given out just the placeholders, one for each of the
        // 480 rows.
        if (rowsInserted == 0) {
            EXPECT_EQ(SpansTaken(*display.pool), 480) << draw.name;
        }
        for (int32_t row = 0; row < 480; ++row) {
            const std::vector<ListedSpan> list = RowList(display, row);
            const bool inserted = row >= draw.firstRow && row < draw.endRow;
            if (!inserted) {
                ASSERT_EQ(list.size(), 1u) << draw.name << ", row " << row;
                EXPECT_EQ(list[0].source, display.Placeholder()) << draw.name;
                continue;
            }
            // The list also holds the placeholder's pieces beside the image, so the image's span
            // is picked out by its priority, 3.
            bool found = false;
            for (const ListedSpan& span : list) {
                if (span.priority != 3) continue;
                found = true;
                EXPECT_EQ(span.start, draw.x0) << draw.name << ", row " << row;
                EXPECT_EQ(span.end, draw.x1) << draw.name << ", row " << row;
                // Source rows are 10 pixels apart, the full image width, even where the visible
                // part is narrower.
                EXPECT_EQ(span.source, image + draw.sourceOffset + (row - draw.firstRow) * 10)
                    << draw.name << ", row " << row;
            }
            EXPECT_TRUE(found) << draw.name << ", row " << row;
        }
        EXPECT_TRUE(RowsTile(display)) << draw.name;
    }
}

// The placeholder has priority 0 too, so the image shows only because an equal priority goes to
// the later draw.
TEST(SpanDisplayDrawImage, FullWidthRowAtPriorityZeroReplacesThePlaceholder) {
    MemoryDisplay display(64, 3);
    // 1 to 9 over and over: a source off by a multiple of 9 would read
    // outside the row, which the address sanitizer reports.
    std::vector<uint8_t> row(64);
    // Starts at 1 because 0 is what the placeholder shows. Pixel 63 is 1 + 63 % 9 = 1, the last
    // digit of the expected row.
    for (int i = 0; i < 64; ++i) row[i] = static_cast<uint8_t>(1 + i % 9);
    display.DrawImage(0, 1, row.data(), 64, 1, 0);
    display.Present();
    EXPECT_TRUE(ShowsPicture(display,
                             {"................................................................",
                              "1234567891234567891234567891234567891234567891234567891234567891",
                              "................................................................"}));
}

// A one-row image across the whole frame over a row that is no longer the
// bare placeholder: over a whole row drawn before it, or over a row cut into
// pieces, it must give the lists the rule gives.
TEST(SpanDisplayDrawImage, WholeRowOverARowAlreadyDrawn) {
    // Both images are wider than the 10 columns and are cut on both sides: A at x = -2 starts with
    // A+2 and B at x = -1 with B+1.
    uint8_t a[14], b[12], s[2];
    for (int i = 0; i < 14; ++i) a[i] = static_cast<uint8_t>(10 + i);
    for (int i = 0; i < 12; ++i) b[i] = static_cast<uint8_t>(40 + i);
    s[0] = 90;
    s[1] = 91;
    struct Case {
        const char* name;
        bool cutFirst;  // a run of S at [3, 5) priority 5 before anything else
        int8_t firstPriority;
        int8_t secondPriority;
        const char* list;
        int64_t spansTakenBySecond;
    };
    // In the last case S splits the row, and B has to continue behind it with the pixel of its own
    // column: column 5 is B+6, because B starts at -1. A lower priority takes no span at all.
    const Case cases[] = {
        {"equal priority replaces", false, 3, 3,
         "[0,10) 3 B+1; [10,10) 3 (empty); [10,10) 0 (empty)", 1},
        {"higher priority replaces", false, 3, 4,
         "[0,10) 4 B+1; [10,10) 3 (empty); [10,10) 0 (empty)", 1},
        {"lower priority is hidden", false, 3, 2, "[0,10) 3 A+2; [10,10) 0 (empty)", 0},
        {"around a higher piece", true, 1, 4,
         "[0,3) 4 B+1; [3,5) 5 S; [5,10) 4 B+6; [10,10) 1 (empty); [10,10) 0 (empty)", 1},
    };
    for (const Case& c : cases) {
        // A new display already has its placeholder list, so the first insert needs no BeginFrame.
        ProbeDisplay display(10, 1);
        const std::vector<NamedBuffer> buffers = {
            {'P', display.Placeholder(), 10}, {'A', a, 14}, {'B', b, 12}, {'S', s, 2}};
        if (c.cutFirst) display.InsertSpan(0, 3, 5, s, 5);
        display.DrawImage(-2, 0, a, 14, 1, c.firstPriority);
        const int64_t before = SpansTaken(*display.pool);
        display.DrawImage(-1, 0, b, 12, 1, c.secondPriority);
        EXPECT_EQ(DescribeRow(display, 0, buffers), c.list) << c.name;
        EXPECT_EQ(SpansTaken(*display.pool) - before, c.spansTakenBySecond) << c.name;
    }
}

// Spans are handed out in order through a chain of blocks. Reset goes back to the start of the
// chain and keeps the blocks, so a later frame gets the same addresses again.
TEST(SpanPool, GrowsOneBlockAtATimeAndReusesItsBlocks) {
    SpanPool pool;
    auto inBlock = [](const Span* span, const SpanBlock* block) {
        return span >= block->spans && span < block->spans + SpanBlockSpans;
    };
    for (int i = 0; i < SpanBlockSpans; ++i) ASSERT_TRUE(inBlock(pool.Take(), pool.first));
    EXPECT_EQ(pool.BlockCount(), 1);
    // The first block is used up here, so this Take has to add the second one and return its first
    // span.
    Span* span2049 = pool.Take();
    ASSERT_EQ(pool.BlockCount(), 2);
    SpanBlock* second = pool.first->next;
    EXPECT_EQ(span2049, &second->spans[0]);

    for (int frame = 0; frame < 3; ++frame) {
        pool.Reset();
        EXPECT_EQ(pool.Take(), &pool.first->spans[0]);
        // Starts at 1 because the check above has already taken the block's first span. The loop
        // over the second block does the same after span2049.
        for (int i = 1; i < SpanBlockSpans; ++i) pool.Take();
        EXPECT_EQ(pool.Take(), span2049) << "frame " << frame;
        for (int i = 1; i < SpanBlockSpans; ++i) ASSERT_TRUE(inBlock(pool.Take(), second));
        EXPECT_EQ(pool.BlockCount(), 2) << "4096 spans fit in two blocks";
    }
    // The last round ended without a Reset, so both blocks are full and this Take has to add a
    // third.
    Span* span4097 = pool.Take();
    EXPECT_EQ(pool.BlockCount(), 3);
    EXPECT_EQ(span4097, &second->next->spans[0]);
}

// Builds one frame with overlapping draws for the tests of Present and ResolveRows. The first
// image covers columns 0..33 of rows 0..3, so the placeholder stays visible at the right and in
// the bottom row.
struct ResolveFixture : testing::Test {
    ResolveFixture() : display(37, 5), image(37 * 5) {
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 1);
        // Spans of every length modulo 4, some of them empty, across the rows.
        display.DrawImage(-3, -1, image.data(), 37, 5, 0);
        // Priorities 2 and 4 overlap at columns 6 and 7 of rows 2 and 3, which cuts those rows
        // into short pieces.
        display.DrawImage(5, 1, image.data(), 9, 3, 2);
        display.DrawImage(6, 2, image.data(), 2, 3, 4);
        display.DrawImage(30, 0, image.data(), 3, 5, 1);
    }
    // The spans of display point into image, so image must not be resized or changed between the
    // draws and the last resolve.
    MemoryDisplay display;
    std::vector<uint8_t> image;
};

TEST_F(ResolveFixture, WiderStrideLeavesTheBytesBetweenRowsUntouched) {
    display.Present();
    const int32_t stride = 37 + 7;
    // Filled with a marker so that a write into the 7 bytes after a row shows up. The pixels
    // themselves are compared with the frame from Present, whose rows are 37 bytes apart.
    std::vector<uint8_t> destination(stride * 5, 0xEE);
    display.ResolveRows(destination.data(), stride);
    for (int32_t row = 0; row < 5; ++row) {
        for (int32_t x = 0; x < stride; ++x) {
            const uint8_t expected = x < 37 ? display.frame[row * 37 + x] : 0xEE;
            ASSERT_EQ(destination[row * stride + x], expected) << "row " << row << ", x " << x;
        }
    }
}

TEST_F(ResolveFixture, SecondPresentGivesTheSameFrame) {
    display.Present();
    const std::vector<uint8_t> first(display.frame, display.frame + 37 * 5);
    // Wiping the frame forces the second Present to write every pixel again from the row lists,
    // which the first one must have left intact.
    std::memset(display.frame, 0xEE, 37 * 5);
    display.Present();
    EXPECT_EQ(std::vector<uint8_t>(display.frame, display.frame + 37 * 5), first);
    EXPECT_EQ(display.presentCount, 2);
}

TEST(SpanDisplaySize, WidthBeyondSpanCoordinatesIsClamped) {
    MemoryDisplay wide(40000, 2);
    EXPECT_EQ(wide.width, MaxSpanCoordinate);
    std::vector<uint8_t> image(20, 9);
    // The image starts 10 columns before the clamped right edge, so its first 10 pixels show and
    // the other 10 are cut.
    wide.DrawImage(MaxSpanCoordinate - 10, 1, image.data(), 20, 1, 0);
    EXPECT_TRUE(RowsTile(wide));
    wide.Present();
    // Rows of the frame are as far apart as the clamped width, not the 40000 asked for, so row 1
    // starts here.
    const uint8_t* lastRow = wide.frame + MaxSpanCoordinate;
    EXPECT_EQ(lastRow[MaxSpanCoordinate - 11], 0);
    EXPECT_EQ(lastRow[MaxSpanCoordinate - 10], 9);
    EXPECT_EQ(lastRow[MaxSpanCoordinate - 1], 9);

    // Negative sizes become 0. Drawing into such a display and presenting it must still work, and
    // the frame still counts.
    MemoryDisplay negative(-5, -5);
    EXPECT_EQ(negative.width, 0);
    EXPECT_EQ(negative.height, 0);
    negative.DrawImage(0, 0, image.data(), 20, 1, 0);
    negative.Present();
    EXPECT_EQ(negative.presentCount, 1);
}

TEST(MemoryDisplay, SetPaletteKeepsItsOwnCopy) {
    MemoryDisplay display(4, 4);
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(i * 3);
    const std::vector<uint8_t> given = rgb;
    display.SetPalette(rgb.data());
    // The caller's buffer is cleared after the call, so a display that had kept only the pointer
    // would now show zeros.
    std::fill(rgb.begin(), rgb.end(), 0);
    EXPECT_EQ(std::vector<uint8_t>(display.palette, display.palette + 768), given);
}

}  // namespace
