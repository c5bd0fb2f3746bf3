// This game's own discard on the headless table host with the scripted
// server link: the request, the seat multiplier, what the player sees and
// hears, and what a refused discard leaves; the pointer over the own tiles;
// the view's own notices; the wild tint of the own hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/FormPanel.h"
#include "engine/graphics/PictureObject.h"
#include "engine/objects/CursorObject.h"
#include "game/MyGameConnect.h"
#include "game/tests/MyMainGameTable.h"
#include "mjclient/GameBodies.h"
#include "mjclient/MJRowSprites.h"

namespace {

using mytable::Answer;
using mytable::kOwnChair;
using mytable::kRedDragon;
using mytable::kRiff;
using mytable::kWild;
using mytable::kWild2;
using mytable::Table;
using mytable::Word;

// Own-seat actions are run against a scripted link: a test deals tiles, queues the server's
// answers with Script, calls the view or sends it a notice, and then checks both what was sent and
// what the table looks like. Script has to come before the action, because the answer is used up
// during the call. DealOwnTurn gives the usual starting point of an own turn. The later groups
// need no turn; they feed notices straight to the view and read its recorded posts, voices and
// steps.
constexpr DWORD kRefused = 229450;
// Kind of the message that the view posts when the player decides about a pending wild tile.
constexpr DWORD kWildDecision = 19840341;

// The own turn: the drawn tile at place 0, five standing tiles.
template <class T>
void DealOwnTurn(T& t, int nDrawn) {
    t.Stand(3, 0, nDrawn);
    t.StandRow(3, 1, {2, 11, 20, 29, 60});
    t.view->SetTurnFrame(6);
    t.view->m_anTurn[kTurnDrawn] = 1;
}

// ---------------------------------------------------------------- the discard

TEST(OwnDiscard, AnAcceptedDiscardMultipliesTheSeatAndShowsTheTileLarge) {
    // The count goes up fourfold for a wild tile and twofold for a red dragon or a tile of the
    // riff kind. A count of 0 is taken as 1 for the wild tile, giving 4, and then 16. From INT_MAX
    // / 2 a further fourfold would overflow, so the count stops at INT_MAX.
    const struct {
        const char* what;
        int nDrawn;
        int nPlace;  // the place clicked
        int nTile;   // the tile there
        int nCountBefore, nCountAfter;
    } cases[] = {
        {"the wild kind, no multiplier yet", kWild2, 0, kWild2, 0, 4},
        {"the wild kind a second time", kWild2, 0, kWild2, 4, 16},
        {"a red dragon", kRedDragon, 0, kRedDragon, 3, 6},
        {"a tile of the riff kind", 14, 0, 14, 3, 6},
        {"a plain standing tile: the drawn one sorted in", 7, 3, 20, 0, 0},
        {"near the top: the count stays at the largest int", kWild, 0, kWild, INT_MAX / 2, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        DealOwnTurn(t, c.nDrawn);
        t.view->Board(3)->SetFlowerCount(c.nCountBefore);
        // The count is set first and the redraws are read afterwards, so that only the redraw
        // caused by the discard is measured.
        const int nRedraws = t.view->Board(3)->nRedraws;
        t.Script({Answer(RC_GAME_OK)});

        EXPECT_EQ(t.view->DiscardTile(c.nPlace), 1);

        const auto sent = t.Sent(GR_DISCARD);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Word(sent[0].body, 24 / 4), kOwnChair);
        EXPECT_EQ(Word(sent[0].body, GameRequestRecord::kOffTileCount / 4), 1);
        // The request must carry the tile id and not the clicked place: place 3 of the dealt row
        // holds tile 20.
        EXPECT_EQ(Word(sent[0].body, GameRequestRecord::kOffTiles / 4), c.nTile);

        EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), c.nCountAfter);
        // The board is redrawn once if the count changed and not at all for a plain tile.
        EXPECT_EQ(t.view->Board(3)->nRedraws, nRedraws + (c.nCountAfter != c.nCountBefore ? 1 : 0));
        EXPECT_EQ(t.Sounds("SndThrow"), 1);
        EXPECT_EQ(t.view->tileVoices, (std::vector<std::vector<int>>{{3, c.nTile}}));
        // Twice position 2, the seat that plays after the own position 3.
        EXPECT_EQ(t.view->GetTurnFrame(), 4) << "the turn goes on to the next seat";
        EXPECT_EQ(t.view->GetClockValue(), mytable::kClaimSeconds);
        EXPECT_EQ(t.view->IsTurnDrawn(), 0);
        EXPECT_EQ(t.view->GetClickMode(), 0);
        CMJTileSprite* pLarge = t.view->m_apThrown[3];
        ASSERT_NE(pLarge, nullptr);
        EXPECT_EQ(pLarge->m_nTile, c.nTile);
        EXPECT_EQ(pLarge->m_nPlace, TP_THROWN);
        EXPECT_DOUBLE_EQ(pLarge->GetZ(), 3000.0);
        // The drawn tile joined the standing ones, which no longer hold the discard.
        EXPECT_EQ(t.view->m_apHand[3][0], nullptr);
        int nStanding = 0;
        for (int i = 1; i < MJ_ROW_PLACES; ++i) {
            const CMJTileSprite* s = t.view->m_apHand[3][i];
            if (s == nullptr) continue;
            ++nStanding;
            EXPECT_NE(s, pLarge);
            // Each standing sprite must know the slot it is in; a sprite whose index lags behind
            // after sorting would make a later click hit the wrong tile.
            EXPECT_EQ(s->m_nIndex, i);
        }
        // Five standing tiles plus the drawn one, less the discard, leaves five whichever place
        // was clicked.
        EXPECT_EQ(nStanding, 5);
    }
}

