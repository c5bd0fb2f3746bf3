// Clearing the table view for a new hand, rebuilding it from a table state
// the rules library made, continuing after a result, and the network error's
// two hooks, on the headless table host with the server-link fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "mjclient/GameCodes.h"
#include "mjclient/tests/RowsTestSupport.h"
#include "net/ByteBuffer.h"
#include "net/ServerCodes.h"
#include "platform/base/MessageBox.h"
#include "rules/MyGameTable.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/TableRecordBuilder.h"

namespace {

// Tests how the table view clears, rebuilds and moves on between hands. A test builds a Rebuild
// fixture, loads a table state from the rules library into the host's context, drives the view,
// and reads back its sprites, boards and the messages recorded on the scripted link. CRebuildView
// counts the clears and puts CMarkBoard objects at the seats, so calls made inside the view show
// up as plain fields. The state has to be in the context before RebuildTable runs, because the
// rebuild draws from there.
constexpr int kRebuildOwnChair = 2;
constexpr DWORD kTablePresence = 19840325;

// A board that keeps what the view asked of it.
class CMarkBoard : public rowstest::CFlowerBoard {
public:
    // Copies four ints, so the caller's array must hold both pairs even when just one was rolled.
    void ShowBankerDice(const int* pnDice) override {
        bDice = true;
        std::copy(pnDice, pnDice + 4, anDice);
    }
    void HideBankerDice() override { bDice = false; }
    void ShowReady() override { bReady = true; }
    void ShowAutoPlay(BOOL bOn) override { bAuto = bOn != 0; }
    void HideStateAnimation() override { bState = false; }
    void Reset() override { ++nResets; }
    bool bDice = false;
    bool bReady = false;
    bool bAuto = false;
    // Starts as true, so a false value later proves that HideStateAnimation was called.
    bool bState = true;
    int anDice[4] = {};
    int nResets = 0;
};

class CRebuildView : public rowstest::CRowView {
public:
    using CMJMainGame::m_bClaimWaiting;
    using CMJMainGame::m_bSorting;
    using CMJMainGame::m_nRoundPhase;
    using CMJMainGame::m_pInfoBoard;

