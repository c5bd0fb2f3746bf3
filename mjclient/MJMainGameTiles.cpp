// The view's shared tile operations: tile lists, suit, value and kind, the
// wild, flower and substitute tests and the claim tests over the rules
// library, writing ids into a row, the sort of a run of sprites, the click
// binding of own tiles, sounds and voices, the hu effect, and moving a tile
// from the wall or the throw plate into play.
#include <algorithm>
#include <cstdio>

#include "engine/core/MusicModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "platform/base/Random.h"
#include "rules/MJTiles.h"

namespace {

constexpr double kWinPictureDepth = 5000;
constexpr double kSparkDepth = 5001;
// The spark image is cut into this many cells side by side, each used for ten sparks, so one
// effect has 50 sparks at most.
constexpr int kSparkCells = 5;
constexpr int kSparksPerCell = 10;
constexpr int kSparkCellWidth = 20;
constexpr int kSparkRise = 80;
constexpr DWORD kSparkInterval = 30;
// Attribute 2 of a music channel is its volume.
constexpr DWORD kChannelVolume = 2;

// A non-negative random number from the platform's source.
int RandomNumber() {
    // u stays 0 if the source fails, and 0 is a valid result for the remainders taken from it. The
    // mask drops the sign bit, since a negative number would give negative remainders.
    unsigned int u = 0;
    if (!PlatRandomBytes(&u, sizeof u)) return 0;
    return static_cast<int>(u & 0x7FFFFFFFu);
}

}  // namespace

// ---- tile lists

void CMJMainGame::ClearHand(int anTiles[32]) {
    // The value -1 marks an empty entry in the tile lists, because 0 is a real tile id.
    if (anTiles == nullptr) return;
    std::fill(anTiles, anTiles + kListSize, -1);
}

int CMJMainGame::CountHand(const int anTiles[32]) {
    if (anTiles == nullptr) return 0;
    return static_cast<int>(std::count_if(anTiles, anTiles + kListSize, [](int n) { return n != -1; }));
}

// Leaves a gap of -1 and does not close the list up, so readers have to skip -1 entries and not
// stop at the first.
void CMJMainGame::RemoveFromHand(int anTiles[32], int nTile) {
    if (anTiles == nullptr) return;
    std::replace(anTiles, anTiles + kListSize, nTile, -1);
}

// ---- suit, value, kind

int CMJMainGame::TileSuit(int nTile) {
    // The first three suits have 36 ids each, nine values in four copies; the next has 28, seven
    // values in four copies; the last two have 8 each. A negative id also falls into suit 0, but
    // TileValue gives it 0, so its key of 0 matches no real tile.
    if (nTile < 36) return 0;
    if (nTile < 72) return 1;
    if (nTile < 108) return 2;
    if (nTile < 136) return 3;
    if (nTile < 144) return 4;
    if (nTile < 152) return 5;
    return -1;
}

// Copies of a tile lie one run of values apart: 40, 49, 58 and 67 all give value 5 of suit 1. For
// id 120 the result is 12 % 7 + 1 = 6.
int CMJMainGame::TileValue(int nTile) {
    if (nTile < 0) return 0;
    if (nTile < 108) return nTile % 9 + 1;
    if (nTile < 136) return (nTile - 108) % 7 + 1;
    if (nTile < 144) return (nTile - 136) % 8 + 1;
    if (nTile < 152) return (nTile - 144) % 8 + 1;
    return 0;
}

// The kind is suit * 10 + value, so id 40 is 15. While substitution is on, a substitute tile takes
// the kind of the first wild tile, and so it is counted, sorted and voiced as that tile.
int CMJMainGame::TileKind(int nTile) {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext != nullptr && !pContext->IsSubstituteOff() && IsSubstituteTile(nTile)) {
        // Without a wild tile there is no kind to stand in for.
        const int nWild = pContext->GetWildTile1();
        if (nWild >= 0) return TileSuit(nWild) * 10 + TileValue(nWild);
    }
    return TileSuit(nTile) * 10 + TileValue(nTile);
}

// ---- the rules library's tests with the hand's wild tiles

