/*
 * Extends the engine's rich-text parsing with the chat's own tags and decides how its links open.
 * ParseMarkup lets the base class read a tag first and then applies the size and self-link rules
 * to the resulting style. A self-link takes two steps: ParseMarkup sets m_bSelfLinkPending, and
 * AfterMarkupTag, which knows where the tag ended, uses it up and builds the link. Emoticons
 * written as tags or in running text both end in ParseObjectTag, which appends the animated
 * picture.
 */
#include "framework/panels/ChatView.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/controls/richtext/InlineObject.h"
#include "engine/controls/richtext/ScrollBar.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "platform/base/FolderOpener.h"

namespace {

constexpr int kCodeBytes = 4;  // an emoticon code: two GBK characters

// The attribute with exactly this value: followed by the tag's end, ',' or ';'.
bool HasExactAttribute(const char* pszTag, const char* pszAttribute) {
    const size_t n = std::strlen(pszAttribute);
    for (const char* q = std::strstr(pszTag, pszAttribute); q; q = std::strstr(q + 1, pszAttribute)) {
        // strstr matched n bytes, so q[n] is at worst the terminator. For "e=l" the tag "e=link"
        // is passed over, because 'i' follows the match.
        const char after = q[n];
        if (after == 0 || after == ',' || after == ';') return true;
    }
    return false;
}

}  // namespace

bool MJ_IsLocalLinkPath(const char* pszAddress) {
    if (!pszAddress) return false;
    const size_t n = std::strlen(pszAddress);
    // The length test comes before the indexing, so short strings are not read past their end. One
    // leading backslash is enough for the second form, so "\\server\share" counts as local too.
    if (n >= 3 && pszAddress[1] == ':' && pszAddress[2] == '\\') return true;
    return n >= 1 && pszAddress[0] == '\\';
}

CChatView::CChatView() = default;
CChatView::~CChatView() = default;

void CChatView::SetViewSize(int nWidth, int nHeight) {
    // The base call goes first because it places the bar; the position set below would otherwise
    // be overwritten.
    RichTextBox::SetViewSize(nWidth, nHeight);
    // The bar stands 5 pixels further right than the engine puts it.
    ScrollBar* pBar = GetVScrollBar();
    TextObject* pOverlay = GetOverlayObject();
    if (pBar && pOverlay && (GetStyle() & RTS_SCROLLBARS) && m_bVBarShown) {
        // Positions are centres. With the overlay at 200, a view 300 wide and a bar 16 wide, the
        // bar lands at 200 + 150 + 8 + 5 = 363.
        pBar->SetPos(pOverlay->GetX() + m_nViewWidth / 2.0 + pBar->GetWidth() / 2 + 5, pBar->GetY());
        pBar->Refresh();
    }
}

void CChatView::DrawPageImage(const ImageInfo* pInfo, int x, int y, int nWidth, int nHeight) {
    if (!m_pPage || !pInfo || !pInfo->pPicture || nWidth <= 0 || nHeight <= 0) return;
    const int iw = static_cast<int>(pInfo->nWidth);
    if (nWidth <= iw) {
        m_pPage->DrawImage(pInfo, x, y, nWidth, nHeight, 0, 1.0);
    } else {
        // Wider than the picture: the two halves keep their width and a strip of at most 2 columns
        // from the middle fills the gap. For iw = 101 and nWidth = 300, half is 50 and the strip
        // covers 200 pixels. For iw = 1 both caps are empty and the single column fills the whole
        // width.
        const int half = iw / 2;
        auto slice = [&](int sx, int sw, int dx, int dw) {
            if (sw <= 0 || dw <= 0) return;
            // A copy, so the caller's picture record keeps its own source rectangle.
            ImageInfo part = *pInfo;
            part.nSrcX = pInfo->nSrcX + sx;
            part.nWidth = sw;
            m_pPage->DrawImage(&part, dx, y, dw, nHeight, 0, 1.0);
        };
        slice(0, half, x, half);
        slice(half, std::min(2, iw - half), x + half, nWidth - 2 * half);
        slice(iw - half, half, x + nWidth - half, half);
    }
    m_pPage->Refresh();
}

