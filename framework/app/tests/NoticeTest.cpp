// Framework notices: heap payloads freed exactly once whether or not the
// target still exists, the routing of the application's notices, and the
// escaping of text other players chose.
#include <gtest/gtest.h>

#include <string>

#include "framework/app/HeapNotice.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PeerText.h"
#include "testsupport/FrameworkRecorders.h"

namespace {

// The count tells a free made on the sender's side from one made by the receiver. It is a global,
// so a test that reads it sets it to zero first.
int g_nFreed = 0;
void CountingFree(void* p) {
    ++g_nFreed;
    MJ_FreeByteBlock(p);
}

// Takes the block it is given, as a receiver must.
class CTakingReceiver : public GameObject {
public:
    // The text is copied before the block is freed. The free goes straight to MJ_FreeByteBlock and
    // not through CountingFree, so a delivered notice leaves g_nFreed at 0.
    DWORD OnMessage(MsgRecord* p) override {
        if (p->message == NM_CHAT_SYSTEM_TEXT) {
            text = reinterpret_cast<const char*>(p->param1);
            MJ_FreeByteBlock(reinterpret_cast<void*>(p->param1));
        }
        return 1;
    }
    std::string text;
};

TEST(HeapNotice, DeliveredTheReceiverFreesGoneTheSenderFrees) {
    mjtest::CMiniEngine engine;
    auto* pSender = engine.Add(new GameObject());
    auto* pReceiver = engine.Add(new CTakingReceiver());
    g_nFreed = 0;
    ASSERT_TRUE(MJ_PostHeapNotice(pSender, pReceiver->GetId(), NM_CHAT_SYSTEM_TEXT, MJ_HeapText("你好"), 0,
                                  CountingFree));
    EXPECT_TRUE(pReceiver->text.empty());  // not before the next step
    engine.Step();
    EXPECT_EQ(pReceiver->text, "你好");
    EXPECT_EQ(g_nFreed, 0);

    // The id is read while the receiver still exists. The post is accepted because the target is
    // there at that moment. It is gone by the next step, so the free falls to the callback and the
    // count goes from 0 to 1.
    DWORD dwGone = pReceiver->GetId();
    ASSERT_TRUE(
        MJ_PostHeapNotice(pSender, dwGone, NM_CHAT_SYSTEM_TEXT, MJ_HeapText("late"), 0, CountingFree));
    pSender->DestroyObject(pReceiver, FALSE);
    engine.Step();
    EXPECT_EQ(g_nFreed, 1);  // LeakSanitizer would report the block otherwise

    // A sender that was never added to the engine makes the post fail, and the failed post still
    // frees the block, taking the count from 1 to 2. A caller must not free the payload after a
    // FALSE.
    GameObject unregistered;
    EXPECT_FALSE(MJ_PostHeapNotice(&unregistered, 1, NM_CHAT_SYSTEM_TEXT, MJ_HeapText("x"), 0, CountingFree));
    EXPECT_EQ(g_nFreed, 2);
}

// Who gets which notice when the application acts. Later work adds its rows.
struct Route {
    const char* sender;
    void (*act)(mjtest::CTestFrameApp&, mjtest::CMiniEngine&);
    DWORD dwNotice;
    const char* receiver;  // "SubSystem", "MainGame", "AdvertBar", "UserListBar", "InputBar"
};

// The cast is unchecked, so the name must be that of a bar the test has added to this engine.
mjtest::CRecordingBar* Bar(mjtest::CMiniEngine& engine, const char* pszName) {
    return static_cast<mjtest::CRecordingBar*>(engine.om->FindObjectByName(pszName));
}

TEST(NoticeRouting, ApplicationNoticesReachTheirReceivers) {
    const Route kRoutes[] = {
        {"AddChatSystemText", [](auto& app, auto&) { app.AddChatSystemText("x"); }, NM_CHAT_SYSTEM_TEXT,
         "SubSystem"},
        {"RefreshAdvertBar", [](auto& app, auto&) { app.RefreshAdvertBar(); }, NM_ADVERT_REFRESH,
         "AdvertBar"},
        {"RefreshUserList", [](auto& app, auto&) { app.RefreshUserList(); }, NM_USER_LIST_REFRESH,
         "UserListBar"},
        {"RefreshUserListAll", [](auto& app, auto&) { app.RefreshUserListAll(); }, NM_USER_LIST_REFRESH_ALL,
         "UserListBar"},
        {"SortMatchRanking",
         [](auto& app, auto&) {
             // One ranking row is put in before the sort. The same action stands in two table rows
             // because its notice goes to two receivers and a row checks just one.
             app.RankRows().resize(1);
             app.SortMatchRanking();
         },
         NM_MATCH_RANKING, "SubSystem"},
        {"SortMatchRanking",
         [](auto& app, auto&) {
             app.RankRows().resize(1);
             app.SortMatchRanking();
         },
         NM_MATCH_RANKING, "MainGame"},
    };
    for (const Route& route : kRoutes) {
        // A fresh engine and application for each row keep a notice left by an earlier row from
        // passing a later one.
        mjtest::CMiniEngine engine;
        mjtest::CTestFrameApp app;
        app.RegisterSubSystem(engine);
        engine.Add(new mjtest::CRecordingBar("AdvertBar"));
        engine.Add(new mjtest::CRecordingBar("UserListBar"));
        route.act(app, engine);
        std::vector<mjtest::SeenNotice> seen;
        std::string receiver = route.receiver;
        if (receiver == "SubSystem")
            seen = app.Sub().notices;
        else if (receiver == "MainGame")
            seen = app.mainGame.notices;
        else
            seen = Bar(engine, route.receiver)->notices;
        // This has to stop the test, since back() on an empty vector is undefined. Only the last
        // notice is compared, so others may come before it.
        ASSERT_FALSE(seen.empty()) << route.sender << " -> " << route.receiver;
        EXPECT_EQ(seen.back().dwMessage, route.dwNotice) << route.sender;
    }
}

TEST(PeerText, RichTextEscapesKeepKnownEmoticonsAndWholeCharacters) {
    // With 12 as the one known code, "#12" stays as it is while "#13" becomes "##13".
    auto known = [](const char* code) { return std::string(code) == "12"; };
    struct {
        const char* in;
        const char* out;
    } const kRows[] = {
        {"a<b>c", "a#<b#>c"}, {"#r红", "##r红"},    {"<c=255>", "#<c=255#>"}, {"笑#12哭#13", "笑#12哭##13"},
        {"##", "####"},       {"末\xB0", "末\xB0"},  // a lone lead byte at the end passes as it is
    };
    for (const auto& row : kRows)
        EXPECT_STREQ(MJ_EscapeRichText(row.in, known).GetString(), row.out) << row.in;
    EXPECT_STREQ(MJ_EscapeRichText("#12").GetString(), "##12");  // no predicate: no emoticon
    // This escape turns '<' into its full-width form and leaves '>' alone, which is enough to keep
    // a tag from opening.
    EXPECT_STREQ(MJ_EscapeTextScript("<b>名<").GetString(), "＜b>名＜");
    EXPECT_TRUE(MJ_EscapeTextScript(nullptr).IsEmpty());
}

}  // namespace
