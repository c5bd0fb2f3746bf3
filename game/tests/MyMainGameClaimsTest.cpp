// Claims on another seat's discard in this game's view: the throw and the
// turn, the six offers with their candidate lists and buttons, the chi only
// for the seat that plays next, the claim skip, the own discard's echo, the
// peng with a wild tile, the peng request's wild substitutes and the hu
// offer. Headless table host on the fake clock with the server-link fake.
//
// Own chair 2 sits at position 3; chair 3 at position 0 (the own seat plays
// after it), chair 0 at 1, chair 1 at 2. Wild tiles are kind 15 (ids 40, 49,
// 58, 67); the discards are mostly kind 6 (ids 5, 14, 23, 32).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/controls/Button.h"
#include "game/MyMainGame.h"
#include "mjclient/GameCodes.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "rules/MJTiles.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/MJTableHost.h"

namespace {

// Tests drive a real view through its notice handlers and read the outcome back from its members.
// ClaimsTable prepares the server's table words, the sprites and a recording link; a test then
// stands tiles, feeds a hand-built body to OnDiscardNotify or OnHuOffer, and compares turn words,
// clock, offer records and buttons. The peng tests go one step further and read the request that
// RequestPeng builds from an offer record. Rows have to stand before the notice goes in, because
// the candidate lists come from the tiles standing at that moment.
constexpr int kClaimsOwnChair = 2;
constexpr int kClaimsWild = 40;
constexpr int kClaimSeconds = 12;
constexpr DWORD kClaimSuoNotice = 80001176;
// These codes pick the record in m_aClaimOffers and the column in the on[] tables below, so they
// must agree with the numbering the view uses. kSuo is the peng completed with a wild tile and has
// a button of its own.
constexpr int kPeng = 1, kGang = 2, kChi = 3, kHu = 4, kPass = 5, kSuo = 6;

// Test view that opens members of both base classes to the tests through using-declarations and
// overrides just two virtuals. The handlers under test therefore run the game's own code.
class CClaimView : public CMyMainGame {
public:
    using CMJMainGame::m_aClaimOffers;
    using CMJMainGame::m_anTurn;
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apThrown;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    using CMyMainGame::m_anWildSubstitute;
    using CMyMainGame::m_pBtnSuo;

    // The base class makes its buttons first; the sixth is then added with a notice record
    // addressed to this view, so a press would arrive as kClaimSuoNotice. m_pBtnSuo must be set
    // here because Enabled(6) dereferences it.
    void CreateActionButtons() override {
        CMJMainGame::CreateActionButtons();
        MsgRecord rec;
        MakeMsgRecord(&rec, GetId(), kClaimSuoNotice, 0, 0);
        m_pBtnSuo = CreateButton("Btn_Suo", &rec, nullptr, 1, 0, 0);
    }
    // Records position and tile instead of multiplying, so a test can tell that the handler asked
    // for the multiplier, how often and with which tile, without depending on the multiplier's
    // arithmetic.
    void MultiplySeatForTile(int nPosition, int nTile) override { multiplied.emplace_back(nPosition, nTile); }
    // The button of an action code is enabled.
    bool Enabled(int nAction) {
        // Code 6 is answered from m_pBtnSuo directly; the other codes go through the base class's
        // lookup.
        return nAction == 6 ? m_pBtnSuo->IsInputEnabled() : IsActionButtonEnabled(nAction) != FALSE;
    }
    std::vector<int> List(int nOffer) const {
        // An offer record is a row of ints: word 0 the discarding chair, 1 the discard, 2 the
        // number of candidates, 3 to 34 the candidate tiles, 35 the enabled flag. Skipping three
        // words leaves the 32-entry list.
        const int* r = m_aClaimOffers[nOffer] + 3;
        return std::vector<int>(r, r + 32);
    }

