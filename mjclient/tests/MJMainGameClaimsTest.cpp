// The player's side of a turn on the headless table host with the scripted
// server link: the claim states of the own seat, the takes and their waits,
// the gang and chi choices, the clock running out, auto-play's step, the
// marker over a claimed tile, flowers and the replacement draws whose
// records travel in notices. Own chair 2 sits at position 3; chair 3 at
// position 0 (the own seat plays after it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "mjclient/GameCodes.h"
#include "mjclient/tests/RowsTestSupport.h"
#include "net/ByteBuffer.h"
#include "platform/win/Cursor.h"
#include "testsupport/GameLinkFake.h"

namespace {

using rowstest::kWildA;
using rowstest::kWildB;

constexpr int kClaimsOwnChair = 2;
// The turn and the claim last different times on purpose: a clock value of 20 or 12 tells the
// tests which of the two waits was started.
constexpr int kTurnSeconds = 20;
constexpr int kClaimSeconds = 12;
// A reply code that is neither RC_GAME_OK nor RC_WAIT_OTHERS, which the view has to take as a
// refusal.
constexpr DWORD kRefused = 229999;

// The discard of the game's view is recorded; the replacement draws are
// dispatched as the view's timed-notice handler does.
class CClaimView : public rowstest::CRowView {
public:
    using CMJMainGame::m_bChiChoiceReset;
    using CMJMainGame::m_bClaimWaiting;
    using CMJMainGame::m_bGangChoiceReset;
    using CMJMainGame::m_drawNoticeRecords;
    using CMJMainGame::m_pBtnChi;
    using CMJMainGame::m_pBtnGang;
    using CMJMainGame::m_pClaimedTileMarker;
    using CMJMainGame::m_pWildEffect;

