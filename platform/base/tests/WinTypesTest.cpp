#include "platform/base/WinTypes.h"

#include <gtest/gtest.h>

namespace {

// The packing macros keep only the low bits of each part, whatever its type.
TEST(WinTypes, PackingMacros) {
    int minusOne = -1;
    LPARAM lParam = static_cast<LPARAM>(0x7FFF8001);
    struct Case {
        const char* name;
        DWORD got;
        DWORD want;
    } cases[] = {
        {"RGB", RGB(0x12, 0x34, 0x56), 0x563412u},
        {"RGB cuts each part to a byte", RGB(0x1FF, minusOne, 0x100), 0x00FFFFu},
        {"GetRValue", GetRValue(0x563412u), 0x12u},
        {"GetGValue", GetGValue(0x563412u), 0x34u},
        {"GetBValue", GetBValue(0xFF563412u), 0x56u},
        {"MAKEWORD", MAKEWORD(0x1FF, 0x02), 0x02FFu},
        {"MAKELONG", static_cast<DWORD>(MAKELONG(0x1234, 0xABCD)), 0xABCD1234u},
        {"MAKELONG of negative words", static_cast<DWORD>(MAKELONG(minusOne, minusOne)), 0xFFFFFFFFu},
        {"LOWORD", LOWORD(lParam), 0x8001u},
        {"HIWORD", HIWORD(lParam), 0x7FFFu},
        {"LOWORD of -1", LOWORD(minusOne), 0xFFFFu},
        {"LOBYTE", LOBYTE(0x1234), 0x34u},
        {"HIBYTE", HIBYTE(0x1234), 0x12u},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_LT(MAKELONG(0, 0x8000), 0);  // the high bit is the sign of the LONG
}

}  // namespace