    std::vector<std::pair<int, int>> multiplied;
};

// A 32-entry list: the tiles, then -1.
std::vector<int> L(std::initializer_list<int> tiles) {
    // Padding to the full 32 entries makes a comparison with List() also check that no stale tile
    // remains behind the last candidate.
    std::vector<int> v(tiles);
    v.resize(32, -1);
    return v;
}

// One table with the own seat in play and no tile standing. The host is built first because the
// view, the table words and the link all hang on its app; view is a plain pointer that this
// fixture does not delete.
struct ClaimsTable {
    ClaimsTable() : host(kClaimsOwnChair, 1024, 768) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        view = host.AddView(new CClaimView());
        // Room for 41 little-endian words, all zero. Put does no range check, so word numbers must
        // stay within 0 to 40.
        host.app.context.table.assign(4 * 41, 0);
        // Word 34 is the first wild tile and word 35 the second, -1 meaning there is none. Word 39
        // is the claim time that the clock shows after a discard.
        Put(34, kClaimsWild);
        Put(35, -1);
        Put(39, kClaimSeconds);
        RECT rc{0, 0, 1024, 768};
        view->SetSceneRect(&rc);
        // The wall is emptied and the pool's sprites are marked free, so that Stand can take
        // sprites from the pool and no tile of the initial layout disturbs a test.
        for (CMJTileSprite*& w : view->m_apWall) w = nullptr;
        for (CMJTileSprite* s : view->m_apTilePool)
            if (s != nullptr) s->m_nPlace = TP_FREE;
        view->EnableAllActionButtons(FALSE);
        link = std::make_unique<mjtest::CScriptedGameClient>(&host.app);
        // The app gets a bare pointer while the fixture keeps ownership, so link has to live as
        // long as the view may send requests.
        host.app.pLink = link.get();
    }
    // Writes v as word k, low byte first. Put(34, 40) sets bytes 136 to 139 to 40, 0, 0, 0; going
    // through uint32_t turns -1 into four 0xFF bytes.
    void Put(int k, int v) {
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            host.app.context.table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
    }
    // Takes a free sprite and fills in both sides of the link between sprite and row: the sprite
    // knows its seat and index, and m_apHand points back at it. Setting only one side would leave
    // the row inconsistent. Setting m_nPlace to TP_HAND also takes the sprite out of the free
    // ones.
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
    // Fills consecutive places from nFirst. Place 0 is reserved for a drawn tile, so rows without
    // one start at 1.
    void StandRow(int p, int nFirst, std::initializer_list<int> tiles) {
        int i = nFirst;
        for (int t : tiles) Stand(p, i++, t);
    }
    // Another seat's row of backs with a drawn tile.
    CMJTileSprite* Backs(int p) {
        // Tile 200 stands for a face this client does not know. Place 0 is returned because that
        // is the sprite a discard by this seat is expected to throw.
        CMJTileSprite* pDrawn = Stand(p, 0, 200);
        for (int i = 1; i <= 13; ++i) Stand(p, i, 200);
        return pDrawn;
    }
    // Builds the discard notice: word 1 the chair, words 6 to 9 the claim bits, word 21 the tile,
    // in 88 bytes. The bits are indexed by chair and not by position, so the own seat's are
    // anBits[2].
    void Discard(int nChair, int nTile, const int anBits[4]) {
        std::vector<BYTE> b(88, 0);
        auto set = [&](int k, int v) { MJ_WriteU32(b.data() + 4 * k, static_cast<DWORD>(v)); };
        set(1, nChair);
        set(21, nTile);
        for (int c = 0; c < 4; ++c) set(6 + c, anBits[c]);
        view->OnDiscardNotify(b.data(), static_cast<DWORD>(b.size()));
    }
    int Sounds(const char* pszName) const { return host.music->CountOf("play", pszName); }

    mjtest::CTableHost host;
    CClaimView* view = nullptr;
    std::unique_ptr<mjtest::CScriptedGameClient> link;
};

// ---------------------------------------------------------------- the throw

TEST(MyDiscardNotify, AnotherSeatsDiscardIsThrownAndTheTurnMovesOn) {
    ClaimsTable t;
    // Chair 0 sits at position 1, so its row must be built there; the notice names the chair and
    // the handler has to convert it.
    CMJTileSprite* pDrawn = t.Backs(1);
    t.view->m_anTurn[kTurnDrawn] = 1;
    t.view->SetClockValue(3);
    const int bits[4] = {0, 0, 0, 0};
    t.Discard(0, 23, bits);
    EXPECT_EQ(t.view->multiplied, (std::vector<std::pair<int, int>>{{1, 23}}));
    EXPECT_EQ(t.Sounds("SndThrow"), 1);
    EXPECT_EQ(t.view->m_apThrown[1], pDrawn);
    EXPECT_EQ(t.view->m_apHand[1][0], nullptr);
    // The back showed 200 until now; only the notice reveals the face, and the same sprite is
    // reused for the thrown tile.
    EXPECT_EQ(pDrawn->m_nTile, 23);
    EXPECT_EQ(pDrawn->m_nDepth, 3000);
    EXPECT_EQ(pDrawn->m_nPlace, TP_THROWN);
    EXPECT_EQ(t.view->GetClockValue(), kClaimSeconds);
    EXPECT_EQ(t.view->m_anTurn[kTurnDrawn], 0);
    EXPECT_EQ(t.view->m_anTurn[kTurnDiscardPending], 1);
    // The turn frame is twice the position. Play runs down the positions, so after position 1
    // comes position 0 and the frame becomes 0.
    EXPECT_EQ(t.view->GetTurnFrame(), 2 * t.view->PrevPosition(1));
}