BOOL CMJMainGame::IsFlowerTile(int nTile) {
    // With no context the wild tiles are passed as -1, meaning none, so the test can still be made
    // before a game context exists.
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int w1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int w2 = pContext != nullptr ? pContext->GetWildTile2() : -1;
    return MJ_IsFlowerTile(nTile, w1, w2, static_cast<DWORD>(GetTileRuleMode())) != 0 ? TRUE : FALSE;
}

BOOL CMJMainGame::IsWildTile(int nTile) {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int w1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int w2 = pContext != nullptr ? pContext->GetWildTile2() : -1;
    return MJ_IsWildTile(nTile, w1, w2, static_cast<DWORD>(GetTileRuleMode())) != 0 ? TRUE : FALSE;
}

BOOL CMJMainGame::IsSubstituteTile(int nTile) {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int w1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int w2 = pContext != nullptr ? pContext->GetWildTile2() : -1;
    return MJ_IsSubstituteTile(nTile, w1, w2, static_cast<DWORD>(GetTileRuleMode())) != 0 ? TRUE : FALSE;
}

namespace {

typedef int (*ClaimFinder)(const int*, int, int, int, int, DWORD, int*);

// Adapts the three finders of the rules library, which share one signature, to a yes or no answer.
// pnOwn must have kListSize entries. Both arrays are required, so even a caller that needs only
// the answer must supply pnOut.
BOOL RunClaimFinder(CMJMainGame* pView, ClaimFinder pfn, int nBit, const int* pnOwn, int nTile, int* pnOut) {
    if (pnOwn == nullptr || pnOut == nullptr) return FALSE;
    auto* pContext = dynamic_cast<CGameContext*>(pView->GetGameContext());
    const int w1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int w2 = pContext != nullptr ? pContext->GetWildTile2() : -1;
    const int nMask =
        pfn(pnOwn, kListSize, nTile, w1, w2, static_cast<DWORD>(pView->GetTileRuleMode()), pnOut);
    // The finder returns a mask of claims, and only the bit of the claim asked about decides the
    // answer.
    return (nMask & nBit) != 0 ? TRUE : FALSE;
}

}  // namespace

BOOL CMJMainGame::CanPeng(const int* pnOwn, int nTile, int* pnOut) {
    return RunClaimFinder(this, MJ_FindPengTiles, MJ_CLAIM_PENG, pnOwn, nTile, pnOut);
}

BOOL CMJMainGame::CanGang(const int* pnOwn, int nTile, int* pnOut) {
    return RunClaimFinder(this, MJ_FindExposedGangTiles, MJ_CLAIM_GANG, pnOwn, nTile, pnOut);
}

BOOL CMJMainGame::CanChi(const int* pnOwn, int nTile, int* pnOut) {
    return RunClaimFinder(this, MJ_FindChiPairs, MJ_CLAIM_CHI, pnOwn, nTile, pnOut);
}

// ---- rows

int CMJMainGame::WriteRowTiles(int nPosition, BOOL bDrawnSlot, const int* pnTiles) {
    // Writes ids only and leaves the shown and face-up flags alone. The caller says whether the
    // list starts in the drawn place, where SetHandTiles finds this out for itself.
    if (!IsPosition(nPosition) || pnTiles == nullptr) return 0;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    int nPlace = bDrawnSlot ? 0 : 1;
    int nWritten = 0;
    for (int i = 0; i < kListSize && nPlace < kRowCapacity; ++i) {
        if (pnTiles[i] == -1) continue;
        // Since the place does not advance, all later ids are dropped as well once an empty place
        // is met. The returned count shows how many were written.
        if (ppRow[nPlace] == nullptr) continue;  // dropped; the place stays
        ppRow[nPlace]->m_nTile = pnTiles[i];
        ++nPlace;
        ++nWritten;
    }
    return nWritten;
}