// The table may change only after RC_GAME_OK. Any other result, a failed send or a missing reply
// has to leave the hand, count, clock, frame and drawn flag as they were, so the player can still
// discard.
TEST(OwnDiscard, ARefusedOrUnsentDiscardChangesNothing) {
    const struct {
        const char* what;
        nettest::ScriptedReply reply;
    } cases[] = {
        {"refused", Answer(kRefused)},
        {"another result than success", Answer(1000)},
        {"waiting for others", Answer(RC_WAIT_OTHERS)},
        {"not sent", mjtest::NotSent()},
        {"no reply in time", mjtest::TimeOut()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        // A wild tile is drawn on purpose: if the multiplier ran before the answer was checked,
        // the count would become 4 instead of staying 0.
        DealOwnTurn(t, kWild);
        t.view->SetClockValue(9);
        t.Script({c.reply});
        const std::vector<int> before = t.Ids(0, 6);

        EXPECT_EQ(t.view->DiscardTile(0), 0);

        // The link records the attempt even where the script says it was not sent, so one request
        // is expected in every case.
        EXPECT_EQ(t.Sent(GR_DISCARD).size(), 1u);
        EXPECT_EQ(t.Ids(0, 6), before);
        EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), 0);
        EXPECT_EQ(t.Sounds("SndThrow"), 0);
        EXPECT_TRUE(t.view->tileVoices.empty());
        EXPECT_EQ(t.view->GetTurnFrame(), 6);
        EXPECT_EQ(t.view->GetClockValue(), 9);
        EXPECT_EQ(t.view->IsTurnDrawn(), 1);
        EXPECT_EQ(t.view->m_apThrown[3], nullptr);
    }
}

// Place 1 holds a tile, yet without the drawn flag it is not the own turn. Place 0 is empty, and
// -1 and MJ_ROW_PLACES lie just outside the row on either side.
TEST(OwnDiscard, WithoutADrawnTileNothingIsSent) {
    Table t;
    t.StandRow(3, 1, {2, 11, 20});
    EXPECT_EQ(t.view->DiscardTile(1), 0);
    EXPECT_EQ(t.view->DiscardTile(0), 0);
    EXPECT_EQ(t.view->DiscardTile(-1), 0);
    EXPECT_EQ(t.view->DiscardTile(MJ_ROW_PLACES), 0);
    EXPECT_TRUE(t.link->sent.empty());
    EXPECT_EQ(t.Ids(1, 3), (std::vector<int>{2, 11, 20}));
}