    // The player count is stored before the loop because ChairToPosition depends on it. A chair
    // without a position gives a negative value and gets no board, so it can never index
    // m_apBoard.
    void CreatePlayerBoards(int nCount) override {
        m_nPlayerCount = nCount;
        for (int nChair = 0; nChair < nCount; ++nChair) {
            const int p = ChairToPosition(nChair);
            if (p < 0) continue;
            auto* pBoard = new CMarkBoard();
            m_apBoard[p] = pBoard;
            AddObject(pBoard);
        }
    }
    // Gives null when the position holds no board or one of another type. The tests use the result
    // unchecked, which holds as long as all four chairs have been seated by CreatePlayerBoards.
    CMarkBoard* Mark(int p) { return dynamic_cast<CMarkBoard*>(m_apBoard[p]); }
    // Counts and then runs the real clear, so clears started from inside the view, such as by a
    // network error or a closed round, are counted like direct calls.
    void ClearRound() override {
        ++nClears;
        CMJMainGame::ClearRound();
    }
    int nClears = 0;
};

struct Rebuild {
    // The pictures are loaded before the view is added, and the link is built on the finished host
    // and then hung on its app. The clear count is set back to zero last, so a test counts only
    // what happens after the setup.
    Rebuild() : host(kRebuildOwnChair, 1024, 768) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        view = host.AddView(new CRebuildView());
        link = std::make_unique<mjtest::CScriptedGameClient>(&host.app);
        host.app.pLink = link.get();
        host.app.PutMyUser(1001, kRebuildOwnChair);
        for (int i = 0; i < 4; ++i) host.app.PutSeat(i, 5000 + static_cast<DWORD>(i), "p");
        view->nClears = 0;
    }
    mjtest::CHostContext& ctx() { return host.app.context; }
    // The context answers from the table state the rules library made for the own chair.
    void LoadState(const std::vector<BYTE>& state) {
        ctx().table = state;
        ctx().melds.assign(state.begin() + MyTableState::OFF_MELDS,
                           state.begin() + MyTableState::OFF_MELDS + MyTableState::MELD_BYTES);
        // The hand is read as 32-bit tile ids from at most 32 slots and ends at the first -1. With
        // ids in slots 0 to 12 and -1 in slot 13, thirteen tiles are kept and the rest of the
        // block is not read. The old hand is emptied first, so a second load does not append to
        // it.
        ctx().myHand.clear();
        for (int i = 0; i < 32; ++i) {
            const int t = static_cast<int>(MJ_ReadU32(state.data() + MySeatView::OFF_HAND + 4 * i));
            if (t == -1) break;
            ctx().myHand.push_back(t);
        }
        for (int c = 0; c < 4; ++c)
            ctx().seatTiles[c] =
                static_cast<int>(MJ_ReadU32(state.data() + MySeatView::OFF_TILE_COUNTS + 4 * c));
        // Loading always marks the round as running. A test that wants a closed round must change
        // the flag after this call.
        ctx().bPlaying = TRUE;
    }
    // Counts what the link recorded under one code. A request refused because the link is down is
    // not recorded, so it does not count here.
    int Sent(DWORD dwCode) const {
        int n = 0;
        for (const auto& s : link->sent) n += s.dwCode == dwCode ? 1 : 0;
        return n;
    }
    // What a player sees of the table, in one comparable text.
    std::string Snapshot() {
        std::string s;
        for (int p = 0; p < 4; ++p) {
            s += "row" + std::to_string(p) + ":";
            for (CMJTileSprite* t : view->m_apHand[p])
                s += t == nullptr ? std::string(" .")
                                  : " " + std::to_string(t->m_nTile) + "/" + std::to_string(t->m_nPlace) +
                                        "/" + std::to_string(t->m_nMeld) + (t->IsVisible() ? "v" : "h");
            s += " river:";
            for (const CMJTileSprite* t : view->m_apRiver[p])
                s += t == nullptr ? "" : " " + std::to_string(t->m_nTile);
            s += " dice:" + std::to_string(view->Mark(p)->bDice) + "\n";
        }
        int nWall = 0;
        for (const CMJTileSprite* t : view->m_apWall) nWall += t != nullptr && t->m_nPlace == TP_WALL ? 1 : 0;
        s += "wall:" + std::to_string(nWall) + " clock:" + std::to_string(view->GetClockValue()) +
             " arrow:" + std::to_string(view->GetTurnFrame()) +
             " phase:" + std::to_string(view->m_nRoundPhase);
        return s;
    }
    // No sprite stands in two places at once, and the pool has room left.
    void ExpectEachSpriteOnce() {
        std::set<const CMJTileSprite*> seen;
        int nPlaced = 0;
        auto add = [&](const CMJTileSprite* t) {
            if (t == nullptr) return;
            EXPECT_TRUE(seen.insert(t).second) << "sprite placed twice";
            ++nPlaced;
        };
        for (auto& row : view->m_apHand)
            for (const CMJTileSprite* t : row) add(t);
        for (auto& river : view->m_apRiver)
            for (const CMJTileSprite* t : river) add(t);
        for (const CMJTileSprite* t : view->m_apThrown) add(t);
        for (const CMJTileSprite* t : view->m_apWall) add(t);
        int nUsed = 0;
        for (const CMJTileSprite* t : view->m_apTilePool) nUsed += t->m_nPlace != TP_FREE ? 1 : 0;
        EXPECT_EQ(nUsed, nPlaced);
        EXPECT_NE(view->GetFreeTileSprite(), nullptr);
    }

    mjtest::CTableHost host;
    // The raw pointer comes back from AddView; the fixture does not delete it.
    CRebuildView* view = nullptr;
    // Declared after the host, so it is destroyed first, while the app it was built on still
    // exists.
    std::unique_ptr<mjtest::CScriptedGameClient> link;
};

// ---------------------------------------------------------------- clear

