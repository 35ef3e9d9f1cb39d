/*
 * Checks run-length sprites at three levels: the exact bytes the two encoders lay out, the reader
 * that decodes one run, and the spans and pixels that a draw leaves. Expected rows are built by
 * hand with RunBytes and Join, so the encoders are held to a layout spelled out here. The draw
 * tests share one six-pixel row with known run offsets and compare source addresses as well as
 * colours. A drawn span points into the sprite's run data, so a sprite must stay alive until the
 * display has been read or presented.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "display/memory/memory_display.h"
#include "render/rle_sprite.h"
#include "render/span_display.h"
#include "span_test_support.h"
#include "tests/support/frame_picture.h"

namespace {

using frame_picture::ShowsPicture;
using Bytes = std::vector<uint8_t>;
constexpr uint8_t K = 9;  // the key colour of these tests

// Gives a sprite back through ReleaseSprite when its owner goes out of scope. unique_ptr skips the
// deleter for null, so a refused encode can be held in the same way.
struct SpriteDeleter {
    void operator()(RleSprite* sprite) const { ReleaseSprite(sprite); }
};
using SpritePtr = std::unique_ptr<RleSprite, SpriteDeleter>;

// One run as the encoders lay it out: two int16 in the machine's order, then
// the literals.
Bytes RunBytes(int16_t skip, int16_t count, Bytes literals = {}) {
    // Literals start at byte 4, so RunBytes(2, 2, {3, 4}) is 6 bytes long. count is not checked
    // against literals.size(): the caller has to keep the two equal, with 0 for a run that is only
    // transparent.
    Bytes run(4 + literals.size());
    std::memcpy(run.data(), &skip, 2);
    std::memcpy(run.data() + 2, &count, 2);
    // An empty vector may return null from data(), and memcpy must not be given null even for zero
    // bytes.
    if (!literals.empty()) std::memcpy(run.data() + 4, literals.data(), literals.size());
    return run;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// The two row lists need one entry for each row, even an empty one, because ExpectLayout indexes
// them by row number.
struct LayoutCase {
    const char* name;
    int32_t width;
    int32_t height;
    Bytes pixels;
    std::vector<Bytes> plainRows;
    std::vector<Bytes> mirroredRows;
};

// Walks the sprite as one block: header, table of row pointers, then the runs of all rows without
// a gap. The ASSERT on null leaves this function only, so the calling test goes on with its next
// sprite.
void ExpectLayout(const RleSprite* sprite, const LayoutCase& expected,
                  const std::vector<Bytes>& rows, const char* encoder) {
    ASSERT_NE(sprite, nullptr) << expected.name << ", " << encoder;
    EXPECT_EQ(sprite->width, expected.width);
    EXPECT_EQ(sprite->height, expected.height);
    const uint8_t* block = reinterpret_cast<const uint8_t*>(sprite);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(sprite->rows), block + sizeof(RleSprite))
        << expected.name << ", " << encoder << ": the row table follows the header";
    const uint8_t* runData = block + sizeof(RleSprite) + expected.height * sizeof(uint8_t*);
    size_t offset = 0;
    for (int32_t r = 0; r < expected.height; ++r) {
        // A row must start where the expected bytes of the rows above it end. For the plain three
        // rows of 11, 4 and 10 bytes the offsets are 0, 11 and 15; with width 0 the offset stays 0
        // for all rows.
        EXPECT_EQ(sprite->rows[r], runData + offset) << expected.name << ", " << encoder
                                                     << ", row " << r;
        offset += rows[r].size();
    }
    // Reading exactly the expected run data: a shorter block is caught by the
    // address sanitizer, different bytes by the comparison.
    Bytes all;
    for (const Bytes& row : rows) all.insert(all.end(), row.begin(), row.end());
    EXPECT_EQ(Bytes(runData, runData + all.size()), all) << expected.name << ", " << encoder;
}

// A row that ends in literals has no closing run, while one that ends in key pixels closes with a
// run of count 0. So K K 3 4 K 5 gives two runs, and its mirror 5 K 4 3 K K gives three, the last
// being (2, 0). A zero width or height still yields a sprite, with no run data.
TEST(RleSpriteEncode, LaysOutHeaderRowTableAndRuns) {
    const LayoutCase cases[] = {
        {"K K 3 4 K 5", 6, 1, {K, K, 3, 4, K, 5},
         {Join({RunBytes(2, 2, {3, 4}), RunBytes(1, 1, {5})})},
         {Join({RunBytes(0, 1, {5}), RunBytes(1, 2, {4, 3}), RunBytes(2, 0)})}},
        {"key only", 5, 1, {K, K, K, K, K}, {RunBytes(5, 0)}, {RunBytes(5, 0)}},
        {"no key", 5, 1, {1, 2, 3, 4, 5}, {RunBytes(0, 5, {1, 2, 3, 4, 5})},
         {RunBytes(0, 5, {5, 4, 3, 2, 1})}},
        {"three rows", 6, 3, {K, K, 3, 4, K, 5, K, K, K, K, K, K, 1, 2, 3, 4, 5, 6},
         {Join({RunBytes(2, 2, {3, 4}), RunBytes(1, 1, {5})}), RunBytes(6, 0),
          RunBytes(0, 6, {1, 2, 3, 4, 5, 6})},
         {Join({RunBytes(0, 1, {5}), RunBytes(1, 2, {4, 3}), RunBytes(2, 0)}), RunBytes(6, 0),
          RunBytes(0, 6, {6, 5, 4, 3, 2, 1})}},
        {"width 0", 0, 3, {}, {{}, {}, {}}, {{}, {}, {}}},
        {"height 0", 4, 0, {}, {}, {}},
    };
    for (const LayoutCase& layout : cases) {
        SpritePtr plain(EncodeSprite(layout.pixels.data(), layout.width, layout.height, K));
        ExpectLayout(plain.get(), layout, layout.plainRows, "plain");
        SpritePtr mirrored(
            EncodeSpriteMirrored(layout.pixels.data(), layout.width, layout.height, K));
        ExpectLayout(mirrored.get(), layout, layout.mirroredRows, "mirrored");
    }
}

// The reader against runs laid out by hand, each at an odd address: the
// fields of a run are at any byte address in the run data.
TEST(SpriteRunReader, ReadsEveryFieldAndTheTransparentEnd) {
    struct Case {
        const char* name;
        Bytes row;  // the runs of one row
        int32_t skip, count;
        bool onlyTransparentEndFollows;  // after the first run
    };
    // The flag is about the run directly after the first, so it is false when that run has
    // literals, even if a transparent end comes later. It is also false for the key-only row,
    // where run.next equals rowEnd and nothing follows.
    const Case cases[] = {
        {"literals, then the transparent end", Join({RunBytes(2, 2, {3, 4}), RunBytes(2, 0)}), 2,
         2, true},
        {"literals, then more literals", Join({RunBytes(2, 2, {3, 4}), RunBytes(1, 1, {5})}), 2, 2,
         false},
        {"more literals, then the transparent end",
         Join({RunBytes(0, 1, {7}), RunBytes(1, 1, {5}), RunBytes(3, 0)}), 0, 1, false},
        {"key only", RunBytes(5, 0), 5, 0, false},
        {"the widest run", RunBytes(0, 32767, Bytes(32767, 1)), 0, 32767, false},
    };
    for (const Case& c : cases) {
        // The extra byte in front moves the first run to an odd address. The buffer ends with the
        // row, so a read at or past rowEnd would leave it.
        Bytes buffer(1 + c.row.size());
        std::copy(c.row.begin(), c.row.end(), buffer.begin() + 1);
        const uint8_t* const first = buffer.data() + 1;
        const uint8_t* const rowEnd = first + c.row.size();
        const SpriteRun run = ReadSpriteRun(first);
        EXPECT_EQ(run.skip, c.skip) << c.name;
        EXPECT_EQ(run.count, c.count) << c.name;
        EXPECT_EQ(run.literals, first + 4) << c.name;
        EXPECT_EQ(run.next, first + 4 + c.count) << c.name;
        EXPECT_EQ(OnlyTransparentEndFollows(run, rowEnd), c.onlyTransparentEndFollows) << c.name;
    }
}

// Each refused size has a side outside 0..32767, and both encoders must answer with null. The
// buffer holds 32768 pixels, enough for the two sizes just over the limit.
TEST(RleSpriteEncode, RefusesSizesThatInt16CannotHold) {
    const Bytes pixels(32768, 1);
    const struct {
        int32_t width, height;
    } refused[] = {{32768, 1}, {1, 32768}, {-1, 1}, {1, -1}, {INT32_MIN, 1}};
    for (const auto& size : refused) {
        EXPECT_EQ(EncodeSprite(pixels.data(), size.width, size.height, K), nullptr)
            << size.width << " x " << size.height;
        EXPECT_EQ(EncodeSpriteMirrored(pixels.data(), size.width, size.height, K), nullptr)
            << size.width << " x " << size.height;
    }

    // The largest width still encodes, and its one run keeps its full count.
    SpritePtr widest(EncodeSprite(pixels.data(), 32767, 1, K));
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(ReadSpriteRun(widest->rows[0]).count, 32767);
    MemoryDisplay display(32767, 1);
    // Each draw leaves one column visible: the first covers -32766..0 and shows at column 0, the
    // second starts at the last column, 32766. The second one would end at 65533, so its clipping
    // cannot be done in int16.
    display.DrawSprite(-32766, 0, widest.get(), 1);
    display.DrawSprite(32766, 0, widest.get(), 1);
    display.Present();
    EXPECT_EQ(display.frame[0], 1);
    EXPECT_EQ(display.frame[1], 0);
    EXPECT_EQ(display.frame[32766], 1);
}

// start and end are half-open columns, and source is the address of the pixel at start. Comparing
// addresses catches a span that shows the right colour taken from the wrong literal.
struct Visible {
    int32_t start, end;
    const uint8_t* source;
    bool operator==(const Visible& other) const {
        return start == other.start && end == other.end && source == other.source;
    }
};

// gtest finds this operator through the namespace of Visible and uses it in failure messages.
// Without the cast, a uint8_t pointer would be streamed as a string.
std::ostream& operator<<(std::ostream& out, const Visible& span) {
    return out << "[" << span.start << "," << span.end << ") "
               << static_cast<const void*>(span.source);
}

// The non-empty spans of a row that a draw at priority 1 left.
std::vector<Visible> DrawnSpans(const SpanDisplay& display, int32_t row) {
    // Priority 1 tells the sprite from the placeholder, which lies at 0. Empty spans are dropped
    // because an insert can leave them in the list, as at the right edge of the frame.
    std::vector<Visible> drawn;
    for (const ListedSpan& span : RowList(display, row))
        if (span.priority == 1 && span.end > span.start)
            drawn.push_back({span.start, span.end, span.source});
    return drawn;
}

// Encodes to (2, 2, {3, 4}) and (1, 1, {5}). In the row data the literals 3 and 4 are at bytes 4
// and 5, the second run starts at byte 6, and the literal 5 is at byte 10.
const Bytes sixPixelRow = {K, K, 3, 4, K, 5};

TEST(RleSpriteDraw, ClipsAtTheLeftEdgeRunByRun) {
    SpritePtr sprite(EncodeSprite(sixPixelRow.data(), 6, 1, K));
    ProbeDisplay display(8, 1);
    // Sprite column 0 falls on -3, so the 3 lands at -1 and is cut, the 4 at column 0 and the 5 at
    // column 2. The first run's source has to advance by the one clipped pixel, from byte 4 to
    // byte 5.
    display.DrawSprite(-3, 0, sprite.get(), 1);
    const uint8_t* runs = sprite->rows[0];
    const std::vector<Visible> expected = {{0, 1, runs + 5}, {2, 3, runs + 10}};
    EXPECT_EQ(DrawnSpans(display, 0), expected);
    ASSERT_EQ(runs[5], 4);
    ASSERT_EQ(runs[10], 5);
    display.Present();
    // Column 1, the key pixel, keeps the placeholder.
    EXPECT_TRUE(ShowsPicture(display, {"4.5....."}));
}

// Drawn at x = 1 on a width of 4, the first run reaches the right edge, so the
// walk must end there. The hand-made row below carries a second run that would
// show at columns 1..2 if it were read, and a third that ends such a walk.
TEST(RleSpriteDraw, StopsAtTheClippedRightEdge) {
    SpritePtr sprite(EncodeSprite(sixPixelRow.data(), 6, 1, K));
    const Bytes poisoned =
        Join({RunBytes(2, 2, {3, 4}), RunBytes(-4, 2, {77, 77}), RunBytes(2, 0)});
    // trap borrows this table and the bytes of poisoned, so both must outlive the draws, and it
    // must not be passed to ReleaseSprite.
    uint8_t* poisonedRows[1] = {const_cast<uint8_t*>(poisoned.data())};
    const RleSprite trap = {6, 1, poisonedRows};

    for (const RleSprite* drawn : {static_cast<const RleSprite*>(sprite.get()), &trap}) {
        ProbeDisplay display(4, 1);
        display.DrawSprite(1, 0, drawn, 1);
        const std::vector<Visible> expected = {{3, 4, drawn->rows[0] + 4}};
        EXPECT_EQ(DrawnSpans(display, 0), expected) << (drawn == &trap ? "trap" : "encoded");
        EXPECT_EQ(SpansTaken(*display.pool), 3)
            << "the placeholder span, then the run and its empty right-hand part";
    }
}

TEST(RleSpriteDraw, MirroredSpriteFillsTheSameColumnsFlipped) {
    SpritePtr plain(EncodeSprite(sixPixelRow.data(), 6, 1, K));
    SpritePtr mirrored(EncodeSpriteMirrored(sixPixelRow.data(), 6, 1, K));
    // Both draws use x = 2 and so cover columns 2..7. A mirrored sprite flips within its own
    // width, and the caller does not adjust x.
    MemoryDisplay display(10, 2);
    display.DrawSprite(2, 0, plain.get(), 1);
    display.DrawSprite(2, 1, mirrored.get(), 1);
    display.Present();
    EXPECT_TRUE(ShowsPicture(display, {"....34.5..",
                                       "..5.43...."}));
}

TEST(RleSpriteDraw, SpriteWhollyOffTheFrameChangesNothing) {
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
    SpritePtr sprite(EncodeSprite(pixels.data(), 6, 2, K));
    // The first four cases touch an edge without overlap: 6 columns from x = -6 end at column 0.
    // In the cases at INT32_MAX, x + 6 or y + 2 does not fit in int32, so the test for being off
    // the frame cannot rest on that sum.
    const struct {
        const char* name;
        int32_t x, y;
    } cases[] = {
        {"left", -6, 0},        {"right", 16, 0},          {"above", 0, -2},
        {"below", 0, 4},        {"far left", INT32_MIN, 0}, {"far right", INT32_MAX, 0},
        {"far above", 0, INT32_MIN}, {"far below", 0, INT32_MAX},
    };
    ProbeDisplay display(16, 4);
    for (const auto& off : cases) {
        // A new frame restarts the span count, so the 4 expected below are this frame's
        // placeholders, one for each row.
        display.BeginFrame();
        display.DrawSprite(off.x, off.y, sprite.get(), 1);
        EXPECT_EQ(SpansTaken(*display.pool), 4) << off.name;
        for (int32_t row = 0; row < 4; ++row) {
            const std::vector<ListedSpan> list = RowList(display, row);
            ASSERT_EQ(list.size(), 1u) << off.name;
            EXPECT_EQ(list[0].source, display.Placeholder()) << off.name;
        }
    }
}

}  // namespace