// The server's clock played the own turn: it threw a tile of the own seat
// that this client never sent. The hand follows it as after the own
// discard, and the clock running out later throws nothing more.
TEST(OwnDiscard, ATileTheServerThrewForTheOwnSeatLeavesTheHand) {
    const struct {
        const char* what;
        bool bDrawn;  // the own drawn tile stands at place 0
        int nThrown;
        std::vector<int> standing;  // the standing ids after, in any order
    } cases[] = {
        {"the drawn tile", true, 7, {2, 11, 20, 29, 60}},
        {"a standing tile: the drawn one sorted in", true, 20, {2, 7, 11, 29, 60}},
        {"the echo of the own discard (no drawn tile): nothing changes", false, 7, {2, 11, 20, 29, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        if (c.bDrawn) {
            DealOwnTurn(t, 7);
        } else {
            // After an own discard the row has no place 0 and the frame has already moved on to 4.
            // That is how the echo is told apart from a throw the server made.
            t.StandRow(3, 1, {2, 11, 20, 29, 60});
            t.view->SetTurnFrame(4);
        }
        // The same 88-byte discard notice as any seat's, with the chair in word 1 and the tile in
        // word 21; the claim words stay 0.
        std::vector<BYTE> body(88, 0);
        MJ_WriteU32(body.data() + 4 * 1, kOwnChair);
        MJ_WriteU32(body.data() + 4 * 21, static_cast<DWORD>(c.nThrown));

        t.view->OnDiscardNotify(body.data(), static_cast<DWORD>(body.size()));

        EXPECT_EQ(t.view->m_apHand[3][0], nullptr);
        std::vector<int> standing;
        for (int i = 1; i < MJ_ROW_PLACES; ++i) {
            const CMJTileSprite* s = t.view->m_apHand[3][i];
            if (s == nullptr) continue;
            standing.push_back(s->m_nTile);
            EXPECT_EQ(s->m_nIndex, i);
        }
        EXPECT_EQ(standing.size(), 5u);
        // Sorted here because the cases compare only which tiles remain, not their order. Throwing
        // 20 with 7 drawn leaves 2, 7, 11, 29, 60.
        std::sort(standing.begin(), standing.end());
        EXPECT_EQ(standing, c.standing);
        EXPECT_EQ(t.view->GetTurnFrame(), 4);
        EXPECT_EQ(t.view->IsTurnDrawn(), 0);
        EXPECT_EQ(t.view->GetClickMode(), 0);
        if (c.bDrawn) {
            ASSERT_NE(t.view->m_apThrown[3], nullptr);
            EXPECT_EQ(t.view->m_apThrown[3]->m_nTile, c.nThrown);
            EXPECT_EQ(t.view->GetClockValue(), mytable::kClaimSeconds);
        } else {
            EXPECT_EQ(t.view->m_apThrown[3], nullptr);
        }
        std::string fault;
        // CheckTable looks at the whole table for contradictions and describes the first trouble
        // in fault, which catches leftovers that the single checks above do not name.
        EXPECT_TRUE(t.view->CheckTable(&fault)) << fault;

        // The late clock must find the turn already finished: it may neither send a second discard
        // nor switch the player to auto-play.
        t.view->OnClockExpired();
        EXPECT_TRUE(t.link->sent.empty()) << "nothing is thrown again";
        EXPECT_FALSE(t.view->IsAutoPlay());
    }
}

// The drawn tile slides into its place for a few frames after the draw. A
// click in that time throws it (or sorts it in): the slide must not drag it
// back to the drawn place afterwards, off its plate and then off its river.
TEST(OwnDiscard, AClickDuringTheDrawnTilesSlideLeavesTheTilesWhereTheyAreLaid) {
    const struct {
        const char* what;
        int nPlace;  // the place clicked
        int nSteps;  // the slide's frames before the click
    } cases[] = {
        {"the drawn tile at once", 0, 0},
        {"the drawn tile one frame into the slide", 0, 1},
        {"a standing tile: the drawn one sorted in", 3, 1},
    };
    constexpr int kWallPlace = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        // Some frames on and laid out again, the sprite has not moved.
        auto expectStill = [&t](CMJTileSprite* p) {
            // Twenty frames of 40 ms give a slide still running time to move the sprite.
            // UpdateView then places it by its table state, so any drift appears as a difference
            // from x or y.
            t.host.Tick(20, 40);
            const double x = p->GetX();
            const double y = p->GetY();
            p->UpdateView();
            EXPECT_EQ(p->GetX(), x);
            EXPECT_EQ(p->GetY(), y);
        };
        t.StandRow(3, 1, {2, 11, 20, 29, 60});
        // One tile more than the place number, so that wall place 40 exists when the draw takes
        // it.
        t.Walls(kWallPlace + 1);
        t.view->SetTurnFrame(6);
        std::vector<BYTE> draw(32, 0);
        // The draw answer names the tile in word 1 and the wall place it comes from in word 2.
        MJ_WriteU32(draw.data() + 4, 7);
        MJ_WriteU32(draw.data() + 8, kWallPlace);
        t.Script({nettest::Answer(RC_GAME_OK, draw)});
        ASSERT_TRUE(t.view->DrawTile());
        CMJTileSprite* pDrawn = t.view->m_apHand[3][0];
        ASSERT_NE(pDrawn, nullptr);
        // With 0 steps the click arrives before the slide has made a single frame.
        t.host.Tick(c.nSteps, 40);
        t.Script({Answer(RC_GAME_OK)});
        ASSERT_EQ(t.view->DiscardTile(c.nPlace), 1);
        CMJTileSprite* pThrown = t.view->m_apThrown[3];
        ASSERT_NE(pThrown, nullptr);
        // Laid out again, a tile that stands at its place does not move.
        expectStill(pDrawn);

        // The next seat draws: the thrown tile goes to the river and stays.
        t.view->MoveThrownToRiver(3);
        t.view->RefreshRiver(3);
        ASSERT_EQ(t.view->m_apRiver[3][0], pThrown);
        // The river is a second resting place, so a slide that was merely hidden while the tile
        // was shown large would still drag it away here.
        expectStill(pThrown);
    }
}

// Once the others let the player quit, the seat is no longer its own: the
// server takes a request for it as a fault and closes the link, which the
// client would then read as a network failure. Neither a click nor the turn
// clock running out (its discard, auto-play, the idle pings) asks anything.
TEST(OwnDiscard, AfterTheOthersLetThePlayerQuitNothingIsAskedForTheSeat) {
    // This game's own link, as the program has it.
    mytable::TableOf<mytable::CTableView, mjtest::CScriptedGameClientOf<CMyGameConnect>> t;
    DealOwnTurn(t, 7);
    t.view->StartTurnClock();
    // Two seconds remain, so the 40 seconds ticked below take the clock far past its end.
    t.view->SetClockValue(2);
    PlayerRecord own;
    own.SetInt<PlayerRecord::kOffUserId>(static_cast<int>(t.host.app.GetMyUserId()));
    own.SetInt<PlayerRecord::kOffSeat>(kOwnChair);
    t.host.app.SetSeatGivenUp(TRUE);
    // The notice carries a player record with the own user id and seat, which identifies the one
    // leaving as this player.
    t.Notice(80000016, reinterpret_cast<uintptr_t>(own.Data()));

    EXPECT_EQ(t.view->DiscardTile(0), 0);
    t.Notice(NM_MJ_TILE_DISCARD, reinterpret_cast<uintptr_t>(t.view->m_apHand[3][1]));
    t.host.Tick(40, 1000);
    // The whole list is checked and not just discards, since auto-play and pings would show up
    // here as other requests.
    EXPECT_EQ(t.link->sent.size(), 0u);
    EXPECT_EQ(t.view->m_apHand[3][0]->m_nTile, 7) << "the drawn tile stays in the hand";
}

TEST(OwnDiscard, KeepingSilenceThrowsWithoutTheSound) {
    Table t;
    // Silence affects only the sound: the tile is still thrown and the wild tile still makes the
    // count 4.
    t.host.app.nSilent = 1;
    DealOwnTurn(t, kWild);
    t.Script({Answer(RC_GAME_OK)});
    EXPECT_EQ(t.view->DiscardTile(0), 1);
    EXPECT_EQ(t.Sounds("SndThrow"), 0);
    EXPECT_NE(t.view->m_apThrown[3], nullptr);
    EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), 4);
}

