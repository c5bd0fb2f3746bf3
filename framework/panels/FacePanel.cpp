/*
 * Shows a paged grid of small face pictures with a larger animated preview, and reports the face
 * that was clicked. Create builds the canvas and buttons, AddFace fills m_entries, and DrawPage
 * paints the current page. Mouse messages reach OnMessage, are made relative to the panel and go
 * through CellAt, which turns a point into a cell and an entry number for both hovering and
 * picking. The cells after the faces of a page hold the paging buttons, so a cell number must be
 * checked against GetPerPage() before it is used as a face.
 */
#include "framework/panels/FacePanel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/RichTextDocument.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/SubSystem.h"

namespace {

constexpr DWORD kFaceBodyFollow = 0x1BC0EB;
constexpr DWORD kHighlightLink = 0x3C0AB;
constexpr DWORD kButtonLink = 0x1BC0AB;
constexpr DWORD kPreviewFrameLink = 0x13C0AB;
constexpr COLORREF kGridColor = 0xE1E1E1;
constexpr int kPreviewFrameSize = 64;
constexpr int kPreviewSize = 48;

double TruncFacePos(double d) {
    return static_cast<double>(static_cast<long long>(d));
}

}  // namespace

std::vector<FaceEntry> MJ_ParseFaceIndex(const BYTE* pData, size_t nLength) {
    std::vector<FaceEntry> entries;
    // The data need not be zero-terminated: the searches below are bounded by the length.
    // "abc=5|de=12" gives "abc" with code "#abc" and number 5, then "de" with "#de" and 12.
    if (!pData) return entries;
    const char* p = reinterpret_cast<const char*>(pData);
    const char* end = p + nLength;
    while (p < end && entries.size() < kFaceIndexMaxEntries) {
        const char* bar = static_cast<const char*>(std::memchr(p, '|', static_cast<size_t>(end - p)));
        const char* partEnd = bar ? bar : end;
        const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(partEnd - p)));
        // A part without '=' is skipped and does not count towards the maximum.
        if (eq) {
            FaceEntry entry;
            // The part is copied into a std::string first, because the piece between p and eq has
            // no terminator of its own.
            entry.name = CString(std::string(p, eq).c_str());
            entry.code = CString("#") + entry.name;
            entry.number = RichClampedAtoi(std::string(eq + 1, partEnd).c_str(), INT_MIN, INT_MAX);
            entries.push_back(entry);
        }
        if (!bar) break;
        p = bar + 1;
    }
    return entries;
}

CFacePanel::CFacePanel() = default;
CFacePanel::~CFacePanel() = default;

void CFacePanel::Create(int nColumns, int nRows, int nCell, int nSpacing) {
    // Bad sizes leave m_pCanvas null, which DrawPage, SetGrid and HoverAt take as nothing to do.
    if (nColumns <= 0 || nRows <= 0 || nCell < 0 || nSpacing < 0) return;
    // Spacing lies on both sides of a cell: 24 with spacing 3 gives a step of 30, so 10 by 5 cells
    // need 300 by 150 pixels.
    const int step = nCell + 2 * nSpacing;
    m_pCanvas = CreateTextObject(std::max(1, step * nColumns), std::max(1, step * nRows), 0xFFFFFF);
    if (!m_pCanvas) return;
    // Base depth for the parts: highlight just above the canvas, then buttons, preview frame and
    // preview picture, each with a larger offset.
    const double z = m_pCanvas->GetZ();

    m_pHighlight = CreateTextObject(std::max(1, step), std::max(1, step), kEngineColorKey);
    if (m_pHighlight) {
        m_pHighlight->DrawBorder(0xFF0000, 1);
        m_pHighlight->SetZ(z + 0.001);
        m_pCanvas->AttachChild(m_pHighlight, kHighlightLink);
    }

    auto makeButton = [&](const char* pszImage, DWORD message) {
        ImageInfo image;
        GetImageInfo(&image, pszImage, 0);
        auto* pButton = new Button();
        AddObject(pButton);
        // The click record names this panel, so paging arrives in OnMessage like the mouse events.
        const MsgRecord click{GetId(), message, 0, 0};
        pButton->Create(&image, &click, 0, 4);
        pButton->SetZ(z + 0.2);
        pButton->ClearFlags(4);
        m_pCanvas->AttachChild(pButton, kButtonLink);
        return pButton;
    };
    m_pPrevButton = makeButton("vtf向前翻页", EM_FACE_PAGE_PREV);
    m_pNextButton = makeButton("vtf向后翻页", EM_FACE_PAGE_NEXT);

    SetBody(m_pCanvas, kFaceBodyFollow);
    SetTopmost();
    for (DWORD trigger : {EM_MOUSE_MOVE, EM_MOUSE_ENTER, EM_MOUSE_LEAVE, EM_LBUTTON_DOWN, EM_RBUTTON_DOWN})
        BindEventToSelf(trigger);

    m_nColumns = nColumns;
    m_nRows = nRows;
    m_nCell = nCell;
    m_nSpacing = nSpacing;
    // With no cell left for faces there is nothing to show, so the panel hides itself.
    if (GetPerPage() <= 0) {
        m_nPageCount = 0;
        Hide();
        Refresh();
    }
}

