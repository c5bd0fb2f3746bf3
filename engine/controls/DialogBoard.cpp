/*
 * Paints a frame of any size from one skin by stretching its border patches around a client area.
 * AnalyseSkin fills m_source, SetClientSize derives m_dest from those border sizes, and DrawBoard
 * copies each source patch to its destination, so the three must run in that order. Both arrays
 * share one numbering: 0 is the whole, 1 to 9 run row by row from the top left, and 5 is the
 * centre. The title and client canvases are children of the board canvas and are placed again on
 * every redraw.
 */
#include "engine/controls/DialogBoard.h"

#include "engine/controls/PlainText.h"
#include "engine/graphics/TextObject.h"

namespace {

// Rectangles here are half-open: left 10 and right 210 make a width of 200.
LONG Width(const RECT& r) {
    return r.right - r.left;
}
LONG Height(const RECT& r) {
    return r.bottom - r.top;
}

}  // namespace

DialogBoard::DialogBoard()
    : m_skin{},
      m_centre{},
      m_centreColour(kTextObjectKey),
      m_pTitle(nullptr),
      m_pBoard(nullptr),
      m_pClient(nullptr),
      m_source{},
      m_dest{} {}

DialogBoard::~DialogBoard() = default;

void DialogBoard::Create(const ImageInfo* pSkin, COLORREF centreColour, int nClientWidth, int nClientHeight) {
    // Stored first, because CreateCommon already paints the centre.
    m_centreColour = centreColour;
    CreateCommon(pSkin, nClientWidth, nClientHeight);
}

void DialogBoard::CreateWithPicture(const ImageInfo* pSkin, const ImageInfo* pCentre, int nClientWidth,
                                    int nClientHeight) {
    // With a null picture the centre is filled with m_centreColour instead.
    if (pCentre) m_centre = *pCentre;
    CreateCommon(pSkin, nClientWidth, nClientHeight);
}

void DialogBoard::CreateCommon(const ImageInfo* pSkin, int nClientWidth, int nClientHeight) {
    if (m_pBoard) return;  // created once
    // The skin comes first because SetClientSize adds its border sizes. With no canvases yet, the
    // DrawBoard call inside SetClientSize returns at once; the explicit call below does the first
    // painting.
    AnalyseSkin(pSkin);
    SetClientSize(nClientWidth, nClientHeight);
    // The sizes of both canvases are placeholders; DrawBoard sets the real ones.
    m_pBoard = CreateTextObject(100, 100, kTextObjectKey);
    m_pTitle = CreateTextObject(0, 0, kTextObjectKey);
    if (!m_pBoard || !m_pTitle) return;
    m_pBoard->SetTopmost();
    m_pTitle->SetTopmost();
    DrawBoard();
    m_pTitle->SetZ(m_pBoard->GetZ() + 0.01);
    // Attached to the board canvas directly: the control has no body yet, so its own AttachChild
    // would put the title in the control's list.
    m_pBoard->AttachChild(m_pTitle, LINK_FOLLOW_ALL);
    SetBody(m_pBoard, LINK_FOLLOW_ALL);
}

void DialogBoard::SetTitle(const char* pszText) {
    // Before Create the text is only remembered; the first DrawBoard then draws it.
    m_title = pszText ? pszText : "";
    DrawTitle();
}

void DialogBoard::DrawTitle() {
    if (!m_pTitle) return;
    m_pTitle->Clear();
    m_pTitle->SetTextFont(14, 400, "宋体");
    m_pTitle->DrawText(7, 5, MJ_PlainCanvasText(m_title.c_str()).c_str());
    m_pTitle->Refresh();
}

