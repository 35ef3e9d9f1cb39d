// The span lists that the draws build, against the same lists built by the
// plainest insertion there is: every run located by a walk from the row's
// head, pieces spliced into a vector. The display finds spans through its
// row cursors and buckets and takes short ways for the common cases; none of
// that may change a single span of any list, the number of spans an insertion
// takes, or a pixel of the resolved frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/rle_sprite.h"
#include "span_test_support.h"

namespace {

using Random = std::mt19937;

// Both ends are inclusive and low must not exceed high. The standard leaves the distribution's
// algorithm to the library, so a seed rebuilds the same scene only with the same standard library.
int32_t Uniform(Random& random, int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
}

struct ModelSpan {
    int32_t start;
    int32_t end;
    int32_t priority;
    const uint8_t* source;
};

// An empty span shows no pixel, so its source may differ; its position and priority must still
// match.
bool operator==(const ModelSpan& a, const ListedSpan& b) {
    return a.start == b.start && a.end == b.end && a.priority == b.priority &&
           (a.end == a.start || a.source == b.source);
}

// The reference lists: one vector per row, in list order, empty spans kept.
struct ListModel {
    int32_t width = 0;
    // Each row's spans tile 0 to width without gaps, and the last one ends at width. The walks in
    // ModelInsert have no bounds check and rely on that to stop.
    std::vector<std::vector<ModelSpan>> rows;
    // Counts spans as the display's pool hands them out. It only grows within a frame: spans that
    // an insertion covers and drops from the list are not subtracted.
    int64_t taken = 0;
};

// Starts a frame with one placeholder span of priority 0 per row, which already counts as one span
// taken per row.
void ModelBegin(ListModel& model, int32_t width, int32_t height, const uint8_t* placeholder) {
    model.width = width;
    model.rows.assign(static_cast<size_t>(height), {{0, width, 0, placeholder}});
    model.taken = height;
}

// The insertion as first written: locate from the head, then piece by piece.
void ModelInsert(ListModel& model, int32_t row, int32_t x0, int32_t x1, const uint8_t* source,
                 int8_t priority) {
    // Needs 0 <= x0 < x1 <= width, which the callers ensure by clipping; with x0 at width the
    // search for the first span would run off the list.
    std::vector<ModelSpan>& list = model.rows[static_cast<size_t>(row)];
    size_t p = 0;
    while (list[p].end <= x0) ++p;
    // Each pass places one visible piece of the run. Example: the row is [0,3) priority 0, [3,6)
    // priority 5, [6,10) priority 0, and [2,8) comes in at priority 3. The first pass puts in
    // [2,3) and stops at the higher span; the second steps over that span and puts in [6,8) from
    // source + 4. Two spans are taken, one for the left rest [0,2) and one for splitting [6,10).
    for (;;) {
        if (list[p].priority > priority) {
            while (list[p].end < x1 && list[p].priority > priority) ++p;
            // The walk stopped at a higher span that reaches x1 or beyond, so nothing more of the
            // run can show.
            if (list[p].priority > priority) return;
        }
        // q ends on the span that holds x1 or on the first higher span. Equal priority counts as
        // covered, so the later draw wins.
        size_t q = p;
        while (list[q].end < x1 && list[q].priority <= priority) ++q;
        const int32_t a = std::max(list[p].start, x0);
        // A higher span at q cuts the piece off at its start. Otherwise the walk stopped because
        // the span reaches x1, and b is x1.
        const int32_t b = list[q].priority > priority ? list[q].start : std::min(list[q].end, x1);
        ModelSpan after = list[q];
        // Inside a single span, the new piece and the rest behind it need two spans where there
        // was one. When q lies further on, the piece can reuse p's span and the rest can reuse
        // q's.
        if (q == p) ++model.taken;
        std::vector<ModelSpan> replacement;
        if (list[p].start < a) {
            ModelSpan left = list[p];
            left.end = a;
            replacement.push_back(left);
            ++model.taken;
        }
        // The piece may itself be empty, when p is an empty span left between two higher ones; it
        // is kept like any other.
        replacement.push_back({a, b, priority, source + (a - x0)});
        // The source moves along with the start, so the pixels still shown stay the same. If b is
        // the span's end, an empty span remains and stays in the list; if q is a higher span,
        // nothing changes.
        after.source += b - after.start;
        after.start = b;
        replacement.push_back(after);
        list.erase(list.begin() + static_cast<ptrdiff_t>(p),
                   list.begin() + static_cast<ptrdiff_t>(q) + 1);
        list.insert(list.begin() + static_cast<ptrdiff_t>(p), replacement.begin(),
                    replacement.end());
        // Moves p to the span behind the new piece. When b is short of x1, that is the higher span
        // which the next pass has to step over.
        p += replacement.size() - 1;
        if (b >= x1) return;
    }
}

void ModelImage(ListModel& model, int32_t x, int32_t y, const uint8_t* pixels, int32_t w, int32_t h,
                int8_t priority) {
    const int32_t height = static_cast<int32_t>(model.rows.size());
    const int32_t x0 = std::max(x, 0), x1 = std::min(x + w, model.width);
    const int32_t y0 = std::max(y, 0), y1 = std::min(y + h, height);
    // A draw wholly outside the frame must leave the lists and the count alone.
    if (x1 <= x0 || y1 <= y0) return;
    for (int32_t row = y0; row < y1; ++row)
        ModelInsert(model, row, x0, x1, pixels + (row - y) * w + (x0 - x), priority);
}

// The sprite's runs read as the format says, each visible part one insertion.
void ModelSprite(ListModel& model, int32_t x, int32_t y, const RleSprite& sprite, int8_t priority) {
    const int32_t height = static_cast<int32_t>(model.rows.size());
    const int32_t x1 = std::min(x + sprite.width, model.width);
    const int32_t y0 = std::max(y, 0), y1 = std::min(y + sprite.height, height);
    if (x1 <= std::max(x, 0) || y1 <= y0) return;
    for (int32_t row = y0; row < y1; ++row) {
        // Rows above the frame are skipped through the row table, but clipping on the left still
        // reads each run from the row's start, because the cursor is the sum of the runs before
        // it.
        const uint8_t* next = sprite.rows[row - y];
        int32_t cursor = x;
        do {
            const SpriteRun run = ReadSpriteRun(next);
            cursor += run.skip + run.count;
            if (run.count > 0) {
                // The cursor already stands behind the run. With x = -2, skip 1 and count 4 it is
                // 3, so the run covers -1 to 3; left becomes 0 and the literals start one pixel
                // in.
                const int32_t left = std::max(cursor - run.count, 0);
                const int32_t right = std::min(cursor, model.width);
                if (left < right)
                    ModelInsert(model, row, left, right,
                                run.literals + (left - (cursor - run.count)), priority);
            }
            next = run.next;
        } while (cursor < x1);
    }
}

// Sources are not printed, so two lines that look alike mean that only a source differs.
std::string Describe(const std::vector<ModelSpan>& expected, const std::vector<ListedSpan>& got) {
    std::ostringstream text;
    text << "expected";
    for (const ModelSpan& span : expected)
        text << " [" << span.start << "," << span.end << ")" << span.priority;
    text << "\n     got";
    for (const ListedSpan& span : got)
        text << " [" << span.start << "," << span.end << ")" << span.priority;
    return text.str();
}

testing::AssertionResult SameLists(const ListModel& model, const SpanDisplay& display) {
    for (size_t row = 0; row < model.rows.size(); ++row) {
        const std::vector<ListedSpan> got = RowList(display, static_cast<int32_t>(row));
        const std::vector<ModelSpan>& expected = model.rows[row];
        // The sizes are compared first because this form of std::equal would read past the end of
        // a shorter list.
        if (got.size() != expected.size() ||
            !std::equal(expected.begin(), expected.end(), got.begin()))
            return testing::AssertionFailure() << "row " << row << ": " << Describe(expected, got);
    }
    return testing::AssertionSuccess();
}

struct Scene {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t drawsPerFrame;
    int32_t largestSprite;
    bool leftToRight;  // the demo's order: rows of sprites drawn column after column
};

// Spans point into these buffers and sprites, so one Owned lives through all frames of a trial.
// Growing the outer vector moves the inner ones without moving their bytes, so pointers handed out
// earlier stay valid.
struct Owned {
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<RleSprite*> sprites;
    ~Owned() {
        for (RleSprite* sprite : sprites) ReleaseSprite(sprite);
    }
};

RleSprite* RandomSprite(Random& random, Owned& owned, int32_t largest) {
    const int32_t w = Uniform(random, 1, largest);
    const int32_t h = Uniform(random, 1, std::min(largest, 24));
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    // The share of opaque pixels varies per sprite, from scattered short runs to long ones with
    // few gaps. Opaque values start at 1 because 0 is the transparent one.
    const int32_t opaquePercent = Uniform(random, 10, 95);
    for (uint8_t& pixel : pixels)
        pixel = Uniform(random, 0, 99) < opaquePercent
                    ? static_cast<uint8_t>(Uniform(random, 1, 255))
                    : 0;
    RleSprite* sprite = Uniform(random, 0, 1) ? EncodeSprite(pixels.data(), w, h, 0)
                                              : EncodeSpriteMirrored(pixels.data(), w, h, 0);
    owned.sprites.push_back(sprite);
    return sprite;
}

const uint8_t* RandomBytes(Random& random, Owned& owned, size_t count) {
    owned.buffers.emplace_back(count);
    for (uint8_t& byte : owned.buffers.back()) byte = static_cast<uint8_t>(Uniform(random, 0, 255));
    return owned.buffers.back().data();
}

// Every draw goes to the display and to the model with the same arguments, and counts and lists
// are compared after each one, so a failure points to the draw that caused it.
TEST(SpanListsDifferential, FastInsertionsBuildTheListsOfAWalkFromTheHead) {
    const Scene scenes[] = {
        // Many sprites at random places and priorities: long rows, buckets.
        {"crowded", 640, 12, 400, 60, false},
        {"crowded narrow", 96, 20, 200, 40, false},
        // Whole rows first, then sprites column by column: cursors, InsertInOneSpan.
        {"demo order", 640, 40, 60, 52, true},
        {"tiny", 7, 5, 30, 9, false},
    };
    // The seed runs on across scenes, 4711 to 4734 for the 24 trials, so the seed in a failure
    // message identifies the trial.
    uint32_t seed = 4711;
    for (const Scene& scene : scenes) {
        for (int32_t trial = 0; trial < 6; ++trial, ++seed) {
            Random random(seed);
            ProbeDisplay display(scene.width, scene.height);
            ListModel model;
            Owned owned;
            // Further frames on the same display check that BeginFrame leaves nothing behind from
            // the frame before.
            for (int32_t frame = 0; frame < 3; ++frame) {
                display.BeginFrame();
                ModelBegin(model, scene.width, scene.height, display.Placeholder());
                std::string log;
                if (scene.leftToRight) {
                    // The map: one whole row each, reaching past both edges.
                    for (int32_t row = 0; row < scene.height; ++row) {
                        const int32_t w = scene.width + 8;
                        const uint8_t* line = RandomBytes(random, owned, static_cast<size_t>(w));
                        // The line is 8 wider than the frame and starts at most 8 to the left, so
                        // it covers the whole row at any x.
                        const int32_t x = -Uniform(random, 0, 8);
                        display.DrawImage(x, row, line, static_cast<int16_t>(w), 1, 0);
                        ModelImage(model, x, row, line, w, 1, 0);
                    }
                    // This compares the total, including what BeginFrame took. For 40 rows it is
                    // 80: one placeholder span each, and one more for the empty rest behind each
                    // map line.
                    ASSERT_EQ(SpansTaken(*display.pool), model.taken)
                        << scene.name << ", seed " << seed;
                    ASSERT_TRUE(SameLists(model, display)) << scene.name << ", seed " << seed;
                }
                for (int32_t i = 0; i < scene.drawsPerFrame; ++i) {
                    // Negative priorities lie below the placeholder's 0, so such draws must change
                    // nothing.
                    const int8_t priority = static_cast<int8_t>(
                        scene.leftToRight ? 47 + i % 7 : Uniform(random, -2, 127));
                    const int64_t before = SpansTaken(*display.pool);
                    const int64_t modelBefore = model.taken;
                    const int32_t kind = Uniform(random, 0, 9);
                    std::ostringstream what;
                    if (kind < 7 || scene.leftToRight) {
                        RleSprite* sprite = RandomSprite(random, owned, scene.largestSprite);
                        // Seven columns, each shifted by up to 8 either way: column 3 of a 640
                        // wide frame starts between 266 and 282.
                        const int32_t x =
                            scene.leftToRight
                                ? (i % 7) * scene.width / 7 - 8 + Uniform(random, 0, 16)
                                : Uniform(random, -sprite->width, scene.width);
                        // The extremes place the sprite just outside the frame, where it must take
                        // no span.
                        const int32_t y = Uniform(random, -sprite->height, scene.height);
                        what << "DrawSprite " << sprite->width << "x" << sprite->height << " at "
                             << x << "," << y << " priority " << int{priority};
                        display.DrawSprite(x, y, sprite, priority);
                        ModelSprite(model, x, y, *sprite, priority);
                    } else if (kind < 9) {
                        const int32_t w = Uniform(random, 1, scene.width + 20);
                        const int32_t h = Uniform(random, 1, 4);
                        const int32_t x = Uniform(random, -w, scene.width);
                        const int32_t y = Uniform(random, -h, scene.height);
                        const uint8_t* pixels =
                            RandomBytes(random, owned, static_cast<size_t>(w) * h);
                        what << "DrawImage " << w << "x" << h << " at " << x << "," << y
                             << " priority " << int{priority};
                        display.DrawImage(x, y, pixels, static_cast<int16_t>(w),
                                          static_cast<int16_t>(h), priority);
                        ModelImage(model, x, y, pixels, w, h, priority);
                    } else {
                        const int32_t row = Uniform(random, 0, scene.height - 1);
                        // InsertSpan gets a range already inside the row and at least one pixel
                        // long, as ModelInsert requires.
                        const int32_t x0 = Uniform(random, 0, scene.width - 1);
                        const int32_t x1 = Uniform(random, x0 + 1, scene.width);
                        const uint8_t* pixels =
                            RandomBytes(random, owned, static_cast<size_t>(x1 - x0));
                        what << "InsertSpan row " << row << " [" << x0 << "," << x1 << ") priority "
                             << int{priority};
                        display.InsertSpan(row, x0, x1, pixels, priority);
                        ModelInsert(model, row, x0, x1, pixels, priority);
                    }
                    // Logged before the checks, so the last line of a failure's log is the draw
                    // that failed.
                    log += "  " + what.str() + "\n";
                    ASSERT_EQ(SpansTaken(*display.pool) - before, model.taken - modelBefore)
                        << scene.name << ", seed " << seed << ", frame " << frame
                        << ": spans taken by\n"
                        << log;
                    ASSERT_TRUE(SameLists(model, display))
                        << scene.name << ", seed " << seed << ", frame " << frame << " after\n"
                        << log;
                }

                // The frame resolves to the pixels the lists name.
                display.Present();
                for (int32_t row = 0; row < scene.height; ++row) {
                    // The model's spans tile the row, so this visits each pixel once; empty spans
                    // contribute none.
                    for (const ModelSpan& span : model.rows[static_cast<size_t>(row)]) {
                        for (int32_t x = span.start; x < span.end; ++x) {
                            ASSERT_EQ(display.frame[row * scene.width + x],
                                      span.source[x - span.start])
                                << scene.name << ", seed " << seed << ", frame " << frame
                                << ": pixel " << x << ", " << row;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
