/*
 * Tests the message box through a hook that takes the place of a dialog, and the answers given
 * when no hook is set.
 */
#include "platform/base/MessageBox.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(MessageBox, HookRecordsAndAnswers) {
    std::vector<std::string> seen;
    SetMessageBoxHook([&](const char* text, const char* caption, UINT type) {
        seen.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
        return IDNO;
    });
    EXPECT_EQ(PlatMessageBox("确定退出吗?", "提示", MB_YESNO), IDNO);
    // Null texts must reach the hook as empty strings, since it builds std::string objects from
    // them.
    EXPECT_EQ(PlatMessageBox(nullptr, nullptr, MB_OK), IDNO);
    // The hook refers to the local vector, so it is removed before that goes away.
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::string("提示|确定退出吗?|") + std::to_string(MB_YESNO));
    EXPECT_EQ(seen[1], "||0");
}

TEST(MessageBox, WithoutHookAnswersTheDefaultButton) {
    SetMessageBoxHook(nullptr);
    struct Case {
        UINT type;
        int want;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const Case& c : cases) EXPECT_EQ(PlatMessageBox("t", "c", c.type), c.want) << c.type;
}

}  // namespace