TEST(TableReset, ClearRoundFreesEveryTileAndLeavesTheWallAndBoardsClean) {
    Rebuild f;
    mjtest::CTableRecordBuilder b({}, 1);
    f.LoadState(b.TableState(kRebuildOwnChair));
    f.view->RebuildTable();
    // The marks are set after the rebuild, so the clean values checked below must come from
    // ClearRound and not from the drawing before it.
    for (int p = 0; p < 4; ++p) {
        CMarkBoard* m = f.view->Mark(p);
        m->nFlowers = 2;
        m->bAuto = true;
        m->bState = true;
    }
    f.view->m_bClaimWaiting = 1;
    f.view->m_bSorting = 1;
    f.view->ShowActionButtons(TRUE);
    // The win picture is made by the first hu; one stands in for it.
    auto* pWin = new PictureObject();
    f.view->AddObject(pWin);
    pWin->Show();
    // ClearRound is expected to hide this picture but keep the pointer, which is read again after
    // the clear.
    f.view->m_pWinPicture = pWin;

    f.view->ClearRound();
    EXPECT_EQ(f.view->m_bClaimWaiting, 0);
    EXPECT_EQ(f.view->m_bSorting, 0);
    int nWall = 0;
    // After a clear a pool sprite is either free or part of the new wall. A sprite in any other
    // place would be a tile left over from the last hand.
    for (CMJTileSprite* t : f.view->m_apTilePool) {
        EXPECT_TRUE(t->m_nPlace == TP_FREE || t->m_nPlace == TP_WALL) << t->m_nPlace;
        if (t->m_nPlace != TP_WALL) continue;
        ++nWall;
        EXPECT_TRUE(t->IsVisible());
    }
    EXPECT_GT(nWall, 100);
    for (int p = 0; p < 4; ++p) {
        for (const CMJTileSprite* t : f.view->m_apHand[p]) EXPECT_EQ(t, nullptr) << p;
        for (const CMJTileSprite* t : f.view->m_apRiver[p]) EXPECT_EQ(t, nullptr) << p;
        const CMarkBoard* m = f.view->Mark(p);
        EXPECT_EQ(m->nFlowers, 0) << p;
        EXPECT_FALSE(m->bDice) << p;
        EXPECT_FALSE(m->bAuto) << p;
        EXPECT_FALSE(m->bState) << p;
    }
    EXPECT_FALSE(f.view->m_pWinPicture->IsVisible());
    EXPECT_FALSE(f.view->m_pBtnPeng->IsVisible());
    f.ExpectEachSpriteOnce();
}

// ---------------------------------------------------------------- rebuild

TEST(TableReset, RebuildFromARulesTableStateShowsThatHandTwiceAlike) {
    Rebuild f;
    mjtest::CTableRecordBuilder b({}, 1);
    // A reference into the builder's own table, so the expected counts, banker and dice come from
    // the same table as the loaded state.
    CMyGameTable& t = b.Table();
    f.LoadState(b.TableState(kRebuildOwnChair));
    f.view->ClearRound();
    f.view->RebuildTable();
    const std::string first = f.Snapshot();

    // The own row holds the own hand, sorted; every other row its count of backs.
    std::vector<int> own;
    // Position 3 is the own seat's row. Only sprites in TP_HAND are taken, so tiles of the row
    // that lie in another place do not enter the comparison with the hand.
    for (int i = 0; i < kRowCapacity; ++i)
        if (const CMJTileSprite* s = f.view->m_apHand[3][i]; s != nullptr && s->m_nPlace == TP_HAND)
            own.push_back(s->m_nTile);
    std::vector<int> hand = f.ctx().myHand;
    std::sort(hand.begin(), hand.end());
    // Both sides are sorted before they are compared, so this checks which tiles are there and how
    // many of each, not their order in the row.
    std::vector<int> ownSorted = own;
    std::sort(ownSorted.begin(), ownSorted.end());
    EXPECT_EQ(ownSorted, hand);
    for (int c = 0; c < 4; ++c) {
        const int p = f.view->ChairToPosition(c);
        int n = 0;
        for (const CMJTileSprite* s : f.view->m_apHand[p])
            n += s != nullptr && s->m_nPlace == TP_HAND ? 1 : 0;
        EXPECT_EQ(n, t.CountSeatTiles(c)) << "chair " << c;
    }
    // The banker's board shows the table's dice; the clock and the arrow run for the mover.
    const int nBankerPos = f.view->ChairToPosition(t.m_nBanker);
    EXPECT_TRUE(f.view->Mark(nBankerPos)->bDice);
    EXPECT_EQ(f.view->Mark(nBankerPos)->anDice[0], t.m_nDice[0]);
    // The arrow has two frames for each position, so a banker at position 1 gives frame 2 and one
    // at position 3 gives frame 6. Using the banker's position here relies on the banker being the
    // one to move in this state.
    EXPECT_EQ(f.view->GetTurnFrame(), 2 * nBankerPos);
    EXPECT_EQ(f.view->m_nRoundPhase, 1);
    EXPECT_EQ(f.Sent(GR_TABLE_MESSAGE), 1);
    f.ExpectEachSpriteOnce();

    // A second table state of the same hand shows the same table.
    f.view->ClearRound();
    // The context is not loaded again in between, so the equal text also shows that ClearRound
    // leaves the table state in place for the next rebuild.
    f.view->RebuildTable();
    EXPECT_EQ(f.Snapshot(), first);
    f.ExpectEachSpriteOnce();
}

