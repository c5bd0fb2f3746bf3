// This game's buttons, the claim animation and the wrapped claim steps on the
// headless table host: the buttons as the view makes them, the animation
// played once, the take and gang senders with their animation, another
// seat's peng with a wild tile, the chi button with the sixth action, and the
// hu button during auto-play. The steps of the gang parts are recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/FormPanel.h"
#include "engine/core/ObjectFlags.h"
#include "engine/graphics/PictureObject.h"
#include "game/tests/MyMainGameTable.h"
#include "mjclient/MJRowSprites.h"

namespace {

using mytable::Answer;
using mytable::kOwnChair;
using mytable::kWild;
using mytable::kWild2;

// These ids choose the frames in PlayClaimAnimation: the first plays the peng picture, the second
// the gang picture, and both hide it at the end. Another id, such as the 12345 used below, leaves
// the picture standing.
constexpr DWORD kPengAnim = 80001171;
constexpr DWORD kGangAnim = 80001172;

// The generic view's last claim button, made before this game's.
constexpr const char* kLastGenericButton = "btn_Chi_big";

// The table view under test, with two kinds of override. The button, show and post overrides write
// down the call and pass it on, so the real behaviour still runs. The gang steps are replaced
// outright, so they send nothing and answer with what the test has set. The using lines make
// members of the game classes reachable from the tests.
class CButtonsView : public mytable::CTableView {
public:
    using CMJMainGame::m_bChiChoiceReset;
    using CMJMainGame::m_bClaimWaiting;
    using CMJMainGame::m_pBtnChi;
    using CMJMainGame::m_pBtnPeng;
    using CMyMainGame::m_pBtnNoWildGang;
    using CMyMainGame::m_pBtnSuo;
    using CMyMainGame::m_pBtnVoice;
    using CMyMainGame::m_pBtnWildGang;
    using CMyMainGame::PlayClaimAnimation;

    // The arguments of one CreateButton call, kept in call order so that a test can check which
    // button was made after which.
    struct Made {
        std::string image;
        DWORD dwTarget, dwNotice;
        std::string tip;
        DWORD dwBodyFlags;
    };

    Button* CreateButton(const char* pszImage, const MsgRecord* pClick, const char* pszTip, int nTag,
                         DWORD dwStyle, DWORD dwBodyFlags) override {
        // A missing click record is logged as target 0 and notice 0, and a missing tip as an empty
        // text, because a std::string must not be built from a null pointer.
        made.push_back(Made{pszImage, pClick != nullptr ? pClick->target : 0,
                            pClick != nullptr ? pClick->message : 0, pszTip != nullptr ? pszTip : "",
                            dwBodyFlags});
        return CTableView::CreateButton(pszImage, pClick, pszTip, nTag, dwStyle, dwBodyFlags);
    }
    void ShowActionButton(int nAction, BOOL bEnable) override {
        // The flag is brought to 0 or 1 because a BOOL may hold another nonzero value, and the
        // tests compare whole lists of pairs.
        shown.emplace_back(nAction, bEnable != 0 ? 1 : 0);
        CTableView::ShowActionButton(nAction, bEnable);
    }
    DWORD PostTableMessage(DWORD dwKind, DWORD nLength, const BYTE* pData, BOOL bWantReply) override {
        // Posts and requests go into separate logs, so neither log alone tells which came first.
        // Noting how many requests the link had already sent at the moment of each post gives that
        // order; before the link is set the count is 0.
        requestsBeforePost.push_back(pLink != nullptr ? pLink->sent.size() : 0);
        return CTableView::PostTableMessage(dwKind, nLength, pData, bWantReply);
    }
    // The real voice box (the shared view only counts).
    void ToggleVoiceBox() override { CMyMainGame::ToggleVoiceBox(); }
    // The gang parts' steps, recorded.
    void UpdateGangButton() override { ++nGangButtonUpdates; }
    // Stands in for the kind-4 request: the tile is logged and the test's answer returned, where 0
    // means refused. The base step is not called, so no link answer has to be scripted for it.
    DWORD SendGangKind4(int nTile) override {
        kind4.push_back(nTile);
        return dwKind4Answer;
    }
    DWORD RequestAddedGang(int nTile) override {
        added.push_back(nTile);
        return dwAddedAnswer;
    }
    // The answer is fixed at 0, so a concealed gang routed here never counts as done and shows no
    // animation.
    DWORD RequestGangKind2(int nTile, BYTE* /*pCopy64*/, BYTE* /*pReply32*/) override {
        kind2.push_back(nTile);
        return 0;
    }

