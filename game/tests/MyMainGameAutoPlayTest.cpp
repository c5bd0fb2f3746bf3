// This game's auto-play: the weights from the game ini, the evaluation of a
// hand without one tile (hand-computed cases and a plain second
// implementation over random table positions), the choice of the tile to
// throw and the tick that acts on it. Headless table host with the scripted
// server link; tiles by the rules library's ids.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/tests/MyMainGameTable.h"
#include "platform/base/Clock.h"
#include "platform/base/Profile.h"
#include "rules/MyGameTable.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"

namespace {

using mytable::Answer;
using mytable::kWild;
using mytable::kWild2;
using mytable::Word;

// Tile ids by suit (0-2 the numbered suits, 3 the honours) and value; copy
// 0-3 of the four equal tiles.
int Tile(int nSuit, int nValue, int nCopy = 0) {
    // Numbered tiles fill ids 0-107: 36 to a suit, laid out as four blocks of nine, one block per
    // copy. Tile(1, 5, 1) is 36 + 9 + 4 = 49. The honours follow in blocks of seven, so Tile(3, 2,
    // 1) is 108 + 7 + 1 = 116. Nothing checks the ranges, so a value of 10 in a numbered suit
    // would give the 1 of the next copy.
    if (nSuit < 3) return nSuit * 36 + nCopy * 9 + nValue - 1;
    return 108 + nCopy * 7 + nValue - 1;
}
// A kind drops the copy and is the index into the 49-entry lists: B5 is 15, C9 is 29 and the
// honours start at 31. No tile has kind 10, 20 or 30, and those gaps keep neighbouring suits apart
// when runs are searched by index.
int Kind(int nSuit, int nValue) {
    return nSuit * 10 + nValue;
}

// The members go in the order shape, Shun, Jiang, PnPn, use, the same order as the ini keys in the
// weights test. The worked sums further down (100 for a pair, 50 for an open run, 5 for a tile
// still to come) rest on these numbers.
constexpr MyAutoWeights kDefaults{1, 50, 100, 200, 5};

// The auto-play choice's lines of a captured log, without their time stamps:
// the table host runs a clock of its own, so the day's file may be another.
std::vector<std::string> ChoiceLines(const mjtest::CSocketLogCapture& log) {
    std::vector<std::string> lines;
    std::string text;
    // The .log files are joined in whatever order the directory gives them, so line order is
    // dependable within one file but not between two.
    for (const auto& e : std::filesystem::directory_iterator(log.Folder().Path()))
        if (e.path().extension() == ".log") text += log.Read(e.path().filename().string());
    size_t at = 0;
    while ((at = text.find("auto-play choice:", at)) != std::string::npos) {
        const size_t end = text.find("\r\n", at);
        // A line runs from the marker up to its CRLF, which leaves out whatever the log wrote in
        // front of it. If the text ends without a CRLF the rest is taken, and the next search
        // starts at the end of the text, where it finds nothing and ends the loop.
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end;
    }
    return lines;
}

// ---------------------------------------------------------------- the view

class CAutoView : public mytable::CTableView {
public:
    using CMJMainGame::m_apRiver;
    using CMJMainGame::m_nAutoPlayDelay;
    using CMJMainGame::m_nAutoPlayTicks;
    using CMyMainGame::m_nWeightJiang;
    using CMyMainGame::m_nWeightPnPn;
    using CMyMainGame::m_nWeightShape;
    using CMyMainGame::m_nWeightShun;
    using CMyMainGame::m_nWeightUse;

    // The flower request stands in until the flower step is built.
    BOOL SendFlower(int nPlace) override {
        // Records the place, not the tile, and reports failure. The tick test therefore also shows
        // that a refused lay-out is not followed by a throw in the same tick.
        flowers.push_back(nPlace);
        return FALSE;
    }
    BOOL IsFlowerTile(int nTile) override { return nTile == nFlowerTile ? TRUE : FALSE; }
    void OnPassButton() override { ++passes; }
    void SetWeights(const MyAutoWeights& w) {
        m_nWeightShape = w.nShape;
        m_nWeightShun = w.nShun;
        m_nWeightJiang = w.nJiang;
        m_nWeightPnPn = w.nPnPn;
        m_nWeightUse = w.nUse;
    }