    // Only the place is noted. The tile stays in the hand and no request is sent, so a discard
    // uses up none of the scripted replies.
    int DiscardTile(int nPlace) override {
        discards.push_back(nPlace);
        return 1;
    }
    // Timed notices other than the two replacement draws end here and do not reach the base, so no
    // other timer can change the table during a test.
    DWORD OnTimerNotice(MsgRecord* pRecord) override {
        if (pRecord->message != NM_MJ_GANG_DRAW && pRecord->message != NM_MJ_FLOWER_DRAW) return 0;
        OnReplacementDraw(pRecord);
        return 1;
    }
    DWORD OnAnimationNotice(MsgRecord* pRecord) override {
        notices.push_back(pRecord->message);
        return CMJMainGame::OnAnimationNotice(pRecord);
    }
    std::vector<int> discards;
    std::vector<DWORD> notices;
};

// The scripted link that also notes the cursor each request was sent under.
class CCursorLink : public mjtest::CScriptedGameClient {
public:
    using mjtest::CScriptedGameClient::CScriptedGameClient;
    // The cursor is noted before the scripted answer is given, that is, while the view is still
    // waiting for the server. Reading it after the call would show the restored cursor instead.
    BOOL SendRequest(const YskConnInfo& info, const YskMessage& msg, YskMessage* pReply, BOOL* pbTimedOut,
                     DWORD dwTimeoutMs, DWORD a, DWORD b, DWORD c, const char* psz, WORD w) override {
        cursors.push_back(GetCursor());
        return mjtest::CScriptedGameClient::SendRequest(info, msg, pReply, pbTimedOut, dwTimeoutMs, a, b, c,
                                                        psz, w);
    }
    std::vector<HCURSOR> cursors;
};

// Word k starts at byte 4 * k, so word 3 covers bytes 12 to 15. There is no bounds check: the body
// must hold at least 4 * (k + 1) bytes. The cast to int brings a stored 0xFFFFFFFF back as -1.
int ClaimWord(const std::vector<BYTE>& b, size_t k) {
    return static_cast<int>(MJ_ReadU32(b.data() + 4 * k));
}

// A draw reply: tile, wall place, flags.
std::vector<BYTE> DrawReply(int nTile, int nWall, int nFlags = 0) {
    // The reply has eight words, of which words 1 to 3 are filled and the rest stay 0.
    // DrawReply(7, 20, 8) puts 7 at byte 4, 20 at byte 8 and 8 at byte 12; a tile of -1 is stored
    // as 0xFFFFFFFF.
    std::vector<BYTE> b(32, 0);
    MJ_WriteU32(b.data() + 4, static_cast<DWORD>(nTile));
    MJ_WriteU32(b.data() + 8, static_cast<DWORD>(nWall));
    MJ_WriteU32(b.data() + 12, static_cast<DWORD>(nFlags));
    return b;
}

nettest::ScriptedReply Ok(std::vector<BYTE> body = {}) {
    return nettest::Answer(RC_GAME_OK, std::move(body));
}

// One table ready for a claim test: the view is built first, then its wall and pool are emptied,
// the scripted link is put in and the hand is marked as in progress. Tests then place only the
// tiles they need and queue the replies before the action that sends the requests.
struct Claims {
    Claims(int nWidth = 1024, int nHeight = 768) : host(kClaimsOwnChair, nWidth, nHeight) {
        host.LoadTablePictures();
        view = host.AddView(new CClaimView());
        // The table block is 41 words of four bytes, 164 bytes in all, and starts as zeros. The
        // words a test depends on are set through Put.
        host.app.context.table.assign(4 * 41, 0);
        Put(34, kWildA);
        Put(35, -1);
        Put(18, kTurnSeconds);
        Put(39, kClaimSeconds);
        Put(28, 1);  // chi allowed
        RECT rc{0, 0, nWidth, nHeight};
        view->SetSceneRect(&rc);
        // Building the view with no hand in progress also builds a wall out of pool sprites.
        // Emptying the wall and freeing the pool gives the tests known wall places and sprites to
        // take.
        for (CMJTileSprite*& w : view->m_apWall) w = nullptr;
        for (CMJTileSprite* s : view->m_apTilePool)
            if (s != nullptr) s->m_nPlace = TP_FREE;
        // The link goes in after the view is built, so its list of sent requests starts empty and
        // the counts in the tests cover only what the test itself causes.
        link = std::make_unique<CCursorLink>(&host.app);
        host.app.pLink = link.get();
        host.app.context.bPlaying = TRUE;
        view->ShowActionButtons(TRUE);
        // The buttons are visible but disabled, so one that is enabled later was enabled by the
        // test or by the code under test.
        view->EnableAllActionButtons(FALSE);
    }
    // Writes word k with the lowest byte first: Put(18, 20) sets byte 72 to 20 and bytes 73 to 75
    // to 0. The cast to uint32_t keeps the shifts well defined for negative values, so -1 becomes
    // four bytes of 0xFF.
    void Put(int k, int v) {
        for (int b = 0; b < 4; ++b)
            host.app.context.table[static_cast<size_t>(4 * k + b)] =
                static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * b));
    }
    // Takes a free sprite and stands it face up in the hand. Setting m_nPlace is what takes it out
    // of the pool. A place should be filled only once, since a second call overwrites the pointer
    // and leaves the first sprite marked as used.
    CMJTileSprite* Stand(int p, int nPlace, int nTile) {
        CMJTileSprite* s = view->GetFreeTileSprite();
        s->m_nPlace = TP_HAND;
        s->m_bShown = 1;
        s->m_bInHandRow = 1;
        s->m_bFaceUp = 1;
        s->m_nSeat = p;
        s->m_nIndex = nPlace;
        s->m_nTile = nTile;
        view->m_apHand[p][nPlace] = s;
        return s;
    }
    // Fills neighbouring places upwards: StandRow(3, 1, {6, 7}) puts tile 6 at place 1 and 7 at
    // place 2. Starting at 1 keeps place 0 empty for the drawn tile.
    void StandRow(int p, int nFirst, std::initializer_list<int> tiles) {
        int i = nFirst;
        for (int t : tiles) Stand(p, i++, t);
    }
    // A laid peng of the three tiles in the row's top block (places 17-15).
    void LaidPeng(int p, std::initializer_list<int> tiles) {
        // The block fills downwards: {0, 9, 18} puts tile 0 at place 17, 9 at 16 and 18 at 15.
        // Stand makes standing tiles, so m_bInHandRow is cleared again, and m_nIndex becomes the
        // place within the meld, 0 to 2, instead of the place in the row.
        int i = 0;
        for (int t : tiles) {
            CMJTileSprite* s = Stand(p, 17 - i, t);
            s->m_bInHandRow = 0;
            s->m_nMeld = kMeldPeng;
            s->m_nIndex = i;
            s->m_nCount = 0;
            ++i;
        }
    }
    CMJTileSprite* WallTile(int nIndex) {
        CMJTileSprite* s = view->GetFreeTileSprite();
        s->m_nPlace = TP_WALL;
        s->m_bShown = 1;
        view->m_apWall[nIndex] = s;
        return s;
    }
    // The discard waits in m_apThrown, one for each position, where it can still be claimed. It
    // reaches m_apRiver only when nobody takes it.
    CMJTileSprite* Thrown(int p, int nTile) {
        CMJTileSprite* s = view->GetFreeTileSprite();
        s->m_nPlace = TP_THROWN;
        s->m_bShown = 1;
        s->m_bFaceUp = 1;
        s->m_nSeat = p;
        s->m_nTile = nTile;
        view->m_apThrown[p] = s;
        return s;
    }
    // Fills offer slot k: 1 is peng, 2 gang, 3 chi, 4 hu and 5 pass. Word 0 is the chair, word 1
    // the tile, word 2 the number of candidates, words 3 to 34 the candidates, and word 35 marks
    // the offer as open. Unused candidates are -1, because 0 is a real tile.
    void Offer(int k, int nChair, int nTile, std::initializer_list<int> candidates) {
        int* r = view->m_aClaimOffers[k];
        for (int w = 0; w < MJ_CLAIM_OFFER_WORDS; ++w) r[w] = 0;
        r[0] = nChair;
        r[1] = nTile;
        for (int w = 3; w < 35; ++w) r[w] = -1;
        int i = 3;
        for (int t : candidates) r[i++] = t;
        r[2] = static_cast<int>(candidates.size());
        r[35] = 1;
    }
    std::vector<nettest::SentRequest> Sent(DWORD dwCode) const {
        std::vector<nettest::SentRequest> v;
        for (const auto& s : link->sent)
            if (s.dwCode == dwCode) v.push_back(s);
        return v;
    }
    int Count(DWORD dwCode) const { return static_cast<int>(Sent(dwCode).size()); }
    // Table messages share one request code, so they are told apart by word 2 of the body, which
    // holds their kind.
    int TableMessages(DWORD dwKind) const {
        int n = 0;
        for (const auto& s : Sent(GR_TABLE_MESSAGE))
            n += ClaimWord(s.body, 2) == static_cast<int>(dwKind) ? 1 : 0;
        return n;
    }
    // Replies are added at the end and used up in order, one for each request. A test may call
    // this several times, but the order must match the order in which the view asks.
    void Script(std::initializer_list<nettest::ScriptedReply> replies) {
        for (const auto& r : replies) link->script.push_back(r);
    }
    // The engine moved past the 200 ms of the replacement notices.
    void Later() { host.Tick(40, 11); }
    // Compares the button's picture with frame 0 of the named image and ignores which frame the
    // button shows, so its current state does not matter. A name without a picture gives false.
    bool ButtonShows(Button* pButton, const char* pszImage) {
        ImageInfo want;
        ImageInfo have;
        view->GetImageInfo(&want, pszImage, 0);
        pButton->GetPicture()->GetImageInfo(&have);
        return want.pPicture != nullptr && want.pPicture == have.pPicture;
    }

    // The link is built on host.app, so the host is declared before it: members are made in this
    // order and destroyed in reverse, which means the link goes while the host still exists.
    mjtest::CTableHost host;
    CClaimView* view = nullptr;
    std::unique_ptr<CCursorLink> link;
};

