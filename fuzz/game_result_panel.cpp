// The result window on untrusted round results. The first 128 bytes are the
// four seats' 32-byte names (no NUL needed), byte 128 the own seat (as -1..3)
// and byte 129 the clicks; the rest is the round result as it arrives (short,
// item names without '|' or NUL, huge counts and exponents). A record the
// window takes leaves every row's texts terminated and cut on a character
// boundary, and each seat's total equal to a plain reference.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/PpsFormat.h"
#include "fuzz/HeadlessEngine.h"
#include "game/MyGameApp.h"
#include "game/MyResultItem.h"
#include "game/MyResultList.h"
#include "game/MyResultPanel.h"
#include "net/ByteBuffer.h"
#include "platform/base/Gbk.h"

namespace {

class CFuzzApp : public CMyGameApp {
public:
    void SetMySeat(int n) { m_nMySeat = n; }
};

// Encodes a flat picture in memory and registers it under its name plus .pps, so the window needs
// no picture files. Frames are stacked one per row at four bytes a pixel: 586 by 24 with 3 frames
// takes 168768 bytes.
void AddPicture(ResourceModule* pRes, const char* pszName, int w, int h, int nFrames) {
    PictureData pic{};
    pic.dwPictureKey = 1;
    pic.wWidth = static_cast<WORD>(w);
    pic.wHeight = static_cast<WORD>(h);
    pic.wFrameCount = static_cast<WORD>(nFrames);
    pic.dwFlags = PIC_ALPHA;
    pic.nFramesPerRow = 1;
    pic.dwPixelBytes = static_cast<DWORD>(w * h * nFrames * 4);
    std::vector<BYTE> pixels(pic.dwPixelBytes, 0x80);
    pic.pPixels = pixels.data();
    DWORD nSize = 0;
    BYTE* pFile = EncodePps(pic, nullptr, 6, &nSize);
    // The pixels belong to the vector, so the record gives up its pointer as soon as the encoding
    // is over.
    pic.pPixels = nullptr;
    if (pFile == nullptr) std::abort();
    NameKey key;
    const std::string name = std::string(pszName) + ".pps";
    pRes->AddMemory(&key, name.c_str(), pFile, nSize);
    delete[] pFile;
}

struct Harness {
    // The pictures are registered before the panel is created, so they can be found from its
    // construction on.
    Harness() : engine(true) {
        const struct {
            const char* name;
            int w, h, frames;
        } kPictures[] = {{"bit_Result_BK", 640, 450, 1},   {"list_title", 586, 24, 3},
                         {"list_item01", 331, 28, 1},      {"list_itemBK", 586, 28, 5},
                         {"nextbout_deposit", 130, 20, 1}, {"splite_line", 2, 108, 1},
                         {"icon_hu", 60, 30, 1},           {"icon_standoff", 60, 30, 1},
                         {"btn_ResultClose", 100, 34, 4},  {"digit_basesdeposit_big", 12, 20, 10},
                         {"deposit_liang_big", 20, 20, 1}, {"ScrollBar_VertBtn", 12, 16, 1}};
        for (const auto& p : kPictures) AddPicture(engine.res, p.name, p.w, p.h, p.frames);
        root = new GameObject();
        engine.om->AddObject(root, nullptr);
        panel = new CMyResultPanel();
        root->AddObject(panel);
        for (int s = 0; s < 4; ++s) {
            app.GetSeatRecord(s)->SetWord<PlayerRecord::kOffUserId>(70001 + static_cast<DWORD>(s));
            app.GetSeatRecord(s)->SetInt<PlayerRecord::kOffSeat>(s);
        }
    }
    // Declared before the engine, so the application is destroyed after it.
    CFuzzApp app;
    mjfuzz::CHeadlessEngine engine;
    GameObject* root = nullptr;
    CMyResultPanel* panel = nullptr;
};

// Reads the word as signed: four 0xFF bytes give -1, which the range tests on seats depend on.
int Word(const BYTE* p, int nOffset) {
    return static_cast<int>(MJ_ReadU32(p + nOffset));
}

// The seat's total in plain arithmetic, capped only at the end.
int ReferenceTotal(const BYTE* r, int s) {
    // A zero word for the seat ends it at 0, whatever its item counts say.
    if (Word(r, 516 + 4 * s) == 0) return 0;
    // Seventeen counts can enter the product, which may reach about 2 to the power 527, far past
    // any integer type but within floating range. Rounding touches only values so large that the
    // cap hides it.
    long double t = 1;
    bool bCounted = false;
    for (int i = 0; i < 21; ++i) {
        const int c = Word(r, 2240 + 84 * s + 4 * i);
        if (c <= 0) continue;
        // Item 15 halves once, whatever its count, and rounds down at its place in the order. With
        // counts of 3 for item 1 and 5 for item 17, t goes 3, 1, 5; halving at the end would give
        // 7.
        if (i == 15) {
            t = std::floor(t / 2);
        } else if (i != 0 && i != 2 && i != 16) {
            t *= c;
            bCounted = true;
        }
    }
    // A count of 1 leaves t at 1 yet still counts, so bCounted tells it apart from a seat with no
    // multiplying item, whose total is 0.
    if ((t <= 1 && !bCounted) || Word(r, 556) < 1) return 0;
    // A multiplier below 1 acts as 1 and the exponent is held to 0..30. For t of 6, multiplier -2
    // and exponent 3 the total is 48.
    t *= std::max(1, Word(r, 2592 + 4 * s));
    t *= std::ldexp(1.0L, std::clamp(Word(r, 2576 + 4 * s), 0, 30));
    return t >= INT32_MAX ? INT32_MAX : static_cast<int>(t);
}

// A length equal to the buffer size means no NUL was found. Cutting the text at its own full
// length must then change nothing; a shorter answer means it ends in half a character.
void CheckText(const char* p, size_t nSize) {
    const size_t n = strnlen(p, nSize);
    if (n >= nSize) std::abort();
    if (GbkSafeCut(p, n, n) != n) std::abort();
}

// Expects one player row per seat, in seat order, and at most 21 item rows, one for each count a
// seat has; items with a count of 0 or less get no row. Run again after each player click, since
// the item rows follow the shown seat.
void CheckRows(CMyResultPanel* pPanel) {
    CMyResultList* pPlayers = pPanel->GetPlayerList();
    if (pPlayers->GetRowCount() != 4) std::abort();
    for (int s = 0; s < 4; ++s) {
        CMyResultItem* pRow = pPlayers->GetResultRow(s);
        if (pRow == nullptr || pRow->GetSeat() != s) std::abort();
        CheckText(pRow->GetPlayer().szName, sizeof pRow->GetPlayer().szName);
        CheckText(pRow->GetPlayer().szStatus, sizeof pRow->GetPlayer().szStatus);
    }
    CMyResultList* pItems = pPanel->GetItemList();
    if (pItems->GetRowCount() > 21) std::abort();
    for (int i = 0; i < pItems->GetRowCount(); ++i) {
        CMyResultItem* pRow = pItems->GetResultRow(i);
        if (pRow == nullptr || pRow->GetItem().nCount <= 0) std::abort();
        CheckText(pRow->GetItem().szName, sizeof pRow->GetItem().szName);
    }
}

}  // namespace