int CChatView::ParseMarkup(const CString& tag) {
    const char* t = tag;
    if (std::strstr(t, "notify")) return RichTextBox::ParseMarkup(tag);
    // "url=l" would read as an engine link to "l": it is the chat's self-link.
    const bool bSelfLink = HasExactAttribute(t, "e=l") || HasExactAttribute(t, "url=l");
    CString engineTag = tag;
    if (bSelfLink) engineTag.Replace("url=l", "e=l");
    // Must run before the size and bold steps, which work on the style this call leaves behind.
    int recognised = RichTextBox::ParseMarkup(engineTag);
    if (const char* q = std::strstr(t, "s=")) {
        // Twentieths of a point; a size below 1 keeps the current one.
        const long long n = RichClampedAtoi(q + 2, INT_MIN, INT_MAX);
        // Computed in long long because n * 96 can exceed an int. "s=240" gives 240 * 96 / 1440 =
        // 16, unless the maximum is smaller.
        const long long size = std::min<long long>(n * 96 / 1440, m_nMaxFontSize);
        SetFontSize(static_cast<int>(size));
        recognised = 1;
    }
    // Comes after "s=", so a bold "s=240" ends at 17; the maximum still holds.
    if (m_style.flags & RTE_BOLD) SetFontSize(std::min(GetFontSize() + 1, m_nMaxFontSize));
    if (bSelfLink) {
        m_bSelfLinkPending = true;
        recognised = 1;
    }
    return recognised;
}

int CChatView::ParseObjectTag(const CString& tag) {
    const char* t = tag;
    if (!std::strchr(t, '#')) return RichTextBox::ParseObjectTag(tag);
    if (tag.GetLength() < 1 + kCodeBytes) return 0;
    const CString code(t + 1, kCodeBytes);
    const CString image = CString("vtf") + code;
    ImageInfo info;
    // The lookup comes before any object is made, so an unknown code adds nothing to the view and
    // answers 0.
    GetImageInfo(&info, image, 0);
    if (!info.pPicture) return 0;
    auto* pObject = new InlineObject();
    AddObject(pObject);
    pObject->CreateAnimation(image, 0, 0);
    pObject->SetText(CString("#") + code);
    AppendElement(MakeObjectElement(pObject));
    return 1;
}

const char* CChatView::AppendSelfLink(const char* p, const char* pEnd) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(pEnd - p)));
    // Without links, or without a "<>" to end it, the text that follows is shown as it is.
    if (!(m_dwStyle & RTS_LINKS) || !lt || lt + 1 >= pEnd || lt[1] != '>' || lt == p) return p;
    const CString address(p, static_cast<int>(lt - p));
    AppendLink(address, address, "");
    return lt + 2;
}

void CChatView::AppendMarkupText(const char* pszText) {
    // A flag left over from an earlier text would turn what follows the first tag of this one into
    // a link.
    m_bSelfLinkPending = false;
    RichTextBox::AppendMarkupText(pszText);
}

int CChatView::ScanHashCode(const char* p, const char* end) {
    // "#" + an emoticon code written in running text.
    if (static_cast<unsigned char>(p[1]) >= 0x81 && end - p >= 1 + kCodeBytes &&
        ParseObjectTag(CString(p, 1 + kCodeBytes)))
        return 1 + kCodeBytes;
    return 0;
}

const char* CChatView::AfterMarkupTag(const char* p, const char* end) {
    if (!m_bSelfLinkPending) return p;
    // Cleared before the link is built, so one tag yields at most one link even when
    // AppendSelfLink refuses.
    m_bSelfLinkPending = false;
    return AppendSelfLink(p, end);
}

void CChatView::OpenUrl(const char* pszAddress) {
    if (!pszAddress) return;
    if (MJ_IsLocalLinkPath(pszAddress)) {
        // A local path opens only as an existing folder, never as a file or program.
        std::string why;
        if (!PlatOpenFolder(pszAddress, &why))
            WriteDailyLog("CChatView: folder not opened (%s)", why.c_str());
        // A local path ends here even if the folder could not be opened; it is not passed on to
        // the browser.
        return;
    }
    if (CGameFrameApp* pApp = CGameFrameApp::GetApp())
        pApp->OpenUrlInThread(pszAddress, TRUE);
    else
        RichTextBox::OpenUrl(pszAddress);
}

void CChatView::OnKillFocus() {
    RichTextBox::OnKillFocus();
    ClearSelection();
}

void CChatView::ResetTextStyle() {
    SetTextColor(0);
    m_style.nSize = 12;
    // Clears these three bits alone; other flags in m_style survive the reset.
    m_style.flags &= ~(RTE_BOLD | RTE_ITALIC | RTE_UNDERLINE);
    std::strncpy(m_style.szFace, "宋体", kRichFaceNameMax);
    // strncpy writes no terminator when the name fills the whole count, so it is set here.
    m_style.szFace[kRichFaceNameMax] = 0;
}
