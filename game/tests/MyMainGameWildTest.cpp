// The wild tile's decision on the headless table host with the scripted
// server link: what a click on an own tile does by the tile and the wall,
// the two table messages on the deciding client and on the others, and the
// clock running out with and without a waiting wild tile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "game/tests/MyMainGameTable.h"
#include "rules/MyGameTable.h"

namespace {

using mytable::Answer;
using mytable::kOwnChair;
using mytable::kRedDragon;
using mytable::kRiff;
using mytable::kWild;
using mytable::kWild2;

// The kinds of the two table messages: the first announces a wild tile waiting for a decision, the
// second carries the decision. Tests compare them with the kind of each posted message.
constexpr DWORD kWildPending = 19840340;
constexpr DWORD kWildDecision = 19840341;
// Values of the table's status word, which the clock test writes as word 14. A decision message is
// carried out only while the waiting value stands there.
constexpr int kStatusWaiting = 0x10000001;
constexpr int kStatusPlaying = 1;
// Chair 3 plays at position 0, just before the own seat.
constexpr int kLeftChair = 3;
// A name in this file for the shared table's turn length, the clock value expected after the own
// draw.
constexpr int kTurnSeconds = mytable::kTurnSeconds;

// The view with the decision buttons, and the steps of other parts of the
// view (laying out, takes, gangs, hu, the draw, auto-play) recorded instead
// of run.
class CWildView : public mytable::CTableView {
public:
    using CMJMainGame::m_bAutoPlay;
    using CMJMainGame::m_bClaimWaiting;
    using CMyMainGame::m_pBtnNoWildGang;
    using CMyMainGame::m_pBtnWildGang;

    // The base class's own step runs first, then both decision buttons are created here without
    // pictures, as the tests only need to show, hide and find them.
    void CreateActionButtons() override {
        CMyMainGame::CreateActionButtons();
        m_pBtnWildGang = CreateButton("杠牌", nullptr, nullptr, 1, 0, 0);
        m_pBtnNoWildGang = CreateButton("不杠", nullptr, nullptr, 1, 0, 0);
    }
    // Returns TRUE as if the tile had been laid out, without sending anything. A call therefore
    // shows only in the calls list.
    BOOL SendFlower(int nPlace) override { return Note("flower", nPlace, TRUE); }
    // Unlike the other recorded steps this one also runs the real discard, so a GR_DISCARD request
    // goes out. Tests that throw a tile have to script its answer first.
    int DiscardTile(int nPlace) override {
        Note<int>("discard", nPlace, 0);
        return CMyMainGame::DiscardTile(nPlace);
    }
    BOOL DrawTile() override { return Note("draw", -1, TRUE); }
    DWORD SendPengTake() override { return Note<DWORD>("peng take", -1, 0); }
    DWORD SendGangKind1() override { return Note<DWORD>("gang 1", -1, 0); }
    // The result comes from nGang3Result, so a test can choose between an accepted gang (not 0)
    // and a refused one (0).
    DWORD SendGangKind3(int nTile) override { return Note("gang 3", nTile, nGang3Result); }
    DWORD SendHu() override { return Note<DWORD>("hu", -1, 0); }
    void OnAutoPlayButton() override { Note<int>("auto-play", -1, 0); }
    // Ignores the tile asked for and hands out the prepared list. The remaining slots of the 32
    // are filled with -1, so a caller that reads until -1 stops at the right place.
    int FindSameKindTiles(int /*nTile*/, int anOut[32]) override {
        for (int i = 0; i < 32; ++i)
            anOut[i] = i < static_cast<int>(sameKind.size()) ? sameKind[static_cast<size_t>(i)] : -1;
        return static_cast<int>(sameKind.size());
    }

    // Records a step as its name and argument, such as "flower 3"; a negative argument leaves just
    // the name. Calls that pass a plain 0 name T themselves, because 0 alone would make it int.
    template <class T>
    T Note(const char* psz, int nArg, T answer) {
        calls.push_back(nArg >= 0 ? std::string(psz) + " " + std::to_string(nArg) : std::string(psz));
        return answer;
    }