// Lists the other copies of a tile among the own shown tiles, laid sets included. Printed suit and
// value decide, not TileKind, so a substitute tile does not count as the wild one.
int CMJMainGame::FindSameKindTiles(int nTile, int anOut[32]) {
    if (anOut == nullptr) return 0;
    ClearHand(anOut);
    const int nSuit = TileSuit(nTile);
    const int nValue = TileValue(nTile);
    const int nMax = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    int n = 0;
    for (int i = 0; i < nMax && n < kListSize; ++i) {
        const CMJTileSprite* pSprite = m_apHand[3][i];
        // Skipping the same id keeps the tile itself out of the list: for 40 the possible results
        // are 49, 58 and 67.
        if (pSprite == nullptr || !pSprite->m_bShown || pSprite->m_nTile == nTile) continue;
        if (TileSuit(pSprite->m_nTile) == nSuit && TileValue(pSprite->m_nTile) == nValue)
            anOut[n++] = pSprite->m_nTile;
    }
    return n;
}

// Sorts the ids, not the sprites: each sprite keeps its place, index and flags and only receives
// another id. Marks such as m_bSelected therefore stay with the place and do not follow the tile.
void CMJMainGame::SortTiles(CMJTileSprite** ppRow, int nFirst, int nLast) {
    if (ppRow == nullptr || nFirst < 0 || nFirst >= nLast) return;
    // A row or river holds at most this many places.
    constexpr int kMaxRun = MJ_RIVER_PLACES;
    // nLast is inclusive, hence the - 1; the cut keeps the run within aEntries.
    nLast = std::min(nLast, nFirst + kMaxRun - 1);
    struct Entry {
        int nKey;
        int nTile;
    };
    Entry aEntries[kMaxRun];
    int nCount = 0;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const bool bWildGroup = pContext == nullptr || !pContext->IsWildGroupOff();
    // Wild tiles get the keys -1, -2 and so on as they are met, which puts them before the
    // ordinary kinds with the last one met in front. Ordinary ids 40 and 3 in the run 40, wild a,
    // 3, wild b have keys 15 and 4, so the result is b, a, 3, 40.
    int nWildKey = -1;
    for (int i = nFirst; i <= nLast; ++i) {
        const CMJTileSprite* pSprite = ppRow[i];
        if (pSprite == nullptr) continue;
        const int nTile = pSprite->m_nTile;
        const int nKey = bWildGroup && IsWildTile(nTile) ? nWildKey-- : TileKind(nTile);
        aEntries[nCount++] = {nKey, nTile};
    }
    // Equal keys keep the order they were met in, however many share one.
    std::stable_sort(aEntries, aEntries + nCount,
                     [](const Entry& a, const Entry& b) { return CompareInts(a.nKey, b.nKey) < 0; });
    // The sorted ids go back only into places that hold a sprite, so gaps in the run stay where
    // they were.
    int k = 0;
    for (int i = nFirst; i <= nLast && k < nCount; ++i) {
        if (ppRow[i] != nullptr) ppRow[i]->m_nTile = aEntries[k++].nTile;
    }
}

// ---- clicks of own tiles

void CMJMainGame::BindTileClick(CMJTileSprite* pSprite) {
    // Frame 6 is the own seat's turn. In any other frame the tiles are bound to a message for no
    // action, which replaces whatever an earlier turn had bound.
    if (pSprite == nullptr) return;
    if (GetTurnFrame() != 6) {
        pSprite->BindClick(NM_MJ_TILE_NO_ACTION);
        return;
    }
    switch (GetClickMode()) {
        case 0:
            // A discard is possible only with a tile in the drawn place, so the hand must be bound
            // again after that place is filled or emptied.
            pSprite->BindClick(HasDrawnTile(3) ? NM_MJ_TILE_DISCARD : NM_MJ_TILE_NO_ACTION);
            break;
        case 1:
            pSprite->BindClick(NM_MJ_TILE_CHOICE1);
            break;
        case 2:
            pSprite->BindClick(NM_MJ_TILE_CHOICE2);
            break;
        case 3:
            pSprite->BindClick(NM_MJ_TILE_CHOICE3);
            break;
        default:
            break;
    }
}

void CMJMainGame::RebindHandClicks() {
    CGameFrameApp* pApp = GetApplication();
    // An onlooker's tiles are never bound here, so clicks on them cannot start a discard or a
    // choice.
    if (pApp != nullptr && pApp->IsLookOn()) return;
    const int nMax = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    for (int i = nMax - 1; i >= 0; --i) {
        CMJTileSprite* pSprite = m_apHand[3][i];
        if (pSprite != nullptr && pSprite->m_bShown && pSprite->m_bInHandRow) BindTileClick(pSprite);
    }
}