// ---------------------------------------------------------------- claim states

// Each take answered 210050 waits with its kind; when the claim window
// closes the same take goes again without another press.
TEST(ClaimStates, AWaitingTakeIsSentAgainWhenTheClockRunsOut) {
    struct Case {
        const char* name;
        DWORD dwTake;
        // The click mode that stays while the take waits. The numbers match the offer slots: 1
        // peng, 2 gang, 3 chi, 4 hu.
        int nMode;
        std::function<void(Claims&)> setUp;
        std::function<void(Claims&)> press;
    };
    // Chair 3 (position 0) threw tile 2, the 3 of the first suit.
    const std::vector<Case> cases = {
        {"peng", GR_PENG_TAKE, 1,
         [](Claims& c) {
             // Equal tiles are 9 apart within a suit, so 11 and 20 are two more copies of the
             // thrown tile 2, while 5 is another kind that must not be taken.
             c.StandRow(3, 1, {11, 20, 5});
             c.Thrown(0, 2);
             // Three requests are expected: the first asks for the claim, the second is the take
             // that has to wait, and the third is the same take sent again by the clock.
             c.Offer(1, 3, 2, {11, 20});
             c.Script({Ok(), nettest::Answer(RC_WAIT_OTHERS), Ok()});
         },
         [](Claims& c) { c.view->OnPengButton(); }},
        {"gang on the discard", GR_GANG_KIND1, 2,
         [](Claims& c) {
             c.StandRow(3, 1, {11, 20, 29, 5});
             c.Thrown(0, 2);
             c.WallTile(30);
             c.Offer(2, 3, 2, {11, 20, 29});
             c.Script({Ok(std::vector<BYTE>(48, 0)), nettest::Answer(RC_WAIT_OTHERS), Ok(DrawReply(7, 30))});
         },
         [](Claims& c) { c.view->OnGangButton(); }},
        {"added gang", GR_GANG_KIND3, 2,
         [](Claims& c) {
             // The own turn with a drawn tile at place 0. Tile 27 is the fourth copy of the laid
             // 0, 9 and 18, so it can be added to that peng. The last reply draws the replacement
             // from wall place 30, which is why a wall tile stands there.
             c.Stand(3, 0, 5);
             c.StandRow(3, 1, {27, 6});
             c.LaidPeng(3, {0, 9, 18});
             c.WallTile(30);
             c.view->SetTurnFrame(6);
             c.view->ShowActionButton(2, TRUE);
             c.Script({Ok(std::vector<BYTE>(48, 0)), nettest::Answer(RC_WAIT_OTHERS), Ok(DrawReply(7, 30))});
         },
         [](Claims& c) { c.view->OnGangButton(); }},
        {"chi", GR_CHI_TAKE, 3,
         [](Claims& c) {
             c.StandRow(3, 1, {0, 1, 5});
             c.Thrown(0, 2);
             c.Offer(3, 3, 2, {0, 1});
             c.view->SetTurnFrame(6);
             c.view->ShowActionButton(3, TRUE);
             c.Script({Ok(), nettest::Answer(RC_WAIT_OTHERS), Ok()});
         },
         [](Claims& c) {
             // Chi takes two steps: the button asks and opens the choice, then the two raised
             // tiles are sent. Tiles 0 and 1 stand at places 1 and 2 and make a run with the
             // thrown 2.
             c.view->OnChiButton();
             c.view->m_apHand[3][1]->m_bSelected = 1;
             c.view->m_apHand[3][2]->m_bSelected = 1;
             c.view->SendChiTake();
         }},
        {"hu", GR_HU, 4,
         [](Claims& c) {
             c.StandRow(3, 1, {1, 5});
             c.Offer(4, 3, 2, {});
             // Hu has no question before the take, so two replies are enough here.
             c.Script({nettest::Answer(RC_WAIT_OTHERS), Ok()});
         },
         [](Claims& c) { c.view->SendHu(); }},
    };
    for (const Case& k : cases) {
        Claims c;
        k.setUp(c);
        k.press(c);
        EXPECT_EQ(c.Count(k.dwTake), 1) << k.name;
        EXPECT_EQ(c.view->m_bClaimWaiting, 1) << k.name;
        EXPECT_EQ(c.view->GetClickMode(), k.nMode) << k.name;

        c.view->OnClockExpired();
        EXPECT_EQ(c.Count(k.dwTake), 2) << k.name;
        EXPECT_EQ(c.view->m_bClaimWaiting, 0) << k.name;
        EXPECT_EQ(c.view->GetClickMode(), 0) << k.name;
        // An empty script shows that each expected request was really sent, including the first
        // question that the counts above do not look at.
        EXPECT_TRUE(c.link->script.empty()) << k.name;
    }
}

TEST(ClaimStates, AWaitingChiThatCannotCompleteDrawsForTheOwnTurn) {
    Claims c;
    c.StandRow(3, 1, {0, 1, 5});
    CMJTileSprite* pThrown = c.Thrown(0, 2);
    c.WallTile(20);
    c.Offer(3, 3, 2, {0, 1});
    c.view->SetTurnFrame(6);
    c.view->ShowActionButton(3, TRUE);
    // The replies belong, in order, to the chi question, the first take, the repeated take and the
    // draw that follows when that repeat is refused.
    c.Script({Ok(), nettest::Answer(RC_WAIT_OTHERS), nettest::Answer(kRefused), Ok(DrawReply(7, 20, 0))});
    c.view->OnChiButton();
    c.view->m_apHand[3][1]->m_bSelected = 1;
    c.view->m_apHand[3][2]->m_bSelected = 1;
    EXPECT_EQ(c.view->SendChiTake(), 0u);
    ASSERT_EQ(c.view->m_bClaimWaiting, 1);

    // The refused repeat must not leave the player stuck in the choice: the waiting state and the
    // click mode are cleared, the discard goes to its river, and the own draw puts tile 7 at place
    // 0.
    c.view->OnClockExpired();
    EXPECT_EQ(c.Count(GR_CHI_TAKE), 2);
    EXPECT_EQ(c.Count(GR_DRAW), 1);
    EXPECT_EQ(c.view->m_bClaimWaiting, 0);
    EXPECT_EQ(c.view->GetClickMode(), 0);
    ASSERT_NE(c.view->m_apHand[3][0], nullptr);
    EXPECT_EQ(c.view->m_apHand[3][0]->m_nTile, 7);
    EXPECT_EQ(c.view->m_apRiver[0][0], pThrown) << "the unclaimed discard went to its river";
    EXPECT_FALSE(c.view->m_apHand[3][1]->m_bSelected);
}

