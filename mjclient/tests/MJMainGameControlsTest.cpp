// The view's four dispatchers of its own notices and the handlers of the own
// standing tiles, on the headless table host. The claim steps the
// dispatchers reach are recorded by a derived view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/InputState.h"
#include "engine/graphics/PictureObject.h"
#include "engine/objects/GameObject.h"
#include "mjclient/tests/RowsTestSupport.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "testsupport/FlashRecorder.h"
#include "testsupport/MJTableImages.h"

namespace {

// Every operation the dispatchers reach, recorded with its argument.
class CControlsView : public rowstest::CRowView {
public:
    using CMJMainGame::m_anArrowFrames;
    using CMJMainGame::m_apDice;
    using CMJMainGame::m_bSorting;
    using CMJMainGame::m_pWildEffect;

    // Entries stay in arrival order and most tests compare the whole list, so an extra, missing or
    // reordered call fails them.
    std::vector<std::string> calls;
    void Note(const std::string& s) { calls.push_back(s); }
    // Joins name and argument with a colon, so Note("thrown", 2) is stored as "thrown:2". The
    // expected lists in the tests are written in this form.
    void Note(const std::string& s, long long n) { calls.push_back(s + ":" + std::to_string(n)); }

    void OnTileThrown(int nPosition) override { Note("thrown", nPosition); }
    void RefreshOwnSide() override { Note("ownside"); }
    void RelayoutAllRows() override { Note("relayout"); }
    // Two notices, 80001113 and 80001114, end in this one step. Recording the message id shows
    // that the record was passed through and which of the two arrived.
    void OnReplacementDraw(MsgRecord* pRecord) override {
        Note("replacement", static_cast<long long>(pRecord->message));
    }
    void OnStartButton() override { Note("start"); }
    void OnAskViewHandButton() override { Note("askview"); }
    void OnChiButton() override { Note("chi"); }
    void OnPengButton() override { Note("peng"); }
    void OnGangButton() override { Note("gang"); }
    void OnHuButton() override { Note("hu"); }
    void OnPassButton() override { Note("pass"); }
    void OnVolumeButton() override { Note("volume"); }
    void ToggleMusic() override { Note("music"); }
    void ToggleEffects() override { Note("effects"); }
    void OnSortButton() override { Note("sort"); }
    void OnAutoPlayButton() override { Note("auto"); }
    void SlideSkillPanel(BOOL bShow) override { Note("slide", bShow); }
    void OnResultContinue() override { Note("continue"); }
    void OnContinueAndReady() override { Note("ready"); }
    // Packs the point into one number: x 412 and y 37 give 412037. This reads back unambiguously
    // only while y stays within 0 to 999.
    void OnVolumePanelClick(int x, int y) override { Note("panelclick", 1000 * x + y); }
    void OnMusicVolumeSlider() override { Note("musicslider"); }
    void OnEffectVolumeSlider() override { Note("effectslider"); }
    // The frame counter behind the pointer is neither read nor changed here; the record shows only
    // that the step was reached.
    void StepTurnAnimation(int* /*pnFrames*/) override { Note("arrow"); }
    void ShowSkillButtons(BOOL bSlidOut) override { Note("skillbuttons", bSlidOut); }
    void ShowWildTileEffect() override { Note("wildeffect"); }
    // Records first and then runs the real layout, because the drag test reads tile positions and
    // the row rectangle that the base method works out.
    void RedrawHand(int nPosition) override {
        Note("layout", nPosition);
        CMJMainGame::RedrawHand(nPosition);
    }
    void PlaySoundByName(const char* pszName) override { Note(std::string("sound ") + pszName); }
    // The tile handlers the hand tile dispatcher reaches.
    bool bRecordTileHandlers = false;
    // With the flag off the real handler runs, as the tests of the handlers themselves need. With
    // it on, only the tile's place is noted, so a dispatcher test sees which handler was chosen
    // and nothing of that handler's effects.
    void OnHandTileDiscard(CMJTileSprite* p) override {
        if (bRecordTileHandlers) return Note("discard", p->m_nIndex);
        CMJMainGame::OnHandTileDiscard(p);
    }
    void OnHandTileChiPick(CMJTileSprite* p) override {
        if (bRecordTileHandlers) return Note("chipick", p->m_nIndex);
        CMJMainGame::OnHandTileChiPick(p);
    }
    void OnHandTileGangPick(CMJTileSprite* p) override {
        if (bRecordTileHandlers) return Note("gangpick", p->m_nIndex);
        CMJMainGame::OnHandTileGangPick(p);
    }
    void OnHandTileDragStart(CMJTileSprite* p) override {
        if (bRecordTileHandlers) return Note("dragstart", p->m_nIndex);
        CMJMainGame::OnHandTileDragStart(p);
    }
    void OnHandTileDrag(CMJTileSprite* p, const POINT* pt) override {
        // A null point is recorded as -1, which no point with non-negative coordinates can
        // produce; 300,700 becomes 300700.
        if (bRecordTileHandlers) return Note("drag", pt != nullptr ? 1000 * pt->x + pt->y : -1);
        CMJMainGame::OnHandTileDrag(p, pt);
    }
    void OnHandTileDrop(CMJTileSprite* p) override {
        if (bRecordTileHandlers) return Note("drop", p->m_nIndex);
        CMJMainGame::OnHandTileDrop(p);
    }
    // The claim steps the tile handlers end in.
    int DiscardTile(int nPlace) override {
        // The base step is not called, so the tile stays in the hand after a recorded discard. The
        // flower and claim overrides below stop in the same way and return a fixed nonzero value.
        Note("discardtile", nPlace);
        return 1;
    }
    BOOL SendFlower(int nPlace) override {
        Note("flower", nPlace);
        return TRUE;
    }
    DWORD SendChiTake() override {
        Note("chitake");
        return 1;
    }
    DWORD SendGangKind2(int nTile) override {
        Note("gang2", nTile);
        return 1;
    }
    DWORD SendGangKind3(int nTile) override {
        Note("gang3", nTile);
        return 1;
    }
};

// The recording view on the headless host, the pool free, own chair 2.
struct Controls {
    // The order matters: the pictures are loaded before the view is added, the rule words are in
    // place before a test sends its first notice, and the record is emptied last.
    Controls() : host2(2, 1024, 768) {
        host2.LoadTablePictures();
        host2.LoadPictures(mjtest::TileImages());
        // The view is created here and handed to the host. The fixture keeps only a plain pointer
        // for access and does not delete it.
        cv = host2.AddView(new CControlsView());
        // Reserves 41 words of four bytes, all zero, so PutWord takes an index from 0 to 40. Word
        // 34 then holds the wild tile that the drawn-tile test compares against.
        host2.app.context.table.assign(4 * 41, 0);
        PutWord(34, rowstest::kWildA);
        PutWord(35, -1);
        RECT rc{0, 0, 1024, 768};
        cv->SetSceneRect(&rc);
        // The reference is needed to clear the wall slots themselves. With them empty, no wall
        // slot still points to a sprite that is freed below and then reused by Stand as a hand
        // tile.
        for (CMJTileSprite*& w : cv->m_apWall) w = nullptr;
        for (CMJTileSprite* s : cv->m_apTilePool)
            if (s != nullptr) s->m_nPlace = TP_FREE;
        // Drops whatever the setup steps above recorded, so a test starts from an empty list.
        cv->calls.clear();
    }
    // Writes a word with its lowest byte first. Word 34 fills bytes 136 to 139, and the cast to
    // unsigned turns -1 into four bytes of 0xFF.
    void PutWord(int k, int v) {
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            host2.app.context.table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
    }
    // Takes a sprite from the pool and makes it an open, shown tile at the given place of row 3,
    // the view's own row. Marking it TP_HAND takes it out of the free ones, so the next call gets
    // another sprite. The result of GetFreeTileSprite is used without a null check, so the pool
    // must not run out. Using a place twice replaces the pointer in the row but leaves the earlier
    // sprite marked as a hand tile.
    CMJTileSprite* Stand(int nPlace, int nTile) {
        CMJTileSprite* s = cv->GetFreeTileSprite();
        s->m_nPlace = TP_HAND;
        s->m_bShown = 1;
        s->m_bInHandRow = 1;
        s->m_bFaceUp = 1;
        s->m_nSeat = 3;
        s->m_nIndex = nPlace;
        s->m_nCount = 14;
        s->m_nTile = nTile;
        cv->m_apHand[3][nPlace] = s;
        return s;
    }
    // Calls OnMessage directly instead of posting, so the handlers have finished when it returns
    // and the record may live on the stack. The tests read the result as 1 for a notice that was
    // taken and 0 for one left to the caller.
    DWORD Send(DWORD id, uintptr_t p1 = 0, uintptr_t p2 = 0) {
        MsgRecord rec{cv->GetId(), id, p1, p2};
        return cv->OnMessage(&rec);
    }
    // Tile notices carry the sprite's address in the first parameter and, where there is one, the
    // address of an input record in the second.
    DWORD Tile(DWORD id, CMJTileSprite* s, uintptr_t p2 = 0) {
        return Send(id, reinterpret_cast<uintptr_t>(s), p2);
    }
    // Lists the tile ids at places 1 to 5 and skips place 0. The pointers are not checked, so a
    // test must have filled all five places before calling it.
    std::vector<std::string> Ids() {
        std::vector<std::string> v;
        for (int i = 1; i <= 5; ++i) v.push_back(std::to_string(cv->m_apHand[3][i]->m_nTile));
        return v;
    }