// The object module opens the system's font configuration once for the
// process; its cache is never given back.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Four names of 32 bytes and two single bytes make 130; at exactly that size the round result
    // is empty.
    if (size < 130) return 0;
    static std::unique_ptr<Harness> pHarness = std::make_unique<Harness>();
    Harness& h = *pHarness;
    for (int s = 0; s < 4; ++s) h.app.GetSeatRecord(s)->SetBytesAt(PlayerRecord::kOffName, data + 32 * s, 32);
    // Maps 0 to -1 and 4 to 3, and 5 starts again at -1.
    h.app.SetMySeat(data[128] % 5 - 1);
    const BYTE clicks = data[129];
    const BYTE* pResult = data + 130;
    const DWORD nLength = static_cast<DWORD>(size - 130);

    const int nShownBefore = h.panel->GetShownSeat();
    // The panel lives on between inputs, so this holds the last record it took. A refusal must
    // leave both that record and the shown seat as they were.
    const MyRoundResult before = h.panel->GetResult();
    const BOOL bTaken = h.panel->SetResult(pResult, nLength);
    if (!bTaken) {
        if (h.panel->GetShownSeat() != nShownBefore ||
            std::memcmp(before.bytes, h.panel->GetResult().bytes, MyRoundResult::SIZE) != 0)
            std::abort();
        return 0;
    }
    // The raw record is read at fixed offsets only from here on, after the panel has taken it;
    // before that it may be shorter than those offsets.
    const int nWinner = Word(pResult, 536);
    if (nWinner < -1 || nWinner > 3 || Word(pResult, 532) < -1 || Word(pResult, 532) > 3) std::abort();
    // One side is computed from the panel's stored record and the other from the raw input, so a
    // fault in storing the record shows up as well as one in the arithmetic.
    for (int s = 0; s < 4; ++s)
        if (CMyResultPanel::TotalOf(h.panel->GetResult(), s) != ReferenceTotal(pResult, s)) std::abort();
    CheckRows(h.panel);
    // Clicks on the player rows and on an item row.
    for (int k = 0; k < 4; ++k) {
        // The shift binds tighter than the mask, so this tests bit k: a value of 5 clicks rows 0
        // and 2.
        if ((clicks >> k & 1) == 0) continue;
        // The press is built by hand with the list's own id and the row's pointer, then given
        // straight to the list, so no mouse position is involved.
        MsgRecord rec{h.panel->GetPlayerList()->GetId(), NM_LIST_ROW_PRESS,
                      reinterpret_cast<uintptr_t>(h.panel->GetPlayerList()->GetRow(k)), 0};
        h.panel->GetPlayerList()->OnMessage(&rec);
        if (h.panel->GetShownSeat() != k) std::abort();
        if (h.panel->GetTotalShown() != ReferenceTotal(pResult, k)) std::abort();
        CheckRows(h.panel);
    }
    // Bit 4 presses the first item row, if there is one; that must not change which seat is shown.
    if ((clicks & 0x10) != 0 && h.panel->GetItemList()->GetRowCount() > 0) {
        const int nShown = h.panel->GetShownSeat();
        MsgRecord rec{h.panel->GetItemList()->GetId(), NM_LIST_ROW_PRESS,
                      reinterpret_cast<uintptr_t>(h.panel->GetItemList()->GetRow(0)), 0};
        h.panel->GetItemList()->OnMessage(&rec);
        if (h.panel->GetShownSeat() != nShown) std::abort();
    }
    // The rows the lists removed go at the next step.
    h.engine.core->RunStep();
    return 0;
}