    std::vector<std::string> calls;
    // The answer FindSameKindTiles gives; empty unless a test fills it.
    std::vector<int> sameKind;
    DWORD nGang3Result = 0;
};

// This game's tile rules (wild tiles count as flowers) installed by its
// rules table before the table is set up, as in the program.
struct RulesInstalled {
    RulesInstalled() { MJ_GetRulesTable(); }
};

// The shared table with this file's view, the decision buttons hidden and
// the set-up's steps forgotten.
struct WildTable : RulesInstalled, mytable::TableOf<CWildView> {
    // Base classes are built from left to right, so RulesInstalled has run before the table is set
    // up. Swapping the two bases would set up the table without this game's rules.
    WildTable() {
        view->calls.clear();
        CMJMainGame::ShowAndRefresh(view->m_pBtnWildGang, false);
        CMJMainGame::ShowAndRefresh(view->m_pBtnNoWildGang, false);
    }
    int Status() { return static_cast<int>(view->data.GetStatusWord()); }
    // The own turn: the drawn tile at place 0 and five standing tiles from place 1.
    void OwnTurn(int nDrawn, std::vector<int> standing = {2, 11, 20, 29, 60}) {
        // Row 3 is the own seat: chair 2 sits at position (2 + 1) % 4. The vector fills the places
        // from 1 on, so its element i stands at place i + 1.
        Stand(3, 0, nDrawn);
        StandRow(3, 1, standing);
        // The class name is needed because this function hides the base's OwnTurn, which takes no
        // arguments.
        TableOf::OwnTurn();
    }
    // Lists the disabled places of the own row in rising order, so a test can compare the whole
    // row at once; empty places are passed over.
    std::vector<int> Dimmed() {
        std::vector<int> v;
        for (int i = 0; i < MJ_ROW_PLACES; ++i)
            if (view->m_apHand[3][i] != nullptr && view->m_apHand[3][i]->m_bDisabled != 0) v.push_back(i);
        return v;
    }
    bool ButtonsShown() { return view->m_pBtnWildGang->IsVisible() && view->m_pBtnNoWildGang->IsVisible(); }
    // Not the opposite of ButtonsShown: with just one button visible both functions return false,
    // so each expectation demands that the two buttons change together.
    bool ButtonsHidden() {
        return !view->m_pBtnWildGang->IsVisible() && !view->m_pBtnNoWildGang->IsVisible();
    }
    std::vector<int> Record() {
        return std::vector<int>(std::begin(view->m_anPendingWild), std::end(view->m_anPendingWild));
    }
};

// Fills a 32-byte message from the front and leaves zeros behind the given words, so comparing it
// with a posted message checks the unused words too. It has room for eight words at most.
std::vector<BYTE> Message(std::vector<int> words) {
    std::vector<BYTE> b(32, 0);
    for (size_t k = 0; k < words.size(); ++k) MJ_WriteU32(b.data() + 4 * k, static_cast<DWORD>(words[k]));
    return b;
}

// Words 0 to 2 are the chair, the tile and its place, in the order the view also keeps them in
// m_anPendingWild.
void Pending(WildTable& t, int nChair, int nTile, int nPlace) {
    const std::vector<BYTE> b = Message({nChair, nTile, nPlace});
    t.view->OnWildTilePending(b.data(), 32);
}

// The same three words as the announcement, then the decision: 1 lays the tile out, 0 throws it.
// The view compares the first three with its own record.
void Decision(WildTable& t, int nChair, int nTile, int nPlace, int nDecision) {
    const std::vector<BYTE> b = Message({nChair, nTile, nPlace, nDecision});
    t.view->OnWildTileDecision(b.data(), 32);
}

// ---------------------------------------------------------------- the click

TEST(WildClick, TheTileAndTheWallDecideWhatAClickDoes) {
    const struct {
        const char* what;
        // Five wall tiles are the least with which a tile can still be laid out or announced. With
        // four, even the wild tile and the red dragon are thrown like plain tiles.
        int nWall;
        int nDrawn;
        std::vector<std::string> calls;
        bool bAnnounced;
    } cases[] = {
        {"four wall tiles: a wild tile is thrown at once", 4, kWild, {"discard 0"}, false},
        {"four wall tiles: a red dragon is thrown too", 4, kRedDragon, {"discard 0"}, false},
        {"five wall tiles: a wild tile is announced", 5, kWild, {}, true},
        {"the second tile of the wild kind", 40, kWild2, {}, true},
        {"a red dragon is laid out", 5, kRedDragon, {"flower 0"}, false},
        {"a tile of the riff kind is laid out", 5, 14, {"flower 0"}, false},
        {"a plain tile is thrown", 5, 7, {"discard 0"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WildTable t;
        t.Walls(c.nWall);
        t.OwnTurn(c.nDrawn);
        // Answers the discard request in the cases that throw; in the others it stays unused.
        t.link->script.push_back(Answer(RC_GAME_OK));

        t.view->OnHandTileDiscard(t.view->m_apHand[3][0]);

        EXPECT_EQ(t.view->calls, c.calls);
        // The request count has to agree with the recorded step, since DiscardTile is both noted
        // and really run.
        const bool bThrown = !c.calls.empty() && c.calls[0] == "discard 0";
        EXPECT_EQ(t.Sent(GR_DISCARD).size(), bThrown ? 1u : 0u);
        if (!c.bAnnounced) {
            EXPECT_TRUE(t.view->posted.empty());
            continue;
        }
        ASSERT_EQ(t.view->posted.size(), 1u);
        EXPECT_EQ(t.view->posted[0].dwKind, kWildPending);
        EXPECT_TRUE(t.view->posted[0].bWantReply) << "sent waiting for the server's result";
        // The message names the own chair, the tile and place 0, where OwnTurn puts the drawn
        // tile.
        EXPECT_EQ(t.view->posted[0].data, Message({kOwnChair, c.nDrawn, 0}));
        // Nothing changes before the table hears of it.
        EXPECT_EQ(t.Status(), kStatusPlaying);
        EXPECT_EQ(t.view->m_apHand[3][0]->m_nTile, c.nDrawn);
    }
}

TEST(WildClick, AClickThatCannotThrowDoesNothing) {
    const struct {
        const char* what;
        BOOL bLookOn;
        int bDimmed;
        int bInHandRow;
        // Click mode 3 means the chi choice is open and 2 the gang choice. The wall holds 20 tiles
        // here, so it is never the wall that stops the click.
        int nClickMode;
        bool bAutoPlay;
        std::vector<std::string> calls;
    } cases[] = {
        {"a dimmed tile", FALSE, 1, 1, 0, false, {}},
        {"a tile of a laid set", FALSE, 0, 0, 0, false, {}},
        {"the chi choice is open", FALSE, 0, 1, 3, false, {}},
        {"the gang choice is open", FALSE, 0, 1, 2, false, {}},
        {"looking on", TRUE, 0, 1, 0, true, {}},
        {"auto-play goes off first, even for a dimmed tile", FALSE, 1, 1, 0, true, {"auto-play"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WildTable t;
        t.host.app.PutLookOn(c.bLookOn);
        t.Walls(20);
        t.OwnTurn(kWild);
        // OwnTurn has placed the tile by now, and the flags are set on that same sprite. Each of
        // the first four cases changes a single condition that would otherwise let the wild tile
        // be announced.
        CMJTileSprite* s = t.view->m_apHand[3][0];
        s->m_bDisabled = c.bDimmed;
        s->m_bInHandRow = c.bInHandRow;
        t.view->m_anTurn[kTurnClickMode] = c.nClickMode;
        t.view->m_bAutoPlay = c.bAutoPlay ? 1 : 0;

        t.view->OnHandTileDiscard(s);

        // For a looker-on auto-play stays untouched although it is on, so the looking-on test
        // comes before the auto-play test.
        EXPECT_EQ(t.view->calls, c.calls);
        EXPECT_TRUE(t.view->posted.empty());
        EXPECT_TRUE(t.link->sent.empty());
    }
    WildTable t;
    // A click without a tile has to be accepted and do nothing.
    t.view->OnHandTileDiscard(nullptr);
    EXPECT_TRUE(t.view->calls.empty());
}

// ---------------------------------------------------------------- the two messages

TEST(WildPending, TheDecidingPlayerGetsTheButtonsAndEveryoneTheClock) {
    const struct {
        const char* what;
        int nChair;
        BOOL bLookOn;
        bool bButtons;
        // The arrow is twice the seat's position. Chair 2 sits at position 3 and gives 6; chair 3
        // sits at (3 + 1) % 4 = 0 and gives 0.
        int nArrow;
    } cases[] = {
        {"the own chair", kOwnChair, FALSE, true, 6},
        {"another chair", kLeftChair, FALSE, false, 0},
        {"the chair looked on", kOwnChair, TRUE, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WildTable t;
        t.host.app.PutLookOn(c.bLookOn);
        t.OwnTurn(kWild);
        // A laid tile is no standing tile; it keeps its look.
        t.view->m_apHand[3][5]->m_bInHandRow = 0;
        // A start value that is none of the expected ones. In the same way the 9s in the record
        // show that the message writes all eight words, with zeros after the first three.
        t.view->SetTurnFrame(2);
        for (int& w : t.view->m_anPendingWild) w = 9;

        Pending(t, c.nChair, kWild, 3);

        EXPECT_EQ(t.Status(), kStatusWaiting);
        EXPECT_EQ(t.Record(), (std::vector<int>{c.nChair, kWild, 3, 0, 0, 0, 0, 0}));
        // The decision has its own time of 5 seconds, set on each client, also for another seat's
        // tile and for a looker-on.
        EXPECT_EQ(t.view->GetClockValue(), 5);
        EXPECT_EQ(t.view->GetTurnFrame(), c.nArrow);
        if (c.bButtons) {
            EXPECT_TRUE(t.ButtonsShown());
            // OwnTurn fills places 0 to 5, and place 5 was taken out of the row above. The waiting
            // tile at place 3 is dimmed with the rest, so the hand can't be clicked while the
            // buttons are open.
            EXPECT_EQ(t.Dimmed(), (std::vector<int>{0, 1, 2, 3, 4}));
        } else {
            EXPECT_TRUE(t.ButtonsHidden());
            EXPECT_TRUE(t.Dimmed().empty());
        }
        EXPECT_TRUE(t.view->calls.empty());
    }
}

TEST(WildDecision, OnlyTheDecidingClientCarriesItOut) {
    const struct {
        const char* what;
        BOOL bLookOn;
        int nChair;     // the chair of the pending tile and of the decision
        int nDecision;  //
        int nRowTile;   // the tile at the own row's place 3
        int nPlace;     // the place the decision names
        std::vector<std::string> calls;
    } cases[] = {
        {"laid out", FALSE, kOwnChair, 1, kWild, 3, {"flower 3"}},
        {"thrown", FALSE, kOwnChair, 0, kWild, 3, {"discard 3"}},
        {"another chair's: only the buttons go", FALSE, kLeftChair, 1, kWild, 3, {}},
        {"another place than the one waiting", FALSE, kOwnChair, 1, kWild, 2, {}},
        {"the place holds another tile now", FALSE, kOwnChair, 1, kWild2, 3, {}},
        {"looking on the deciding chair", TRUE, kOwnChair, 1, kWild, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WildTable t;
        t.host.app.PutLookOn(c.bLookOn);
        // The third element of the vector lands at place 3, the place named in the announcement
        // below. In one case another tile stands there, and the decision must not lay that one
        // out.
        t.OwnTurn(7, {2, 11, c.nRowTile, 29, 60});
        // The announcement comes first because it sets the waiting status and the record; a
        // decision without them is ignored.
        Pending(t, c.nChair, kWild, 3);
        // For another chair or a looker-on the announcement shows no buttons. Showing them here
        // makes the later check that they are hidden mean something in those cases.
        t.view->m_pBtnWildGang->Show();
        t.view->m_pBtnNoWildGang->Show();
        t.link->script.push_back(Answer(RC_GAME_OK));

        Decision(t, c.nChair, kWild, c.nPlace, c.nDecision);

        EXPECT_EQ(t.view->calls, c.calls);
        EXPECT_EQ(t.Sent(GR_DISCARD).size(), c.nDecision == 0 ? 1u : 0u);
        // The record, buttons, dimming and status are reset in each case, also where the place or
        // tile does not fit and no step is taken. Otherwise the turn would stay in the waiting
        // state.
        EXPECT_EQ(t.Record(), std::vector<int>(8, 0));
        EXPECT_TRUE(t.ButtonsHidden());
        EXPECT_TRUE(t.Dimmed().empty());
        EXPECT_EQ(t.Status(), kStatusPlaying);
    }
}

TEST(WildDecision, WithoutAWaitingTileNothingChanges) {
    WildTable t;
    t.OwnTurn(kWild);
    // The record names a tile but the status word says playing, and the status decides. The
    // message then leaves the record, the buttons and the dimmed place 2 as they are.
    t.view->m_anPendingWild[0] = kOwnChair;
    t.view->m_anPendingWild[1] = kWild;
    t.view->m_pBtnWildGang->Show();
    t.view->m_pBtnNoWildGang->Show();
    t.view->m_apHand[3][2]->m_bDisabled = 1;

    Decision(t, kOwnChair, kWild, 0, 1);

    EXPECT_TRUE(t.view->calls.empty());
    EXPECT_EQ(t.Record(), (std::vector<int>{kOwnChair, kWild, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(t.ButtonsShown());
    EXPECT_EQ(t.Dimmed(), std::vector<int>{2});
    EXPECT_EQ(t.Status(), kStatusPlaying);
}

// The click, the button and the clock each send what the relayed messages
// then carry out on the same client.
TEST(WildDecision, FromTheClickToTheLaidOutTile) {
    const struct {
        const char* what;
        DWORD dwButton;  // 0: the clock runs out instead
        int nDecision;
        std::vector<std::string> calls;
    } cases[] = {
        {"杠牌", 80001174, 1, {"flower 4"}},
        {"不杠", 80001175, 0, {"discard 4"}},
        {"the clock", 0, 1, {"flower 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WildTable t;
        t.Walls(30);
        // The second wild tile stands at place 4 and the drawn tile is a plain 7, so the clicked
        // tile need not be the one just drawn.
        t.OwnTurn(7, {2, 11, 20, kWild2, 60});
        t.view->OnHandTileDiscard(t.view->m_apHand[3][4]);
        ASSERT_EQ(t.view->posted.size(), 1u);
        // A copy is taken because the next post may move the elements of the posted list. Feeding
        // it back stands for the table passing the message on to all clients, the sender included.
        const std::vector<BYTE> pending = t.view->posted[0].data;
        t.view->OnWildTilePending(pending.data(), 32);
        ASSERT_TRUE(t.ButtonsShown());

        // A button's notice and the running-out clock have to end in the same message. The clock
        // decides 1, laying the tile out, just as the gang button does.
        if (c.dwButton != 0)
            t.Notice(c.dwButton);
        else
            t.view->OnClockExpired();

        ASSERT_EQ(t.view->posted.size(), 2u);
        EXPECT_EQ(t.view->posted[1].dwKind, kWildDecision);
        EXPECT_TRUE(t.view->posted[1].bWantReply);
        // Tile and place come from the record that the announcement left, since neither the notice
        // nor the clock names a tile.
        EXPECT_EQ(t.view->posted[1].data, Message({kOwnChair, kWild2, 4, c.nDecision}));
        EXPECT_TRUE(t.view->calls.empty()) << "nothing before the table hears of it";

        t.link->script.push_back(Answer(RC_GAME_OK));
        const std::vector<BYTE> decision = t.view->posted[1].data;
        t.view->OnWildTileDecision(decision.data(), 32);
        EXPECT_EQ(t.view->calls, c.calls);
        EXPECT_TRUE(t.ButtonsHidden());
        EXPECT_TRUE(t.Dimmed().empty());
        EXPECT_EQ(t.Status(), kStatusPlaying);
    }
}

// ---------------------------------------------------------------- the clock

TEST(WildClock, ExpiryByStateOfTheTurn) {
    struct Case {
        const char* what;
        int nStatus;
        int nPendingChair;  // -1: no record
        int nDrawn;         // -1: no drawn tile
        // 6 points to the own seat and 0 to the seat before it, as in the tests above; together
        // with the drawn tile this tells the clock what is due.
        int nArrow;
        bool bThrownLeft;  // position 0's discard on its plate
        // Marks a claim already chosen whose tiles are still open; nClickMode then tells which: 1
        // peng, 2 gang, 3 chi, 4 hu.
        bool bClaimWaiting;
        int nClickMode;
        std::vector<std::string> calls;
        bool bDecisionSent;
    };
    const Case cases[] = {
        {"the own wild tile waits: it is laid out",
         kStatusWaiting,
         kOwnChair,
         7,
         6,
         false,
         false,
         0,
         {},
         true},
        {"another seat's wild tile waits: no discard",
         kStatusWaiting,
         kLeftChair,
         7,
         6,
         false,
         false,
         0,
         {},
         false},
        {"another seat's wild tile waits: no draw",
         kStatusWaiting,
         kLeftChair,
         -1,
         6,
         true,
         false,
         0,
         {},
         false},
        {"nothing waits: the drawn tile thrown, auto-play on",
         kStatusPlaying,
         -1,
         7,
         6,
         false,
         false,
         0,
         {"discard 0", "auto-play"},
         false},
        {"nothing waits: a drawn wild tile laid out",
         kStatusPlaying,
         -1,
         kWild,
         6,
         false,
         false,
         0,
         {"flower 0", "auto-play"},
         false},
        {"nothing waits: the own draw", kStatusPlaying, -1, -1, 6, true, false, 0, {"draw"}, false},
        {"another seat's turn", kStatusPlaying, -1, -1, 0, true, false, 0, {}, false},
        {"a chi that cannot be completed: the own draw at once",
         kStatusPlaying,
         -1,
         -1,
         0,
         false,
         true,
         3,
         {"draw"},
         false},
        {"a waiting peng taken again", kStatusPlaying, -1, -1, 6, true, true, 1, {"peng take"}, false},
        {"a waiting gang on a discard", kStatusPlaying, -1, -1, 6, true, true, 2, {"gang 1"}, false},
        {"a waiting hu", kStatusPlaying, -1, -1, 6, true, true, 4, {"hu"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WildTable t;
        // The status is written straight into the table state, so a waiting state can be tested
        // without sending an announcement first.
        t.Put(14, c.nStatus);
        if (c.nDrawn >= 0) t.Stand(3, 0, c.nDrawn);
        // kWild2 is the third element and therefore stands at place 3, which matches the record
        // filled in below. The decision message of the first case has to name just this tile and
        // place.
        const std::vector<int> standing = {2, 11, kWild2, 29};
        for (size_t i = 0; i < standing.size(); ++i) t.Stand(3, static_cast<int>(i) + 1, standing[i]);
        if (c.nPendingChair >= 0) {
            t.view->m_anPendingWild[0] = c.nPendingChair;
            t.view->m_anPendingWild[1] = kWild2;
            t.view->m_anPendingWild[2] = 3;
        }
        t.view->SetTurnFrame(c.nArrow);
        if (c.bThrownLeft) t.Thrown(0, 33);
        t.view->m_bClaimWaiting = c.bClaimWaiting ? 1 : 0;
        t.view->m_anTurn[kTurnClickMode] = c.nClickMode;
        t.link->script.push_back(Answer(RC_GAME_OK));

        t.view->OnClockExpired();

        // The order counts: the drawn tile is thrown or laid out first, and only then is auto-play
        // switched on. Where a wild tile waits, neither step may happen.
        EXPECT_EQ(t.view->calls, c.calls);
        if (c.bDecisionSent) {
            ASSERT_EQ(t.view->posted.size(), 1u);
            EXPECT_EQ(t.view->posted[0].dwKind, kWildDecision);
            EXPECT_EQ(t.view->posted[0].data, Message({kOwnChair, kWild2, 3, 1}));
        } else {
            EXPECT_TRUE(t.view->posted.empty());
        }
        // DrawTile only makes a note in this view, so the changes checked here come from the clock
        // step itself: the turn marked as drawn, the choice closed, the claim dropped and the
        // clock set to a full turn.
        if (c.calls == std::vector<std::string>{"draw"}) {
            EXPECT_EQ(t.view->IsTurnDrawn(), 1);
            EXPECT_EQ(t.view->GetClickMode(), 0);
            EXPECT_EQ(t.view->GetClockValue(), kTurnSeconds);
            EXPECT_EQ(t.view->m_bClaimWaiting, 0);
        }
    }
}

TEST(WildClock, AWaitingGangOnTheOwnTurnIsAddedOnlyToALaidPeng) {
    const struct {
        const char* what;
        // The set the found tile belongs to: above 0 it lies in a claimed set, here the peng, and
        // 0 means it still stands in the hand.
        int nMeld;            // the first like tile's set
        DWORD dwGang3Result;  //
        std::vector<std::string> calls;
        int nClaimWaiting;
    } cases[] = {
        {"added to the laid peng", 1, 1, {"gang 3 11"}, 1},
        {"the added gang refused", 1, 0, {"gang 3 11"}, 0},
        {"its partners stand: no added gang", 0, 1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WildTable t;
        t.OwnTurn(11, {2, 20, 29});
        // The selected tile is the one the gang is made of, so the recorded argument has to be its
        // number, 11.
        t.view->m_apHand[3][0]->m_bSelected = 1;
        CMJTileSprite* pLike = t.Stand(3, 15, 12);
        pLike->m_nMeld = c.nMeld;
        // The list names the tile set down at place 15. Its number need not be of the same kind as
        // 11, because this view's search ignores the tile it is asked about.
        t.view->sameKind = {12};
        t.view->nGang3Result = c.dwGang3Result;
        t.view->m_bClaimWaiting = 1;
        t.view->m_anTurn[kTurnClickMode] = 2;

        t.view->OnClockExpired();

        EXPECT_EQ(t.view->calls, c.calls);
        // An accepted gang keeps the claim waiting, while a refused one or one that can't be added
        // clears it. The click mode goes back to 0 in all three cases.
        EXPECT_EQ(t.view->m_bClaimWaiting, c.nClaimWaiting);
        EXPECT_EQ(t.view->GetClickMode(), 0);
    }
}

TEST(WildClock, ALookerOnsClockDecidesNothing) {
    WildTable t;
    t.host.app.PutLookOn(TRUE);
    // Status and record are just those with which the own seat's clock would send a decision.
    // Looking on is the one difference, and it has to stop the drawn tile's discard as well.
    t.Put(14, kStatusWaiting);
    t.OwnTurn(kWild);
    t.view->m_anPendingWild[0] = kOwnChair;
    t.view->m_anPendingWild[1] = kWild;
    t.view->OnClockExpired();
    EXPECT_TRUE(t.view->calls.empty());
    EXPECT_TRUE(t.view->posted.empty());
    EXPECT_TRUE(t.link->sent.empty());
}

}  // namespace