TEST(ClaimStates, TheChiButtonOpensAndCancelsTheChoice) {
    Claims c;
    c.StandRow(3, 1, {0, 1, 5, 30});
    c.Thrown(0, 2);
    // The peng offer exists only so that it can come back. Opening the chi choice disables the
    // other buttons, and closing it has to restore just those that were on before, which is why
    // the gang button stays off.
    c.Offer(1, 3, 2, {});
    c.Offer(3, 3, 2, {0, 1});
    c.view->SetTurnFrame(6);
    for (int k : {1, 3, 5}) c.view->ShowActionButton(k, TRUE);
    // One reply is enough because only opening the choice asks the server. The second press closes
    // it locally, and the count of GR_CHI stays at 1.
    c.Script({Ok()});

    c.view->OnChiButton();
    EXPECT_EQ(c.view->GetClickMode(), 3);
    EXPECT_EQ(c.view->m_bClaimWaiting, 0);
    EXPECT_EQ(c.Count(GR_CHI), 1);
    EXPECT_TRUE(c.ButtonShows(c.view->m_pBtnChi, "btn_Xiao_big"));
    EXPECT_FALSE(c.view->IsActionButtonEnabled(1));
    EXPECT_FALSE(c.view->IsActionButtonEnabled(5));
    EXPECT_FALSE(c.view->m_apHand[3][1]->m_bDisabled);
    EXPECT_TRUE(c.view->m_apHand[3][3]->m_bDisabled) << "only the candidates stay usable";

    c.view->OnChiButton();
    EXPECT_EQ(c.view->GetClickMode(), 0);
    EXPECT_EQ(c.Count(GR_CHI), 1);
    EXPECT_TRUE(c.ButtonShows(c.view->m_pBtnChi, "btn_Chi_big"));
    EXPECT_TRUE(c.view->IsActionButtonEnabled(1)) << "the peng offer comes back";
    EXPECT_TRUE(c.view->IsActionButtonEnabled(5));
    EXPECT_FALSE(c.view->IsActionButtonEnabled(2)) << "no gang was offered";
    EXPECT_FALSE(c.view->m_apHand[3][3]->m_bDisabled);
}

TEST(ClaimStates, OneRaisedTileWithTwoCandidatesCompletesTheChi) {
    struct Case {
        // With exactly two candidates one raised tile settles the pair, whichever of the two it
        // is. With three candidates the partner is unknown, so nothing may be sent.
        int nRaisedPlace;
        int nCandidates;
        int nTakes;
    };
    // Own tiles 3 and 4 (the 4 and 5) chi the thrown 3; a third candidate
    // leaves one raised tile ambiguous.
    for (const Case k : {Case{1, 2, 1}, Case{2, 2, 1}, Case{1, 3, 0}}) {
        Claims c;
        c.StandRow(3, 1, {3, 4, 10, 30});
        c.Thrown(0, 2);
        if (k.nCandidates == 2)
            c.Offer(3, 3, 2, {3, 4});
        else
            c.Offer(3, 3, 2, {3, 4, 10});
        c.view->SetTurnFrame(6);
        c.view->m_apHand[3][k.nRaisedPlace]->m_bSelected = 1;
        c.Script({Ok()});
        EXPECT_EQ(c.view->SendChiTake(), static_cast<DWORD>(k.nTakes)) << k.nRaisedPlace;
        const auto sent = c.Sent(GR_CHI_TAKE);
        ASSERT_EQ(static_cast<int>(sent.size()), k.nTakes) << k.nRaisedPlace;
        if (k.nTakes == 0) continue;
        // Words 3 to 7 carry the own chair, the chair that threw, the thrown tile and the two own
        // tiles. The pair is sent as 3 and 4 in both cases, even when tile 4 at place 2 was the
        // one raised.
        EXPECT_EQ(ClaimWord(sent[0].body, 3), kClaimsOwnChair);
        EXPECT_EQ(ClaimWord(sent[0].body, 4), 3);
        EXPECT_EQ(ClaimWord(sent[0].body, 5), 2);
        EXPECT_EQ(ClaimWord(sent[0].body, 6), 3);
        EXPECT_EQ(ClaimWord(sent[0].body, 7), 4);
        EXPECT_EQ(c.view->GetClickMode(), 0);
        EXPECT_EQ(c.view->GetClockValue(), kTurnSeconds);
        // The top block has four places, 14 to 17, so that it can hold a gang; a chi fills three
        // of them.
        int anLaid = 0;
        for (int i = 14; i <= 17; ++i)
            if (c.view->m_apHand[3][i] != nullptr && c.view->m_apHand[3][i]->m_nMeld == kMeldChi) ++anLaid;
        EXPECT_EQ(anLaid, 3) << "the chi is laid";
    }
}

// ---------------------------------------------------------------- gangs