    mjtest::CTableHost host2;
    CControlsView* cv = nullptr;
};

// ---------------------------------------------------------------- dispatch tables

TEST(TableControls, TimedNoticesReachTheirSteps) {
    struct Case {
        DWORD id;
        uintptr_t p1;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {80001107, 0, {"sound SndDice"}},
        {80001108, 1, {"relayout"}},
        {80001108, 2, {"relayout"}},
        {80001109, 2, {"thrown:2"}},
        {80001110, 0, {"ownside"}},
        {80001113, 0, {"replacement:80001113"}},
        {80001114, 0, {"replacement:80001114"}},
        {80001106, 0, {}},
        {80001111, 0, {}},
        {80001112, 0, {}},
        {80001115, 0, {}},
    };
    // Each case gets a fresh fixture, so calls cannot carry over. A case with an empty list still
    // requires the result 1: the notice is taken although no recorded step follows.
    for (const Case& c : cases) {
        Controls f;
        EXPECT_EQ(f.Send(c.id, c.p1), 1u) << c.id;
        EXPECT_EQ(f.cv->calls, c.calls) << c.id << " " << c.p1;
    }
}

TEST(TableControls, DiceNoticesHideOnlyTheirPair) {
    struct Case {
        DWORD id;
        uintptr_t p1;
        bool hidden[4];
    };
    // Dice 0 and 1 form one pair, 2 and 3 the other. Notice 80001108 picks the pair by its
    // parameter: 1 hides the first, 2 hides the second, and 3 hides neither.
    for (const Case c :
         {Case{80001107, 0, {true, true, false, false}}, Case{80001108, 1, {true, true, false, false}},
          Case{80001108, 2, {false, false, true, true}}, Case{80001108, 3, {false, false, false, false}}}) {
        Controls f;
        // The dice are shown first, so a hidden one can only be the work of the notice.
        for (PictureObject* d : f.cv->m_apDice) {
            ASSERT_NE(d, nullptr);
            d->Show();
        }
        f.Send(c.id, c.p1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(!f.cv->m_apDice[i]->IsVisible(), c.hidden[i]) << c.id << c.p1 << i;
    }
}

TEST(TableControls, ButtonNoticesReachTheirHandlers) {
    struct Case {
        DWORD id;
        const char* call;  // "" for nothing
    };
    const Case cases[] = {
        {80001129, "start"},
        {80001130, "askview"},
        {80001131, "chi"},
        {80001132, "peng"},
        {80001133, "gang"},
        {80001134, "hu"},
        {80001135, "pass"},
        {80001136, "volume"},
        {80001137, "music"},
        {80001138, "effects"},
        {80001140, "sort"},
        {80001141, "auto"},
        {80001142, "slide:0"},
        {80001143, "slide:1"},
        {80001145, "continue"},
        {80001146, "ready"},
        {80001152, "musicslider"},
        {80001153, "effectslider"},
        {80001139, ""},
        {80001147, ""},
        {80001148, ""},
        {80001149, ""},
        {80001150, ""},
        {80001154, ""},
    };
    // The whole table runs with auto-play off and on. With it on, 80001132 must give "auto" and
    // then "peng", while 80001140 must still give "sort" alone.
    for (const bool bAuto : {false, true}) {
        for (const Case& c : cases) {
            Controls f;
            f.cv->SetAutoPlay(bAuto ? TRUE : FALSE);
            // Discards anything recorded while auto-play was being set, so the list holds only
            // what the button notice causes.
            f.cv->calls.clear();
            EXPECT_EQ(f.Send(c.id), 1u) << c.id;
            std::vector<std::string> want;
            // A claim pressed by hand asks to end auto-play first; nothing else does.
            if (bAuto && c.id >= 80001131 && c.id <= 80001135) want.emplace_back("auto");
            if (c.call[0] != '\0') want.emplace_back(c.call);
            EXPECT_EQ(f.cv->calls, want) << c.id << " auto " << bAuto;
        }
    }
}

TEST(TableControls, VolumePanelClickTakesThePointOfTheInputRecord) {
    Controls f;
    // The notice carries the address of this record. That works with a local variable because Send
    // returns only after the handler has run.
    InputState input{};
    input.x = 412;
    input.y = 37;
    f.Send(80001151, 0, reinterpret_cast<uintptr_t>(&input));
    f.Send(80001151, 0, 0);  // without a record: nothing to test against
    EXPECT_EQ(f.cv->calls, (std::vector<std::string>{"panelclick:412037"}));
}

TEST(TableControls, QuitPostsCloseToTheMainWindow) {
    Controls f;
    // Supplies the main window that the close message is posted to, so it has to exist before the
    // notice is sent.
    mjtest::CFlashRecorder main;
    EXPECT_EQ(f.Send(80001144), 1u);
    int nCloses = 0;
    MSG msg;
    // Takes the window's messages off the queue without dispatching them, so WM_CLOSE is counted
    // but not acted on. PeekMessage returns at once when nothing is left, which ends the loop.
    while (PeekMessage(&msg, main.hMain, 0, 0, PM_REMOVE))
        if (msg.message == WM_CLOSE && msg.wParam == 0 && msg.lParam == 0) ++nCloses;
    EXPECT_EQ(nCloses, 1);
    EXPECT_TRUE(f.cv->calls.empty());
}

TEST(TableControls, AnimationEndsReachTheirSteps) {
    struct Case {
        DWORD id;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {80001156, {"arrow"}},
        {80001158, {"skillbuttons:0"}},
        {80001159, {"skillbuttons:1"}},
        {80001155, {}},
        {80001157, {}},
        {80001161, {}},
        {80001164, {}},
        {80001166, {}},
    };
    for (const Case& c : cases) {
        Controls f;
        EXPECT_EQ(f.Send(c.id), 1u) << c.id;
        EXPECT_EQ(f.cv->calls, c.calls) << c.id;
    }
    // The sort's particles ended.
    Controls f;
    // The flag is set by hand because OnSortButton only records in this view and starts no sort.
    f.cv->m_bSorting = 1;
    f.Send(80001162);
    EXPECT_EQ(f.cv->m_bSorting, 0);
}

TEST(TableControls, DrawnTileArrivalLaysTheRowOutAndMarksAWildTile) {
    struct Case {
        int nTile;  // -1: place 0 empty
        std::vector<std::string> calls;
    };
    // The row is laid out before the wild effect is shown, and the list comparison holds that
    // order. With place 0 empty, neither step runs.
    const Case cases[] = {
        {-1, {}},
        {5, {"layout:3"}},
        {rowstest::kWildA, {"layout:3", "wildeffect"}},
    };
    for (const Case& c : cases) {
        Controls f;
        // For -1 no tile is stood, so place 0 stays empty and the notice must still return 1.
        if (c.nTile >= 0) f.Stand(0, c.nTile);
        f.cv->calls.clear();
        EXPECT_EQ(f.Send(80001160), 1u);
        EXPECT_EQ(f.cv->calls, c.calls) << c.nTile;
    }
}

TEST(TableControls, WildEffectEndHidesIt) {
    Controls f;
    EXPECT_EQ(f.Send(80001165), 1u);  // not made yet: nothing to hide
    // The class is taken from the field's own declaration, so the test keeps compiling if that
    // type changes. The effect is built here because ShowWildTileEffect only records in this view.
    auto* pEffect = new std::remove_pointer_t<decltype(f.cv->m_pWildEffect)>();
    f.cv->AddObject(pEffect);
    // Shown first, as otherwise the final check could pass without the notice hiding anything.
    pEffect->Show();
    f.cv->m_pWildEffect = pEffect;
    f.Send(80001165);
    EXPECT_FALSE(pEffect->IsVisible());
}

// ---------------------------------------------------------------- own hand tiles

TEST(TableHandTiles, NoticesOfAStandingOwnTileReachTheirHandlers) {
    // Declared outside the case table because one case stores its address; it has to outlive the
    // loop.
    InputState at{};
    at.x = 300;
    at.y = 700;
    struct Case {
        DWORD id;
        uintptr_t p2;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {80001121, 0, {}},
        {80001122, 0, {"gangpick:4"}},
        {80001123, 0, {"chipick:4"}},
        {80001124, 0, {"discard:4"}},
        {80001125, 0, {"dragstart:4"}},
        {80001126, reinterpret_cast<uintptr_t>(&at), {"drag:300700"}},
        {80001126, 0, {"drag:-1"}},
        {80001127, 0, {"drop:4"}},
        {80001116, 0, {}},
        {80001128, 0, {}},
    };
    for (const Case& c : cases) {
        Controls f;
        // Stops the handlers at recording, so a discard or a drag does not go on into its real
        // steps.
        f.cv->bRecordTileHandlers = true;
        CMJTileSprite* s = f.Stand(4, 20);
        EXPECT_EQ(f.Tile(c.id, s, c.p2), 1u) << c.id;
        EXPECT_EQ(f.cv->calls, c.calls) << c.id;
    }
}

TEST(TableHandTiles, OtherSpritesAreLeftToTheCaller) {
    CMJTileSprite stranger;  // an address the view never handed out
    struct Case {
        const char* what;
        int nSeat;
        int nPlace;
        int nMeld;
    };
    // Each case differs from an accepted tile in one property only: seat, meld mark or place. A
    // result of 1 would therefore point to the one check that let the sprite through.
    for (const Case c : {Case{"another seat", 1, TP_HAND, 0}, Case{"laid in a set", 3, TP_HAND, kMeldPeng},
                         Case{"in the river", 3, TP_RIVER, 0}, Case{"a wall tile", 3, TP_WALL, 0}}) {
        for (const DWORD id : {80001119u, 80001124u, 80001125u}) {
            Controls f;
            f.cv->bRecordTileHandlers = true;
            CMJTileSprite* s = f.Stand(4, 20);
            s->m_nSeat = c.nSeat;
            s->m_nPlace = c.nPlace;
            s->m_nMeld = c.nMeld;
            EXPECT_EQ(f.Tile(id, s), 0u) << c.what << " " << id;
            EXPECT_TRUE(f.cv->calls.empty()) << c.what;
        }
    }
    Controls f;
    // A null sprite and an address that is not one of the view's own are both refused with 0, and
    // nothing is called.
    EXPECT_EQ(f.Tile(80001124, nullptr), 0u);
    EXPECT_EQ(f.Tile(80001124, &stranger), 0u);
    EXPECT_TRUE(f.cv->calls.empty());
}

TEST(TableHandTiles, AtMostOneOwnTileIsHovered) {
    Controls f;
    CMJTileSprite* a = f.Stand(1, 10);
    CMJTileSprite* b = f.Stand(2, 11);
    // Entering b while a is raised lowers a without a leave notice for it; that is how at most one
    // tile stays highlighted.
    EXPECT_EQ(f.Tile(NM_MJ_TILE_ENTER, a), 1u);
    EXPECT_EQ(f.Tile(NM_MJ_TILE_ENTER, b), 1u);
    EXPECT_EQ(a->m_bHighlighted, 0);
    EXPECT_EQ(b->m_bHighlighted, 1);
    // Entering the hovered tile again is not taken.
    EXPECT_EQ(f.Tile(NM_MJ_TILE_ENTER, b), 0u);
    // A leave the engine makes without pointer movement keeps it raised.
    InputState still{};
    // Only the position is set and both movements stay 0. The handler judges by movement, so this
    // leave is refused, while the one below with dx 3 is taken.
    still.x = 100;
    EXPECT_EQ(f.Tile(NM_MJ_TILE_LEAVE, b, reinterpret_cast<uintptr_t>(&still)), 0u);
    EXPECT_EQ(b->m_bHighlighted, 1);
    InputState moved{};
    moved.dx = 3;
    EXPECT_EQ(f.Tile(NM_MJ_TILE_LEAVE, b, reinterpret_cast<uintptr_t>(&moved)), 1u);
    EXPECT_EQ(b->m_bHighlighted, 0);
    // A leave without any input record is a real one.
    f.Tile(NM_MJ_TILE_ENTER, a);
    EXPECT_EQ(f.Tile(NM_MJ_TILE_LEAVE, a), 1u);
    EXPECT_EQ(a->m_bHighlighted, 0);
    int nSounds = 0;
    for (const std::string& s : f.cv->calls) nSounds += s == "sound SndDe" ? 1 : 0;
    // One sound for each accepted notice: enter a, enter b, the leave with movement, enter a
    // again, and the leave without a record. The repeated enter and the leave without movement add
    // none.
    EXPECT_EQ(nSounds, 5);
}

TEST(TableHandTiles, LookingOnAHoveredTileIsFadedAndRestored) {
    Controls f;
    CMJTileSprite* a = f.Stand(1, 10);
    // The opacity is read through the face picture, so the test stops here if the tile has none.
    ASSERT_NE(a->m_pFace, nullptr);
    EXPECT_EQ(f.Tile(NM_MJ_LOOKON_TILE_ENTER, a), 1u);
    EXPECT_DOUBLE_EQ(a->m_pFace->GetOpacity(), 0.8);
    EXPECT_EQ(f.Tile(NM_MJ_LOOKON_TILE_LEAVE, a), 1u);
    EXPECT_DOUBLE_EQ(a->m_pFace->GetOpacity(), 1.0);
}

TEST(TableHandTiles, DiscardClickThrowsOrLaysOutAFlower) {
    constexpr int kFlower = 140;  // a flower-kind id of the default rules
    struct Case {
        const char* what;
        int nTile;
        int bDimmed;
        BOOL bAuto;
        BOOL bLookOn;
        std::vector<std::string> calls;
    };
    // A discard click with auto-play on first asks to end it and then still throws the tile, in
    // that order. A dimmed tile or a player looking on leads to no call at all.
    const Case cases[] = {
        {"a tile", 20, 0, FALSE, FALSE, {"discardtile:4"}},
        {"a flower", kFlower, 0, FALSE, FALSE, {"flower:4"}},
        {"dimmed", 20, 1, FALSE, FALSE, {}},
        {"auto-play on", 20, 0, TRUE, FALSE, {"auto", "discardtile:4"}},
        {"looking on", 20, 0, FALSE, TRUE, {}},
    };
    for (const Case& c : cases) {
        Controls f;
        f.host2.app.PutLookOn(c.bLookOn);
        f.cv->SetAutoPlay(c.bAuto);
        CMJTileSprite* s = f.Stand(4, c.nTile);
        s->m_bDisabled = c.bDimmed;
        // Checks the table's own assumption that tile 140 counts as a flower and 20 does not;
        // without that, the expected calls would mean nothing.
        ASSERT_EQ(f.cv->IsFlowerTile(c.nTile), c.nTile == kFlower) << c.what;
        f.cv->calls.clear();
        f.Tile(NM_MJ_TILE_DISCARD, s);
        EXPECT_EQ(f.cv->calls, c.calls) << c.what;
    }
}

TEST(TableHandTiles, ChiPickSendsTheTakeOnTheSecondRaisedTile) {
    Controls f;
    CMJTileSprite* a = f.Stand(1, 1);
    CMJTileSprite* b = f.Stand(2, 2);
    CMJTileSprite* dimmed = f.Stand(3, 30);
    dimmed->m_bDisabled = 1;
    f.cv->calls.clear();
    // Calls the handler directly, without the dispatcher. Raised tiles count 1 after a, still 1
    // after the dimmed one, 0 after a again and 1 after b, so nothing is sent yet. The later click
    // on a makes it 2 and sends the take once.
    f.cv->OnHandTileChiPick(a);
    f.cv->OnHandTileChiPick(dimmed);  // not a candidate: ignored
    f.cv->OnHandTileChiPick(a);       // lowered again
    f.cv->OnHandTileChiPick(b);
    EXPECT_EQ(std::count(f.cv->calls.begin(), f.cv->calls.end(), "chitake"), 0);
    EXPECT_EQ(dimmed->m_bSelected, 0);
    f.cv->OnHandTileChiPick(a);
    EXPECT_EQ(std::count(f.cv->calls.begin(), f.cv->calls.end(), "chitake"), 1);
    // Both tiles are still raised because the recorded take does not touch the hand.
    EXPECT_EQ(a->m_bSelected + b->m_bSelected, 2);
}

TEST(TableHandTiles, GangPickSendsConcealedOrAddedByWhereThePartnersLie) {
    // Kind 1 of characters: ids 0, 9, 18, 27.
    for (const bool bAdded : {false, true}) {
        Controls f;
        CMJTileSprite* picked = f.Stand(1, 0);
        f.Stand(2, 5);
        if (bAdded) {
            // Puts ids 9, 18 and 27 at places 17, 16 and 15 with the peng mark, so the three
            // partners of tile 0 lie in a set and the pick must be sent as kind 3.
            for (int k = 0; k < 3; ++k) f.Stand(17 - k, 9 * (k + 1))->m_nMeld = kMeldPeng;
        } else {
            // The same three partners stand unmarked at places 3, 4 and 5, which makes the gang a
            // concealed one, sent as kind 2.
            for (int k = 0; k < 3; ++k) f.Stand(3 + k, 9 * (k + 1));
        }
        f.cv->calls.clear();
        f.cv->OnHandTileGangPick(picked);
        EXPECT_EQ(picked->m_bSelected, 1);
        const std::string want = bAdded ? "gang3:0" : "gang2:0";
        EXPECT_EQ(std::count(f.cv->calls.begin(), f.cv->calls.end(), want), 1) << bAdded;
        // A second raised tile sends nothing more.
        f.cv->calls.clear();
        // Place 2 holds tile 5, which is of another kind, and the first pick is still raised. The
        // check looks only at entries that begin with "gang", so other records, such as a sound,
        // are allowed.
        f.cv->OnHandTileGangPick(f.cv->m_apHand[3][2]);
        EXPECT_EQ(std::count_if(f.cv->calls.begin(), f.cv->calls.end(),
                                [](const std::string& s) { return s.rfind("gang", 0) == 0; }),
                  0);
    }
}

// ---------------------------------------------------------------- right-drag

TEST(TableHandTiles, RightDragReordersInsideTheRowAndDropsWhenItLeaves) {
    struct Case {
        const char* what;
        bool bInside;   // a move over place 4 first
        bool bOutside;  // then a move out of the row
        int nClickMode;
        std::vector<std::string> ids;
    };
    // Dragging tile 1 over place 4 puts it just before tile 4: 2 and 3 move down one place each
    // and tile 1 lands on place 3. Leaving the row afterwards keeps that order, and leaving at
    // once changes nothing.
    const Case cases[] = {
        {"dropped over place 4", true, false, 0, {"2", "3", "1", "4", "5"}},
        {"leaves after place 4", true, true, 0, {"2", "3", "1", "4", "5"}},
        {"leaves at once", false, true, 0, {"1", "2", "3", "4", "5"}},
        {"a chi choice is open", true, false, 3, {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        Controls f;
        for (int i = 1; i <= 5; ++i) f.Stand(i, i);
        // Lays the row out so that the tile positions and the row rectangle read below are real
        // ones. Its own record is cleared before the drag starts.
        f.cv->RedrawHand(3);
        f.cv->m_anTurn[kTurnClickMode] = c.nClickMode;
        CMJTileSprite* moved = f.cv->m_apHand[3][1];
        CMJTileSprite* target = f.cv->m_apHand[3][4];
        RECT r{};
        f.cv->GetHandRect(3, &r);
        f.cv->calls.clear();
        f.cv->OnHandTileDragStart(moved);
        // Only a drag that really starts lifts the tile to this depth. With a click mode of 3 the
        // start is refused, and the move and drop that follow must leave the order alone.
        if (c.nClickMode == 0) {
            EXPECT_DOUBLE_EQ(moved->GetZ(), 2900.0) << c.what;
        }
        if (c.bInside) {
            // The dragged tile's centre over the target's centre.
            const POINT over{static_cast<LONG>(target->GetX() + 0.5), (r.top + r.bottom) / 2};
            ASSERT_TRUE(PtInRect(&r, over)) << c.what;
            f.cv->OnHandTileDrag(moved, &over);
            if (c.nClickMode == 0) {
                EXPECT_DOUBLE_EQ(moved->GetX(), over.x) << c.what;
            }
        }
        if (c.bOutside) {
            // A point 40 pixels above the top edge is outside the row whatever the row's height,
            // and this move alone has to end the drag.
            const POINT out{r.left + 5, r.top - 40};
            f.cv->OnHandTileDrag(moved, &out);
            // The drag ended there: later moves and the button's release follow it.
        } else {
            // The release is sent only when the tile did not leave the row, since leaving has
            // already dropped it.
            f.cv->OnHandTileDrop(moved);
        }
        EXPECT_EQ(f.Ids(), c.ids) << c.what;
        const bool bDropped = c.nClickMode == 0;
        // A drop sounds exactly once, whether it comes from the release or from leaving the row,
        // even if the order did not change. The refused drag makes no sound.
        EXPECT_EQ(std::count(f.cv->calls.begin(), f.cv->calls.end(), "sound SndDe"), bDropped ? 1 : 0)
            << c.what;
    }
}

}  // namespace
