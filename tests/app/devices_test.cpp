// MakeDevices, the part that both programs' CreateDevices share: which display
// it keeps, what it reports, and that it gives back a display it refuses.

#include "app/devices.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "display/memory/memory_display.h"

namespace {

int displaysAlive = 0;
const char* nextSetupFailure = "";

class CountedDisplay : public MemoryDisplay {
public:
    CountedDisplay() : MemoryDisplay(32, 16) { ++displaysAlive; }
    ~CountedDisplay() override { --displaysAlive; }
};

class CountedInput : public InputDevice {
public:
    int32_t Query(int32_t) override { return 0; }
};

SpanDisplay* MakeCounted(std::string* setupFailure) {
    CountedDisplay* made = new CountedDisplay;
    *setupFailure = nextSetupFailure;
    return made;
}
SpanDisplay* MakeNone(std::string*) { throw std::bad_alloc(); }
InputDevice* MakeInput() { return new CountedInput; }
InputDevice* MakeNoInput() { throw std::bad_alloc(); }

class MakeDevicesTest : public ::testing::Test {
protected:
    void SetUp() override { displaysAlive = 0; }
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
        {"out of memory", MakeNone, "", "out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextSetupFailure = c.setupFailure;
        MakeDevices(c.make, MakeInput);
        EXPECT_EQ(display, nullptr);
        EXPECT_EQ(displaysAlive, 0);
        EXPECT_STREQ(displayFailure, c.reported);
        // The input device is made all the same; the shell reports the display.
        EXPECT_NE(input, nullptr);
        delete input;
        input = nullptr;
    }
}

TEST_F(MakeDevicesTest, AnInputDeviceOutOfMemoryLeavesInputNullAndTheDisplayKept) {
    nextSetupFailure = "";
    MakeDevices(MakeCounted, MakeNoInput);
    EXPECT_EQ(input, nullptr);
    EXPECT_NE(display, nullptr);
    EXPECT_STREQ(displayFailure, "");
}

}  // namespace