TEST(ClaimGangs, OneGangIsSentAtOnceAndItsReplacementArrives) {
    struct Case {
        const char* name;
        bool bAdded;
        DWORD dwTake;
        int nClockAfter;  // from 7 seconds
    };
    for (const Case k :
         {Case{"concealed", false, GR_GANG_KIND2, 10}, Case{"added", true, GR_GANG_KIND3, kTurnSeconds}}) {
        Claims c;
        // Place 0 holds the drawn tile, which is not part of the gang. The concealed gang uses
        // four standing tiles; the added one joins tile 27 to a laid peng and needs one more
        // reply, because it asks before it takes.
        c.Stand(3, 0, 5);
        if (k.bAdded) {
            c.StandRow(3, 1, {27, 6, 7});
            c.LaidPeng(3, {0, 9, 18});
            c.Script({Ok(std::vector<BYTE>(48, 0))});
        } else {
            c.StandRow(3, 1, {0, 9, 18, 27, 6, 7});
        }
        c.WallTile(30);
        c.Script({Ok(DrawReply(100, 30))});
        c.view->SetTurnFrame(6);
        c.view->SetClockValue(7);
        c.view->ShowActionButton(2, TRUE);
        // The arrow is set first so that the restored cursor can be told from the waiting one.
        // Each request must go out under the wait cursor, and the arrow must be back when the
        // button's handler returns.
        HCURSOR hBefore = LoadCursor(nullptr, IDC_ARROW);
        SetCursor(hBefore);

        c.view->OnGangButton();
        const auto sent = c.Sent(k.dwTake);
        ASSERT_EQ(sent.size(), 1u) << k.name;
        EXPECT_EQ(ClaimWord(sent[0].body, 3), kClaimsOwnChair) << k.name;
        EXPECT_EQ(c.Count(GR_GANG), k.bAdded ? 1 : 0) << k.name << ": the added gang asks first";
        EXPECT_EQ(c.view->GetClockValue(), k.nClockAfter) << k.name;
        EXPECT_FALSE(c.view->IsActionButtonEnabled(2)) << k.name;
        for (HCURSOR h : c.link->cursors) EXPECT_EQ(h, LoadCursor(nullptr, IDC_WAIT)) << k.name;
        EXPECT_EQ(GetCursor(), hBefore) << k.name;
        ASSERT_NE(c.view->m_pClaimedTileMarker, nullptr) << k.name;
        EXPECT_TRUE(c.view->m_pClaimedTileMarker->IsVisible()) << k.name;
        EXPECT_EQ(c.view->m_drawNoticeRecords.size(), 1u) << k.name;

        // The replacement is known from the reply but reaches the hand only with a timed notice.
        // Later runs 40 ticks of 11, 440 in all, which is past the 200 ms delay; until then the
        // record stays in m_drawNoticeRecords.
        c.Later();
        ASSERT_NE(c.view->m_apHand[3][0], nullptr) << k.name;
        EXPECT_EQ(c.view->m_apHand[3][0]->m_nTile, 100) << k.name;
        EXPECT_EQ(c.view->m_apWall[30], nullptr) << k.name;
        EXPECT_TRUE(c.view->m_drawNoticeRecords.empty()) << k.name;
    }
}

TEST(ClaimGangs, TwoPossibleGangsOpenTheChoiceAndTheSecondPressClosesIt) {
    Claims c;
    c.Stand(3, 0, 5);
    // Two full kinds, 0-9-18-27 and 36-45-54-63, stand at places 1 to 8, so the view cannot know
    // which gang is meant. Tile 7 at place 9 belongs to neither and is dimmed.
    c.StandRow(3, 1, {0, 9, 18, 27, 36, 45, 54, 63, 7});
    c.view->SetTurnFrame(6);
    c.view->ShowActionButton(2, TRUE);

    c.view->OnGangButton();
    EXPECT_EQ(c.view->GetClickMode(), 2);
    EXPECT_EQ(c.view->m_bClaimWaiting, 0);
    EXPECT_TRUE(c.ButtonShows(c.view->m_pBtnGang, "btn_Xiao_big"));
    EXPECT_TRUE(c.view->m_apHand[3][9]->m_bDisabled) << "a kind held once is dimmed";
    EXPECT_FALSE(c.view->m_apHand[3][1]->m_bDisabled);

    c.view->OnGangButton();
    EXPECT_EQ(c.view->GetClickMode(), 0);
    EXPECT_TRUE(c.ButtonShows(c.view->m_pBtnGang, "btn_Gang_big"));
    EXPECT_FALSE(c.view->m_apHand[3][9]->m_bDisabled);
    EXPECT_TRUE(c.link->sent.empty()) << "opening and closing the choice asks nothing";
}

TEST(ClaimGangs, ARefusedGangCostsOnePressNotALoop) {
    Claims c;
    c.Stand(3, 0, 5);
    c.StandRow(3, 1, {0, 9, 18, 27, 6, 7});
    c.view->SetTurnFrame(6);
    c.view->ShowActionButton(2, TRUE);
    for (int i = 0; i < 10; ++i) c.Script({nettest::Answer(kRefused)});
    HCURSOR hBefore = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(hBefore);
    for (int i = 0; i < 10; ++i) {
        c.view->OnGangButton();
        // The count grows by exactly one with each press, so a refusal is not followed by a second
        // try. The cursor must also come back on this path, not only after a successful gang.
        EXPECT_EQ(c.Count(GR_GANG_KIND2), i + 1);
        EXPECT_EQ(GetCursor(), hBefore);
    }
    EXPECT_EQ(c.view->m_apHand[3][1]->m_nMeld, 0) << "the tiles stay as they were";
    EXPECT_EQ(c.view->m_apHand[3][0]->m_nTile, 5);

    // With the choice open a refusal closes it.
    Claims d;
    d.Stand(3, 0, 5);
    d.StandRow(3, 1, {0, 9, 18, 27, 36, 45, 54, 63});
    d.view->SetTurnFrame(6);
    d.view->ShowActionButton(2, TRUE);
    d.view->OnGangButton();
    ASSERT_EQ(d.view->GetClickMode(), 2);
    d.Script({nettest::Answer(kRefused)});
    // The refused take ends the choice itself, without another press on the gang button, and sets
    // m_bGangChoiceReset.
    EXPECT_EQ(d.view->SendGangKind2(0), 0u);
    EXPECT_EQ(d.Count(GR_GANG_KIND2), 1);
    EXPECT_EQ(d.view->GetClickMode(), 0);
    EXPECT_EQ(d.view->m_bGangChoiceReset, 1);
}