void CFacePanel::AddFace(const char* pszName, const char* pszCode, int nNumber) {
    FaceEntry entry;
    entry.name = pszName ? pszName : "";
    entry.code = pszCode ? pszCode : "";
    entry.number = nNumber;
    // Nothing is redrawn here, and the page count follows with the next DrawPage or SetGrid.
    m_entries.push_back(entry);
}

void CFacePanel::DrawPage() {
    if (!m_pCanvas) return;
    const int step = GetStep();
    const int perPage = GetPerPage();
    const int W = step * m_nColumns;
    const int H = step * m_nRows;
    m_pCanvas->Clear();
    m_pCanvas->SetTextColor(kGridColor, 1.0);
    for (int k = 1; k < m_nColumns; ++k) m_pCanvas->DrawLine(k * step, 0, k * step, H);
    for (int k = 1; k < m_nRows; ++k) m_pCanvas->DrawLine(0, k * step, W, k * step);
    if (perPage <= 0) {
        m_nPageCount = 0;
        return;
    }
    const int count = static_cast<int>(m_entries.size());
    m_nPageCount = count / perPage + 1;
    // Buttons are separate objects placed in the panel's own coordinates, so they need its left
    // and top; the pictures below are drawn relative to the canvas.
    const double left = GetLeft();
    const double top = GetTop();
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nColumns; ++c) {
            const int i = r * m_nColumns + c;
            if (i < perPage) {
                // With 48 faces a page, cell 3 of page 1 shows entry 51. Cells past the last entry
                // stay blank.
                const long long e = static_cast<long long>(m_nPage) * perPage + i;
                if (e < count) {
                    ImageInfo small;
                    GetImageInfo(&small, CString("vtfs") + m_entries[static_cast<size_t>(e)].name, 0);
                    m_pCanvas->DrawImage(&small, c * step + m_nSpacing, r * step + m_nSpacing, m_nCell,
                                         m_nCell, 0.0, 1.0);
                }
                continue;
            }
            // The first cell after the faces holds the back button, the cell after it the forward
            // button.
            Button* pButton = i == perPage ? m_pPrevButton : m_pNextButton;
            if (!pButton) continue;
            pButton->SetPos(left + m_nSpacing + c * step + step / 2, top + m_nSpacing + r * step + step / 2);
            if (i == perPage)
                pButton->SetEnabled(m_nPage != 0);
            else
                pButton->SetEnabled(m_nPage != m_nPageCount - 1);
            pButton->Refresh();
        }
    }
    // Drawn last, so the border lies over the grid lines and pictures.
    m_pCanvas->DrawBorder(0x000000, 1);
    m_pCanvas->Refresh();
}

