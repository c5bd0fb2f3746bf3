// The engine's message boards and system overlays, and the shadow maker.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineProps.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/PaintModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/NoteBoardHook.h"

namespace {

// The z that ShowNoteBoard gives its board just before showing it.
constexpr double kBoardDepth = 100000.0;

// Supplied from outside through MJ_SetNoteBoardMaker; while it is null, ShowNoteBoard and
// ShowSystemDetails do nothing. Being constant-initialized, it cannot overwrite a maker registered
// by another file's static initializer.
constinit NoteBoardMaker g_pfnNoteBoardMaker = nullptr;

// One font for the boards and overlays. It has to be set before text is measured, or the heights
// would belong to another font.
void SetBoardFont(TextObject* pText) {
    pText->SetTextFont(15, 400, "宋体");
}

// Lines at each '\n'; a '\n' at the very end adds no line.
std::vector<std::string> SplitLines(const char* pszText) {
    std::vector<std::string> lines;
    if (!pszText) return lines;
    const char* start = pszText;
    for (const char* p = pszText;; ++p) {
        if (*p == '\n' || *p == '\0') {
            // Reached at the end of the text right after a '\n': "a\n" gives one line, while
            // "a\n\nb" gives three with an empty one between. An empty text still gives one empty
            // line, because the list is empty then.
            if (*p == '\0' && p == start && !lines.empty()) break;
            lines.emplace_back(start, static_cast<size_t>(p - start));
            if (*p == '\0') break;
            start = p + 1;
        }
    }
    return lines;
}

int MeasureLines(TextObject* pText, const std::vector<std::string>& lines, int nWidth) {
    // The room around the lines: ShowNoteBoard starts drawing at y = 10, which leaves 60 below the
    // last line for the buttons' row.
    int height = 70;
    for (const std::string& line : lines) height += pText->MeasureTextHeight(line.c_str(), nWidth);
    return height;
}

// The counts the system boards show.
struct SystemFigures {
    int objects = 0;
    int actions = 0;
    double frameRate = 0.0;
};

// Figures whose module cannot be found stay 0, so the boards can still be drawn.
SystemFigures ReadFigures(GameCore* pCore) {
    SystemFigures f;
    if (!pCore) return f;
    if (ObjectModule* om = dynamic_cast<ObjectModule*>(pCore->GetModule(MID_OBJECT))) {
        f.objects = om->GetObjectCount();
        f.actions = om->GetActionCount();
    }
    if (PaintModule* paint = dynamic_cast<PaintModule*>(pCore->GetModule(MID_PAINT)))
        f.frameRate = paint->GetFrameRate();
    return f;
}

// The counters overlay's updater: never ends by itself.
int UpdateSystemNote(BaseObject* pTarget, void*, GameCore* pCore, DWORD) {
    // Ending with 1 here stops the updates if the target is not a text object.
    TextObject* note = dynamic_cast<TextObject*>(pTarget);
    if (!note) return 1;
    const SystemFigures f = ReadFigures(pCore);
    char line[64];
    note->Clear();
    // Repeated at each update, so objects raised since the last one do not stay above the
    // counters.
    note->BringToFront();
    std::snprintf(line, sizeof(line), "实体:%ld", static_cast<long>(f.objects));
    note->DrawText(0, 0, line);
    std::snprintf(line, sizeof(line), "事件:%ld", static_cast<long>(f.actions));
    note->DrawText(0, 20, line);
    std::snprintf(line, sizeof(line), "FPS :%0.1f", f.frameRate);
    note->DrawText(0, 40, line);
    note->Refresh();
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- message boards

void MJ_SetNoteBoardMaker(NoteBoardMaker pfnMaker) {
    g_pfnNoteBoardMaker = pfnMaker;
}

NoteBoardMaker MJ_GetNoteBoardMaker() {
    return g_pfnNoteBoardMaker;
}

// Lets the maker build the board and its parts, then sizes the text to its content, places the
// buttons by that size and fades the board in. The maker's 10 by 10 is just a placeholder, and the
// texts' size must be final before the parts are placed.
void GameObject::ShowNoteBoard(const char* pszText, const MsgRecord* pOk, const MsgRecord* pCancel,
                               int nSeconds) {
    if (!GetObjectModule() || !g_pfnNoteBoardMaker) return;
    NoteBoardParts parts{};
    GameObject* board = g_pfnNoteBoardMaker(this, 10, 10, pOk, pCancel, nSeconds, &parts);
    if (!board || !parts.text) return;
    TextObject* text = parts.text;
    BaseObject* ok = parts.ok;
    BaseObject* cancel = parts.cancel;
    TextObject* countdown = parts.countdown;

    text->SetTextColor(static_cast<COLORREF>(GetIntProperty(PROP_NOTE_TEXT_COLOR)), 1.0);
    SetBoardFont(text);
    text->SetMargins(10, 10);

    // As narrow as 200 and as wide as 500; wider in steps of 50 while taller than wide.
    const std::vector<std::string> lines = SplitLines(pszText);
    int width = 200;
    int height = MeasureLines(text, lines, width);
    // Wrapping changes with the width, so the height is measured afresh each time. If 200 wide
    // gives 430 high, 250 gives 370, 300 gives 320 and 350 gives 280, the loop stops at 350. At
    // 500 it stops even if the text is still taller.
    while (width < height && width < 500) {
        width += 50;
        height = MeasureLines(text, lines, width);
    }
    text->ResizeBuffer(width, height);
    // The qualified name picks the base class's Resize whatever TextObject declares; the pixel
    // buffer was already sized by the line above.
    text->BaseObject::Resize(width, height);
    text->SetBackground(static_cast<COLORREF>(GetIntProperty(PROP_NOTE_BACK_COLOR)));
    // Clearing comes before the borders and the text, which it would otherwise wipe out. The
    // border in the frame colour is drawn last, over the black one.
    text->Clear();
    text->DrawBorder(0, 2);
    text->DrawBorder(static_cast<COLORREF>(GetIntProperty(PROP_NOTE_FRAME_COLOR)), 1);
    int y = 10;
    for (const std::string& line : lines) {
        text->DrawTextLines(line.c_str(), y);
        // Moves down by the same measure MeasureLines added up, so the drawn lines fill exactly
        // the height reserved for them.
        y += text->MeasureTextHeight(line.c_str(), width);
    }

    // The buttons' row sits 20 above the bottom.
    const double cx = text->GetX();
    const double rowY = text->GetY() + height / 2 - 20;
    if (ok && cancel) {
        // Positions are centres, so half a button's width is added to the 10 on either side of the
        // middle. A 60 wide OK button is centred at cx - 40 and ends at cx - 10, which leaves 20
        // between the two.
        ok->SetPos(cx - static_cast<int>(ok->GetWidth()) / 2 - 10, rowY);
        cancel->SetPos(cx + static_cast<int>(cancel->GetWidth()) / 2 + 10, rowY);
    } else if (ok) {
        ok->SetPos(cx, rowY);
    }
    if (countdown && ok) {
        // With two buttons the countdown goes just above the OK button, its lower edge on the
        // button's top; with one it shares the row.
        const double labelY = cancel ? ok->GetY() - static_cast<int>(ok->GetHeight()) / 2 -
                                           static_cast<int>(countdown->GetHeight()) / 2
                                     : rowY;
        countdown->SetPos(text->GetRight() - 10, labelY);
    } else if (countdown) {
        countdown->SetPos(cx + static_cast<int>(countdown->GetHeight()) / 2, rowY);
    }

    board->SetZ(kBoardDepth);
    board->SetPos(GetViewWidth() / 2, GetViewHeight() / 2);
    // Made transparent before it is shown, so the board does not flash up before the fade. FadeTo
    // also reads this value when called, so it must be set first.
    board->SetOpacity(0.0);
    board->Show();
    board->Refresh();
    // An interval of 0 is raised to the shortest allowed one, and steps of 0.1 take the board to
    // full opacity in about ten updates.
    FadeTo(board, 0.1, 1.0, 0, nullptr);
}

// A snapshot: the figures are read once and do not change while the board is open, unlike those of
// ShowSystemNote.
void GameObject::ShowSystemDetails() {
    if (!GetObjectModule() || !g_pfnNoteBoardMaker) return;
    NoteBoardParts parts{};
    GameObject* board = g_pfnNoteBoardMaker(this, 300, 200, nullptr, nullptr, -1, &parts);
    if (!board || !parts.text) return;
    TextObject* text = parts.text;
    text->SetBackground(0x8000);
    text->Clear();
    text->DrawBorder(0, 1);
    text->SetTextColor(0xffffff, 1.0);
    SetBoardFont(text);
    const SystemFigures f = ReadFigures(GetGameCore());
    char line[96];
    text->DrawText(100, 0, "<size=20>系统详情");
    std::snprintf(line, sizeof(line), "实体:%d", f.objects);
    text->DrawText(10, 20, line);
    std::snprintf(line, sizeof(line), "事件:%d", f.actions);
    text->DrawText(10, 40, line);
    std::snprintf(line, sizeof(line), "内存申请:%ld Byte", static_cast<long>(BlockPool::GetReservedBytes()));
    text->DrawText(10, 60, line);
    std::snprintf(line, sizeof(line), "内存使用:%ld Byte", static_cast<long>(BlockPool::GetUsedBytes()));
    text->DrawText(10, 80, line);
    std::snprintf(line, sizeof(line), "FPS:%.1f 帧", f.frameRate);
    text->DrawText(10, 100, line);
    board->SetPos(GetViewWidth() / 2, GetViewHeight() / 2);
    board->SetOpacity(0.0);
    board->Show();
    board->Refresh();
    FadeTo(board, 0.1, 1.0, 0, nullptr);
}

// ---------------------------------------------------------------- system overlays

void GameObject::ShowSystemNote(BOOL bOn) {
    // The overlay is found again by its name, so repeated calls reuse one object instead of piling
    // up new ones.
    TextObject* note = dynamic_cast<TextObject*>(FindObjectByName(kSystemNoteName));
    if (!note) {
        note = CreateTextObject(100, 100, kTextObjectKey);
        if (!note) return;
        note->SetTopmost();
        note->SetPos(50.0, 50.0);
        note->SetName(kSystemNoteName);
        note->SetTextColor(0x0000ff, 1.0);
        SetBoardFont(note);
        note->Refresh();
    }
    // Has to come before the new record is posted, or it would stop that one too. Without it,
    // switching on twice would leave two updaters running.
    StopActionsOf(note->GetId());  // an earlier updater ends
    if (!bOn) {
        note->Hide();
        note->Refresh();
        return;
    }
    note->BringToFront();
    note->Show();
    note->Refresh();
    ObjectModule* om = GetObjectModule();
    ActionRecord* rec = om ? om->NewActionRecord() : nullptr;
    if (!rec) return;  // shown without updates
    rec->target = note;
    // Once a second; the figures first appear when the module makes its first update.
    rec->interval = 1000;
    rec->update = UpdateSystemNote;
    PostAction(rec);
}

void GameObject::ShowSystemBoard(const char* pszText, int nSeconds) {
    TextObject* board = dynamic_cast<TextObject*>(FindObjectByName(kSystemBoardName));
    if (!board) {
        board = CreateTextObject(10, 10, kTextObjectKey);
        if (!board) return;
        board->SetTopmost();
        board->SetName(kSystemBoardName);
        board->SetTextColor(0, 1.0);
        SetBoardFont(board);
        board->SetDraggable(true);
    }
    // A null text skips the redrawing, so the board comes back with the content it had.
    if (pszText) {
        FontDesc desc;
        board->GetFontDesc(&desc);
        // A guess at the width on one line, taking a byte as half as wide as the font is high:
        // height 15 and 40 bytes give 300. It is done in 64 bits so that a long text cannot
        // overflow, and is limited to half the view below.
        const int64_t estimate =
            (static_cast<int64_t>(desc.nHeight) * static_cast<int64_t>(std::strlen(pszText))) >> 1;
        const int half = GetViewWidth() / 2;
        int width = estimate < half ? static_cast<int>(estimate) : half;
        // Measured at the bare text width; the 20 added afterwards makes room for the margins of
        // 10 on both sides.
        int height = board->MeasureTextHeight(pszText, width);
        width += 20;
        height += 20;
        board->ResizeBuffer(width, height);
        board->BaseObject::Resize(width, height);
        board->SetBackground(0x8000);
        board->SetMargins(10, 10);
        board->Clear();
        board->DrawText(0, 10, pszText);
        board->DrawBorder(0, 2);
        board->DrawBorder(0xffffff, 1);
    }
    board->BringToFront();
    board->Show();
    board->SetPos(GetViewWidth() / 2, GetViewHeight() / 2);
    board->SetOpacity(0.0);
    board->Refresh();
    FadeTo(board, 0.1, 1.0, 0, nullptr);
    // With less than 1 second the board stays until it is hidden. The message may live on the
    // stack because NewRecord copies it; 3 seconds become a delay of 3000.
    if (nSeconds >= 1) {
        MsgRecord hide{board->GetId(), EM_HIDE, 0, 0};
        AddDelayedEvent(static_cast<DWORD>(nSeconds) * 1000u, &hide);
    }
}

void GameObject::HideSystemBoard() {
    BaseObject* board = GetSystemBoard();
    if (!board) return;
    // Ends a fade still running, which would otherwise go on changing and redrawing the hidden
    // board.
    StopActionsOf(board->GetId());
    board->Hide();
    board->Refresh();
}

// Null until ShowSystemBoard has created the board; hiding does not remove it.
BaseObject* GameObject::GetSystemBoard() {
    return FindObjectByName(kSystemBoardName);
}

// ---------------------------------------------------------------- shadow

TextObject* GameObject::CreateShadow(BaseObject* pObject) {
    // Builds a soft black copy of the object's outline: the alpha is copied into a slightly larger
    // mask, blurred and written straight into a new text object's pixels. Null when there is no
    // object, no frame or an empty frame.
    PictureFrameBase* frame = pObject ? pObject->GetPictureFrame() : nullptr;
    if (!frame) return nullptr;
    const int w = frame->GetWidth(), h = frame->GetHeight();
    if (w < 1 || h < 1) return nullptr;
    constexpr int dx = 1, dy = 1, r = 1;
    // Room for the offset and the blur's spread: a 64 by 64 picture gets a 66 by 66 shadow.
    const int W = w + dx + r, H = h + dy + r;
    TextObject* shadow = CreateTextObject(W, H, kTextObjectKey);
    if (!shadow || !shadow->GetPixels()) return shadow;
    shadow->SetPos(pObject->GetLeft() + w / 2 + dx + r, pObject->GetTop() + h / 2 + dx + r);
    // Barely behind the object, so that hardly any other object can come between the two.
    shadow->SetZ(pObject->GetZ() - 1e-7);
    if (pObject->IsVisible()) shadow->Show();
    pObject->AttachChild(shadow, kLinkFollowAll);

    // The picture's alpha, offset by (dx, dy), over the whole mask: the last
    // column and row of the picture reach it too.
    const size_t cells = static_cast<size_t>(W) * static_cast<size_t>(H);
    // Four bytes per cell, the fourth being alpha. The other three stay 0, which makes the shadow
    // black.
    std::vector<BYTE> mask(cells * 4, 0);
    PictureFrame* pf = dynamic_cast<PictureFrame*>(frame);
    for (int y = dy; y < H; ++y) {
        for (int x = dx; x < W; ++x) {
            const int sx = x - dx, sy = y - dy;
            if (sx >= w || sy >= h) continue;
            // A picture may show a part of a larger image, so its source corner is added. Other
            // frames give no alpha and are reduced to hit or miss.
            const int alpha = pf ? pf->GetPixelAlpha(sx + pf->GetSourceX(), sy + pf->GetSourceY())
                                 : (frame->HitTest(sx, sy) ? 255 : 0);
            mask[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4 + 3] = static_cast<BYTE>(alpha);
        }
    }
    // A 3 x 3 box blur of each byte, the window clipped to the mask, through
    // a summed-area table.
    std::vector<BYTE> out(cells * 4, 0);
    // One row and column larger than the mask and left at 0, so the sums at the top and left edges
    // need no special case.
    std::vector<uint32_t> sat(static_cast<size_t>(W + 1) * static_cast<size_t>(H + 1), 0);
    auto S = [&](int y, int x) -> uint32_t& { return sat[static_cast<size_t>(y) * (W + 1) + x]; };
    for (int b = 0; b < 4; ++b) {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // S(y + 1, x + 1) is the sum of the cells from the corner to (y, x). The part
                // counted by both neighbours is taken off once.
                S(y + 1, x + 1) = S(y, x + 1) + S(y + 1, x) - S(y, x) +
                                  mask[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4 + b];
            }
        }
        for (int y = 0; y < H; ++y) {
            const int y0 = std::max(0, y - 1), y1 = std::min(H - 1, y + 1);
            for (int x = 0; x < W; ++x) {
                const int x0 = std::max(0, x - 1), x1 = std::min(W - 1, x + 1);
                // Four lookups give the window's sum. Unsigned wrapping does no harm: the
                // differences stay right, as a window holds at most 9 * 255 = 2295.
                const uint32_t sum = S(y1 + 1, x1 + 1) - S(y0, x1 + 1) - S(y1 + 1, x0) + S(y0, x0);
                // The cells really covered: 9 inside, 6 at an edge and 4 in a corner when the mask
                // is at least 3 cells each way. A single 255 inside thus becomes 28.
                const uint32_t n = static_cast<uint32_t>((y1 - y0 + 1) * (x1 - x0 + 1));
                out[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4 + b] =
                    static_cast<BYTE>(sum / n);
            }
        }
    }
    // Relies on the shadow's buffer having the layout of the mask: W by H cells of four bytes
    // without gaps between rows.
    std::memcpy(shadow->GetPixels(), out.data(), out.size());
    // The pixels were written directly, past the frame's own drawing calls, so it has to be told
    // of the change before the redraw.
    if (PictureFrame* sf = dynamic_cast<PictureFrame*>(shadow->GetPictureFrame())) sf->MarkChanged();
    shadow->Refresh();
    return shadow;
}