TEST(ClaimGangs, TheButtonsAfterADraw) {
    struct Case {
        const char* name;
        std::function<void(Claims&)> setUp;
        int nFlags;
        bool bGang;
        bool bHu;
    };
    const std::vector<Case> cases = {
        {"four standing",
         [](Claims& c) {
             c.StandRow(3, 1, {0, 9, 18, 27, 6});
         },
         8, true, true},
        {"a peng and the fourth",
         [](Claims& c) {
             c.StandRow(3, 1, {27, 6});
             c.LaidPeng(3, {0, 9, 18});
         },
         0, true, false},
        {"a kind laid as a gang",
         [](Claims& c) {
             c.StandRow(3, 1, {6, 7});
             c.LaidPeng(3, {0, 9, 18});
             for (int i = 15; i <= 17; ++i) c.view->m_apHand[3][i]->m_nMeld = kMeldGang;
             // The fourth tile goes to place 14 below the three others. Stand marks it as
             // standing, so the next line takes it out of the row; left there, it would not look
             // like part of a finished gang.
             c.Stand(3, 14, 27)->m_nMeld = kMeldGang;
             c.view->m_apHand[3][14]->m_bInHandRow = 0;
         },
         0, false, false},
        {"three of a kind",
         [](Claims& c) {
             c.StandRow(3, 1, {0, 9, 18, 6});
         },
         8, false, true},
    };
    for (const Case& k : cases) {
        Claims c;
        c.Stand(3, 0, 5);
        k.setUp(c);
        c.view->UpdateGangButton();
        c.view->UpdateHuButton(k.nFlags);
        EXPECT_EQ(c.view->IsActionButtonEnabled(2), k.bGang ? TRUE : FALSE) << k.name;
        // The enabled button and word 35 of its offer slot must agree, because the offer is what
        // brings a button back after a choice is closed.
        EXPECT_EQ(c.view->m_aClaimOffers[2][35], k.bGang ? 1 : 0) << k.name;
        EXPECT_EQ(c.view->IsActionButtonEnabled(4), k.bHu ? TRUE : FALSE) << k.name;
        EXPECT_EQ(c.view->m_aClaimOffers[4][1], 5) << k.name << ": the drawn tile is the hu tile";
    }
}

// ---------------------------------------------------------------- the clock and auto-play

TEST(ClaimClock, TheOwnTurnPlaysPlaceZeroAndSwitchesAutoPlayOn) {
    struct Case {
        int nDrawn;
        bool bFlower;
    };
    for (const Case k : {Case{5, false}, Case{140, true}}) {
        Claims c;
        c.Stand(3, 0, k.nDrawn);
        c.StandRow(3, 1, {6, 7});
        c.view->SetTurnFrame(6);
        // The flower's reply names no replacement, so its turn ends there, and the second reply
        // serves the auto-play message. In the plain case the discard sends nothing, so the
        // message takes the first reply and the second stays unused.
        c.Script({Ok(DrawReply(-1, 0)), Ok()});
        c.view->OnClockExpired();
        if (k.bFlower) {
            const auto sent = c.Sent(GR_FLOWER);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(ClaimWord(sent[0].body, 4), 140);
            EXPECT_TRUE(c.view->discards.empty());
        } else {
            EXPECT_EQ(c.Count(GR_FLOWER), 0);
            EXPECT_EQ(c.view->discards, std::vector<int>{0});
        }
        EXPECT_EQ(c.TableMessages(MJ_TABLE_AUTO_PLAY_ON), 1) << k.nDrawn;
    }
}

// The claims closed after the own turn began (the clock drew at once for a
// discard nobody could claim): the drawn tile stays, auto-play stays off and
// the turn clock runs on. Before the draw, the end brings the own draw.
TEST(ClaimClock, AClaimEndAfterTheOwnDrawLeavesTheTurnToThePlayer) {
    for (const bool bDrawn : {true, false}) {
        SCOPED_TRACE(bDrawn ? "drawn" : "not drawn");
        Claims c;
        if (bDrawn) c.Stand(3, 0, 5);
        c.StandRow(3, 1, {6, 7});
        c.Thrown(0, 20);
        c.WallTile(9);
        c.view->SetTurnFrame(6);
        // The clock starts at 17, not at the full 20, so that running on and starting again can be
        // told apart: 17 is left after a finished draw, 20 when the claim's end brings the draw.
        c.view->SetClockValue(kTurnSeconds - 3);
        c.Script({Ok(DrawReply(5, 9))});
        c.view->OnClaimEndNotify(nullptr, 0);
        EXPECT_TRUE(c.view->discards.empty());
        EXPECT_EQ(c.TableMessages(MJ_TABLE_AUTO_PLAY_ON), 0);
        EXPECT_FALSE(c.view->IsAutoPlay());
        EXPECT_EQ(c.Count(GR_DRAW), bDrawn ? 0 : 1);
        EXPECT_EQ(c.view->GetClockValue(), bDrawn ? kTurnSeconds - 3 : kTurnSeconds);
        ASSERT_NE(c.view->m_apHand[3][0], nullptr);
        EXPECT_EQ(c.view->m_apHand[3][0]->m_nTile, 5);
    }
}