TEST(MyDiscardNotify, OwnDiscardEchoChangesNothingWhilePlayingAndAppliesWhileLookingOn) {
    // While playing, the own discard was already carried out when its request was answered, and
    // applying the echo would do it twice. A looker-on sent no request, so for him the notice is
    // the first news of the throw.
    for (const BOOL bLookOn : {FALSE, TRUE}) {
        SCOPED_TRACE(bLookOn);
        ClaimsTable t;
        t.host.app.PutLookOn(bLookOn);
        // The own row after the discard road: no drawn tile, the tile still
        // standing for a looker-on who saw nothing yet.
        t.StandRow(3, 1, {23, 5, 100});
        t.view->SetClockValue(7);
        t.view->SetTurnFrame(6);
        // Chairs 0 and 3 may both peng, which keeps a claim possible; the own chair's bits are 0.
        const int bits[4] = {CLAIM_PENG | CLAIM_PASS, 0, 0, CLAIM_PENG | CLAIM_PASS};
        t.Discard(kClaimsOwnChair, 23, bits);
        const bool bApplied = bLookOn != FALSE;
        EXPECT_EQ(t.view->multiplied.size(), bApplied ? 1u : 0u);
        if (bApplied) {
            EXPECT_EQ(t.view->multiplied[0], std::make_pair(3, 23));
        }
        EXPECT_EQ(t.Sounds("SndThrow"), bApplied ? 1 : 0);
        EXPECT_EQ(t.view->m_apThrown[3] != nullptr, bApplied);
        EXPECT_EQ(t.view->FindTileIndex(3, 23) == -1, bApplied);
        EXPECT_EQ(t.view->GetClockValue(), bApplied ? kClaimSeconds : 7);
        // For the looker-on the frame goes from 6 to 4, as position 2 follows position 3; for the
        // player it stays at 6.
        EXPECT_EQ(t.view->GetTurnFrame(), bApplied ? 2 * t.view->PrevPosition(3) : 6);
        // Neither builds offers for the own discard.
        EXPECT_EQ(t.view->m_aClaimOffers[kPeng][0], 0);
        for (int k = kPeng; k <= kSuo; ++k) EXPECT_FALSE(t.view->Enabled(k)) << k;
    }
}

// ---------------------------------------------------------------- the offers