TEST(TableReset, LookingOnTheRebuildSendsNoPresence) {
    Rebuild f;
    f.host.app.PutLookOn(TRUE);
    mjtest::CTableRecordBuilder b({}, 1);
    f.LoadState(b.TableState(kRebuildOwnChair, TRUE));
    f.view->ClearRound();
    f.view->RebuildTable();
    EXPECT_EQ(f.Sent(GR_TABLE_MESSAGE), 0);
    // Phase 1 shows that the rebuild did its work, so the zero above does not come from a rebuild
    // that gave up early.
    EXPECT_EQ(f.view->m_nRoundPhase, 1);
}

// The application's network error clears and rebuilds the table before its
// box; the link is down, so the presence message fails at once and nothing goes out.
TEST(TableReset, NetworkErrorClearsAndRebuildsWithTheLinkDown) {
    Rebuild f;
    mjtest::CTableRecordBuilder b({}, 1);
    f.LoadState(b.TableState(kRebuildOwnChair));
    f.view->RebuildTable();
    // Taken down only after the first rebuild, whose one message must get through for the counts
    // below.
    f.link->bConnected = FALSE;
    // The hook answers IDOK at once, so the error's box cannot stop the test. It is global, which
    // is why an empty hook replaces it right after the call.
    SetMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
    f.host.app.OnNetworkError();
    SetMessageBoxHook(MessageBoxHook());
    EXPECT_EQ(f.view->nClears, 1);
    EXPECT_EQ(f.view->m_nRoundPhase, 1);
    EXPECT_EQ(f.Sent(GR_TABLE_MESSAGE), 1);  // only the first rebuild's, while connected
    // The whole record is compared and not just one code, so a message of any other kind sent
    // during the error would fail here.
    EXPECT_EQ(f.link->sent.size(), 1u);
    // Any request of the view meets the down link at once: not connected.
    EXPECT_EQ(f.view->PostTableMessage(kTablePresence, 0, nullptr, FALSE), RC_SEND_FAILED);
    // Which error a discard gives is left open; it just must not report success. The two
    // neighbouring checks are exact: the view answers RC_SEND_FAILED, while the link itself puts
    // RC_DISCONNECTED into the result.
    EXPECT_NE(f.view->RequestDiscard(5), RC_GAME_OK);
    CString strError;
    DWORD dwResult = 0;
    EXPECT_FALSE(f.link->Request(strError, GR_TABLE_MESSAGE, 0, nullptr, &dwResult, nullptr, FALSE));
    EXPECT_EQ(dwResult, RC_DISCONNECTED);
    EXPECT_EQ(f.link->sent.size(), 1u);
    f.ExpectEachSpriteOnce();
}

// ---------------------------------------------------------------- after a result

TEST(TableReset, ContinueAfterAResultByTableKind) {
    // The last three fields are what is expected after the message, from a view that starts in
    // phase 1. An nPhase of 1 therefore means the phase was left alone, and 2 means the handler
    // moved it on.
    struct Case {
        const char* what;
        BOOL bMatchTable;
        BOOL bMatch;
        BOOL bLookOn;
        int nPhase;
        int nClears;
        bool bStartShown;
    };
    const Case cases[] = {
        {"a match table", TRUE, FALSE, FALSE, 1, 0, false},
        {"in a match", FALSE, TRUE, FALSE, 2, 0, false},
        {"a player", FALSE, FALSE, FALSE, 2, 1, true},
        {"looking on", FALSE, FALSE, TRUE, 2, 1, false},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so flags, phase and clear count cannot carry over from the
        // case before.
        Rebuild f;
        f.host.app.SetHasMatchTable(c.bMatchTable);
        f.host.app.bMatch = c.bMatch;
        f.host.app.PutLookOn(c.bLookOn);
        f.view->m_nRoundPhase = 1;
        // Both are hidden first, so finding them visible afterwards can only come from the
        // handler. For the player they must appear together, and in the other cases both must stay
        // hidden.
        f.view->m_pBtnStartGame->Hide();
        f.view->m_pSlogan->Hide();
        MsgRecord rec{f.view->GetId(), 80001145, 0, 0};
        EXPECT_EQ(f.view->OnMessage(&rec), 1u);
        EXPECT_EQ(f.view->m_nRoundPhase, c.nPhase) << c.what;
        EXPECT_EQ(f.view->nClears, c.nClears) << c.what;
        EXPECT_EQ(f.view->m_pBtnStartGame->IsVisible(), c.bStartShown) << c.what;
        EXPECT_EQ(f.view->m_pSlogan->IsVisible(), c.bStartShown) << c.what;
    }
}