TEST(ClaimAutoPlay, ActsOnTheSecondTick) {
    struct Case {
        const char* name;
        bool bOwnTurn;
        int nDiscard;
        int nPasses;
    };
    for (const Case k : {Case{"own turn", true, 2, 0}, Case{"a claim offered", false, -1, 1}}) {
        Claims c;
        if (k.bOwnTurn) {
            // Wild tiles are kept: the first other tile goes.
            c.StandRow(3, 0, {kWildA, kWildB, 5, 6});
            c.view->SetTurnFrame(6);
        } else {
            c.StandRow(3, 1, {5, 6});
            c.Offer(5, 3, 2, {});
            c.view->ShowActionButton(5, TRUE);
            c.Script({Ok()});
        }
        // The first tick must do nothing at all, neither discard nor send. The second acts: on the
        // own turn it discards place 2, the tile after the two wild ones, and on a claim it sends
        // one pass.
        c.view->AutoPlayTick();
        EXPECT_TRUE(c.view->discards.empty()) << k.name;
        EXPECT_TRUE(c.link->sent.empty()) << k.name;
        c.view->AutoPlayTick();
        if (k.nDiscard >= 0) {
            EXPECT_EQ(c.view->discards, std::vector<int>{k.nDiscard}) << k.name;
        }
        EXPECT_EQ(c.Count(GR_PASS), k.nPasses) << k.name;
    }
}

// ---------------------------------------------------------------- marker, flowers, draws

TEST(ClaimMarker, PointsAtTheClaimedTileFromEachSide) {
    struct Case {
        int p;
        double dx;  // times the width
        double dy;  // times the height
        double dConst;
        double dAngle;
    };
    for (const Case k : {Case{0, 0.75, 0, -5, 270}, Case{1, 0, 0.75, 0, 180}, Case{2, -0.75, 0, -5, 90},
                         Case{3, 0, -0.75, 0, 0}}) {
        Claims c;
        c.LaidPeng(k.p, {0, 9, 18});
        c.view->RedrawHand(k.p);
        CMJTileSprite* s = c.view->m_apHand[k.p][16];
        // Position and size are set after the redraw so that the expected values rest on known
        // numbers. For position 0 the marker is at x = 300 + 0.75 * 40 = 330 and y = 200 - 5 =
        // 195; for position 3 it is at 300 and 200 - 0.75 * 60 = 155.
        s->SetPos(300, 200);
        s->SetSize(40, 60);
        c.view->ShowClaimedTileMarker(k.p, 9);
        PictureObject* m = c.view->m_pClaimedTileMarker;
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->IsVisible()) << k.p;
        EXPECT_DOUBLE_EQ(m->GetAngle(), k.dAngle) << k.p;
        EXPECT_DOUBLE_EQ(m->GetX(), 300 + k.dx * 40) << k.p;
        EXPECT_DOUBLE_EQ(m->GetY(), 200 + k.dy * 60 + k.dConst) << k.p;
        c.view->HideClaimedTileMarker();
        EXPECT_FALSE(m->IsVisible());
    }
}

TEST(ClaimFlowers, WithoutAReplacementTheTurnPassesOn) {
    struct Case {
        int nReplacement;
        BOOL bResult;
        // The frame and the clock show whose turn it is: 6 with 20 seconds keeps the own turn
        // because a replacement comes, 4 with 12 seconds passes it on. The result of SendFlower
        // tells the same, so FALSE does not mean that the flower was refused.
        int nFrame;
        int nClock;
        int nDrawnAfter;
    };
    // A reply naming no real tile is taken as no replacement.
    for (const Case k : {Case{-1, FALSE, 4, kClaimSeconds, -1}, Case{136, FALSE, 4, kClaimSeconds, -1},
                         Case{7, TRUE, 6, kTurnSeconds, 7}}) {
        Claims c;
        CMJTileSprite* pFlower = c.Stand(3, 0, 140);
        c.StandRow(3, 1, {5, 6});
        c.WallTile(40);
        c.view->SetTurnFrame(6);
        c.Script({Ok(DrawReply(k.nReplacement, 40))});
        EXPECT_EQ(c.view->SendFlower(0), k.bResult) << k.nReplacement;
        EXPECT_EQ(c.view->GetTurnFrame(), k.nFrame) << k.nReplacement;
        EXPECT_EQ(c.view->GetClockValue(), k.nClock) << k.nReplacement;
        // The flower counts for the board with or without a replacement. Only a refused request
        // leaves the count at 0.
        EXPECT_EQ(c.view->Board(3)->nFlowers, 1);
        EXPECT_EQ(pFlower->m_nPlace, TP_FREE) << "the flower's sprite is free again";
        c.Later();
        const CMJTileSprite* pDrawn = c.view->m_apHand[3][0];
        EXPECT_EQ(pDrawn != nullptr ? pDrawn->m_nTile : -1, k.nDrawnAfter) << k.nReplacement;
    }
    // Refused: nothing changes.
    Claims c;
    CMJTileSprite* pFlower = c.Stand(3, 0, 140);
    c.view->SetTurnFrame(6);
    c.view->SetClockValue(9);
    c.Script({nettest::Answer(kRefused)});
    EXPECT_FALSE(c.view->SendFlower(0));
    EXPECT_EQ(c.view->m_apHand[3][0], pFlower);
    EXPECT_EQ(c.view->GetClockValue(), 9);
    EXPECT_EQ(c.view->Board(3)->nFlowers, 0);
}

TEST(ClaimDraws, AReplyWithoutARealTileOrWallPlaceChangesNothing) {
    struct Case {
        int nTile;
        int nWall;
        BOOL bDrawn;
    };
    for (const Case k : {Case{7, 20, TRUE}, Case{-1, 20, FALSE}, Case{136, 20, FALSE}, Case{-7, 20, FALSE},
                         Case{7, -1, FALSE}, Case{7, 152, FALSE}, Case{7, 5000, FALSE}}) {
        Claims c;
        c.StandRow(3, 1, {5, 6});
        CMJTileSprite* pThrown = c.Thrown(0, 2);
        CMJTileSprite* pWall = c.WallTile(20);
        c.view->SetTurnFrame(6);
        // Flag 8 is set in each reply, including the unusable ones. A view that read the flags
        // before checking the tile and the wall place would enable the hu button and fail below.
        c.Script({Ok(DrawReply(k.nTile, k.nWall, 8))});
        EXPECT_EQ(c.view->DrawTile(), k.bDrawn) << k.nTile << "," << k.nWall;
        if (k.bDrawn) {
            // The sprite itself moves from the wall to the hand and gets its tile number on the
            // way, so the pointer is the same one. When the draw fails, the wall, the waiting
            // discard and place 0 must be as they were.
            EXPECT_EQ(c.view->m_apHand[3][0], pWall);
            EXPECT_EQ(pWall->m_nTile, 7);
            EXPECT_EQ(c.view->m_apRiver[0][0], pThrown);
            EXPECT_TRUE(c.view->IsActionButtonEnabled(4)) << "flag 8 offers the hu";
            c.Later();
            EXPECT_NE(std::find(c.view->notices.begin(), c.view->notices.end(), NM_MJ_DRAW_DONE),
                      c.view->notices.end());
            continue;
        }
        EXPECT_EQ(c.view->m_apHand[3][0], nullptr) << k.nTile << "," << k.nWall;
        EXPECT_EQ(c.view->m_apWall[20], pWall);
        EXPECT_EQ(c.view->m_apThrown[0], pThrown);
        EXPECT_FALSE(c.view->IsActionButtonEnabled(4));
    }
}