// ---- sounds and voices

namespace {

// The prefix of a seat's voice: the player record's gender word.
const char* VoicePrefix(CMJMainGame* pView, CGameFrameApp* pApp, int nPosition) {
    // A position without a chair, or a chair without a record, falls back to the male voice.
    const int nChair = pView->PositionToChair(nPosition);
    const PlayerRecord* pRecord = pApp != nullptr && nChair >= 0 ? pApp->GetSeatRecord(nChair) : nullptr;
    return pRecord != nullptr && pRecord->Int<PlayerRecord::kOffWord68>() != 0 ? "female_" : "male_";
}

}  // namespace

// The file name is built from the kind: id 40 is spoken from male_15.wav or female_15.wav, as long
// as it is not a substitute tile.
void CMJMainGame::PlayTileVoice(int nPosition, int nTile) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && pApp->IsSilent()) return;
    char szName[64];
    std::snprintf(szName, sizeof szName, "%s%d.wav", VoicePrefix(this, pApp, nPosition), TileKind(nTile));
    // The volume can be set only afterwards, because the channel is not known until PlaySound
    // returns it. A channel of 0 is skipped.
    const DWORD dwChannel = PlaySound(szName, 1, nullptr);
    MusicModule* pMusic = GetMusicModule();
    if (dwChannel != 0 && pMusic != nullptr)
        pMusic->SetChannelAttribute(dwChannel, kChannelVolume, m_fEffectVolume);
}

void CMJMainGame::PlayActionVoice(int nPosition, const char* pszName) {
    CGameFrameApp* pApp = GetApplication();
    if (pszName == nullptr || (pApp != nullptr && pApp->IsSilent())) return;
    char szName[96];
    std::snprintf(szName, sizeof szName, "%s%s.wav", VoicePrefix(this, pApp, nPosition), pszName);
    const DWORD dwChannel = PlaySound(szName, 1, nullptr);
    MusicModule* pMusic = GetMusicModule();
    if (dwChannel != 0 && pMusic != nullptr)
        pMusic->SetChannelAttribute(dwChannel, kChannelVolume, m_fEffectVolume);
}

// The codes come in even and odd pairs for one action. The three gang pairs share gang0 for their
// even codes, while the odd ones give gang1 for 3 and gang2 for 5 and 7.
const char* CMJMainGame::ActionVoiceName(int nCode) {
    static const char* const kNames[14] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                           "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
    return nCode >= 0 && nCode < 14 ? kNames[nCode] : "";
}

// ---- the hu effect