// ---------------------------------------------------------------- the pointer

TEST(OwnTilePointer, HoverMovesTheRaisedTileAndTheCursor) {
    // The steps run on one table and build on each other, so their order matters and the sound
    // counts are running totals.
    Table t;
    CMJTileSprite* a = t.Stand(3, 1, 2);
    CMJTileSprite* b = t.Stand(3, 2, 11);
    t.Stand(0, 1, 200);
    CMJTileSprite* pForeign = t.view->m_apHand[0][1];
    CursorObject* pCursor = t.view->GetCursorObject();
    ASSERT_NE(pCursor, nullptr);
    InputState still{};
    InputState moved{};
    // A leave is acted on only if the pointer really moved. Raising a tile can slide it out from
    // under a resting pointer, and dropping it then would make it flicker.
    moved.dx = 3;
    struct Step {
        const char* what;
        DWORD dwNotice;
        CMJTileSprite* pSprite;
        const InputState* pInput;
        DWORD dwAnswer;
        bool bAHovered, bBHovered;
        int nCursor;
        int nSndDe;  // "SndDe" plays so far
    };
    const Step steps[] = {
        {"enter a", NM_MJ_TILE_ENTER, a, &still, 1, true, false, 1, 1},
        {"enter b: a drops", NM_MJ_TILE_ENTER, b, &still, 1, false, true, 1, 2},
        {"enter b again", NM_MJ_TILE_ENTER, b, &still, 0, false, true, 1, 2},
        {"a leave without motion keeps the hover", NM_MJ_TILE_LEAVE, b, &still, 0, false, true, 1, 2},
        {"leave b", NM_MJ_TILE_LEAVE, b, &moved, 1, false, false, 0, 3},
        {"a looker-on enters a", NM_MJ_LOOKON_TILE_ENTER, a, &still, 1, false, false, 1, 4},
        {"a looker-on leaves a", NM_MJ_LOOKON_TILE_LEAVE, a, &still, 1, false, false, 0, 4},
        {"a tile of another seat", NM_MJ_TILE_ENTER, pForeign, &still, 0, false, false, 0, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The notice carries the sprite and the input state as addresses; both outlive the call
        // because they belong to the test.
        MsgRecord rec{t.view->GetId(), s.dwNotice, reinterpret_cast<uintptr_t>(s.pSprite),
                      reinterpret_cast<uintptr_t>(s.pInput)};
        EXPECT_EQ(t.view->OnHandTileNotice(&rec), s.dwAnswer);
        // At most one of the two is raised at any step. For a looker-on the cursor changes but
        // neither tile is raised.
        EXPECT_EQ(a->m_bHighlighted != 0, s.bAHovered);
        EXPECT_EQ(b->m_bHighlighted != 0, s.bBHovered);
        EXPECT_EQ(pCursor->GetCurrentCursor(), pCursor->FindCursor(s.nCursor));
        EXPECT_EQ(t.Sounds("SndDe"), s.nSndDe);
    }
}

// ---------------------------------------------------------------- the view's own notices

TEST(OwnNotices, ThePengWithAWildTileSendsTheLikeTileAndTheWildTile) {
    Table t;
    t.StandRow(3, 1, {11, 20, kWild, 60});
    // Two offers are open for discard 2: the plain peng with 11 and 20, and the sixth with 11 and
    // the wild tile.
    t.Offer(1, 3, 2, {11, 20});
    t.Offer(6, 3, 2, {11, kWild});
    t.Script({Answer(RC_GAME_OK)});

    // The handler copies the sixth offer's pair over the peng offer and then sends the ordinary
    // peng request, so the server sees GR_PENG with 11 and the wild tile.
    EXPECT_EQ(t.Notice(80001176), 1u);

    EXPECT_EQ(t.view->m_aClaimOffers[1][3], 11);
    EXPECT_EQ(t.view->m_aClaimOffers[1][4], kWild);
    const auto sent = t.Sent(GR_PENG);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Word(sent[0].body, 4), 3) << "the discarding chair";
    EXPECT_EQ(Word(sent[0].body, 5), 2) << "the discard";
    EXPECT_EQ(Word(sent[0].body, 6), 11);
    EXPECT_EQ(Word(sent[0].body, 7), kWild);
}