// The records of the replacement notices belong to them: freed when handled,
// and with the view when it goes first (the sanitizer build sees a leak).
TEST(ClaimDrawRecords, FreedOnDeliveryAndWithTheView) {
    for (const bool bDeliver : {true, false}) {
        Claims c;
        c.StandRow(3, 0, {140, 141, 5});
        c.WallTile(40);
        c.WallTile(41);
        c.view->SetTurnFrame(6);
        c.Script({Ok(DrawReply(7, 40)), Ok(DrawReply(8, 41))});
        ASSERT_TRUE(c.view->SendFlower(0));
        // The second flower is looked up by its tile number because the first one has just left
        // the hand and its place should not be taken for granted. Both notices are then on their
        // way at the same time.
        ASSERT_TRUE(c.view->SendFlower(c.view->FindTileIndex(3, 141)));
        EXPECT_EQ(c.view->m_drawNoticeRecords.size(), 2u);
        // Leaving the round here destroys the view with two records still waiting, which is the
        // case where the view has to free them.
        if (!bDeliver) continue;
        c.Later();
        EXPECT_TRUE(c.view->m_drawNoticeRecords.empty());
        EXPECT_EQ(c.view->m_apWall[40], nullptr);
        EXPECT_EQ(c.view->m_apWall[41], nullptr);
    }
}

// A cleared table drops the replacements still on their way: the new wall
// keeps its tiles when the old hand's notices arrive.
TEST(ClaimDrawRecords, ClearingTheTableDropsTheWaitingRecords) {
    Claims c;
    c.StandRow(3, 0, {140, 141, 5});
    c.WallTile(40);
    c.view->SetTurnFrame(6);
    c.Script({Ok(DrawReply(7, 40))});
    ASSERT_TRUE(c.view->SendFlower(0));
    c.view->ClearRound();
    EXPECT_TRUE(c.view->m_drawNoticeRecords.empty());
    // Clearing the round has built a new wall, so place 40 is filled again. If the old record
    // survived, its notice would take this new sprite into the hand.
    CMJTileSprite* pWall = c.view->m_apWall[40];
    ASSERT_NE(pWall, nullptr);
    c.Later();
    EXPECT_EQ(c.view->m_apWall[40], pWall);
    EXPECT_EQ(c.view->m_apHand[3][0], nullptr);
}

TEST(ClaimDrawRecords, ARecordTheViewDidNotPostIsNotRead) {
    Claims c;
    c.WallTile(20);
    const std::vector<BYTE> foreign = DrawReply(7, 20);
    // The record carries the address of a valid draw reply, one that would succeed if it were
    // read. The view must compare the address with the records it posted itself before using it;
    // the second record checks an address of 0.
    MsgRecord rec{c.view->GetId(), NM_MJ_GANG_DRAW, reinterpret_cast<uintptr_t>(foreign.data()), 0};
    c.view->OnReplacementDraw(&rec);
    MsgRecord none{c.view->GetId(), NM_MJ_FLOWER_DRAW, 0, 0};
    c.view->OnReplacementDraw(&none);
    EXPECT_EQ(c.view->m_apHand[3][0], nullptr);
    EXPECT_NE(c.view->m_apWall[20], nullptr);
}

TEST(ClaimWildEffect, ThePictureOfTheScreenClassPlaysOnce) {
    struct Case {
        // The picture depends on the screen size: 1920 by 1080 uses the 1600 picture, and on 800
        // by 600 the effect stands 12 above the tile instead of 10.
        int nWidth;
        int nHeight;
        const char* pszImage;
        double dRaise;
    };
    for (const Case k : {Case{800, 600, "800_caishen", 12}, Case{1024, 768, "1024_caishen", 10},
                         Case{1366, 768, "1366_caishen", 10}, Case{1920, 1080, "1600_caishen", 10}}) {
        Claims c(k.nWidth, k.nHeight);
        CMJTileSprite* s = c.Stand(3, 0, kWildA);
        c.view->ShowWildTileEffect();
        EXPECT_EQ(s->m_bMarked, 1);
        PictureObject* e = c.view->m_pWildEffect;
        ASSERT_NE(e, nullptr) << k.pszImage;
        ImageInfo want;
        ImageInfo have;
        c.view->GetImageInfo(&want, k.pszImage, 0);
        e->GetImageInfo(&have);
        EXPECT_EQ(have.pPicture, want.pPicture) << k.pszImage;
        EXPECT_DOUBLE_EQ(e->GetY(), s->GetY() - k.dRaise) << k.pszImage;
        EXPECT_TRUE(e->IsVisible());
        c.Later();
        // Exactly one notice after 440 ms of frames shows that the effect ran to its end and did
        // not start again.
        EXPECT_EQ(std::count(c.view->notices.begin(), c.view->notices.end(), NM_MJ_WILD_EFFECT_DONE), 1)
            << k.pszImage;
    }
}

}  // namespace
