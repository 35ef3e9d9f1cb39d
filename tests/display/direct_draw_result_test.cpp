// DirectDraw's failures in words: the call, the code's name and its value.

#include <gtest/gtest.h>

#include <string>

#include "display/ddraw/direct_draw_result.h"
#include "platform/testing.h"

namespace {

TEST(DirectDrawResultTest, FailureNamesTheCallTheCodeAndItsValue) {
    struct Case {
        uint32_t code;
        const char* expected;
    };
    const Case cases[] = {
        {0x887601C2u, "Flip failed with DDERR_SURFACELOST (0x887601C2)"},
        {0x8876024Eu, "Flip failed with DDERR_UNSUPPORTEDMODE (0x8876024E)"},
        {0x88760078u, "Flip failed with DDERR_INVALIDMODE (0x88760078)"},
        {0x80004005u, "Flip failed with DDERR_GENERIC (0x80004005)"},
        {0x80070057u, "Flip failed with DDERR_INVALIDPARAMS (0x80070057)"},
        {0x88760001u, "Flip failed with 0x88760001"},  // no name: the value alone
    };
    TestResetPlatform();  // no reason of the system's pending
    for (const Case& c : cases) {
        EXPECT_EQ(DirectDrawFailure("Flip", static_cast<HRESULT>(c.code)), c.expected);
    }
    EXPECT_EQ(DirectDrawResultName(DD_OK), nullptr);
}

}  // namespace