// Scans the centre column for the hole, then widens from its first clear row in four directions. A
// 100x80 skin at (0,0) with borders of 10 left, right and bottom and 20 on top gives cx 50, mid 20
// and a centre patch of {10,20,90,70}. A null or empty skin leaves all patches empty, so the
// client area fills the whole board.
void DialogBoard::AnalyseSkin(const ImageInfo* pSkin) {
    m_skin = pSkin ? *pSkin : ImageInfo{};
    for (RECT& r : m_source) r = RECT{0, 0, 0, 0};
    const LONG x0 = m_skin.nSrcX, y0 = m_skin.nSrcY, w = m_skin.nWidth, h = m_skin.nHeight;
    if (m_skin.pPicture && w > 0 && h > 0) {
        PictureFrame frame;
        frame.SetImageInfo(m_skin);
        // Only alpha 0 counts as clear; a half-transparent pixel belongs to the frame.
        auto clear = [&frame](LONG x, LONG y) {
            return frame.GetPixelAlpha(static_cast<int>(x), static_cast<int>(y)) == 0;
        };
        const LONG cx = x0 + w / 2;
        // Transparent padding above and below the frame is skipped, or it would be taken for the
        // hole.
        LONG top = y0;
        while (top < y0 + h && clear(cx, top)) ++top;
        LONG bottom = y0 + h;
        while (top < bottom - 1 && clear(cx, bottom - 1)) --bottom;
        // The middle row stands when no hole is found. An opaque 100x80 skin then splits into four
        // 50x40 corners with empty edges and centre.
        LONG mid = y0 + h / 2;
        for (LONG r = top; r < bottom; ++r) {
            if (clear(cx, r)) {
                mid = r;
                break;
            }
        }
        LONG left = cx, right = cx, innerTop = mid, innerBottom = mid;
        while (left - 1 >= x0 && clear(left - 1, mid)) --left;
        while (right < x0 + w && clear(right, mid)) ++right;
        while (innerTop - 1 >= y0 && clear(cx, innerTop - 1)) --innerTop;
        while (innerBottom < y0 + h && clear(cx, innerBottom)) ++innerBottom;
        const LONG x1 = x0 + w, y1 = y0 + h;
        // Source rectangles keep the skin's offset x0, y0 inside the picture, so DrawBoard can use
        // them directly as nSrcX and nSrcY.
        m_source[0] = RECT{x0, y0, x1, y1};
        m_source[1] = RECT{x0, y0, left, innerTop};
        m_source[2] = RECT{left, y0, right, innerTop};
        m_source[3] = RECT{right, y0, x1, innerTop};
        m_source[4] = RECT{x0, innerTop, left, innerBottom};
        m_source[5] = RECT{left, innerTop, right, innerBottom};
        m_source[6] = RECT{right, innerTop, x1, innerBottom};
        m_source[7] = RECT{x0, innerBottom, left, y1};
        m_source[8] = RECT{left, innerBottom, right, y1};
        m_source[9] = RECT{right, innerBottom, x1, y1};
    }
    if (m_pBoard) {
        // The client takes what the new borders leave: a 300x200 board with borders of 10, 10, 20
        // and 10 gets 280x170.
        SetClientSize(static_cast<int>(m_pBoard->GetWidth()) - Width(m_source[1]) - Width(m_source[3]),
                      static_cast<int>(m_pBoard->GetHeight()) - Height(m_source[1]) - Height(m_source[7]));
    }
}

void DialogBoard::SetClientSize(int nWidth, int nHeight) {
    // Negative sizes count as 0, so the board is never smaller than its borders. A 200x100 client
    // with borders of 10 and a top of 20 gives a board of 220x130 and a client rectangle of
    // {10,20,210,120}.
    const LONG cw = nWidth > 0 ? nWidth : 0, ch = nHeight > 0 ? nHeight : 0;
    const LONG L = Width(m_source[1]), R = Width(m_source[3]);
    const LONG T = Height(m_source[1]), B = Height(m_source[7]);
    const LONG W = cw + L + R, H = ch + T + B;
    m_dest[0] = RECT{0, 0, W, H};
    m_dest[1] = RECT{0, 0, L, T};
    m_dest[2] = RECT{L, 0, W - R, T};
    m_dest[3] = RECT{W - R, 0, W, T};
    m_dest[4] = RECT{0, T, L, H - B};
    m_dest[5] = RECT{L, T, W - R, H - B};
    m_dest[6] = RECT{W - R, T, W, H - B};
    m_dest[7] = RECT{0, H - B, L, H};
    m_dest[8] = RECT{L, H - B, W - R, H};
    m_dest[9] = RECT{W - R, H - B, W, H};
    DrawBoard();
}

void DialogBoard::ResizeClient(int nWidth, int nHeight) {
    SetClientSize(nWidth, nHeight);
}

RECT* DialogBoard::GetClientRect(RECT* pOut) {
    if (pOut) *pOut = m_dest[5];
    return pOut;
}

void DialogBoard::PlaceClientCanvas() {
    const RECT& c = m_dest[5];
    // SetPos takes the centre of the canvas, hence the added half sizes. Both m_pBoard and
    // m_pClient must be set before the call.
    m_pClient->SetPos(static_cast<int>(m_pBoard->GetLeft()) + c.left + Width(c) / 2,
                      static_cast<int>(m_pBoard->GetTop()) + c.top + Height(c) / 2);
}

