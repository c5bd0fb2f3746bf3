// The mahjong input bar: the tool row, the framed input line with the
// quick-chat and send buttons, the phrase menu and the silver menu.
#include "mjclient/MJInputBar.h"

#include "engine/controls/Button.h"
#include "engine/controls/richtext/TextInput.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "mjclient/MJMainGameWords.h"

namespace {

constexpr const char* kFrameImage = "InputBarBoxBK";
constexpr int kLineHeight = 20;
constexpr int kPhraseMenuWidth = 208;
constexpr int kPhraseMenuGap = 8;
constexpr SilverMenuLook kSilverLook{0xE6EDD4, 0xCBD6C0, 0xCBD6C0, 0x708359, 0xDAE3D0, 0xE9EFDD, false};

}  // namespace

void CMJInputBar::OnCreate() {
    BuildParts(kFrameImage, kLineHeight);
    // Layout skips parts that are null, so the parts have to exist before it runs.
    Layout();
}

void CMJInputBar::Layout() {
    const double L = GetLeft(), T = GetTop();
    double x = 20;
    for (BaseObject* pButton : m_apSystemButtons) {
        // A missing button takes no room, because x advances only after a button is placed.
        if (!pButton) continue;
        pButton->SetPos(L + x, T + pButton->GetHeight() / 2 + 2);
        pButton->Refresh();
        // Positions are centres horizontally: a 30 wide button at 20 puts the next one at 60.
        // Trunc keeps the running offset whole.
        x = Trunc(x + pButton->GetWidth() + 10);
    }
    // Without a canvas only the tool row above is placed.
    if (!m_pCanvas) return;
    DrawBody();

    ImageInfo frame;
    GetImageInfo(&frame, kFrameImage, 0);
    const int W = static_cast<int>(GetWidth());
    const double sendW = m_pSendButton ? m_pSendButton->GetWidth() : 0.0;
    const double quickW = m_pQuickChatButton ? m_pQuickChatButton->GetWidth() : 0.0;
    // In a bar 500 wide with a send button 60 wide, bw is 420; the centre at 235 then makes the
    // frame run from 25 to 445.
    const int bw = W - static_cast<int>(sendW) - 20;
    const int bh = static_cast<int>(frame.nHeight);
    if (m_pInputBackground) {
        // A frame without width or height keeps its size and draws nothing.
        if (bw > 0 && bh > 0) {
            m_pInputBackground->ResizeBuffer(bw, bh);
            m_pInputBackground->Resize(bw, bh);
            // Cleared before drawing so that nothing of the previous frame shows through the new
            // one.
            m_pInputBackground->Clear();
            if (bw > static_cast<int>(frame.nWidth))
                MJ_DrawImageThreeSlice(m_pInputBackground, frame, bw, bh);
            else
                MJ_DrawImageEnds(m_pInputBackground, frame, bw, bh);
            m_pInputBackground->SetPos(L + bw / 2 + 25, T + (3 * bh) / 4 + 31);
        }
        m_pInputBackground->Refresh();
    }
    // The fallbacks repeat the frame's own arithmetic, so the line and buttons keep their places
    // without a background.
    const double boxX = m_pInputBackground ? m_pInputBackground->GetX() : L + bw / 2 + 25;
    const double boxY = m_pInputBackground ? m_pInputBackground->GetY() : T + (3 * bh) / 4 + 31;
    const double boxRight = m_pInputBackground ? m_pInputBackground->GetRight() : L + 25 + bw;
    double lineY = boxY;
    if (m_pTextInput) {
        // With bw 420 and a quick-chat button 40 wide, tw is 365 centred on 218, leaving the
        // button 400 to 440.
        const int tw = bw - static_cast<int>(quickW) - 15;
        const int th = static_cast<int>(m_pTextInput->GetHeight());
        if (tw > 0 && th > 0) {
            m_pTextInput->Resize(tw, th);
            m_pTextInput->SetPageSize(tw, th);
        }
        m_pTextInput->SetPos(boxX - quickW / 2 + 3, boxY);
        m_pTextInput->Refresh();
        // Read back after SetPos so both buttons share the text line's actual height on screen;
        // without a text input they use the frame's centre.
        lineY = m_pTextInput->GetY();
    }
    if (m_pQuickChatButton) {
        m_pQuickChatButton->SetPos(boxRight - quickW / 2 - 5, lineY);
        m_pQuickChatButton->Refresh();
    }
    if (m_pSendButton) {
        m_pSendButton->SetPos(GetRight() - sendW / 2, lineY);
        m_pSendButton->Refresh();
    }
    LayoutSilverDialogs();
}

void CMJInputBar::AddQuickPhrase(const char* pszText) {
    AddPhraseToMenu(pszText, kPhraseMenuWidth);
}

void CMJInputBar::TogglePhraseMenu() {
    TogglePhraseMenuAbove(kPhraseMenuGap);
}

void CMJInputBar::BuildSilverMenu(int nItemWidth, int nItemHeight) {
    BuildSilverMenuWithLook(nItemWidth, nItemHeight, kSilverLook);
}