void CFacePanel::SetGrid(int nColumns, int nRows) {
    if (!m_pCanvas) return;
    const int step = GetStep();
    if (nColumns > 0 && nRows > 0) {
        m_pCanvas->ResizeBuffer(step * nColumns, step * nRows);
        Resize(step * nColumns, step * nRows);
        Refresh();
    }
    // Stored even when not positive, because GetPerPage() and the test below read the new grid. A
    // later valid grid is drawn, but nothing here shows a hidden panel again.
    m_nColumns = nColumns;
    m_nRows = nRows;
    if (nColumns <= 0 || nRows <= 0 || GetPerPage() <= 0) {
        m_nPageCount = 0;
        Hide();
        Refresh();
        return;
    }
    // The number of faces on a page changes with the grid, so the old page number would point at
    // other faces.
    m_nPage = 0;
    m_nPageCount = static_cast<int>(m_entries.size()) / GetPerPage() + 1;
    DrawPage();
}

bool CFacePanel::CellAt(int x, int y, int* pc, int* pr, int* pi, int* pe) {
    const int step = GetStep();
    // Outside the grid (or left of or above it) nothing is under the pointer.
    if (step <= 0 || x < 0 || y < 0) return false;
    const int c = x / step;
    const int r = y / step;
    if (c >= m_nColumns || r >= m_nRows) return false;
    *pc = c;
    *pr = r;
    *pi = r * m_nColumns + c;
    // With step 30, 10 columns, 48 faces a page and page 1, the point (65, 40) is column 2, row 1,
    // cell 12 and entry 60. The result may lie past the last entry or on a button cell, so callers
    // test both.
    const long long e = static_cast<long long>(m_nPage) * GetPerPage() + *pi;
    *pe = static_cast<int>(std::min<long long>(e, INT_MAX));
    return true;
}

void CFacePanel::HoverAt(int x, int y) {
    int c = 0, r = 0, i = 0, e = 0;
    if (!m_pCanvas || !CellAt(x, y, &c, &r, &i, &e)) return;
    const int step = GetStep();
    const double cx = TruncFacePos(GetLeft() + c * step + step / 2);
    const double cy = TruncFacePos(GetTop() + r * step + step / 2);
    // Moves inside the same cell end here; otherwise every mouse move would reload the picture and
    // restart its animation.
    if (e == m_nHovered) return;
    m_nHovered = e;
    const double z = m_pCanvas->GetZ();
    // A button cell or an empty one: highlight and preview go away. The animation is stopped
    // before its frame is hidden.
    if (i >= GetPerPage() || e >= static_cast<int>(m_entries.size())) {
        if (m_pHighlight) {
            m_pHighlight->SetPos(cx, cy);
            m_pHighlight->Hide();
            m_pHighlight->Refresh();
        }
        if (m_pPreview) {
            StopActionsOf(m_pPreview->GetId());
            if (m_pPreviewFrame) {
                m_pPreviewFrame->Hide();
                m_pPreviewFrame->Refresh();
            }
        }
        return;
    }
    if (m_pHighlight) {
        m_pHighlight->SetPos(cx, cy);
        m_pHighlight->SetZ(z + 0.1);
        m_pHighlight->Show();
        m_pHighlight->Refresh();
    }
    const FaceEntry& entry = m_entries[static_cast<size_t>(e)];
    ImageInfo big;
    GetImageInfo(&big, CString("vtf") + entry.name, 0);
    // Frame and picture are made on the first hover over a face and kept; later hovers swap the
    // image.
    if (!m_pPreviewFrame) {
        m_pPreviewFrame = CreateTextObject(kPreviewFrameSize, kPreviewFrameSize, 0xFFFFFF);
        if (!m_pPreviewFrame) return;
        m_pPreviewFrame->SetZ(z + 0.25);
        m_pCanvas->AttachChild(m_pPreviewFrame, kPreviewFrameLink);
        m_pPreview = dynamic_cast<PictureObject*>(CreatePictureObject(&big));
        if (m_pPreview) {
            m_pPreview->SetZ(z + 0.3);
            m_pPreview->SetPos(m_pPreviewFrame->GetX(), m_pPreviewFrame->GetY());
            m_pPreviewFrame->AttachChild(m_pPreview, kFaceBodyFollow);
        }
    } else if (m_pPreview) {
        m_pPreview->SetImage(&big, true);
    }
    // Applies to new and swapped images alike, so the picture fits as 48 by 48 in the 64 by 64
    // frame.
    if (m_pPreview) m_pPreview->Resize(kPreviewSize, kPreviewSize);
    m_pPreviewFrame->Clear();
    m_pPreviewFrame->SetTextFont(12, 400, "宋体");
    m_pPreviewFrame->SetTextColor(0xFF0000, 1.0);
    m_pPreviewFrame->DrawText(2, 2, entry.code);
    m_pPreviewFrame->DrawBorder(0x000000, 1);
    double fx = GetLeft() + step;
    double fy = GetTop() + step;
    // Keeps the preview away from the pointer. In a panel from 100 to 400 with step 30, the frame
    // is centred at 130, or at 370 while the pointer is in the first three columns. Grids of one
    // or two columns use the first two rows and move it down instead.
    if (m_nColumns >= 3) {
        if (c < 3) fx = GetRight() - step;
    } else if (r < 2) {
        fy = GetBottom() - step;
    }
    m_pPreviewFrame->SetPos(fx, fy);
    m_pPreviewFrame->Show();
    m_pPreviewFrame->Refresh();
    if (m_pPreview) {
        // The previous run is stopped first, so two animations do not drive the same picture.
        StopActionsOf(m_pPreview->GetId());
        PlayFrames(m_pPreview, 0, -1, 0, 0, nullptr);
    }
}

