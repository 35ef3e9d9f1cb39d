// MakeDevices, the part that both programs' CreateDevices share: which display
// it keeps, what it reports, and that it gives back a display it refuses.

#include "app/devices.h"

#include <gtest/gtest.h>

#include <string>

#include "display/memory/memory_display.h"
#include "base/out_of_memory.h"

namespace {

int displaysAlive = 0;
// Read by MakeCounted when it runs, so a test sets it before calling MakeDevices.
const char* nextSetupFailure = "";

class CountedDisplay : public MemoryDisplay {
public:
    CountedDisplay() : MemoryDisplay(32, 16) { ++displaysAlive; }
    // Runs on deletion through a base pointer too, so the counter also sees displays that
    // MakeDevices deletes.
    ~CountedDisplay() override { --displaysAlive; }
};

class CountedInput : public InputDevice {
public:
    int32_t Query(int32_t) override { return 0; }
};

// Returns a live display even along with a failure text, which leaves it to MakeDevices to delete
// the refused one.
SpanDisplay* MakeCounted(std::string* setupFailure) {
    CountedDisplay* made = new CountedDisplay;
    *setupFailure = nextSetupFailure;
    return made;
}
// Has no return statement, so it relies on StopOutOfMemory not coming back. 640 * 480 is the
// 307200 in the death test's message.
SpanDisplay* MakeNone(std::string*) { StopOutOfMemory(nullptr, 640 * 480); }
InputDevice* MakeInput() { return new CountedInput; }

class MakeDevicesTest : public ::testing::Test {
protected:
    void SetUp() override { displaysAlive = 0; }
    // display and input live outside the fixture and outlast a test. Deleting and clearing them
    // keeps one test's devices out of the next; deleting null does nothing.
    void TearDown() override {
        delete display;
        display = nullptr;
        delete input;
        input = nullptr;
    }
};

TEST_F(MakeDevicesTest, KeepsADisplayWhoseSetupWentWell) {
    nextSetupFailure = "";
    MakeDevices(MakeCounted, MakeInput);
    // An assertion, not an expectation: the next line dereferences display.
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->width, 32);
    EXPECT_EQ(displaysAlive, 1);
    EXPECT_STREQ(displayFailure, "");
    EXPECT_NE(dynamic_cast<CountedInput*>(input), nullptr);
}

TEST_F(MakeDevicesTest, RefusedDisplaysAreGoneAndSayWhy) {
    struct Case {
        const char* name;
        DisplayMaker make;
        const char* setupFailure;
        const char* reported;
    };
    const Case cases[] = {
        {"setup failed", MakeCounted, "no video mode 640 x 480", "no video mode 640 x 480"},
        {"setup failed, second reason", MakeCounted, "cannot set the palette", "cannot set the palette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextSetupFailure = c.setupFailure;
        MakeDevices(c.make, MakeInput);
        EXPECT_EQ(display, nullptr);
        // Shows that the refused display was destroyed, not merely that the pointer was cleared.
        EXPECT_EQ(displaysAlive, 0);
        EXPECT_STREQ(displayFailure, c.reported);
        // The input device is made all the same; the shell reports the display.
        EXPECT_NE(input, nullptr);
        // Each round makes a new input device. Clearing the pointer keeps the check above from
        // passing on the last round's device.
        delete input;
        input = nullptr;
    }
}

TEST(MakeDevicesDeathTest, RunningOutOfMemoryEndsTheProgramNamingTheDisplay) {
    // The statement runs in a child process, so neither the exit nor the name set by
    // ReportOutOfMemoryAs reaches the other tests. The text is matched against the child's stderr.
    EXPECT_EXIT(
        {
            ReportOutOfMemoryAs("demo-test");
            MakeDevices(MakeNone, MakeInput);
        },
        ::testing::ExitedWithCode(1),
        "demo-test: out of memory while opening the display: no block of 307200 bytes");
}

}  // namespace