// A decision goes out only if the pending tile belongs to the own chair, the status word has its
// high flag set (0x10000001, not 1) and the player is not looking on. The notice is answered with
// 1 either way.
TEST(OwnNotices, TheWildTileDecisionCarriesOnlyTheOwnPendingTile) {
    const struct {
        const char* what;
        DWORD dwNotice;
        int nPendingChair;
        DWORD dwStatus;
        BOOL bLookOn;
        int nDecision;  // -1: nothing sent
    } cases[] = {
        {"lay it out", 80001174, kOwnChair, 0x10000001, FALSE, 1},
        {"throw it", 80001175, kOwnChair, 0x10000001, FALSE, 0},
        {"another seat's pending tile", 80001174, 1, 0x10000001, FALSE, -1},
        {"no tile waiting", 80001174, kOwnChair, 1, FALSE, -1},
        {"looking on", 80001175, kOwnChair, 0x10000001, TRUE, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.host.app.PutLookOn(c.bLookOn);
        t.Put(14, static_cast<int>(c.dwStatus));
        t.view->m_anPendingWild[0] = c.nPendingChair;
        t.view->m_anPendingWild[1] = kWild;
        t.view->m_anPendingWild[2] = 4;
        // 77 must not reach the message: the fourth word sent is the decision, 1 for laying out or
        // 0 for throwing.
        t.view->m_anPendingWild[3] = 77;
        EXPECT_EQ(t.Notice(c.dwNotice), 1u);
        if (c.nDecision < 0) {
            EXPECT_TRUE(t.view->posted.empty());
            continue;
        }
        ASSERT_EQ(t.view->posted.size(), 1u);
        const auto& m = t.view->posted[0];
        EXPECT_EQ(m.dwKind, kWildDecision);
        EXPECT_TRUE(m.bWantReply);
        // The body is 32 bytes: chair, tile, the third pending word and the decision, followed by
        // zeros. Comparing whole buffers also checks that the tail is clear.
        std::vector<BYTE> want(32, 0);
        for (int k = 0; k < 4; ++k)
            MJ_WriteU32(want.data() + 4 * k, static_cast<DWORD>(std::vector<int>{
                                                 kOwnChair, kWild, 4, c.nDecision}[static_cast<size_t>(k)]));
        EXPECT_EQ(m.data, want);
    }
}

TEST(OwnNotices, AnimationEndsAndTheVoiceBoxClose) {
    Table t;
    auto* pAnimation = new PictureObject();
    t.view->AddObject(pAnimation);
    t.view->m_pClaimAnimation = pAnimation;
    auto* pBox = new FormPanel();
    t.view->AddObject(pBox);
    t.view->m_pVoiceBox = pBox;
    for (const DWORD dwNotice : {80001171u, 80001172u}) {
        pAnimation->Show();
        EXPECT_EQ(t.Notice(dwNotice), 1u);
        EXPECT_FALSE(pAnimation->IsVisible()) << dwNotice;
    }
    // 80001175 is also the "throw it" answer tested above. Here no wild tile is pending, so
    // closing the box is its only visible effect.
    for (const DWORD dwNotice : {80001177u, 80001175u}) {
        pBox->Show();
        EXPECT_EQ(t.Notice(dwNotice), 1u);
        EXPECT_FALSE(pBox->IsVisible()) << dwNotice;
    }
    EXPECT_EQ(t.Notice(80001173), 1u);
    EXPECT_EQ(t.view->voiceToggles, 1);
    // Without the objects the notices do nothing.
    t.view->m_pClaimAnimation = nullptr;
    t.view->m_pVoiceBox = nullptr;
    EXPECT_EQ(t.Notice(80001171), 1u);
    EXPECT_EQ(t.Notice(80001177), 1u);
}

TEST(OwnNotices, TheWelfareButtonRestsTenSeconds) {
    Table t;
    t.view->m_pBtnWelfare = nullptr;
    EXPECT_EQ(t.Notice(80001179), 1u);
    EXPECT_EQ(t.view->welfareOffers, 0) << "no button, no offer";

    Button* pButton = t.view->CreateButton("低保", nullptr, nullptr, 1, 0, 0);
    t.view->m_pBtnWelfare = pButton;
    EXPECT_EQ(t.Notice(80001179), 1u);
    EXPECT_EQ(t.view->welfareOffers, 1);
    EXPECT_FALSE(pButton->IsInputEnabled());
    // 900 ticks of 11 ms make 9.9 seconds, just short of the rest; 20 more reach 10.12 seconds and
    // the button is back.
    t.host.Tick(900, 11);
    EXPECT_FALSE(pButton->IsInputEnabled());
    t.host.Tick(20, 11);
    EXPECT_TRUE(pButton->IsInputEnabled());
}

TEST(OwnNotices, ADealStepReadsOnlyABlockTheViewPostedAndFreesIt) {
    Table t;
    auto pBlock = std::make_unique<BYTE[]>(8);
    MJ_WriteU32(pBlock.get(), 2);
    MJ_WriteU32(pBlock.get() + 4, 1);
    // The address is taken before the block is moved into the view's list. Moving the unique_ptr
    // does not move the memory, so the address stays valid until the view frees it.
    const auto address = reinterpret_cast<uintptr_t>(pBlock.get());
    t.view->m_dealStepBlocks.push_back(std::move(pBlock));

    EXPECT_EQ(t.Notice(80001169, 0, address), 1u);
    // The step receives the notice's first parameter, 0, and then the block's two words, 2 and 1.
    EXPECT_EQ(t.view->dealSteps, (std::vector<std::vector<int>>{{0, 2, 1}}));
    EXPECT_TRUE(t.view->m_dealStepBlocks.empty());

    // The same address again, or one the view never posted, is not read.
    BYTE abForeign[8] = {};
    // The block is gone by now, so the address may only be compared with the list and not read.
    // abForeign is readable memory, but it was never listed and is turned down the same way.
    EXPECT_EQ(t.Notice(80001169, 0, address), 1u);
    EXPECT_EQ(t.Notice(80001169, 1, reinterpret_cast<uintptr_t>(abForeign)), 1u);
    EXPECT_EQ(t.view->dealSteps.size(), 1u);
}

TEST(OwnNotices, ATakenWallTileIsFreedAndTheOwnSideRefreshed) {
    Table t;
    CMJTileSprite* s = t.view->GetFreeTileSprite();
    s->m_nPlace = TP_WALL;
    s->m_bShown = 1;
    // Turned like a tile in a side wall; the angle has to be back at 0 when the sprite is freed,
    // or its next use would appear rotated.
    s->SetAngle(90.0);
    t.view->m_apWall[7] = s;
    // A pending word other than 0 is the marker for the refresh, which sets it back to 0.
    t.view->data.SetPendingWord(5);

    EXPECT_EQ(t.Notice(80001170, 7), 1u);
    EXPECT_EQ(t.view->m_apWall[7], nullptr);
    EXPECT_EQ(s->m_nPlace, TP_FREE);
    EXPECT_DOUBLE_EQ(s->GetAngle(), 0.0);
    EXPECT_EQ(t.view->data.GetPendingWord(), 0) << "the own side was refreshed";

    // A place past the wall takes nothing; the refresh still runs.
    t.view->data.SetPendingWord(5);
    EXPECT_EQ(t.Notice(80001170, MJ_TILE_POOL + 3), 1u);
    EXPECT_EQ(t.view->data.GetPendingWord(), 0);
}

TEST(OwnNotices, OnlyThisGamesRangeIsTakenHere) {
    Table t;
    // One number just below the range and two around the welfare notice 80001179. Refusing them
    // has to leave dwResult untouched, so that the caller can go on handling the notice; a null
    // record is refused as well.
    for (const DWORD dwNotice : {80001168u, 80001178u, 80001181u}) {
        MsgRecord rec{t.view->GetId(), dwNotice, 0, 0};
        DWORD dwResult = 99;
        EXPECT_FALSE(t.view->OnVariantNotice(&rec, &dwResult)) << dwNotice;
        EXPECT_EQ(dwResult, 99u);
    }
    DWORD dwResult = 99;
    EXPECT_FALSE(t.view->OnVariantNotice(nullptr, &dwResult));
}

// ---------------------------------------------------------------- the own side

TEST(OwnSide, TheOwnWildTilesTakeTheWildTint) {
    const struct {
        const char* what;
        bool bDrawn;
        BOOL bLookOn;
        std::vector<int> tinted;  // row places
    } cases[] = {
        {"with a drawn tile the list starts at place 0", true, FALSE, {0, 2}},
        {"without one at place 1", false, FALSE, {1, 3}},
        {"a looker-on tints nothing", true, TRUE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.host.app.PutLookOn(c.bLookOn);
        const std::vector<int> hand = {kWild, 3, kWild2, 7};
        // The hand is given twice: as table words from 53 on, ended by -1, and as sprites in the
        // row. The view reads the wild tiles from the words and has to find the matching sprites.
        for (size_t i = 0; i < hand.size(); ++i) t.Put(53 + static_cast<int>(i), hand[i]);
        t.Put(53 + static_cast<int>(hand.size()), -1);
        // List entries 0 and 2 are wild. With a sprite at place 0 they map to places 0 and 2;
        // without one the row starts at 1 and they map to 1 and 3.
        t.StandRow(3, c.bDrawn ? 0 : 1, hand);
        t.view->data.SetPendingWord(5);

        t.view->MarkWildTilesInHand();

        // The refresh happens for a looker-on too, although nothing is tinted.
        EXPECT_EQ(t.view->data.GetPendingWord(), 0);
        std::vector<int> tinted;
        for (int i = 0; i < MJ_ROW_PLACES; ++i)
            if (t.view->m_apHand[3][i] != nullptr && t.view->m_apHand[3][i]->m_bMarked == 1)
                tinted.push_back(i);
        EXPECT_EQ(tinted, c.tinted);
    }
}

// nCount is the end of the range and not its length: from 2 with 4 only entries 2 and 3 are
// compared. An empty range or a null list gives back nFirst, so a caller can't tell that from a
// real hit.
TEST(OwnSide, IndexOfLargest) {
    const int list[] = {1, 5, 5, 2, 9};
    const struct {
        const int* pList;
        int nFirst, nCount, nWant;
    } cases[] = {
        {list, 0, 4, 1},                                       // the lowest of equals
        {list, 2, 4, 2},    {list, 0, 5, 4}, {list, 3, 4, 3},  // one entry: itself
        {list, 4, 2, 4},                                       // an empty range
        {nullptr, 1, 5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMyMainGame::IndexOfLargest(c.pList, c.nFirst, c.nCount), c.nWant)
            << c.nFirst << ".." << c.nCount;
}

}  // namespace