void CFacePanel::Pick(int x, int y, DWORD message) {
    int c = 0, r = 0, i = 0, e = 0;
    if (!CellAt(x, y, &c, &r, &i, &e)) return;
    // Clicks on button cells and empty cells pick nothing and leave the panel open.
    if (i >= GetPerPage() || e >= static_cast<int>(m_entries.size())) return;
    if (auto* pContainer = FindObjectByName(kSubSystemName)) {
        POINT pt{x, y};
        // Both parameters are borrowed: the code text belongs to m_entries and the point to this
        // call. The receiver must copy what it wants to keep.
        MsgRecord rec{0, message,
                      reinterpret_cast<uintptr_t>(m_entries[static_cast<size_t>(e)].code.GetString()),
                      reinterpret_cast<uintptr_t>(&pt)};
        pContainer->OnMessage(&rec);
    }
    // Runs whether or not a container was found, so a pick closes the grid either way.
    if (m_pHighlight) {
        m_pHighlight->Hide();
        m_pHighlight->Refresh();
    }
    if (m_pCanvas) {
        m_pCanvas->Hide();
        m_pCanvas->Refresh();
    }
}

void CFacePanel::PickAt(int x, int y) {
    // Left and right clicks share Pick; the message alone tells the container which one it was.
    Pick(x, y, NM_FACE_PICK);
}

void CFacePanel::PickToInputAt(int x, int y) {
    Pick(x, y, NM_FACE_PICK_TO_INPUT);
}

void CFacePanel::Hide() {
    // The preview's animation would otherwise go on running while hidden.
    if (m_pPreview) StopActionsOf(m_pPreview->GetId());
    Control::Hide();
}

DWORD CFacePanel::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    // Only the mouse cases use this pointer; for other messages param2 may hold something else and
    // must not be read through it.
    const auto* pState = reinterpret_cast<const InputState*>(pRecord->param2);
    auto relX = [&] { return static_cast<int>(pState->x - GetLeft()); };
    auto relY = [&] { return static_cast<int>(pState->y - GetTop()); };
    switch (pRecord->message) {
        case EM_MOUSE_LEAVE:
            if (m_pHighlight) {
                m_pHighlight->Hide();
                m_pHighlight->Refresh();
            }
            return 1;
        case EM_MOUSE_MOVE:
            if (pState) HoverAt(relX(), relY());
            return 1;
        case EM_LBUTTON_DOWN:
            if (pState) PickAt(relX(), relY());
            return 1;
        case EM_RBUTTON_DOWN:
            if (pState) PickToInputAt(relX(), relY());
            return 1;
        case EM_FACE_PAGE_PREV:
            m_nPage = std::max(0, m_nPage - 1);
            DrawPage();
            return 1;
        case EM_FACE_PAGE_NEXT:
            // The outer max covers a page count of 0, where min gives -1 and the page must stay 0.
            m_nPage = std::max(0, std::min(m_nPageCount - 1, m_nPage + 1));
            DrawPage();
            return 1;
        default:
            return Control::OnMessage(pRecord);
    }
}