TEST(MyDiscardNotify, OwnBitsDecideTheSixButtonsWhileEveryListIsFilled) {
    // Two things are checked apart: the own claim bits switch the buttons, while the candidate
    // lists are filled from the hand whatever those bits say. Slot 0 of on[] is unused so that the
    // action code can index it directly.
    const struct {
        const char* what;
        int nOwnBits;
        bool on[7];  // by action code 1-6
    } cases[] = {
        {"peng and pass", CLAIM_PENG | CLAIM_PASS, {false, true, false, false, false, true, false}},
        {"the peng with a wild tile",
         MJ_CLAIM_PENG_WILD | CLAIM_PASS,
         {false, false, false, false, false, true, true}},
        {"gang, chi and hu",
         CLAIM_GANG | CLAIM_CHI | CLAIM_HU,
         {false, false, true, true, true, false, false}},
        {"nothing for the own seat", 0, {false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClaimsTable t;
        t.Backs(0);
        // Two of the discard's kind, a wild tile and a run partner pair.
        t.StandRow(3, 1, {5, 14, kClaimsWild, 6, 7, 100});
        // Chair 0 may win on it, so the claim window stays open.
        const int bits[4] = {CLAIM_HU | CLAIM_PASS, 0, c.nOwnBits, 0};
        t.Discard(3, 23, bits);
        const auto& r = t.view->m_aClaimOffers;
        for (int k = kPeng; k <= kSuo; ++k) {
            EXPECT_EQ(r[k][0], 3) << k;
            EXPECT_EQ(r[k][1], 23) << k;
            EXPECT_EQ(r[k][35], c.on[k] ? 1 : 0) << k;
            EXPECT_EQ(t.view->Enabled(k), c.on[k]) << k;
            if (k != kChi) {
                // Chi is left out because its word 37 means something else: it holds the claim
                // bits of position 2, which the next test checks.
                EXPECT_EQ(r[k][37], 1) << "another chair may win on it: " << k;
            }
        }
        EXPECT_EQ(t.view->List(kPeng), L({5, 14}));
        EXPECT_EQ(r[kPeng][2], 2);
        EXPECT_EQ(t.view->List(kSuo), L({5, kClaimsWild}));
        EXPECT_EQ(r[kSuo][2], 2);
        EXPECT_EQ(t.view->List(kGang), L({}));
        EXPECT_EQ(r[kGang][2], 0);
        // The chi list is read as pairs, two entries per run. The hand holds a wild tile and
        // further pairs may be listed, so the loop looks for 6, 7 at an even offset instead of
        // comparing the whole list.
        const std::vector<int> chi = t.view->List(kChi);
        bool bRunPair = false;
        for (size_t i = 0; i + 1 < chi.size(); i += 2)
            bRunPair = bRunPair || (chi[i] == 6 && chi[i + 1] == 7);
        EXPECT_TRUE(bRunPair) << "the pair 6, 7 makes a run with the discard";
        EXPECT_EQ(r[kChi][2],
                  static_cast<int>(std::count_if(chi.begin(), chi.end(), [](int n) { return n >= 0; })));
        for (int k : {0, 7, 8}) EXPECT_EQ(r[k][0], 0) << "record " << k << " is cleared";
    }
}

// Chair 3 at position 0 is the only discarder the own seat plays after, so just that case yields a
// chi list. For the other two the list is empty although the server's bits still enable the
// button.
TEST(MyDiscardNotify, ChiOnlyForTheSeatThatPlaysNextWithTheBitsOfPositionTwo) {
    const struct {
        int nChair;     // the discarder
        bool bChiList;  // the own seat plays next
    } cases[] = {{3, true}, {0, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nChair);
        ClaimsTable t;
        t.Backs(t.view->ChairToPosition(c.nChair));
        t.StandRow(3, 1, {6, 7, 100});
        // Chair 1 (position 2) may peng; the own chair may chi.
        const int bits[4] = {0, CLAIM_PENG | CLAIM_PASS, CLAIM_CHI | CLAIM_PASS, 0};
        t.Discard(c.nChair, 23, bits);
        const auto& r = t.view->m_aClaimOffers;
        EXPECT_EQ(r[kChi][2] > 0, c.bChiList);
        if (c.bChiList) {
            // Chair 1 sits at position 2, and its bits are copied whole into the chi offer.
            EXPECT_EQ(r[kChi][37], CLAIM_PENG | CLAIM_PASS);
        } else {
            EXPECT_EQ(t.view->List(kChi), L({}));
        }
        EXPECT_TRUE(t.view->Enabled(kChi)) << "the button follows the own bits";
    }
}

// With word 27 set and no claim bits from any chair but the discarder, the discard is no longer
// pending. The clock then drops to 1 if the own seat plays next, and otherwise still shows the
// full claim time.
TEST(MyDiscardNotify, ClaimSkipClosesTheWindowWhenNobodyCanClaim) {
    const struct {
        const char* what;
        int nSkip;
        int nChair;  // the discarder
        int anBits[4];
        int nPending;
        int nClock;
    } cases[] = {
        {"nobody, the own seat plays next", 1, 3, {0, 0, 0, 0}, 0, 1},
        {"nobody, another seat plays next", 1, 0, {0, 0, 0, 0}, 0, kClaimSeconds},
        {"the discarder's own bits do not count", 1, 3, {0, 0, 0, CLAIM_PENG}, 0, 1},
        {"someone may claim", 1, 3, {CLAIM_PENG | CLAIM_PASS, 0, 0, 0}, 1, kClaimSeconds},
        {"the skip off", 0, 3, {0, 0, 0, 0}, 1, kClaimSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClaimsTable t;
        t.Put(27, c.nSkip);
        t.Backs(t.view->ChairToPosition(c.nChair));
        t.StandRow(3, 1, {5, 14, 100});
        // 77 is a marker no chair number can equal. If it survives, the offers were not rebuilt;
        // if they were, word 0 holds the discarder's chair.
        t.view->m_aClaimOffers[kPeng][0] = 77;
        t.Discard(c.nChair, 23, c.anBits);
        EXPECT_EQ(t.view->m_anTurn[kTurnDiscardPending], c.nPending);
        EXPECT_EQ(t.view->GetClockValue(), c.nClock);
        // A closed window builds no offers.
        EXPECT_EQ(t.view->m_aClaimOffers[kPeng][0], c.nPending == 0 ? 77 : c.nChair);
        for (int k = kPeng; k <= kSuo; ++k) EXPECT_FALSE(t.view->Enabled(k)) << k;
    }
}

// ---------------------------------------------------------------- the peng with a wild tile

TEST(MyWildPeng, PairIsOneLikeTileAndOneWildTile) {
    // The pair is the first like tile followed by the first wild tile, both in list order: from
    // 49, 100, 14, 5, 40 it is 14, 49. When the discard itself is of the wild kind one tile could
    // fill both roles, so it is named only once.
    const struct {
        const char* what;
        std::vector<int> list;
        int nCount;
        int nTile, nWild1, nWild2;
        int nBits;
        std::vector<int> pair;
    } cases[] = {
        {"one like tile and one wild tile",
         {100, 5, kClaimsWild},
         3,
         23,
         kClaimsWild,
         -1,
         0x40,
         {5, kClaimsWild}},
        {"two like tiles, no wild tile", {5, 14, 100}, 3, 23, kClaimsWild, -1, 0, {}},
        {"wild tiles without a like tile", {kClaimsWild, 49, 100}, 3, 23, kClaimsWild, -1, 0, {}},
        {"the first of each, in list order",
         {49, 100, 14, 5, kClaimsWild},
         5,
         23,
         kClaimsWild,
         -1,
         0x40,
         {14, 49}},
        {"a wild-kind discard and one wild tile: named once",
         {kClaimsWild, 100},
         2,
         58,
         kClaimsWild,
         -1,
         0x40,
         {kClaimsWild}},
        {"a wild-kind discard and two wild tiles",
         {kClaimsWild, 100, 49},
         3,
         58,
         kClaimsWild,
         -1,
         0x40,
         {kClaimsWild, 49}},
        {"the second wild tile takes no part", {5, 76}, 2, 23, kClaimsWild, 76, 0, {}},
        {"no wild tile in play", {5, kClaimsWild}, 2, 23, -1, -1, 0, {}},
        {"entries past the count are not read", {5, 100, kClaimsWild}, 2, 23, kClaimsWild, -1, 0, {}},
    };
    // A single table serves all cases, since each passes its own list, count, discard and wild
    // tiles as arguments.
    ClaimsTable t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> list = c.list;
        list.resize(32, -1);
        // Prefilled with 55, so that a slot the search leaves unwritten shows up; without a pair
        // the output has to be 32 times -1.
        std::vector<int> out(32, 55);
        EXPECT_EQ(t.view->FindWildPengPair(list.data(), c.nCount, c.nTile, c.nWild1, c.nWild2, 3, out.data()),
                  c.nBits);
        std::vector<int> want = c.pair;
        want.resize(32, -1);
        EXPECT_EQ(out, want);
    }
}

// RequestPeng takes the two own tiles from words 3 and 4 of the peng offer. If one of them is
// wild, it is stored under the discard's kind: 5 with 40 on discard 23 puts 40 into entry 6.
TEST(MyWildPeng, PengRequestCarriesTheOfferPairAndRemembersTheWildSubstitute) {
    const struct {
        const char* what;
        int nOwn1, nOwn2;
        int nSubstitute;  // of kind 6 afterwards (starts at 99)
    } cases[] = {
        {"a like tile and a wild tile", 5, kClaimsWild, kClaimsWild},
        {"a wild tile first", 49, 14, 49},
        {"two like tiles", 5, 14, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClaimsTable t;
        // Starting at 99 tells "left alone" from "reset": the case with two like tiles has to keep
        // this value.
        t.view->m_anWildSubstitute[6] = 99;
        int* r = t.view->m_aClaimOffers[kPeng];
        r[0] = 3, r[1] = 23, r[3] = c.nOwn1, r[4] = c.nOwn2;
        t.view->RequestPeng();
        ASSERT_EQ(t.link->sent.size(), 1u);
        EXPECT_EQ(t.link->sent[0].dwCode, GR_PENG);
        const std::vector<BYTE>& b = t.link->sent[0].body;
        ASSERT_GE(b.size(), 36u);
        auto w = [&](size_t k) { return static_cast<int>(MJ_ReadU32(b.data() + 4 * k)); };
        EXPECT_EQ(w(3), kClaimsOwnChair);
        EXPECT_EQ(w(4), 3);
        EXPECT_EQ(w(5), 23);
        EXPECT_EQ(w(6), c.nOwn1);
        EXPECT_EQ(w(7), c.nOwn2);
        // A peng needs two own tiles, so the third tile word carries -1.
        EXPECT_EQ(w(8), -1);
        EXPECT_EQ(t.view->m_anWildSubstitute[6], c.nSubstitute);
        for (int k = 0; k < 49; ++k)
            if (k != 6) {
                EXPECT_EQ(t.view->m_anWildSubstitute[k], 0) << k;
            }
    }
}

TEST(MyWildPeng, SuoButtonsPairReachesThePengRequest) {
    ClaimsTable t;
    t.Backs(0);
    // The hand allows both kinds of peng: 5 with 14, and 5 with the wild 49. The plain peng's pair
    // must give way to the one copied below.
    t.StandRow(3, 1, {100, 5, 14, 49});
    const int bits[4] = {0, 0, MJ_CLAIM_PENG_WILD | CLAIM_PENG | CLAIM_PASS, 0};
    t.Discard(3, 23, bits);
    ASSERT_TRUE(t.view->Enabled(kSuo));
    // What the sixth button's press does: its pair over the peng offer's.
    int* pPeng = t.view->m_aClaimOffers[kPeng];
    const int* pSuo = t.view->m_aClaimOffers[kSuo];
    std::copy(pSuo + 3, pSuo + 5, pPeng + 3);
    t.view->RequestPeng();
    ASSERT_EQ(t.link->sent.size(), 1u);
    const std::vector<BYTE>& b = t.link->sent[0].body;
    EXPECT_EQ(static_cast<int>(MJ_ReadU32(b.data() + 24)), 5);
    EXPECT_EQ(static_cast<int>(MJ_ReadU32(b.data() + 28)), 49);
    EXPECT_EQ(t.view->m_anWildSubstitute[6], 49);
}

// ---------------------------------------------------------------- the hu offer

TEST(MyHuOffer, OnlyAFlaggedOwnChairGetsTheHuButton) {
    // anFlags is indexed by chair, so only index 2 concerns the own seat. A looker-on at that
    // chair gets no button although the flag is set.
    const struct {
        const char* what;
        int anFlags[4];
        BOOL bLookOn;
        bool bOffered;
    } cases[] = {
        {"the own chair", {0, 0, 1, 0}, FALSE, true},
        {"another chair", {0, 1, 0, 1}, FALSE, false},
        {"a looker-on", {0, 0, 1, 0}, TRUE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClaimsTable t;
        t.host.app.PutLookOn(c.bLookOn);
        t.view->SetClockValue(9);
        t.view->SetTurnFrame(2);
        std::vector<BYTE> b(24, 0);
        for (int k = 0; k < 4; ++k) MJ_WriteU32(b.data() + 4 * k, static_cast<DWORD>(c.anFlags[k]));
        // Word 4 of the body is the tile and ends up in word 1 of the offer; word 5 ends up in
        // word 0.
        MJ_WriteU32(b.data() + 16, 57);
        MJ_WriteU32(b.data() + 20, 1);
        t.view->OnHuOffer(b.data(), static_cast<DWORD>(b.size()));
        const int* r = t.view->m_aClaimOffers[kHu];
        EXPECT_EQ(t.view->Enabled(kHu), c.bOffered);
        EXPECT_EQ(r[39], c.bOffered ? 2 : 0);
        EXPECT_EQ(r[0], c.bOffered ? 1 : 0);
        EXPECT_EQ(r[1], c.bOffered ? 57 : 0);
        EXPECT_EQ(r[35], c.bOffered ? 1 : 0);
        for (int k : {kPeng, kGang, kChi, kPass, kSuo}) EXPECT_FALSE(t.view->Enabled(k)) << k;
        // The offer may not disturb the running turn: the clock and the turn frame keep the values
        // set before the notice.
        EXPECT_EQ(t.view->GetClockValue(), 9);
        EXPECT_EQ(t.view->GetTurnFrame(), 2);
    }
}

}  // namespace