TEST(TableReset, ContinueAndReadyMarksTheReadyChairsThenStarts) {
    struct Case {
        const char* what;
        BOOL bMatchTable;
        BOOL bLookOn;
        BOOL bReplay;
        int nStarts;
    };
    const Case cases[] = {
        {"a player", FALSE, FALSE, FALSE, 1},
        {"a match table", TRUE, FALSE, FALSE, 0},
        {"looking on", FALSE, TRUE, FALSE, 0},
        {"a replay", FALSE, FALSE, TRUE, 0},
    };
    for (const Case& c : cases) {
        Rebuild f;
        f.host.app.SetHasMatchTable(c.bMatchTable);
        f.host.app.PutLookOn(c.bLookOn);
        f.host.app.SetReplayMode(c.bReplay);
        f.ctx().marked[0] = true;
        f.ctx().marked[3] = true;
        // One good answer waits for the start request. It is queued in all cases, also in those
        // that must send nothing, so a wrong start shows up in the count of sent messages.
        f.link->script.push_back(nettest::Answer(RC_GAME_OK));
        MsgRecord rec{f.view->GetId(), 80001146, 0, 0};
        f.view->OnMessage(&rec);
        EXPECT_EQ(f.Sent(201160), c.nStarts) << c.what;
        EXPECT_EQ(f.view->nClears > 0, c.nStarts == 1) << c.what;
        for (int nChair = 0; nChair < 4; ++nChair) {
            // Chairs 0 and 3 are marked in the context, yet their boards show ready only where a
            // start is expected. On a match table, when looking on or in a replay, the marks must
            // stay without effect.
            const bool bWant = c.nStarts == 1 && (nChair == 0 || nChair == 3);
            EXPECT_EQ(f.view->Mark(f.view->ChairToPosition(nChair))->bReady, bWant)
                << c.what << " chair " << nChair;
        }
    }
}

TEST(TableReset, RoundClosedClearsOnlyWhenNoRoundRuns) {
    struct Case {
        const char* what;
        BOOL bPlaying;
        BOOL bKeep;
        int nClears;
        // Indexed by chair and not by screen position, so the check below goes through
        // ChairToPosition to find the board.
        bool bReset[4];  // by chair
    };
    const Case cases[] = {
        {"a round runs", TRUE, FALSE, 0, {false, false, false, false}},
        {"closed", FALSE, FALSE, 1, {false, true, true, true}},
        {"closed, boards kept", FALSE, TRUE, 1, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        Rebuild f;
        mjtest::CTableRecordBuilder b({}, 1);
        f.LoadState(b.TableState(kRebuildOwnChair));
        // Must follow LoadState, which sets the flag to TRUE.
        f.ctx().bPlaying = c.bPlaying;
        f.host.app.SetBoardKeeping(c.bKeep);
        f.host.app.PutPlayerCount(4);
        f.view->OnRoundClosed();
        EXPECT_EQ(f.view->nClears, c.nClears) << c.what;
        // The stored table state goes together with the clear: it is emptied when the round is
        // closed, with or without kept boards, and stays when a round still runs.
        EXPECT_EQ(f.ctx().table.empty(), c.nClears == 1) << c.what;
        for (int nChair = 0; nChair < 4; ++nChair)
            EXPECT_EQ(f.view->Mark(f.view->ChairToPosition(nChair))->nResets > 0, c.bReset[nChair])
                << c.what << " chair " << nChair;
    }
}

}  // namespace
