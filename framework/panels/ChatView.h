// CChatView: the rich-text view of the chat box. Beside the engine's markup
// it reads "s=" sizes in twentieths of a point, makes every tag inside a bold
// run one size larger, turns "e=l" / "url=l" into a link to the text up to
// the next "<>", and shows "#" + an emoticon code as the animated "vtf"
// picture. Its links open web pages in the browser and local paths only when
// they name an existing folder.
//
// Markup is trusted here: only the client and the server write it; other
// players' text reaches the view escaped.
#pragma once

#include "engine/controls/richtext/RichTextBox.h"

class CChatView : public RichTextBox {
public:
    CChatView();
    ~CChatView() override;

    void SetViewSize(int nWidth, int nHeight) override;
    void DrawPageImage(const ImageInfo* pInfo, int x, int y, int nWidth, int nHeight) override;
    int ParseMarkup(const CString& tag) override;
    int ParseObjectTag(const CString& tag) override;
    void AppendMarkupText(const char* pszText) override;
    int ScanHashCode(const char* p, const char* end) override;
    const char* AfterMarkupTag(const char* p, const char* end) override;
    void OpenUrl(const char* pszAddress) override;
    void OnKillFocus() override;
    // Black, 12 high, weight 400, upright, not underlined, "宋体".
    virtual void ResetTextStyle();

private:
    // After an "e=l" / "url=l" tag: the text up to the next "<>" as a link to
    // itself. Answers where the scan goes on.
    const char* AppendSelfLink(const char* p, const char* pEnd);

    bool m_bSelfLinkPending = false;
};

// Whether a link address names a local path: "X:\..." or "\...".
bool MJ_IsLocalLinkPath(const char* pszAddress);