    // No tile has a negative id, so -2 makes IsFlowerTile answer FALSE for the tiles on the table
    // until a test names one.
    int nFlowerTile = -2;
    std::vector<int> flowers;
    int passes = 0;
};

// The table of MyMainGameTable.h with the view above, every button
// disabled and the default weights.
struct AutoTable : mytable::TableOf<CAutoView> {
    // The buttons go off first because an enabled claim button makes the tick pass instead of
    // choosing; a test that wants the pass switches one on again.
    AutoTable() {
        view->EnableAllActionButtons(FALSE);
        view->SetWeights(kDefaults);
    }
    // A face-up tile of no row place.
    CMJTileSprite* Sprite(int nTile) {
        // The sprite comes from the view's own pool. m_bInHandRow is not set here, although it is
        // what separates a laid-down tile from a standing one: Laid needs it to be 0, or its tiles
        // would count as standing and add nothing to the meld suits.
        CMJTileSprite* s = view->GetFreeTileSprite();
        s->m_nPlace = TP_HAND;
        s->m_bShown = 1;
        s->m_bFaceUp = 1;
        s->m_nTile = nTile;
        return s;
    }
    // Laid-down tiles of a row from place nFirst on.
    void Laid(int p, int nFirst, const std::vector<int>& tiles) {
        for (int t : tiles) view->m_apHand[p][nFirst++] = Sprite(t);
    }
    // Returns the sprite so that a caller can change one flag in the same statement, as the
    // seen-counts test does to turn a tile face down or hide it.
    CMJTileSprite* River(int p, int i, int nTile) { return view->m_apRiver[p][i] = Sprite(nTile); }
};

// ---------------------------------------------------------------- the weights

TEST(AutoPlayWeights, FromTheGameIni) {
    // A missing key keeps its default, while a key that is present but not numeric does not: "abc"
    // reads as 0 rather than 50, and "12abc" as its leading 12. Negative values and both int
    // limits must come through unchanged.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> keys;  // empty: no file
        MyAutoWeights want;
    } cases[] = {
        {"no file", {}, kDefaults},
        {"another section only", {{"GAMESET", "x"}}, kDefaults},
        {"every key",
         {{"weight_shape", "3"},
          {"weight_Shun", "7"},
          {"weight_Jiang", "11"},
          {"weight_PnPn", "13"},
          {"weight_use", "17"}},
         {3, 7, 11, 13, 17}},
        {"negatives, one key missing",
         {{"weight_shape", "-4"}, {"weight_Jiang", "-100"}, {"weight_PnPn", "-1"}, {"weight_use", "-5"}},
         {-4, 50, -100, -1, -5}},
        {"not a number", {{"weight_Shun", "abc"}, {"weight_use", "12abc"}}, {1, 0, 100, 200, 12}},
        {"the int limits",
         {{"weight_shape", "2147483647"}, {"weight_Shun", "-2147483648"}},
         {INT_MAX, INT_MIN, 100, 200, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps the keys written for one case from being read in the
        // next.
        mjtest::CTempProgramFolder folder;
        AutoTable t;
        const CString path = t.host.app.GetAppIniPath();
        for (const auto& [key, value] : c.keys) {
            // This pseudo key writes another section instead of [AI], so the ini file exists but
            // holds no weights. The defaults must then stand just as they do with no file.
            if (std::string(key) == "GAMESET")
                WritePrivateProfileString("GAMESET", "QuickCatch", "1", path);
            else
                WritePrivateProfileString("AI", key, value, path);
        }
        // The settings are read again here because the table was built before the keys were
        // written; without this call the weights would still be those the AutoTable constructor
        // set.
        t.view->LoadViewSettings();
        const MyAutoWeights w = t.view->GetAutoWeights();
        EXPECT_EQ(w.nShape, c.want.nShape);
        EXPECT_EQ(w.nShun, c.want.nShun);
        EXPECT_EQ(w.nJiang, c.want.nJiang);
        EXPECT_EQ(w.nPnPn, c.want.nPnPn);
        EXPECT_EQ(w.nUse, c.want.nUse);
    }
}

// ---------------------------------------------------------------- the evaluation

// Lists for one evaluation: the hand from place 0, every kind unseen unless
// set, the meld suits.
struct Lists : MyAutoLists {
    // The base is value-initialised, so the meld suits start at 0 before they are counted up.
    // Empty places must be -1, since 0 is a real tile (A1). The hand is copied without a bound
    // check and has to fit anHand.
    explicit Lists(const std::vector<int>& hand, std::vector<int> melds = {}) : MyAutoLists{} {
        for (int& h : anHand) h = -1;
        for (size_t i = 0; i < hand.size(); ++i) anHand[i] = hand[i];
        for (int& r : anRemain) r = 4;
        for (int s : melds) ++anMeldSuits[s];
    }
    // Returns the object itself so that calls can be chained on a temporary inside the case table.
    // The kind is the Kind() index, and n may be 0 or below to stand for a kind that is used up.
    Lists& Remain(int nKind, int n) {
        anRemain[nKind] = n;
        return *this;
    }
};

// Two meld suits: no suit bonus, so the other parts show alone.
const std::vector<int> kTwoMeldSuits = {0, 1};

TEST(AutoPlayScore, HandComputedCases) {
    const int A = 0, B = 1, C = 2, H = 3;
    // The example: 1-2-3 of suit A, a pair of B5, a lone C9 at place 5, all
    // of them counted as seen.
    Lists example({Tile(A, 1), Tile(A, 2), Tile(A, 3), Tile(B, 5), Tile(B, 5, 1), Tile(C, 9)});
    // The constructor leaves four unseen of each kind, so the hand's own tiles are taken off here:
    // one A1 seen leaves 3, two B5 leave 2.
    example.Remain(Kind(A, 1), 3).Remain(Kind(A, 2), 3).Remain(Kind(A, 3), 3).Remain(Kind(B, 5), 2);
    example.Remain(Kind(C, 9), 3);
    const MyAutoWeights kShapeOnly{1, 0, 0, 0, 0};
    // A pair counts as live while a tile of its kind is unseen. With two live pairs one serves as
    // the eyes for 100 and the other adds 100 + 5, giving 205. With one live of two, the dead one
    // is the eyes and the sum is again 205. With none live just the eyes' 100 remains. Pairs stay
    // available for runs, which is how C4-C5-C6 twice reaches 100 + 2 x 100 = 300.
    const struct {
        const char* what;
        Lists lists;
        // The place left out of the evaluation. The cases with 13 have no tile there, so their
        // whole hand is scored.
        int nSkip;
        MyAutoWeights w;
        int nWant;
    } cases[] = {
        // 3x3 + 2x2 shape, the pair as eyes 100, the run 2 x 50.
        {"example without the lone C9", example, 5, kDefaults, 213},
        // Shape 2x2 + 2x2 + 1, the eyes, the open run A2-A3 (A4 unseen).
        {"example without A1", example, 0, kDefaults, 159},
        {"example without A2: no open run from A1-A3", example, 1, kDefaults, 109},
        {"example without a B5: no pair", example, 3, kDefaults, 111},
        {"two pairs, both live: one eyes, one live",
         Lists({Tile(A, 5), Tile(A, 5, 1), Tile(B, 7), Tile(B, 7, 1)}, kTwoMeldSuits), 13, kDefaults,
         100 + 105},
        {"two pairs, one live",
         Lists({Tile(A, 5), Tile(A, 5, 1), Tile(B, 7), Tile(B, 7, 1)}, kTwoMeldSuits).Remain(Kind(A, 5), 0),
         13, kDefaults, 100 + 105},
        {"two pairs, none live",
         Lists({Tile(A, 5), Tile(A, 5, 1), Tile(B, 7), Tile(B, 7, 1)}, kTwoMeldSuits)
             .Remain(Kind(A, 5), 0)
             .Remain(Kind(B, 7), -1),
         13, kDefaults, 100},
        {"one live pair is the eyes", Lists({Tile(A, 5), Tile(A, 5, 1)}, kTwoMeldSuits), 13, kDefaults, 100},
        {"a triplet, none left",
         Lists({Tile(A, 3), Tile(A, 3, 1), Tile(A, 3, 2)}, kTwoMeldSuits).Remain(Kind(A, 3), 0), 13,
         kDefaults, 200},
        {"a triplet, one left",
         Lists({Tile(A, 3), Tile(A, 3, 1), Tile(A, 3, 2)}, kTwoMeldSuits).Remain(Kind(A, 3), 1), 13,
         kDefaults, 205},
        {"four equal tiles are no triplet",
         Lists({Tile(A, 3), Tile(A, 3, 1), Tile(A, 3, 2), Tile(A, 3, 3)}, kTwoMeldSuits), 13, kDefaults, 0},
        {"no run across a suit",
         Lists({Tile(A, 9), Tile(B, 1), Tile(B, 2)}, kTwoMeldSuits).Remain(Kind(B, 3), 0), 13, kDefaults, 0},
        {"no run from the honours", Lists({Tile(H, 1), Tile(H, 2), Tile(H, 3)}, kTwoMeldSuits), 13, kDefaults,
         0},
        // Three pairs, none live: the eyes 100; then the two runs.
        {"two runs of the same tiles",
         Lists({Tile(C, 4), Tile(C, 4, 1), Tile(C, 5), Tile(C, 5, 1), Tile(C, 6), Tile(C, 6, 1)},
               kTwoMeldSuits)
             .Remain(Kind(C, 4), 0)
             .Remain(Kind(C, 5), 0)
             .Remain(Kind(C, 6), 0),
         13, kDefaults, 300},
        {"open run, the tile below is no help",
         Lists({Tile(A, 4), Tile(A, 5)}, kTwoMeldSuits).Remain(Kind(A, 6), 0), 13, kDefaults, 0},
        {"open run, the tile above unseen",
         Lists({Tile(A, 4), Tile(A, 5)}, kTwoMeldSuits).Remain(Kind(A, 3), 0), 13, kDefaults, 50},
        {"the skipped tile is out", Lists({Tile(A, 4), Tile(A, 5)}, kTwoMeldSuits), 1, kDefaults, 0},
        // A1, A2, B5: each tile scores its suit's count.
        {"suit bonus without melds", Lists({Tile(A, 1), Tile(A, 2), Tile(B, 5)}), 13, kShapeOnly, 2 + 2 + 1},
        {"suit bonus, melds of suit A", Lists({Tile(A, 1), Tile(A, 2), Tile(B, 5)}, {0, 0, 0}), 13,
         kShapeOnly, 4},
        {"suit bonus, melds of suit B", Lists({Tile(A, 1), Tile(A, 2), Tile(B, 5)}, {1}), 13, kShapeOnly, 1},
        {"suit bonus, melds of two suits", Lists({Tile(A, 1), Tile(A, 2), Tile(B, 5)}, {0, 2}), 13,
         kShapeOnly, 0},
        {"a hidden tile counts nowhere", Lists({200, 200, 200, Tile(A, 1)}), 13, kShapeOnly, 1},
        {"saturated above",
         Lists({Tile(A, 1), Tile(A, 1, 1), Tile(A, 1, 2), Tile(B, 5), Tile(B, 5, 1)}),
         13,
         {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         INT_MAX},
        {"saturated below",
         Lists({Tile(A, 1), Tile(A, 1, 1), Tile(A, 1, 2), Tile(B, 5), Tile(B, 5, 1)}),
         13,
         {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
         INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The evaluation is a static function that gets the three lists, the skipped place and the
        // weights as arguments, so these cases need no view or sprites.
        EXPECT_EQ(CMyMainGame::ScoreHandWithout(c.lists.anHand, c.lists.anRemain, c.lists.anMeldSuits,
                                                c.nSkip, c.w),
                  c.nWant);
    }
    // Throwing place 5 leaves 213. The other places leave less: 159 without A1 or A3, 109 without
    // A2 and 111 without either B5, so the lone C9 goes.
    EXPECT_EQ(CMyMainGame::ChooseFromLists(example, kDefaults), 5);
}

// ---------------------------------------------------------------- a plain second implementation

// The choice written again straight from its description, in 32 bits (the
// random weights stay far from overflowing), over the same sprites.
struct Reference {
    static int KindOf(int nTile) {
        // Reverses Tile() down to the kind: 49 gives 49 / 36 = 1 and 49 % 9 + 1 = 5, so 15; 116
        // gives 30 + 8 % 7 + 1 = 32. Ids 136-143 become kinds 41-48, which is why the lists have
        // 49 entries and five suits. Any other id, such as the 200 of a hidden tile, falls to kind
        // 0 and is left out of the hand's counts.
        if (nTile < 0 || nTile > 143) return 0;
        if (nTile < 108) return (nTile / 36) * 10 + nTile % 9 + 1;
        if (nTile < 136) return 30 + (nTile - 108) % 7 + 1;
        return 40 + nTile - 135;
    }
    static bool Is(const CMJTileSprite* s) { return s != nullptr; }

    // Scores the hand that remains once place skip is thrown. The counts per kind are built first
    // and then used up in a fixed order: pairs are valued without being removed, triplets are
    // removed, then full runs, then open runs. Changing that order changes the score, so the
    // view's evaluation has to follow the same one.
    static int Score(const int hand[32], const int remain[49], const int melds[5], int skip,
                     const MyAutoWeights& w) {
        // n is the number of suits with laid-down tiles, and last is the one such suit when n is
        // 1. With no melds each suit earns the shape bonus, with one meld suit just that suit
        // does, and with two or more none does.
        int n = 0, last = -1;
        for (int s = 0; s < 5; ++s)
            if (melds[s]) n++, last = s;
        int cnt[49] = {}, handSuits[5] = {};
        for (int p = 0; p < 14; ++p)
            if (p != skip && hand[p] != -1 && KindOf(hand[p]) != 0) {
                cnt[KindOf(hand[p])]++;
                handSuits[KindOf(hand[p]) / 10]++;
            }
        int shape[32] = {};
        for (int p = 0; p < 14; ++p) {
            if (p == skip || hand[p] == -1 || KindOf(hand[p]) == 0) continue;
            const int s = KindOf(hand[p]) / 10;
            // Each tile earns the count of its suit, so a suit adds the square of its size:
            // A1-A2-A3 with two B5 gives 3 x 3 + 2 x 2 = 13 at weight 1.
            if (n == 0 || (n == 1 && s == last)) shape[p] += handSuits[s] * w.nShape;
        }
        int pairs = 0, live = 0, score = 0;
        for (int k = 0; k < 49; ++k)
            if (cnt[k] == 2) {
                pairs++;
                if (remain[k] > 0) live++;
            }
        if (pairs > 0) {
            // When every pair is live one of them has to be the eyes, so it earns no live bonus.
            // If some pair is dead, that one can be the eyes and the live ones keep their bonus. A
            // single live pair therefore scores nJiang alone.
            if (live == pairs) live -= 1;
            score = w.nJiang + live * (w.nJiang + w.nUse);
        }
        // Just an exact three counts; four equal tiles score nothing here. Clearing the count
        // keeps the triplet's tiles out of the runs below. The test on remain is for not zero,
        // unlike the pairs' test for above zero, and the difference matters because remain can
        // fall below 0.
        for (int k = 0; k < 49; ++k)
            if (cnt[k] == 3) {
                cnt[k] = 0;
                score += w.nPnPn + (remain[k] != 0 ? w.nUse : 0);
            }
        // Full runs go before open ones: A1-A2-A3 earns 2 x 50 here, while taking the open run
        // A1-A2 first would earn 50 and strand A3. Stopping at k = 30 keeps honours out, since
        // kind 30 has no tiles and honour runs would start at 31; the empty kinds 10 and 20 stop a
        // run from crossing suits.
        for (int k = 0; k <= 30; ++k)
            while (cnt[k] > 0 && cnt[k + 1] > 0 && cnt[k + 2] > 0)
                cnt[k]--, cnt[k + 1]--, cnt[k + 2]--, score += 2 * w.nShun;
        // The two tiles are used up, so a tile serves in one open run at most. The tile asked for
        // is the one above the two; one missing below them is not looked at.
        for (int k = 0; k <= 30; ++k)
            while (cnt[k] > 0 && cnt[k + 1] > 0 && remain[k + 2] > 0)
                cnt[k]--, cnt[k + 1]--, score += w.nShun;
        for (int p = 0; p < 32; ++p)
            if (p != skip) score += shape[p];
        return score;
    }

    // Turns the sprites into the three lists Score needs: the tiles that may be thrown, how many
    // of each kind are unseen, and the own laid-down tiles by suit. Row 3 is the own row. Places
    // 0-13 can hold candidates, while seen and laid-down tiles are looked for up to place 17.
    static void Collect(CMJTileSprite* rows[4][32], CMJTileSprite* rivers[4][36], const int chairPos[4],
                        const BOOL wild[32], int hand[32], int remain[49], int melds[5]) {
        int seen[49] = {};
        for (int p = 0; p < 32; ++p) hand[p] = -1;
        for (int s = 0; s < 5; ++s) melds[s] = 0;
        for (int p = 0; p < 14; ++p) {
            CMJTileSprite* s = rows[3][p];
            // Any nonzero m_bShown admits a candidate, while the counts of row tiles below ask for
            // exactly 1. A tile with m_bShown 2 can thus be thrown without counting as seen. Wild
            // tiles are dropped here, which is what keeps them from being chosen on their score.
            if (Is(s) && s->m_bInHandRow && s->m_bShown && !wild[p]) hand[p] = s->m_nTile;
        }
        for (int c = 0; c < 4; ++c) {
            const int pos = chairPos[c];
            // A chair without a position is skipped, so the river and laid-down tiles at the
            // position it would have named stay uncounted.
            if (pos < 0 || pos > 3) continue;
            for (int i = 0; i < 36; ++i)
                if (Is(rivers[pos][i]) && rivers[pos][i]->m_bShown && rivers[pos][i]->m_bFaceUp)
                    seen[KindOf(rivers[pos][i]->m_nTile)]++;
            for (int i = 0; i < 18; ++i)
                if (Is(rows[pos][i]) && rows[pos][i]->m_bShown == 1 && rows[pos][i]->m_bInHandRow == 0)
                    seen[KindOf(rows[pos][i]->m_nTile)]++;
        }
        // The own standing tiles are seen as well, wild ones included, and whatever the chair
        // positions say. They are counted apart from the loop above, which takes laid-down tiles
        // alone.
        for (int i = 0; i < 18; ++i)
            if (Is(rows[3][i]) && rows[3][i]->m_bShown == 1 && rows[3][i]->m_bInHandRow == 1)
                seen[KindOf(rows[3][i]->m_nTile)]++;
        // Kind 0 gathers hidden and unknown tiles, so it stays at 4 instead of being run down by
        // them. The other kinds have no lower limit: five seen tiles of one kind give -1.
        for (int k = 0; k < 49; ++k) remain[k] = 4 - (k == 0 ? 0 : seen[k]);
        // Counts tiles, not melds, so one laid-down triplet adds 3; Score just asks whether a suit
        // is nonzero. Kind 0 has to be left out, because 0 / 10 would book a hidden tile under the
        // first suit.
        for (int i = 0; i < 18; ++i)
            if (Is(rows[3][i]) && rows[3][i]->m_bShown == 1 && rows[3][i]->m_bInHandRow == 0 &&
                KindOf(rows[3][i]->m_nTile) != 0)
                melds[KindOf(rows[3][i]->m_nTile) / 10]++;
    }

    // Returns the place whose removal leaves the best score and fills outScores for comparison.
    // Places without a candidate keep 0, and with no candidate at all the result is 0.
    static int Choose(CMJTileSprite* rows[4][32], CMJTileSprite* rivers[4][36], const int chairPos[4],
                      const BOOL wild[32], const MyAutoWeights& w, int outScores[32]) {
        int hand[32], remain[49], melds[5];
        Collect(rows, rivers, chairPos, wild, hand, remain, melds);
        int best = 0;
        bool anyCandidate = false, allNegative = true;
        for (int p = 0; p < 32; ++p) outScores[p] = 0;
        for (int p = 0; p < 14; ++p)
            if (hand[p] != -1) {
                outScores[p] = Score(hand, remain, melds, p, w);
                anyCandidate = true;
                if (outScores[p] >= 0) allNegative = false;
            }
        // The strict comparison gives ties to the lowest place. Places without a candidate take
        // part with their 0, so if the best candidate scores exactly 0, the lowest place holding a
        // 0 wins, even one with a wild tile.
        for (int p = 1; p < 32; ++p)
            if (outScores[p] > outScores[best]) best = p;
        // With every candidate below 0, the zeros of the empty and wild places would win the
        // search above. The search is therefore repeated over the candidates alone, starting from
        // -1 so that the first one is accepted whatever its score.
        if (anyCandidate && allNegative) {
            best = -1;
            for (int p = 0; p < 14; ++p)
                if (hand[p] != -1 && (best < 0 || outScores[p] > outScores[best])) best = p;
        }
        return best;
    }
};

TEST(AutoPlayChoice, AgreesWithAPlainImplementationOverRandomTables) {
    // Sprites outside any engine: the choice reads only their fields.
    std::vector<std::unique_ptr<CMJTileSprite>> store;
    CMJTileSprite* rows[4][32] = {};
    CMJTileSprite* rivers[4][36] = {};
    // The fixed seed gives the same tables on each run of one build, so the round number in a
    // failure's trace is enough to find the case again.
    std::mt19937 rng(20261216);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Of 100 draws, 3 give the hidden id 200, 2 give an id from 136 to 160 and 95 give an ordinary
    // tile. Ids 136-143 have kinds of their own while 144-160 fall to kind 0, so both sides of
    // that border are tried.
    auto tile = [&]() {
        const int r = pick(0, 99);
        return r < 3 ? 200 : (r < 5 ? pick(136, 160) : pick(0, 135));
    };
    // The store owns the sprite and the rows and rivers get a bare pointer, which is good until
    // the store is cleared at the start of the next round.
    auto make = [&](int nTile, int bShown, int bStanding, int bFaceUp) {
        store.push_back(std::make_unique<CMJTileSprite>());
        CMJTileSprite* s = store.back().get();
        s->m_nTile = nTile;
        s->m_bShown = bShown;
        s->m_bInHandRow = bStanding;
        s->m_bFaceUp = bFaceUp;
        return s;
    };
    int nNegativeWins = 0;
    for (int round = 0; round < 10000; ++round) {
        SCOPED_TRACE(round);
        // Clearing the store frees the last round's sprites, so the row and river pointers have to
        // be nulled before anything reads them. Places that are skipped below would otherwise
        // still point at freed sprites.
        store.clear();
        for (auto& row : rows)
            for (auto*& s : row) s = nullptr;
        for (auto& river : rivers)
            for (auto*& s : river) s = nullptr;
        // A small tile range in some rounds makes pairs, triplets and runs common.
        const bool bDense = pick(0, 1) == 0;
        auto dense = [&]() {
            if (!bDense) return tile();
            // Two suits of five values leave ten kinds for well over a hundred places. The copy is
            // drawn independently, so more than four tiles of one kind turn up and push the unseen
            // count below 0, where the pair and triplet tests differ.
            const int nSuit = pick(0, 1);
            const int nValue = pick(1, 5);
            return Tile(nSuit, nValue, pick(0, 3));
        };
        for (int p = 0; p < 4; ++p) {
            const int nLaid = pick(0, 4);
            for (int i = 0; i < 18; ++i) {
                if (pick(0, 9) == 0) continue;
                // The last nLaid of the 18 places are laid down; of the others about one in twenty
                // is too, so that laid-down tiles also appear in the middle of a row.
                const int bStanding = i < 18 - nLaid ? (pick(0, 19) != 0 ? 1 : 0) : 0;
                // The draws go into locals one after another. C++ does not fix the order in which
                // function arguments are evaluated, so drawing inside the make() call could give
                // different tables with different compilers.
                const int nTile = dense();
                const int bShown = pick(0, 9) != 0 ? 1 : pick(0, 2);
                const int bFaceUp = pick(0, 3) != 0 ? 1 : 0;
                rows[p][i] = make(nTile, bShown, bStanding, bFaceUp);
            }
            const int nRiver = pick(0, 36);
            for (int i = 0; i < nRiver; ++i) {
                const int nTile = dense();
                const int bShown = pick(0, 9) != 0 ? 1 : 0;
                const int bFaceUp = pick(0, 4) != 0 ? 1 : 0;
                rivers[p][i] = make(nTile, bShown, 0, bFaceUp);
            }
        }
        BOOL wild[32] = {};
        for (int p = 0; p < 14; ++p) wild[p] = pick(0, 6) == 0;
        int chairPos[4] = {1, 2, 3, 0};
        // In about one round of ten a chair has no position, which reaches the branch that skips
        // its tiles.
        if (pick(0, 9) == 0) chairPos[pick(0, 3)] = -1;
        const MyAutoWeights w{pick(-300, 300), pick(-300, 300), pick(-300, 300), pick(-300, 300),
                              pick(-300, 300)};

        int want[32];
        const int nWant = Reference::Choose(rows, rivers, chairPos, wild, w, want);
        MyAutoLists lists;
        CMyMainGame::CollectAutoLists(rows, rivers, chairPos, wild, &lists);
        {
            int hand[32], remain[49], melds[5];
            Reference::Collect(rows, rivers, chairPos, wild, hand, remain, melds);
            // The lists are compared before any score, so a difference in collecting is reported
            // as such and not as a puzzling score. Once they agree, a failure further down lies in
            // the evaluation or the choice.
            for (int p = 0; p < 32; ++p) ASSERT_EQ(lists.anHand[p], hand[p]) << "hand " << p;
            for (int k = 0; k < 49; ++k) ASSERT_EQ(lists.anRemain[k], remain[k]) << "remain " << k;
            for (int m = 0; m < 5; ++m) ASSERT_EQ(lists.anMeldSuits[m], melds[m]) << "suit " << m;
        }
        for (int p = 0; p < 14; ++p) {
            // Places without a candidate have no score to compare: the reference leaves 0 there,
            // while evaluating the hand with nothing taken out would usually give another number.
            if (lists.anHand[p] == -1) continue;
            ASSERT_EQ(CMyMainGame::ScoreHandWithout(lists.anHand, lists.anRemain, lists.anMeldSuits, p, w),
                      want[p])
                << "place " << p;
        }
        ASSERT_EQ(CMyMainGame::ChooseFromLists(lists, w), nWant);
        // A chosen score below 0 can come only from the repeated search, since places 14-31 hold 0
        // and would beat it in the first. The count proves that the random tables really reach
        // that branch.
        if (nWant > 0 && want[nWant] < 0) ++nNegativeWins;
    }
    // The random weights reach the case of every candidate below 0.
    EXPECT_GT(nNegativeWins, 0);
}

// ---------------------------------------------------------------- the choice on the table

TEST(AutoPlayChoice, TheSeenCountsAndMeldSuitsOfTheTable) {
    AutoTable t;
    const int k1 = Tile(0, 1), k2 = Tile(0, 2), k9 = Tile(2, 9);
    // Rivers: face-up tiles count, a face-down or hidden or unshown one does not.
    t.River(0, 0, k1);
    t.River(1, 5, Tile(0, 1, 1));
    t.River(2, 0, k9)->m_bFaceUp = 0;
    t.River(2, 1, 200);
    // Switched off after it is placed, so this third A1 lies in the river without being seen.
    t.River(3, 0, Tile(0, 1, 2))->m_bShown = 0;
    // Laid-down tiles of every seat count; another seat's standing ones not.
    t.Laid(1, 14, {Tile(0, 2, 1), Tile(0, 2, 2), Tile(0, 2, 3)});
    t.StandRow(2, 1, {Tile(2, 9, 1), Tile(2, 9, 2)});
    // Places 15-17 lie beyond the 14 that can hold candidates but inside the 18 that are counted,
    // so these tiles reach the seen counts and the meld suits and not the hand.
    t.Laid(3, 15, {Tile(1, 7), Tile(1, 7, 1), Tile(1, 7, 2)});
    // The own standing tiles count, the wild one too.
    t.StandRow(3, 0, {k2, kWild, k9});

    BOOL abWild[MJ_ROW_PLACES] = {};
    // The caller says which places are wild, and kWild stands at place 1. The flag removes the
    // tile as a candidate but leaves it in the seen counts.
    abWild[1] = TRUE;
    const int anPos[4] = {1, 2, 3, 0};
    MyAutoLists lists;
    CMyMainGame::CollectAutoLists(t.view->m_apHand, t.view->m_apRiver, anPos, abWild, &lists);
    // A1 has two face-up copies in the rivers and an unshown one: 4 - 2 = 2. A2 has three laid
    // down and one standing in the own row: 0. Of C9 the own standing tile alone counts, as the
    // others are face down or in another seat's standing row: 3.
    EXPECT_EQ(lists.anRemain[Kind(0, 1)], 2);
    EXPECT_EQ(lists.anRemain[Kind(0, 2)], 0);
    EXPECT_EQ(lists.anRemain[Kind(2, 9)], 3);
    EXPECT_EQ(lists.anRemain[Kind(1, 7)], 1);
    EXPECT_EQ(lists.anRemain[Kind(1, 5)], 3) << "the own wild tile";
    // The hidden tile in river 2 has kind 0, whose count is not reduced.
    EXPECT_EQ(lists.anRemain[0], 4);
    EXPECT_EQ(lists.anMeldSuits[1], 3);
    EXPECT_EQ(lists.anMeldSuits[0] + lists.anMeldSuits[2] + lists.anMeldSuits[3] + lists.anMeldSuits[4], 0);
    EXPECT_EQ(lists.anHand[0], k2);
    EXPECT_EQ(lists.anHand[1], -1) << "wild tiles are never candidates";
    EXPECT_EQ(lists.anHand[2], k9);
}

TEST(AutoPlayChoice, OnTheTable) {
    const int A = 0, B = 1, C = 2;
    // With every weight at -1, throwing either A1 leaves three lone tiles for -3, while throwing
    // B5 leaves a pair of A1 and a lone C9 for -4 - 1 - 1 = -6. Both A1 tie and the lower place,
    // 1, wins. At the int limits every sum saturates to the same value, so the first candidate
    // wins there too, and not through a wrapped-round sum.
    const struct {
        const char* what;
        std::vector<int> hand;  // from place 0
        MyAutoWeights w;
        int nWant;
    } cases[] = {
        {"the example",
         {Tile(A, 1), Tile(A, 2), Tile(A, 3), Tile(B, 5), Tile(B, 5, 1), Tile(C, 9)},
         kDefaults,
         5},
        // Thrown, the lone wild tile would leave the run and the pair.
        {"a wild tile is kept",
         {kWild, Tile(A, 1), Tile(A, 2), Tile(A, 3), Tile(C, 9), Tile(C, 9, 1), Tile(B, 1)},
         kDefaults,
         6},
        // Wild tiles and one other: every candidate scores 0, place 0 goes.
        {"wild tiles and one other", {kWild, kWild2, Tile(A, 1)}, kDefaults, 0},
        {"equal scores: the lowest place", {Tile(C, 9), Tile(A, 1), Tile(B, 5)}, kDefaults, 0},
        // All candidates below 0: the best of them, not the wild tile's 0.
        {"negative weights: the best candidate",
         {kWild, Tile(A, 1), Tile(A, 1, 1), Tile(B, 5), Tile(C, 9)},
         {-1, -1, -1, -1, -1},
         1},
        {"the lowest weights: the first candidate",
         {kWild, Tile(A, 1), Tile(A, 1, 1), Tile(B, 5), Tile(C, 9)},
         {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
         1},
        {"the highest weights: the first candidate",
         {kWild, Tile(A, 1), Tile(A, 1, 1), Tile(B, 5), Tile(C, 9)},
         {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AutoTable t;
        t.StandRow(3, 0, c.hand);
        t.view->SetWeights(c.w);
        // Unlike the cases with hand-filled lists, this starts from sprites standing in the view's
        // row, with the weights held by the view.
        EXPECT_EQ(t.view->ChooseAutoDiscard(), c.nWant);
    }
}

// ---------------------------------------------------------------- the worked states

// The states of the data file that the end-to-end driver's copy of the
// choice is checked against too.
struct WorkedState {
    std::string strWhat;
    MyAutoWeights w{};
    int nWild = -1;
    // The three tile lists are ids: row is the own standing tiles from place 0, laid the own tiles
    // put down behind them, and seen the tiles for the rivers. A list the file leaves out stays
    // empty.
    std::vector<int> row, seen, laid;
    int nPlace = -1, nTile = -1;
};

// A "state" line opens a state and the lines after it fill that one until the next. Blank lines,
// lines starting with # and unknown words are passed over, as is anything before the first state.
// A file that cannot be opened yields no states, which the test's minimum of 20 turns into a
// failure.
std::vector<WorkedState> ReadWorkedStates() {
    std::ifstream in(MY_AUTO_CHOICE_CASES);
    std::vector<WorkedState> states;
    std::string strLine;
    auto ints = [](std::istringstream& words) {
        std::vector<int> v;
        int n = 0;
        while (words >> n) v.push_back(n);
        return v;
    };
    while (std::getline(in, strLine)) {
        if (strLine.empty() || strLine[0] == '#') continue;
        std::istringstream words(strLine);
        std::string strKind;
        words >> strKind;
        if (strKind == "state") {
            states.emplace_back();
            // The name is the rest of the line behind the six characters of "state ", blanks
            // included, so it can be a whole phrase.
            states.back().strWhat = strLine.substr(6);
            continue;
        }
        if (states.empty()) continue;
        WorkedState& st = states.back();
        if (strKind == "weights")
            words >> st.w.nShape >> st.w.nShun >> st.w.nJiang >> st.w.nPnPn >> st.w.nUse;
        else if (strKind == "wild")
            words >> st.nWild;
        else if (strKind == "row")
            st.row = ints(words);
        else if (strKind == "seen")
            st.seen = ints(words);
        else if (strKind == "laid")
            st.laid = ints(words);
        else if (strKind == "choice")
            words >> st.nPlace >> st.nTile;
    }
    return states;
}

TEST(AutoPlayChoice, TheWorkedStatesOfTheSharedFile) {
    const std::vector<WorkedState> states = ReadWorkedStates();
    ASSERT_GE(states.size(), 20u) << MY_AUTO_CHOICE_CASES;
    for (const WorkedState& st : states) {
        SCOPED_TRACE(st.strWhat);
        // The own row is counted over 18 places, so standing and laid-down tiles together must fit
        // there; a tile past them would be placed but not counted.
        ASSERT_LE(st.row.size() + st.laid.size(), 18u);
        AutoTable t;
        // Gives the table the state's wild tile before the choice is asked for; -1, the default,
        // matches no tile.
        t.Put(34, st.nWild);
        t.view->SetWeights(st.w);
        t.StandRow(3, 0, st.row);
        // The laid-down tiles follow directly behind the standing ones. With six standing tiles
        // they start at place 6, so what keeps them from being candidates is their flag and not
        // their place.
        t.Laid(3, static_cast<int>(st.row.size()), st.laid);
        // The seen tiles face up in the four rivers in turn.
        for (size_t i = 0; i < st.seen.size(); ++i)
            t.River(static_cast<int>(i % 4), static_cast<int>(i / 4), st.seen[i]);
        const int nPlace = t.view->ChooseAutoDiscard();
        EXPECT_EQ(nPlace, st.nPlace);
        // Both bounds are asserted because the place indexes st.row below. Comparing the tile as
        // well as the place also catches a state whose row and recorded choice do not fit
        // together.
        ASSERT_GE(nPlace, 0);
        ASSERT_LT(nPlace, static_cast<int>(st.row.size()));
        EXPECT_EQ(st.row[static_cast<size_t>(nPlace)], st.nTile);
    }
}

// ---------------------------------------------------------------- the tick

TEST(AutoPlayTick, WhenAndHowItActs) {
    const int A = 0, B = 1, C = 2;
    const std::vector<int> kExample = {Tile(A, 1), Tile(A, 2),    Tile(A, 3),
                                       Tile(B, 5), Tile(B, 5, 1), Tile(C, 9)};
    enum Act { kNothing, kPass, kFlower, kDiscard };
    // A claim is answered before the own turn is looked at, and a looker-on does nothing even when
    // both are open. With limit 2 the first tick merely counts and the second acts; with limit 0
    // the first tick acts already.
    const struct {
        const char* what;
        bool bLookOn, bOwnTurn, bClaim, bDrawn;
        int nLimit;
        int nTicks;
        int nFlowerTile;
        Act want;
    } cases[] = {
        {"own turn, limit 2: the second tick", false, true, false, true, 2, 2, -2, kDiscard},
        {"own turn, limit 2: not the first", false, true, false, true, 2, 1, -2, kNothing},
        {"limit 0: every tick", false, true, false, true, 0, 1, -2, kDiscard},
        {"a negative limit is a large one", false, true, false, true, -1, 5, -2, kNothing},
        {"a looker-on never acts", true, true, true, true, 0, 3, -2, kNothing},
        {"a claim offered: the pass", false, false, true, false, 0, 1, -2, kPass},
        {"a claim offered on the own turn: the pass first", false, true, true, true, 0, 1, -2, kPass},
        {"neither the own turn nor a claim", false, false, false, true, 0, 3, -2, kNothing},
        {"no drawn tile", false, true, false, false, 0, 3, -2, kNothing},
        {"a flower-kind choice is laid out", false, true, false, true, 0, 1, Tile(C, 9), kFlower},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mjtest::CSocketLogCapture log;
        AutoTable t;
        t.host.app.PutLookOn(c.bLookOn ? TRUE : FALSE);
        // A drawn tile stands at place 0, so the row without one starts at place 1. The tick has
        // to tell from the empty place 0 that there is nothing to throw yet.
        if (c.bDrawn)
            t.StandRow(3, 0, kExample);
        else
            t.StandRow(3, 1, {Tile(A, 1), Tile(A, 2)});
        if (c.bOwnTurn) t.OwnTurn();
        if (c.bClaim) t.view->ShowActionButton(5, TRUE);
        t.view->nFlowerTile = c.nFlowerTile;
        t.view->m_nAutoPlayDelay = c.nLimit;
        // The link has its answer ready before the ticks, since a discard sends its request during
        // the tick. Cases that send nothing leave it unused.
        t.link->script.push_back(Answer(RC_GAME_OK));
        for (int i = 0; i < c.nTicks; ++i) t.view->AutoPlayTick();

        const auto discards = t.Sent(GR_DISCARD);
        EXPECT_EQ(t.view->passes, c.want == kPass ? 1 : 0);
        // Place 5 is where the lone C9 stands, so the same choice leads to a lay-out or to a
        // throw, depending on whether the tile is of a flower kind.
        EXPECT_EQ(t.view->flowers, c.want == kFlower ? std::vector<int>{5} : std::vector<int>{});
        ASSERT_EQ(discards.size(), c.want == kDiscard ? 1u : 0u);
        if (c.want == kDiscard) {
            // Word() counts in 4-byte words while kOffTiles is a byte offset, hence the division.
            EXPECT_EQ(Word(discards[0].body, GameRequestRecord::kOffTiles / 4), Tile(C, 9)) << "the lone C9";
        }
        // Any action, the pass included, starts the count again, so the next one waits the full
        // delay.
        if (c.want != kNothing) {
            EXPECT_EQ(t.view->m_nAutoPlayTicks, 0);
        }
        // A choice made writes its line; a pass or no action none.
        EXPECT_EQ(ChoiceLines(log).size(), c.want == kDiscard || c.want == kFlower ? 1u : 0u);
    }
}

// A performance counter at 3 MHz that moves 111 counts at each reading, so
// that the two readings around one choice are 37 us apart.
class CSteppingClock : public CFakeClock {
public:
    // The counter moves before it is returned, so the first reading is 1111 and the second 1222.
    // Just the difference matters: 111 counts at 3,000,000 a second are 37 us, and one more
    // reading in between would make it 74.
    int64_t PerfCounter() override { return m_nCount += 111; }
    int64_t PerfFrequency() override { return 3000000; }

private:
    int64_t m_nCount = 1000;
};

TEST(AutoPlayTick, TheChoiceLineNamesThePlaceTheTileAndTheDuration) {
    mjtest::CSocketLogCapture log;
    AutoTable t;
    t.StandRow(3, 0, {Tile(0, 1), Tile(0, 2), Tile(0, 3), Tile(1, 5), Tile(1, 5, 1), Tile(2, 9)});
    t.OwnTurn();
    t.view->m_nAutoPlayDelay = 0;
    t.link->script.push_back(Answer(RC_GAME_OK));
    // Over the table host's own clock, for this one tick.
    CSteppingClock clock;
    IPlatClock* pSaved = GetPlatClock();
    SetPlatClock(&clock);
    t.view->AutoPlayTick();
    // The old clock goes back right after the tick. The stepping clock is declared after the table
    // and so is destroyed before it; left installed, it would be a dangling pointer while the
    // table is taken down.
    SetPlatClock(pSaved);
    EXPECT_EQ(
        ChoiceLines(log),
        std::vector<std::string>{"auto-play choice: place=5 tile=" + std::to_string(Tile(2, 9)) + " us=37"});
}

// ---------------------------------------------------------------- the tiles laid out

// This game's own flower-kind rules (wild tiles, red dragons, the riff
// tile's kind), with the lay-out recorded instead of requested.
class CLayingView : public mytable::CTableView {
public:
    using CMJMainGame::m_nAutoPlayDelay;

    BOOL SendFlower(int nPlace) override {
        // Records the tile rather than the place, with -1 for an empty place, and reports success,
        // unlike the recorder of CAutoView. The sprite stays in the row, so a test has to put the
        // replacement there itself.
        flowers.push_back(m_apHand[3][nPlace] != nullptr ? m_apHand[3][nPlace]->m_nTile : -1);
        return TRUE;
    }
    std::vector<int> flowers;
};

struct RulesInstalled {
    // Listed as the first base of LayingTable because C++ constructs bases in the order they are
    // declared: the rules table is thus fetched before the table and its view are built.
    RulesInstalled() { MJ_GetRulesTable(); }
};

struct LayingTable : RulesInstalled, mytable::TableOf<CLayingView> {
    // Sets up the own turn with no delay and no claim button enabled, so a single tick goes
    // straight to the choice.
    LayingTable() {
        view->EnableAllActionButtons(FALSE);
        view->m_nAutoPlayDelay = 0;
        Walls(20);
        OwnTurn();
    }
    std::vector<int> Discards() const {
        std::vector<int> v;
        for (const auto& s : Sent(GR_DISCARD)) v.push_back(Word(s.body, GameRequestRecord::kOffTiles / 4));
        return v;
    }
};

TEST(AutoPlayTick, TheDrawnTileOfAKindThisGameLaysOut) {
    const int A = 0, B = 1, C = 2;
    // 1-2-3 of A, a pair of B5 and a lone C9 behind the drawn tile.
    const std::vector<int> kStanding = {Tile(A, 1), Tile(A, 2),    Tile(A, 3),
                                        Tile(B, 5), Tile(B, 5, 1), Tile(C, 9)};
    // C1 and C9 are both lone tiles of one suit, so throwing either leaves the same score and the
    // lower place, 0, decides for the drawn C1. The wild tile stands at place 0 too but is no
    // candidate, so there the C9 at place 6 goes.
    const struct {
        const char* what;
        int nDrawn;
        std::vector<int> wantFlowers, wantDiscards;
    } cases[] = {
        {"a red dragon is laid out", mytable::kRedDragon, {mytable::kRedDragon}, {}},
        {"a wild tile is kept: the lone tile goes", mytable::kWild, {}, {Tile(C, 9)}},
        {"an ordinary drawn tile that stays alone goes", Tile(C, 1), {}, {Tile(C, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mjtest::CSocketLogCapture log;
        LayingTable t;
        t.Stand(3, 0, c.nDrawn);
        t.StandRow(3, 1, kStanding);
        t.Script({Answer(RC_GAME_OK)});
        t.view->AutoPlayTick();
        EXPECT_EQ(t.view->flowers, c.wantFlowers);
        EXPECT_EQ(t.Discards(), c.wantDiscards);
        // The line belongs to the choice and not to the throw, so the laid-out dragon writes one
        // as well.
        EXPECT_EQ(ChoiceLines(log).size(), 1u);
    }
}

TEST(AutoPlayTick, TheReplacementOfALaidOutTileIsPlayedByTheChoice) {
    mjtest::CSocketLogCapture log;
    LayingTable t;
    t.Stand(3, 0, mytable::kRedDragon);
    t.StandRow(3, 1, {Tile(0, 1), Tile(0, 2), Tile(0, 3), Tile(1, 5), Tile(1, 5, 1), Tile(2, 9)});
    // No answer is scripted for this tick, because the lay-out is recorded by the view and sends
    // no request.
    t.view->AutoPlayTick();
    ASSERT_EQ(t.view->flowers, std::vector<int>{mytable::kRedDragon});
    // The replacement takes the drawn place; the next tick throws by the choice.
    t.view->m_apHand[3][0]->m_nTile = Tile(0, 4);
    t.Script({Answer(RC_GAME_OK)});
    t.view->AutoPlayTick();
    EXPECT_EQ(t.Discards(), std::vector<int>{Tile(2, 9)});
    EXPECT_EQ(ChoiceLines(log).size(), 2u);
}

// While a wild tile waits for its decision the tick must not throw, although it is the own turn
// and place 0 is filled. If the tile is the own one the tick posts the decision; if it is another
// seat's the tick does nothing.
TEST(AutoPlayTick, AWaitingWildTileIsDecidedNotThrownPast) {
    constexpr int kStatusWaiting = 0x10000001;
    const struct {
        const char* what;
        int nChair;
        bool bWantDecision;
    } cases[] = {
        {"the own wild tile is laid out, as the clock would decide", mytable::kOwnChair, true},
        {"another seat's wild tile is its own client's", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mjtest::CSocketLogCapture log;
        LayingTable t;
        t.StandRow(3, 0, {Tile(0, 9), mytable::kWild, Tile(0, 1), Tile(0, 2), Tile(0, 3), Tile(2, 9)});
        t.Put(14, kStatusWaiting);
        // The entries are the chair, the tile and a third value, here 1, which is also the place
        // where kWild stands in the row. The chair is what decides whether this client may answer.
        t.view->m_anPendingWild[0] = c.nChair;
        t.view->m_anPendingWild[1] = mytable::kWild;
        t.view->m_anPendingWild[2] = 1;
        t.Script({Answer(RC_GAME_OK)});
        t.view->AutoPlayTick();
        // The server takes no throw while the decision waits.
        EXPECT_TRUE(t.Sent(GR_DISCARD).empty());
        EXPECT_TRUE(t.view->flowers.empty());
        EXPECT_TRUE(ChoiceLines(log).empty());
        // The decision leaves as a posted message and not as a discard request, so it is looked
        // for in posted, and it must be there just once.
        ASSERT_EQ(t.view->posted.size(), c.bWantDecision ? 1u : 0u);
        if (c.bWantDecision) {
            const auto& m = t.view->posted[0];
            EXPECT_EQ(m.dwKind, 19840341u);
            // The message body is eight 4-byte words. The first three repeat the pending entries
            // in their order and the fourth carries the decision, so a change of that order shows
            // up here.
            ASSERT_EQ(m.data.size(), 32u);
            EXPECT_EQ(Word(m.data, 0), mytable::kOwnChair);
            EXPECT_EQ(Word(m.data, 1), mytable::kWild);
            EXPECT_EQ(Word(m.data, 2), 1);
            EXPECT_EQ(Word(m.data, 3), 1) << "laid out";
        }
    }
}

}  // namespace