    bool AnimationShown() { return m_pClaimAnimation != nullptr && m_pClaimAnimation->IsVisible() != 0; }
    // Needs an existing animation object, unlike AnimationShown, which checks for null. The result
    // is only compared by address with Picture(), so equal means the same loaded picture and not
    // merely the same look.
    const void* AnimationPicture() {
        ImageInfo info;
        m_pClaimAnimation->GetImageInfo(&info);
        return info.pPicture;
    }
    const void* Picture(const char* pszName) {
        ImageInfo info;
        GetImageInfo(&info, pszName, 0);
        return info.pPicture;
    }

    std::vector<Made> made;
    // Action number and 0 or 1 for each ShowActionButton call, in call order. Tests clear it after
    // their setup so that only the step under test remains in it.
    std::vector<std::pair<int, int>> shown;
    // One entry for each table message posted, matching the order of the posts.
    std::vector<size_t> requestsBeforePost;
    int nGangButtonUpdates = 0;
    // The tiles handed to the three replaced gang steps. An empty list proves that the step was
    // not taken.
    std::vector<int> kind4, kind2, added;
    DWORD dwKind4Answer = 0;
    DWORD dwAddedAnswer = 0;
    // Not owned: it points at the link that the Table holds, and is set by the Table's
    // constructor.
    mjtest::CScriptedGameClient* pLink = nullptr;
};

// The shared table with the recording view, which also sees the link.
struct Table : mytable::TableOf<CButtonsView> {
    // The base has already built the view and the link at this point, so the link can be handed
    // over. Posts made before this line are logged with a count of 0.
    Table() { view->pLink = link.get(); }
    // Another seat's standing backs from place nFirst: hidden tiles, face down.
    void Backs(int p, int nFirst, int nCount) {
        // Covers places nFirst to nFirst + nCount - 1, so Backs(0, 1, 5) fills places 1 to 5 of
        // position 0.
        for (int i = nFirst; i < nFirst + nCount; ++i) Stand(p, i, 200)->m_bFaceUp = 0;
    }
    int Laid(int p, int nMeld) const {
        int n = 0;
        // Empty places in the hand are null and must be skipped before the meld is read. The
        // conditional binds more loosely than the && and the comparison, so the whole test decides
        // between 1 and 0.
        for (const CMJTileSprite* s : view->m_apHand[p]) n += s != nullptr && s->m_nMeld == nMeld ? 1 : 0;
        return n;
    }
};

// Builds a notice body: word k is written as 32 bits at byte 4 * k, and the rest stays zero. For
// example, Body({0, 0, 0, 3}, 16) puts 3 at byte 12, and -1 becomes 0xFFFFFFFF. The caller must
// keep 4 * words.size() within nBytes, since the loop does not check it.
std::vector<BYTE> Body(const std::vector<int>& words, size_t nBytes) {
    std::vector<BYTE> b(nBytes, 0);
    for (size_t k = 0; k < words.size(); ++k) MJ_WriteU32(b.data() + 4 * k, static_cast<DWORD>(words[k]));
    return b;
}

// ---------------------------------------------------------------- buttons

TEST(ClaimButtons, MadeAfterTheGenericOnesWithTheirNoticesTipsAndFlags) {
    Table t;
    const auto& made = t.view->made;
    size_t i = 0;
    while (i < made.size() && made[i].image != kLastGenericButton) ++i;
    // The scan stops on the last generic button, and the loop below reads the five entries after
    // it. The assertion keeps those reads in range, also when the name was not found and i equals
    // the size.
    ASSERT_LT(i + 5, made.size());
    const struct {
        const char* image;
        DWORD dwNotice;
        const char* tip;
        DWORD dwBodyFlags;
    } want[] = {
        {"Btn_Suo", 80001176, "", 0},
        {"语音", 80001173, "", OF_PIXEL_HIT},
        {"杠牌", 80001174, "", 0},
        {"不杠", 80001175, "", 0},
        {"低保", 80001179, "银两太少时，领取补助金", OF_PIXEL_HIT},
    };
    for (const auto& w : want) {
        // The increment comes before the read because i still stands on the generic button in the
        // first round.
        const auto& m = made[++i];
        SCOPED_TRACE(w.dwNotice);
        EXPECT_EQ(m.image, w.image);
        // The click notice is addressed to the view itself, which is how a press gets back to the
        // game.
        EXPECT_EQ(m.dwTarget, t.view->GetId());
        EXPECT_EQ(m.dwNotice, w.dwNotice);
        EXPECT_EQ(m.tip, w.tip);
        EXPECT_EQ(m.dwBodyFlags, w.dwBodyFlags);
    }
    const struct {
        Button* pButton;
        DWORD dwNotice;
    } members[] = {
        {t.view->m_pBtnSuo, 80001176},      {t.view->m_pBtnVoice, 80001173},
        {t.view->m_pBtnWildGang, 80001174}, {t.view->m_pBtnNoWildGang, 80001175},
        {t.view->m_pBtnWelfare, 80001179},
    };
    for (const auto& m : members) {
        SCOPED_TRACE(m.dwNotice);
        ASSERT_NE(m.pButton, nullptr);
        EXPECT_EQ(m.pButton->GetClickMessage().message, m.dwNotice);
        // The wild peng goes with the claim bar; the others show by their own steps only.
        const bool bShown = m.pButton == t.view->m_pBtnSuo && t.view->m_pBtnPeng->IsVisible() != 0;
        EXPECT_EQ(m.pButton->IsVisible() != 0, bShown);
    }
    // The body flag passed to CreateButton has to arrive at the button's picture, so it is read
    // back there and not only from the recorded call.
    EXPECT_NE(t.view->m_pBtnVoice->GetPicture()->GetFlags() & OF_PIXEL_HIT, 0u);
    EXPECT_NE(t.view->m_pBtnWelfare->GetPicture()->GetFlags() & OF_PIXEL_HIT, 0u);
}

TEST(ClaimButtons, TheNoGangButtonFollowsTheGangButton) {
    Table t;
    Button* pGang = t.view->m_pBtnWildGang;
    Button* pNoGang = t.view->m_pBtnNoWildGang;
    EXPECT_EQ(pGang->GetChildFlags(pNoGang->GetId()), 0x180020u);
    // Only the gang button is shown and hidden here. The other one must follow through its child
    // link, without a call of its own.
    pGang->Show();
    EXPECT_TRUE(pNoGang->IsVisible());
    pGang->Hide();
    EXPECT_FALSE(pNoGang->IsVisible());
    // It keeps its own place: the layout sets each.
    pGang->Show();
    t.view->OnResize();
    // The gang button stands 155 to the right of the other, a distance that comes from the layout
    // and not from the child link.
    EXPECT_DOUBLE_EQ(pGang->GetX() - pNoGang->GetX(), 155.0);
}

TEST(ClaimButtons, TheVoiceButtonOpensTheBoxAboveItself) {
    Table t;
    t.view->ShowVoiceButton(TRUE);
    // The layout has to place the button now that it is visible, as the box's position is compared
    // with the button's edges below.
    t.view->OnResize();
    Button* pVoice = t.view->m_pBtnVoice;
    ASSERT_TRUE(pVoice->IsVisible());
    ASSERT_NE(t.view->m_pVoiceBox, nullptr);
    // This depends on the ToggleVoiceBox override in CButtonsView. With the counting version of
    // the shared view the box would not open.
    pVoice->Click();
    t.host.Tick(2);
    FormPanel* pBox = t.view->m_pVoiceBox;
    EXPECT_TRUE(pBox->IsVisible());
    EXPECT_DOUBLE_EQ(pBox->GetBottom(), pVoice->GetTop());
    EXPECT_LT(pBox->GetLeft(), pVoice->GetRight());
}

// ---------------------------------------------------------------- the animation

TEST(ClaimAnimation, HiddenAboveEverythingAtTheCentre) {
    Table t;
    PictureObject* pAnim = t.view->m_pClaimAnimation;
    ASSERT_NE(pAnim, nullptr);
    EXPECT_FALSE(pAnim->IsVisible());
    EXPECT_NE(pAnim->GetFlags() & OF_TOPMOST, 0u);
    EXPECT_DOUBLE_EQ(pAnim->GetZ(), 52000.0);
    EXPECT_EQ(t.view->AnimationPicture(), t.view->Picture("杠牌动画"));
    // The edges are chosen with odd sums to pin the rounding: (30 + 1031) / 2 is 530.5 and (20 +
    // 721) / 2 is 370.5, and the expected centre is the whole number below each.
    RECT rc{30, 20, 1031, 721};
    t.view->SetSceneRect(&rc);
    t.view->OnResize();
    EXPECT_DOUBLE_EQ(pAnim->GetX(), 530.0);
    EXPECT_DOUBLE_EQ(pAnim->GetY(), 370.0);
}

TEST(ClaimAnimation, PlayedOnceAndHiddenAtItsEnd) {
    const struct {
        DWORD dwNotice;
        const char* frames;
    } cases[] = {{kPengAnim, "碰牌动画"}, {kGangAnim, "杠牌动画"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwNotice);
        Table t;
        t.view->PlayClaimAnimation(c.dwNotice);
        EXPECT_TRUE(t.view->AnimationShown());
        EXPECT_EQ(t.view->AnimationPicture(), t.view->Picture(c.frames));
        // Four frames of 100 ms: the end comes after the third.
        t.host.Tick(20, 11);
        EXPECT_TRUE(t.view->AnimationShown());
        t.host.Tick(20, 11);
        EXPECT_FALSE(t.view->AnimationShown());
    }
    // A fresh table still holds the gang picture it was made with, so an unknown id shows that
    // one. After 1100 ms it is still visible, which proves that no end was set for it.
    Table t;
    t.view->PlayClaimAnimation(12345);
    EXPECT_TRUE(t.view->AnimationShown()) << "another id only shows the picture";
    EXPECT_EQ(t.view->AnimationPicture(), t.view->Picture("杠牌动画"));
    t.host.Tick(100, 11);
    EXPECT_TRUE(t.view->AnimationShown());
}

TEST(ClaimAnimation, ASecondReplacesTheFirstAndPlaysWhole) {
    Table t;
    t.view->PlayClaimAnimation(kPengAnim);
    // The first animation is 165 ms old when it is replaced. The next step takes it to 385 ms,
    // beyond its own end, while the second is only at 220 ms. An end left over from the first
    // would hide the second too early.
    t.host.Tick(15, 11);
    t.view->PlayClaimAnimation(kGangAnim);
    EXPECT_EQ(t.view->AnimationPicture(), t.view->Picture("杠牌动画"));
    // Past the first one's end: the second still plays.
    t.host.Tick(20, 11);
    EXPECT_TRUE(t.view->AnimationShown());
    t.host.Tick(20, 11);
    EXPECT_FALSE(t.view->AnimationShown());
}

// ---------------------------------------------------------------- the senders

TEST(ClaimSteps, APengTakeUpdatesTheGangButtonAndAnimatesWhenDone) {
    // The three kinds of answer to a take: done, held back for a higher claim, and an error code.
    // Only the first returns 1, lays the set and animates; only the second leaves the claim
    // waiting.
    const struct {
        const char* what;
        DWORD dwAnswer;
        DWORD dwResult;
        bool bAnimated, bWaiting;
    } cases[] = {
        {"done", RC_GAME_OK, 1, true, false},
        {"waiting for a higher claim", RC_WAIT_OTHERS, 0, false, true},
        {"refused", 229999, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        // Chair 3 (position 0) threw kind 3; the own row holds two more and 30.
        t.StandRow(3, 1, {20, 29, 30});
        t.Thrown(0, 11);
        // Action 1 is the peng, offered to chair 3 on tile 11 with the own tiles 20 and 29. Tiles
        // nine apart are of one kind here, so 2, 11, 20 and 29 are its four copies.
        t.Offer(1, 3, 11, {20, 29});
        // The answer is queued before the call because the sender returns its result directly and
        // must find the answer already there.
        t.link->script.push_back(Answer(c.dwAnswer));
        EXPECT_EQ(t.view->SendPengTake(), c.dwResult);
        EXPECT_EQ(t.Sent(GR_PENG_TAKE).size(), 1u);
        // Expected once for each answer, so the update does not depend on whether the take
        // succeeded.
        EXPECT_EQ(t.view->nGangButtonUpdates, 1);
        EXPECT_EQ(t.view->AnimationShown(), c.bAnimated);
        if (c.bAnimated) {
            EXPECT_EQ(t.view->AnimationPicture(), t.view->Picture("碰牌动画"));
        }
        EXPECT_EQ(t.view->m_bClaimWaiting != 0, c.bWaiting);
        // A laid peng is three tiles: the claimed one and the two from the row. In the other two
        // cases nothing may have moved yet.
        EXPECT_EQ(t.Laid(3, kMeldPeng), c.bAnimated ? 3 : 0);
    }
}

TEST(ClaimSteps, TheGangSendersAnimateOnlyWhenDone) {
    enum Sender { kKind1, kKind2, kKind3 };
    const struct {
        const char* what;
        Sender sender;
        int nTile;
        DWORD dwAnswer;
        // The tiles each replaced step should receive. The discard cases leave all three empty
        // because that sender goes over the link.
        std::vector<int> kind4, kind2, added;
        DWORD dwResult;
    } cases[] = {
        {"a gang on the discard", kKind1, 11, RC_GAME_OK, {}, {}, {}, 1},
        {"a gang on the discard refused", kKind1, 11, 229999, {}, {}, {}, 0},
        {"a concealed gang of the riff kind", kKind2, 14, 1, {14}, {}, {}, 1},
        {"the riff reference tile itself", kKind2, mytable::kRiff, 1, {mytable::kRiff}, {}, {}, 1},
        {"a kind-4 gang refused", kKind2, 23, 0, {23}, {}, {}, 0},
        {"a concealed gang of another kind", kKind2, 7, 0, {}, {7}, {}, 0},
        {"a red dragon gang is no kind-4 gang",
         kKind2,
         mytable::kRedDragon,
         0,
         {},
         {mytable::kRedDragon},
         {},
         0},
        {"an added gang", kKind3, 20, 1, {}, {}, {20}, 1},
        {"an added gang refused", kKind3, 20, 0, {}, {}, {20}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        // Both replaced steps get the case's answer, and the sender decides which of them is used.
        // An ordinary concealed gang uses neither, since RequestGangKind2 answers 0.
        t.view->dwKind4Answer = c.dwAnswer;
        t.view->dwAddedAnswer = c.dwAnswer;
        DWORD dwResult = 0;
        switch (c.sender) {
            case kKind1:
                t.StandRow(3, 1, {20, 29, 2, 30});
                t.Thrown(0, c.nTile);
                t.Offer(2, 3, c.nTile, {20, 29, 2});
                // Only this sender talks to the scripted link; the other two end in overrides of
                // CButtonsView and need no queued answer.
                t.link->script.push_back(Answer(c.dwAnswer));
                dwResult = t.view->SendGangKind1();
                EXPECT_EQ(t.Sent(GR_GANG_KIND1).size(), 1u);
                break;
            case kKind2:
                // The sender picks its route by the tile: 14, 23 and the riff reference tile go to
                // the kind-4 step, while 7 and the red dragon go to the ordinary request.
                dwResult = t.view->SendGangKind2(c.nTile);
                break;
            case kKind3:
                dwResult = t.view->SendGangKind3(c.nTile);
                break;
        }
        EXPECT_EQ(dwResult, c.dwResult);
        EXPECT_EQ(t.view->kind4, c.kind4);
        EXPECT_EQ(t.view->kind2, c.kind2);
        EXPECT_EQ(t.view->added, c.added);
        EXPECT_EQ(t.view->AnimationShown(), c.dwResult != 0);
        if (c.dwResult != 0) {
            EXPECT_EQ(t.view->AnimationPicture(), t.view->Picture("杠牌动画"));
        }
    }
}

TEST(ClaimSteps, WithoutARiffReferenceTileEveryConcealedGangIsOrdinary) {
    Table t;
    // Value 36 holds the riff reference tile, and -1 means there is none.
    t.Put(36, -1);
    // The tile -1 equals the empty reference, so comparing the two alone would take the kind-4
    // route. A missing reference has to be ruled out first.
    t.view->SendGangKind2(-1);
    t.view->SendGangKind2(14);
    EXPECT_TRUE(t.view->kind4.empty());
    EXPECT_EQ(t.view->kind2, (std::vector<int>{-1, 14}));
}

// ---------------------------------------------------------------- completions at the table

// A peng by chair 3 (position 0) of chair 0's discard (position 1).
std::vector<BYTE> PengTaken(int nChair, int nClaimed, int nOwn1, int nOwn2) {
    // The chair is word 3, the claimed tile word 5 and the claimer's own tiles words 6 and 7. The
    // nine words take 36 bytes, and the rest of the 64 is zero.
    return Body({0, 0, 0, nChair, 0, nClaimed, nOwn1, nOwn2, -1}, 64);
}

TEST(OtherSeatsPeng, AWildTileAmongTheTwoUsedMultipliesTheClaimerOnce) {
    const struct {
        const char* what;
        int nClaimed, nOwn1, nOwn2;
        // The flower count before and after. A wild tile multiplies by four, with 0 treated as 1:
        // 0 becomes 4 and 2 becomes 8. Two wild tiles still give 4, not 16, and a wild claimed
        // tile does not count.
        int nBefore, nAfter;
    } cases[] = {
        {"the first own tile wild", 11, kWild, 20, 0, 4},
        {"the second own tile wild", 11, 20, kWild2, 0, 4},
        {"both wild: once", 11, kWild, kWild2, 0, 4},
        {"on a count of 2", 11, 20, kWild, 2, 8},
        {"no wild tile", 11, 20, 29, 0, 0},
        {"only the claimed tile wild", kWild, 20, 29, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        // The claimer's row is hidden, so the set has to be laid from face-down backs whose tiles
        // are named only by the notice.
        t.Backs(0, 1, 5);
        t.Thrown(1, c.nClaimed);
        // A start value other than the expected 0, so that the change of turn can be seen.
        t.view->SetTurnFrame(2);
        t.view->Board(0)->SetFlowerCount(c.nBefore);
        const std::vector<BYTE> body = PengTaken(3, c.nClaimed, c.nOwn1, c.nOwn2);
        t.view->OnPengTakenNotify(body.data(), static_cast<DWORD>(body.size()));
        EXPECT_EQ(t.view->Board(0)->GetFlowerCount(), c.nAfter);
        EXPECT_TRUE(t.view->AnimationShown());
        EXPECT_EQ(t.view->AnimationPicture(), t.view->Picture("碰牌动画"));
        // Then the generic completion: the set laid, the turn the claimer's.
        EXPECT_EQ(t.Laid(0, kMeldPeng), 3);
        EXPECT_EQ(t.view->GetTurnFrame(), 0);
    }
}

TEST(OtherSeatsPeng, TheOwnChairsCountsOnlyForALookerOn) {
    // A player's own peng is completed by SendPengTake, so the notice naming his chair must do
    // nothing more. A looker-on sends no take and sees the peng only through this notice.
    for (const BOOL bLookOn : {FALSE, TRUE}) {
        SCOPED_TRACE(bLookOn);
        Table t;
        t.host.app.PutLookOn(bLookOn);
        t.StandRow(3, 1, {20, kWild, 60, 61});
        t.Thrown(1, 11);
        const std::vector<BYTE> body = PengTaken(kOwnChair, 11, 20, kWild);
        t.view->OnPengTakenNotify(body.data(), static_cast<DWORD>(body.size()));
        EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), bLookOn ? 4 : 0);
        EXPECT_EQ(t.view->AnimationShown(), bLookOn != 0);
        EXPECT_EQ(t.Laid(3, kMeldPeng), bLookOn ? 3 : 0);
    }
}

TEST(OtherSeatsPeng, ANoticeNamingNoSeatChangesNothing) {
    Table t;
    // Seats run from 0 to 3, so these lie just below, just above and far outside the range. Using
    // one as an index would reach past the boards.
    for (const int nChair : {-1, 4, 200}) {
        const std::vector<BYTE> body = PengTaken(nChair, 11, kWild, 20);
        t.view->OnPengTakenNotify(body.data(), static_cast<DWORD>(body.size()));
    }
    const std::vector<BYTE> body = PengTaken(3, 11, kWild, 20);
    // This body names a valid seat and a wild tile, so only the length of 32 can be the reason for
    // ignoring it. The next call does the same for a null body with a good length.
    t.view->OnPengTakenNotify(body.data(), 32);
    t.view->OnPengTakenNotify(nullptr, 64);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(t.view->Board(p)->GetFlowerCount(), 0);
    EXPECT_FALSE(t.view->AnimationShown());
}

TEST(OtherSeatsGang, TheGangAnimationThenTheGenericLayout) {
    const struct {
        const char* what;
        DWORD dwCode;
        int nChair;
        bool bAnimated;
    } cases[] = {
        {"another seat's gang on a discard", GN_GANG_KIND1, 3, true},
        {"another seat's added gang", GN_GANG_KIND3, 3, true},
        {"the own chair's", GN_GANG_KIND1, kOwnChair, false},
        {"no seat", GN_GANG_KIND1, 7, false},
        {"not a gang", GN_GANG_KIND1 + 1, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.view->SetTurnFrame(2);
        // The turn and the clock start at values that differ from the expected results, so an
        // ignored notice leaves 2 and 3 behind and a handled one is seen to change both.
        t.view->SetClockValue(3);
        const std::vector<BYTE> body = Body({0, 0, 0, c.nChair, 0, 11, 20, 29, 2, -1, -1, -1}, 64);
        t.view->OnGangKindNotify(c.dwCode, body.data(), static_cast<DWORD>(body.size()));
        EXPECT_EQ(t.view->AnimationShown(), c.bAnimated);
        // The generic step ran: the turn and the clock are the gang's seat's.
        EXPECT_EQ(t.view->GetTurnFrame(), c.bAnimated ? 0 : 2);
        EXPECT_EQ(t.view->GetClockValue(), c.bAnimated ? mytable::kTurnSeconds : 3);
    }
}

TEST(OtherSeatsChi, OnlyTheClaimClock) {
    Table t;
    t.view->SetClockValue(3);
    // The chair is word 3, at bytes 12 to 15, so 16 bytes is the shortest body that holds it. The
    // length of 12 used further down ends just before it.
    const std::vector<BYTE> body = Body({0, 0, 0, 3}, 16);
    t.view->OnChiNotify(body.data(), 16);
    EXPECT_EQ(t.view->GetClockValue(), mytable::kClaimSeconds);
    EXPECT_TRUE(t.view->actionVoices.empty()) << "the chi voice comes with the take";
    // Set back to 3 so that a restart caused by the two bad notices below would show.
    t.view->SetClockValue(3);
    const std::vector<BYTE> nobody = Body({0, 0, 0, 9}, 16);
    t.view->OnChiNotify(nobody.data(), 16);
    t.view->OnChiNotify(body.data(), 12);
    EXPECT_EQ(t.view->GetClockValue(), 3);
}

// ---------------------------------------------------------------- the chi and hu buttons

TEST(ChiButton, TheSixthActionHidesWithTheOthersAndReturnsAsOffered) {
    const struct {
        const char* what;
        int nPeng, nGang, nSuo;
        // The show calls expected from the second press, in order: action 5 comes back in each
        // case, and the others only if they were offered.
        std::vector<std::pair<int, int>> back;
    } cases[] = {
        {"peng and the wild peng offered", 1, 0, 1, {{5, 1}, {1, 1}, {6, 1}}},
        {"gang offered", 0, 1, 0, {{5, 1}, {2, 1}}},
        {"nothing else offered", 0, 0, 0, {{5, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        // Chair 3 (position 0) threw 2; the own seat plays next.
        t.StandRow(3, 1, {1, 3, 50, 60});
        t.Thrown(0, 2);
        t.Put(28, 1);
        // Frame 6 is the turn of the own seat at position 3. The test after this one shows that
        // another frame makes the button do nothing.
        t.view->SetTurnFrame(6);
        // The last argument tells whether the action is on offer, so a 0 leaves that button out
        // when the second press brings the others back.
        t.Offer(1, 3, 2, {}, c.nPeng);
        t.Offer(2, 3, 2, {}, c.nGang);
        t.Offer(3, 3, 2, {1, 3});
        t.Offer(6, 3, 2, {}, c.nSuo);
        t.view->ShowActionButtons(TRUE);
        t.view->ShowActionButton(3, TRUE);
        // The setup has logged show calls of its own, which would spoil the exact comparison
        // below.
        t.view->shown.clear();

        t.view->OnChiButton();
        // The first press opens the choice: the four other actions are hidden in this fixed order
        // whether or not they were offered, and one request is sent.
        EXPECT_EQ(t.view->shown, (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {5, 0}, {6, 0}}));
        EXPECT_FALSE(t.view->m_pBtnSuo->IsInputEnabled());
        EXPECT_EQ(t.Sent(GR_CHI).size(), 1u);
        EXPECT_EQ(t.view->GetClickMode(), 3);
        EXPECT_EQ(t.view->m_bChiChoiceReset, 0);
        EXPECT_EQ(t.view->actionVoices, std::vector<int>{3});
        // The row starts at place 1, so place 3 holds tile 50 and place 1 holds tile 1. Tile 1
        // makes a run with the thrown 2 and tile 3, so it stays lit.
        EXPECT_EQ(t.view->m_apHand[3][3]->m_bDisabled, 1) << "a tile that is no chi candidate is dimmed";
        EXPECT_EQ(t.view->m_apHand[3][1]->m_bDisabled, 0);

        t.view->shown.clear();
        t.view->OnChiButton();
        EXPECT_EQ(t.view->shown, c.back);
        EXPECT_EQ(t.view->m_pBtnSuo->IsInputEnabled(), c.nSuo != 0);
        // Still one: the second press only closes the choice, restoring the click mode and the
        // dimmed tiles without asking again.
        EXPECT_EQ(t.Sent(GR_CHI).size(), 1u);
        EXPECT_EQ(t.view->GetClickMode(), 0);
        EXPECT_EQ(t.view->m_bChiChoiceReset, 1);
        EXPECT_EQ(t.view->m_apHand[3][3]->m_bDisabled, 0);
    }
}

// Each case breaks one condition and keeps the other two, so each is shown to be enough by itself
// to stop the press.
TEST(ChiButton, NothingUnlessThePlayerMayChiNow) {
    const struct {
        const char* what;
        BOOL bLookOn;
        int nArrow;
        bool bChiShown;
    } cases[] = {
        {"a looker-on", TRUE, 6, true},
        {"another seat's turn", FALSE, 4, true},
        {"no chi button", FALSE, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.StandRow(3, 1, {1, 3});
        t.Thrown(0, 2);
        t.Offer(3, 3, 2, {1, 3});
        t.Put(28, 1);
        t.view->ShowActionButtons(TRUE);
        t.view->ShowActionButton(3, TRUE);
        // The conditions are broken only after the offer stands and the buttons are up, so the
        // press itself has to notice them.
        if (!c.bChiShown) t.view->m_pBtnChi->Hide();
        t.host.app.PutLookOn(c.bLookOn);
        t.view->SetTurnFrame(c.nArrow);
        t.view->shown.clear();
        t.view->OnChiButton();
        EXPECT_TRUE(t.view->shown.empty());
        EXPECT_EQ(t.Sent(GR_CHI).size(), 0u);
        // The flag stays at 1 because no choice was opened; an accepted press would have set it to
        // 0.
        EXPECT_EQ(t.view->m_bChiChoiceReset, 1);
    }
}

TEST(HuButton, PressedDuringAutoPlayEndsItFirst) {
    for (const bool bAutoPlay : {true, false}) {
        SCOPED_TRACE(bAutoPlay);
        Table t;
        if (bAutoPlay) t.view->FlipAutoPlayFlag();
        t.Offer(4, 3, 11, {});
        t.link->script.push_back(Answer(RC_GAME_OK));
        t.view->OnHuButton();
        ASSERT_EQ(t.Sent(GR_HU).size(), 1u);
        if (bAutoPlay) {
            // An assertion and not an expectation, because the next line reads the first entry.
            ASSERT_EQ(t.view->posted.size(), 1u);
            EXPECT_EQ(t.view->posted[0].dwKind, MJ_TABLE_AUTO_PLAY_OFF);
            // The entry counts requests of all kinds sent before the post. A 1 here would mean
            // that the hu request had gone out while auto-play was still on.
            EXPECT_EQ(t.view->requestsBeforePost, std::vector<size_t>{0}) << "before the hu request";
        } else {
            EXPECT_TRUE(t.view->posted.empty());
        }
    }
}

}  // namespace