void CMJMainGame::ShowHuEffect(int nPosition) {
    // The win picture is created once and reused, while the sparks are new each time. The image
    // data is read on every call because its size sets the spread of the sparks.
    const POINT pt = GetSeatAnchor(nPosition);
    ImageInfo win;
    GetImageInfo(&win, "bit_hu", 0);
    if (m_pWinPicture == nullptr) {
        m_pWinPicture = dynamic_cast<PictureObject*>(CreatePictureObject(&win));
        if (m_pWinPicture != nullptr) m_pWinPicture->SetZ(kWinPictureDepth);
    }
    if (m_pWinPicture != nullptr) {
        m_pWinPicture->SetPos(pt.x, pt.y);
        m_pWinPicture->Show();
        m_pWinPicture->Refresh();
    }
    // The sparks scatter over the win picture's size: none without it.
    const int nWidth = static_cast<int>(win.nWidth);
    const int nHeight = static_cast<int>(win.nHeight);
    // The size is also the divisor of the remainders below, so zero must not get through.
    if (nWidth > 0 && nHeight > 0) {
        ImageInfo spark;
        GetImageInfo(&spark, "bit_particular", 0);
        PictureObject* apSparks[kSparkCells * kSparksPerCell] = {};
        int nSparks = 0;
        for (int c = 0; c < kSparkCells; ++c) {
            ImageInfo cell = spark;
            cell.nSrcX = spark.nSrcX + c * kSparkCellWidth;
            cell.nWidth = kSparkCellWidth;
            for (int k = 0; k < kSparksPerCell; ++k) {
                auto* pSpark = dynamic_cast<PictureObject*>(CreatePictureObject(&cell));
                // A spark that could not be created is left out and the array stays packed, so the
                // loops below need no null test.
                if (pSpark == nullptr) continue;
                // Centres the spread on the anchor: a width of 200 gives offsets from -100 to 99.
                const int x = pt.x + RandomNumber() % nWidth - nWidth / 2;
                const int y = pt.y + RandomNumber() % nHeight - nHeight / 2;
                pSpark->SetPos(x, y);
                pSpark->SetZ(kSparkDepth);
                pSpark->Show();
                pSpark->Refresh();
                apSparks[nSparks++] = pSpark;
            }
        }
        // Each spark rises with a sideways drift by its direction and fades;
        // once all have faded they are destroyed.
        BeginActionGroup();
        for (int i = 0; i < nSparks; ++i) {
            PictureObject* pSpark = apSparks[i];
            const double dSpeed = 1 + RandomNumber() % 30;
            const int nDirection = 1 + RandomNumber() % 4;
            // Directions 1 to 4 give drifts of -15, -5, 5 and 15, so no spark rises straight up.
            const int nDrift = (nDirection - 2) * 10 - 5;
            const int cx = static_cast<int>(pSpark->GetX()) + kSparkCellWidth / 2 + nDrift;
            const int cy = static_cast<int>(pSpark->GetY()) - kSparkRise;
            MoveTo(pSpark, cx, cy, dSpeed / 10.0 + 1.0, 0.0, 30.0, nullptr);
            FadeTo(pSpark, 0.02 + dSpeed / 1000.0, 0.0, kSparkInterval, nullptr);
        }
        // Destruction goes into a group of its own after the moves and fades; in the same group it
        // would not wait for them.
        NextActionGroup();
        for (int i = 0; i < nSparks; ++i) DestroyLater(apSparks[i], nullptr);
        EndActionGroup();
    }
    PlaySoundByName("SndWin");
}

// ---- tiles into play

CMJTileSprite* CMJMainGame::ReleaseThrownTile(int nChair) {
    // Takes a chair, unlike the other thrown tile methods, which take a position. The plate is
    // emptied and the sprite passes to the caller, which must put it in a row and set its seat and
    // index.
    const int p = ChairToPosition(nChair);
    if (!IsPosition(p)) return nullptr;
    CMJTileSprite* pSprite = m_apThrown[p];
    if (pSprite == nullptr) return nullptr;
    pSprite->m_nPlace = TP_HAND;
    pSprite->m_bShown = 1;
    pSprite->m_bFaceUp = 1;
    m_apThrown[p] = nullptr;
    return pSprite;
}

// Moves the sprite from the wall to the drawn place. Null means that nothing changed: a bad
// position or index, a wall place already empty, or a drawn place in use.
CMJTileSprite* CMJMainGame::PlaceDrawnTile(int nPosition, int nWallIndex, int nTile) {
    if (!IsPosition(nPosition) || nWallIndex < 0 || nWallIndex >= MJ_TILE_POOL) return nullptr;
    CMJTileSprite* pSprite = m_apWall[nWallIndex];
    // The drawn place is taken already (a second draw without a discard):
    // laying the tile over it would lose the tile there from the pool.
    if (pSprite == nullptr || m_apHand[nPosition][0] != nullptr) return nullptr;
    pSprite->m_bShown = 1;
    pSprite->m_bInHandRow = 1;
    pSprite->m_nSeat = nPosition;
    pSprite->m_nIndex = 0;
    pSprite->m_nCount = GetFullHandTiles();
    pSprite->m_nPlace = TP_HAND;
    // The id is stored only if the hand already lies face up. Otherwise the sprite gets the hidden
    // id, and nTile is not kept.
    if (IsHandFaceUp(nPosition)) {
        pSprite->m_nTile = nTile;
        pSprite->m_bFaceUp = 1;
    } else {
        pSprite->m_nTile = kHiddenTile;
        pSprite->m_bFaceUp = 0;
    }
    // The wall gives up its pointer before the hand takes it, so the sprite belongs to only one of
    // the two.
    m_apWall[nWallIndex] = nullptr;
    m_apHand[nPosition][0] = pSprite;
    pSprite->UpdateView();
    return pSprite;
}
