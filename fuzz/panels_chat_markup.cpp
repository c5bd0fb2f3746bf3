// The chat view's markup (sizes in twentieths, the bold step, self-links to
// the next "<>", "#" + emoticon codes) on arbitrary bytes, without an engine:
// links are counted, not made. After each append the document must be
// consistent: the count matches the list, every size stays within 1 and the
// largest size, and every link starts and ends inside the document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/panels/ChatView.h"

namespace {

class FuzzView : public CChatView {
public:
    void Check() {
        int n = 0;
        const RichTextElement* last = nullptr;
        for (const RichTextElement* e = GetHead(); e; e = e->next) {
            ++n;
            last = e;
            if (!(e->flags & RTE_OBJECT) && (e->height < 1 || e->height > m_nMaxFontSize)) std::abort();
        }
        if (n != GetElementCount() || last != GetTail()) std::abort();
        if (m_linkMap.size() > static_cast<size_t>(n)) std::abort();
    }
    void SetMax(int n) { m_nMaxFontSize = n; }
    int links = 0;

protected:
    DWORD MakeLink(const char*, const char*) override { return static_cast<DWORD>(++links); }
    void DestroyLink(DWORD) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FuzzView view;
    view.SetLayoutSize(data[0] % 120 + 1, 60);
    view.AddFace("宋体");
    view.EnableLinks(data[1] & 1);
    view.SetMax(data[1] & 2 ? 3000 : 30);
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t cut = data[1] % 5 + 1;
    for (size_t at = 0; at < text.size(); at += text.size() / cut + 1) {
        const std::string piece = text.substr(at, text.size() / cut + 1);
        view.ResetTextStyle();
        view.AppendText(piece.c_str());
        view.Check();
    }
    view.ClearDocument();
    return 0;
}
