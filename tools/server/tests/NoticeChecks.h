// What the raw-client tests of the server compare notices with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/server/tests/TestClient.h"

namespace servertest {

// Bytes of a text written at an offset of a body.
inline std::vector<BYTE> Put(std::vector<BYTE> b, size_t nOffset, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) b.at(nOffset + i) = static_cast<BYTE>(text[i]);
    return b;
}

struct CExpectNotice {
    DWORD dwCode;
    std::vector<BYTE> body;
};

// The notices a client got, code and body, against those it should have got.
inline ::testing::AssertionResult SameNotices(const std::vector<CTestNotice>& got,
                                              const std::vector<CExpectNotice>& want) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure()
               << got.size() << " notices, not " << want.size()
               << (got.empty() ? "" : ", the first " + std::to_string(got[0].dwCode));
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].dwCode != want[i].dwCode || got[i].body != want[i].body)
            return ::testing::AssertionFailure() << "notice " << i << ": " << got[i].dwCode << " ("
                                                 << got[i].body.size() << " bytes), not " << want[i].dwCode;
    return ::testing::AssertionSuccess();
}

}  // namespace servertest