void DialogBoard::DrawBoard() {
    if (!m_pBoard || !m_pTitle) return;
    const RECT& whole = m_dest[0];
    m_pBoard->ResizeBuffer(Width(whole), Height(whole));
    m_pBoard->BaseObject::Resize(Width(whole), Height(whole));
    m_pTitle->ResizeBuffer(Width(m_dest[2]), Height(m_dest[2]));
    m_pTitle->BaseObject::Resize(Width(m_dest[2]), Height(m_dest[2]));
    if (m_pClient) {
        // A client that is not a TextObject has no buffer to resize and gets only the new object
        // size.
        if (TextObject* t = dynamic_cast<TextObject*>(m_pClient))
            t->ResizeBuffer(Width(m_dest[5]), Height(m_dest[5]));
        m_pClient->BaseObject::Resize(Width(m_dest[5]), Height(m_dest[5]));
        PlaceClientCanvas();
    }
    DrawTitle();
    const RECT& t = m_dest[2];
    // Read after the board's resize, so the title lands on the top edge of the new size.
    m_pTitle->SetPos(static_cast<int>(m_pBoard->GetLeft()) + t.left + Width(t) / 2,
                     static_cast<int>(m_pBoard->GetTop()) + t.top + Height(t) / 2);

    m_pBoard->Clear();
    for (int i = 1; i <= 9; ++i) {
        // The centre comes from the picture or colour below, not from the skin.
        if (i == 5) continue;
        const RECT& s = m_source[i];
        const RECT& d = m_dest[i];
        // An empty patch draws nothing (a size of 0 would mean the whole canvas).
        if (Width(s) <= 0 || Height(s) <= 0 || Width(d) <= 0 || Height(d) <= 0) continue;
        ImageInfo part = m_skin;
        part.nSrcX = s.left;
        part.nSrcY = s.top;
        part.nWidth = Width(s);
        part.nHeight = Height(s);
        m_pBoard->DrawImage(&part, d.left, d.top, Width(d), Height(d), 0.0, 1.0);
    }
    const RECT& c = m_dest[5];
    if (Width(c) > 0 && Height(c) > 0) {
        if (m_centre.pPicture) {
            m_pBoard->DrawImage(&m_centre, c.left, c.top, Width(c), Height(c), 0.0, 1.0);
        } else {
            // The fill uses the canvas's text colour, which is put back for others who draw on the
            // board.
            const COLORREF previous = m_pBoard->GetTextColor();
            m_pBoard->SetTextColor(m_centreColour, 1.0);
            // DrawRect is given the last pixel inside, so a right edge of 210 becomes 209.
            m_pBoard->DrawRect(c.left, c.top, c.right - 1, c.bottom - 1, TRUE);
            m_pBoard->SetTextColor(previous, 1.0);
        }
    }
    m_pBoard->Refresh();
}

TextObject* DialogBoard::GetClientCanvas() {
    // Null when SetClientCanvas installed an object of another kind; no second canvas is made
    // then.
    if (m_pClient) return dynamic_cast<TextObject*>(m_pClient);
    if (!m_pBoard) return nullptr;
    TextObject* canvas = CreateTextObject(Width(m_dest[5]), Height(m_dest[5]), kTextObjectKey);
    if (!canvas) return nullptr;
    canvas->SetTopmost();
    // Set before PlaceClientCanvas, which works on m_pClient.
    m_pClient = canvas;
    PlaceClientCanvas();
    canvas->SetZ(m_pBoard->GetZ() + 0.01);
    // A board already on screen will not send another show, so the late canvas is shown by hand.
    if (IsVisible()) canvas->Show();
    canvas->Refresh();
    m_pBoard->AttachChild(canvas, LINK_FOLLOW_ALL);
    return canvas;
}

void DialogBoard::SetClientCanvas(BaseObject* pCanvas) {
    if (!m_pBoard || pCanvas == m_pClient) return;
    if (m_pClient) {
        BaseObject* old = m_pClient;
        m_pClient = nullptr;
        DestroyObject(old, TRUE);
    }
    // Size and position stay as the caller left them until the next DrawBoard. With null the area
    // is left without a canvas, and GetClientCanvas makes a new one on demand.
    m_pClient = pCanvas;
    if (!pCanvas) return;
    pCanvas->SetZ(m_pBoard->GetZ() + 0.01);
    if (IsVisible()) pCanvas->Show();
    pCanvas->Refresh();
    m_pBoard->AttachChild(pCanvas, LINK_FOLLOW_ALL);
}
