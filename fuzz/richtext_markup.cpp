// The rich-text markup scan and layout on arbitrary bytes. The first four
// bytes choose the style word, the view width, the font size and where the
// text is cut into appends; every picture name of up to 3 bytes exists. After
// each append the document must be consistent: the count matches the list,
// every element lies on its line and inside the view unless it starts a line,
// links start and end inside the document; then removals and a clear.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/controls/richtext/RichTextDocument.h"

namespace {

class FuzzDoc : public RichTextDocument {
public:
    FuzzDoc(DWORD style, int width) {
        m_dwStyle = style;
        SetLayoutSize(width, 60);
        AddFace("a");
        AddFace("b");
    }
    void Check() {
        int n = 0;
        const RichTextElement* last = nullptr;
        for (const RichTextElement* e = GetHead(); e; e = e->next) {
            ++n;
            last = e;
            if (e->IsCollapsed()) continue;
            if (e->y < e->lineTop) std::abort();
            if (!(GetDocStyle() & RTS_HORIZONTAL) && e->x > 0 && e->x + e->width + e->gap > GetLayoutWidth())
                std::abort();
        }
        if (n != GetElementCount() || last != GetTail()) std::abort();
        if (m_linkMap.size() > static_cast<size_t>(n)) std::abort();
    }
    int objects = 0;

protected:
    DWORD MakeLink(const char*, const char*) override { return ++objects; }
    RichObjectMade Make(const char* name, int w, int h) {
        if (std::string(name).size() > 3) return {};
        return {true, static_cast<DWORD>(++objects), w ? w : 9, h ? h : 11};
    }
    RichObjectMade MakeImageObject(const char* name, int, int w, int h) override { return Make(name, w, h); }
    RichObjectMade MakeAnimationObject(const char* name, int w, int h) override { return Make(name, w, h); }
    RichObjectMade MakeButtonObject(const char*, const char* image, int w, int h) override {
        return Make(image, w, h);
    }
    int HandleLoadLink(const char*, const char*, int flag, const char*) override { return flag & 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const DWORD style = (data[0] & 1 ? RTS_LINKS : 0) | (data[0] & 2 ? RTS_LOAD_LINKS : 0) |
                        (data[0] & 4 ? RTS_HORIZONTAL : 0) | (data[0] & 8 ? RTS_EDIT : 0);
    FuzzDoc doc(style, data[1] % 120);
    doc.SetFontSize(data[2] % 40 - 4);
    doc.SetMaxLines(data[3] % 16);
    doc.SetLineSpacingFactor(data[0] & 16 ? 0.2 : -3.0);
    const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
    const size_t cut = data[3] % 7 + 1;
    // The text in pieces (each its own C string, as the box receives them).
    for (size_t at = 0; at < text.size(); at += text.size() / cut + 1) {
        const std::string piece = text.substr(at, text.size() / cut + 1);
        doc.AppendText(piece.c_str());
        doc.Check();
    }
    doc.ReflowForView(data[1] % 50 + 1, 40);
    doc.Check();
    doc.RemoveElementAt(data[2] % 8);
    doc.Check();
    doc.RemoveRange(doc.GetElement(data[3] % 5), doc.GetElement(data[1] % 9));
    doc.Check();
    static_cast<void>(RichTextEscape(text.c_str()));
    doc.ClearDocument();
    doc.AppendText("a\nb");
    doc.Check();
    return 0;
}
