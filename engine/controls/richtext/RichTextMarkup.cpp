// The rich-text markup: the scan of a text into elements, the style and link
// attributes of a tag, the object tags, and the escape for peer text.
//
// The scan never reads past the text: a tag ends at the first '>' inside it,
// values end at the tag's end, a lead byte at the very end stands alone, and
// numbers are held to their range instead of overflowing.
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/controls/richtext/RichTextDocument.h"

namespace {

bool IsLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The colour of '#' and a letter; false for a letter that names none.
bool ColourLetter(char c, COLORREF* pOut) {
    // COLORREF keeps red in its low byte, so 'r' gives 0x0000FF and 'b' gives 0xFF0000. For an
    // unknown letter pOut is left unset, so it may be read only after a true result.
    switch (c) {
        case 'w':
        case 'W':
            *pOut = 0xFFFFFF;
            return true;
        case 'b':
        case 'B':
            *pOut = 0xFF0000;
            return true;
        case 'k':
        case 'K':
            *pOut = 0x000000;
            return true;
        case 'r':
        case 'R':
            *pOut = 0x0000FF;
            return true;
        case 'g':
        case 'G':
            *pOut = 0x00FF00;
            return true;
        case 'y':
        case 'Y':
            *pOut = 0x00FFFF;
            return true;
        default:
            return false;
    }
}

// A character that is no hex digit counts as 0 instead of rejecting the colour.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// The value of an attribute: from after its '=' to the first ';' or the tag's end.
CString ValueAfter(const char* pAttr, size_t nNameLength) {
    // nNameLength includes the '=', so "face=" is passed as 5. pAttr points into a terminated copy
    // of the tag, which is what stops strchr at the tag's end.
    const char* v = pAttr + nNameLength;
    const char* semi = std::strchr(v, ';');
    return semi ? CString(v, static_cast<int>(semi - v)) : CString(v);
}

// The value is cut at the first ';' before it is split, so an item cannot hold a ';' and later
// attributes stay out of the list.
std::vector<VarValue> ListAfter(const char* pAttr, size_t nNameLength) {
    std::vector<VarValue> list;
    SplitVarList(ValueAfter(pAttr, nNameLength), list);
    return list;
}

// A missing item gives 0 without clamping, so the range asked for should contain 0.
int ItemInt(const std::vector<VarValue>& list, size_t i, int lo, int hi) {
    return i < list.size() ? RichClampedAtoi(list[i].GetText(), lo, hi) : 0;
}

// Width and height of an object tag: items 3 and 4, only when there are exactly four.
void ObjectSize(const std::vector<VarValue>& list, int* pWidth, int* pHeight) {
    *pWidth = *pHeight = 0;
    // A list of two, three or five items leaves both sizes at 0, and the object makers are then
    // handed 0 by 0.
    if (list.size() != 4) return;
    *pWidth = ItemInt(list, 2, 0, kRichObjectSizeMax);
    *pHeight = ItemInt(list, 3, 0, kRichObjectSizeMax);
}

// Holds a size to 16 bits instead of letting it wrap: 70000 becomes 65535, where a bare cast would
// give 4464.
uint16_t Clamp16(int n) {
    return static_cast<uint16_t>(std::clamp(n, 0, 0xFFFF));
}

}  // namespace

// Reads as atoi does: blanks, one sign, then digits up to the first other byte. Null or a text
// without digits counts as 0, which is then held to lo..hi like any other value.
int RichClampedAtoi(const char* psz, int lo, int hi) {
    if (!psz) return std::clamp(0, lo, hi);
    const char* p = psz;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool bNegative = false;
    // Steps over either sign but remembers only the minus. A second sign ends the number, so "--5"
    // gives 0.
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Capping after each digit keeps v * 10 + 9 far inside a long long, however long the
        // number is. The cap is INT_MAX + 1, not INT_MAX, so that "-2147483648" still comes out
        // exactly as INT_MIN.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

// Puts '#' before each character the scan would take as markup, so "a<b" becomes "a#<b" and is
// shown as "a<b" again. Null gives an empty string.
CString RichTextEscape(const char* pszText) {
    std::string out;
    if (!pszText) return CString();
    for (const char* p = pszText; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // This has to pair bytes exactly as AppendChar does (0x81 is 129). A '#' put before the
        // second byte would itself be read as that second byte, leaving the real one to be scanned
        // as markup.
        if (c >= 0x81 && p[1]) {
            // Read as one character by the scan, whatever the second byte is.
            out += p[0];
            out += p[1];
            ++p;
            continue;
        }
        if (c == '#' || c == '<' || c == '>') out += '#';
        out += *p;
    }
    return CString(out);
}

// ---------------------------------------------------------------- the scan

RichTextElement* RichTextDocument::NewElement() {
    // The element is constructed inside memory of m_pool, so it must not be passed to delete. It
    // belongs to no list until AddToRun links it.
    void* block = m_pool.Alloc(sizeof(RichTextElement));
    RichTextElement* e = new (block) RichTextElement();
    return e;
}

// The run is a list of its own that collects new elements until FlushLine is called. Its first,
// last and count belong together and are reset together when a run starts.
void RichTextDocument::AddToRun(RichTextElement* e) {
    e->next = nullptr;
    if (m_pRunLast)
        m_pRunLast->next = e;
    else
        m_pRunFirst = e;
    m_pRunLast = e;
    ++m_nRunCount;
}

// Turns one character into an element with a copy of the current style, and returns the bytes used
// (1 or 2) so the caller can step on. The character is taken literally; markup is the caller's
// business.
int RichTextDocument::AppendChar(const char* p, const char* pEnd) {
    RichTextElement* e = NewElement();
    const unsigned char c = static_cast<unsigned char>(*p);
    const int size = m_style.nSize;
    int taken = 1;
    if (c >= 129 && p + 1 < pEnd) {
        e->content.text[0] = p[0];
        e->content.text[1] = p[1];
        e->flags = RTE_DOUBLE;
        // A double-byte character fills a square cell and takes twice the gap of a single one. At
        // size 15 it is 15 wide, while a single is (15 + 1) / 2 = 8.
        e->width = e->height = Clamp16(size);
        e->gap = 2 * m_nCharGap;
        taken = 2;
    } else {
        e->content.text[0] = p[0];
        e->flags = RTE_SINGLE | (c == '\n' ? RTE_BREAK : 0);
        // As wide as the font's advance, so a line that fills the view is drawn whole.
        e->width = Clamp16((size + 1) / 2);
        e->height = Clamp16(size);
        e->gap = m_nCharGap;
    }
    // The mask lets only style bits through, so a stray bit in the style cannot disturb the kind
    // set above.
    e->flags |= m_style.flags & RTE_STYLE_MASK;
    e->color = m_style.color;
    e->face = FindFace(m_style.szFace);
    AddToRun(e);
    return taken;
}

// Scans the text once: tags change m_style, characters and objects join the run with the style of
// that moment, and FlushLine is called when the run is complete. Null is treated as an empty text.
void RichTextDocument::AppendMarkupText(const char* pszText) {
    m_pRunFirst = m_pRunLast = nullptr;
    m_nRunCount = 0;
    // "<>" returns to this style, and so does the end of the text, so a tag left open does not
    // colour the next append.
    const RichTextStyle base = m_style;
    if (!pszText) pszText = "";
    const char* p = pszText;
    const char* end = pszText + std::strlen(pszText);
    m_pScanEnd = end;
    while (p < end) {
        const char c = *p;
        if (c == '#') {
            if (p + 1 >= end) {
                p += AppendChar(p, end);
                continue;
            }
            // The readings are tried in order: escape, colour letter, ScanHashCode, plain '#'.
            // ParseMarkup sees just two bytes such as "#r" and returns 0 for a letter that names
            // no colour, which leaves the code to ScanHashCode.
            const char n = p[1];
            if (n == '#' || n == '<' || n == '>' || n == '/') {
                // The character after the '#' is a single byte here, so the result of AppendChar
                // can be ignored and the step is a fixed 2.
                AppendChar(p + 1, end);
                p += 2;
            } else if (IsLetter(static_cast<unsigned char>(n)) && ParseMarkup(CString(p, 2))) {
                p += 2;
            } else if (const int taken = ScanHashCode(p, end); taken > 0) {
                p += taken;
            } else {
                // Any other '#' is itself; what follows is read as text (no object through an escape).
                p += AppendChar(p, end);
            }
        } else if (c == '<') {
            const char* gt =
                static_cast<const char*>(std::memchr(p + 1, '>', static_cast<size_t>(end - p - 1)));
            if (!gt) {
                p += AppendChar(p, end);
            } else if (gt == p + 1) {
                m_style = base;
                p += 2;
            } else {
                // The copy bounds the searches in ParseMarkup and ParseObjectTag to this tag. If
                // neither knows it, just the '<' is added as text and the scan goes on behind it,
                // so "<foo>" is shown as written.
                const CString tag(p + 1, static_cast<int>(gt - p - 1));
                if (ParseMarkup(tag))
                    p = AfterMarkupTag(gt + 1, end);
                else if (ParseObjectTag(tag))
                    p = gt + 1;
                else
                    p += AppendChar(p, end);
            }
        } else if (c == '\r') {
            // Dropped, so that "\r\n" makes one line break.
            ++p;
        } else {
            p += AppendChar(p, end);
        }
    }
    FlushLine();
    m_style = base;
}

void RichTextDocument::AppendText(const char* pszText) {
    // Leaving before the selection is touched means that appending nothing deletes nothing.
    if (!pszText || !*pszText) return;
    if (!m_pSelFirst) {
        if (!(m_dwStyle & RTS_EDIT)) m_pCaret = nullptr;
    } else if (m_dwStyle & RTS_EDIT) {
        // In an editable box new text replaces the selection; the range is read from the selection
        // before that is cleared. Otherwise the caret is set to null, which stands for the end of
        // the text.
        RemoveRange(m_pSelFirst, m_pSelEnd);
        ClearSelection();
    } else {
        m_pCaret = nullptr;
    }
    AppendMarkupText(pszText);
    KeepInView();
    RequestRedraw();
}

void RichTextDocument::AppendObjectElement(DWORD id, int nWidth, int nHeight) {
    // Starts a fresh run for this one element, so a call in the middle of a scan would lose the
    // elements gathered so far.
    m_pRunFirst = m_pRunLast = nullptr;
    m_nRunCount = 0;
    RichTextElement* e = NewElement();
    e->flags = RTE_OBJECT;
    e->width = Clamp16(nWidth);
    e->height = Clamp16(nHeight);
    e->content.objectId = id;
    e->gap = 2 * m_nCharGap;
    e->color = m_style.color;
    AddToRun(e);
    FlushLine();
}

// ---------------------------------------------------------------- tags

void RichTextDocument::AppendLink(const char* pszAddress, const char* pszShown, const char* pszImage) {
    const char* end = pszShown + std::strlen(pszShown);
    // A link with nothing to show could never be clicked or freed with its elements.
    if (pszShown == end) return;
    // AppendChar copies colour and flags from m_style, so the link's look is set there for the
    // shown text and put back at the end. Without RTS_LINKS the text appears in the current style
    // and no link is made.
    const COLORREF savedColor = m_style.color;
    const DWORD savedFlags = m_style.flags;
    const bool bLink = (m_dwStyle & RTS_LINKS) != 0;
    DWORD id = 0;
    if (bLink) {
        m_style.color = kRichLinkColor;
        m_style.flags |= RTE_LINK_TEXT | RTE_UNDERLINE;
        id = MakeLink(pszAddress, pszImage);
    }
    RichTextElement* first = nullptr;
    for (const char* p = pszShown; p < end;) {
        // As in the scan: a carriage return never reaches the layout.
        if (*p == '\r') {
            ++p;
            continue;
        }
        p += AppendChar(p, end);
        if (!first) first = m_pRunLast;
    }
    if (bLink && first) {
        // A link of one character gets both flags on the same element. The id is stored under the
        // first element only.
        first->flags |= RTE_LINK_FIRST;
        m_pRunLast->flags |= RTE_LINK_LAST;
        if (id) m_linkMap[first] = id;
    } else if (id) {
        // Reached when the shown text held nothing but carriage returns: the link was made, but no
        // element carries it.
        DestroyLink(id);
    }
    m_style.color = savedColor;
    m_style.flags = savedFlags;
}

// Looks for each attribute separately, so their order is free and one tag can set several:
// "c=255;e=b" gives red and bold. A result of 0 lets the scan try the tag as an object and then as
// plain text.
int RichTextDocument::ParseMarkup(const CString& tag) {
    const char* t = tag;
    // Reported as recognised without reading anything else, so the tag vanishes from the shown
    // text and sets no style.
    if (std::strstr(t, "notify")) return 1;
    int recognised = 0;
    static constexpr struct {
        const char* name;
        DWORD flag;
    } kEffects[] = {{"e=b", RTE_BOLD}, {"e=u", RTE_UNDERLINE}, {"e=i", RTE_ITALIC}};
    for (const auto& effect : kEffects) {
        if (!std::strstr(t, effect.name)) continue;
        m_style.flags |= effect.flag;
        recognised = 1;
    }
    if (const char* q = std::strstr(t, "c=")) {
        // The number is a decimal COLORREF, red in the low byte: 255 is red, and a value above
        // 16777215 is held to white.
        m_style.color = static_cast<COLORREF>(RichClampedAtoi(q + 2, 0, 0xFFFFFF));
        recognised = 1;
    }
    if (const char* q = std::strstr(t, "color=")) {
        q += 6;
        int digits[6] = {};
        // Stops at the tag's end, and digits not reached stay 0, so "color=FF" is pure red.
        for (int i = 0; i < 6 && q[i]; ++i) digits[i] = HexDigit(q[i]);
        const int r = digits[0] * 16 + digits[1];
        const int g = digits[2] * 16 + digits[3];
        const int b = digits[4] * 16 + digits[5];
        // The digits are written red first but stored red lowest: "color=FF8000" gives 255 + 128 *
        // 256 + 0 = 33023.
        m_style.color = static_cast<COLORREF>(r + g * 256 + b * 65536);
        recognised = 1;
    }
    if (const char* q = std::strchr(t, '#')) {
        COLORREF color;
        if (ColourLetter(q[1], &color)) {
            m_style.color = color;
            recognised = 1;
        }
    }
    if (const char* q = std::strstr(t, "size=")) {
        int n = RichClampedAtoi(q + 5, INT_MIN, INT_MAX);
        if (n > m_nMaxFontSize) n = m_nMaxFontSize;
        SetFontSize(n);  // 0 or below keeps the size
        recognised = 1;
    }
    if (const char* q = std::strstr(t, "face=")) {
        const CString face = ValueAfter(q, 5);
        std::strncpy(m_style.szFace, face, kRichFaceNameMax);
        // strncpy writes no terminator when the name fills the limit, so it is set here; szFace
        // needs kRichFaceNameMax + 1 characters.
        m_style.szFace[kRichFaceNameMax] = 0;
        recognised = 1;
    }
    if (const char* q = std::strstr(t, "url=")) {
        const CString address = ValueAfter(q, 4);
        AppendLink(address, address, "");
        recognised = 1;
    }
    if (const char* q = std::strstr(t, "url_text=")) {
        const std::vector<VarValue> list = ListAfter(q, 9);
        // The items are address, shown text and an optional image. With fewer than two the
        // attribute does not count as recognised.
        if (list.size() >= 2) {
            AppendLink(list[0].GetText(), list[1].GetText(),
                       list.size() >= 3 ? list[2].GetText() : CString());
            recognised = 1;
        }
    }
    if (const char* q = std::strstr(t, "url_load=")) {
        if (m_dwStyle & RTS_LOAD_LINKS) {
            const std::vector<VarValue> list = ListAfter(q, 9);
            if (list.size() >= 2) {
                const int flag = list.size() >= 3 ? std::clamp(list[2].AsBool(), INT_MIN, INT_MAX) : 0;
                // Kept in a local so that the pointer passed below stays valid during the call. A
                // missing fourth item is passed as null, which differs from an empty one.
                const CString item4 = list.size() >= 4 ? list[3].GetText() : CString();
                recognised = HandleLoadLink(list[1].GetText(), list[0].GetText(), flag,
                                            list.size() >= 4 ? item4.GetString() : nullptr);
            }
        }
    }
    return recognised;
}

int RichTextDocument::HandleLoadLink(const char*, const char*, int, const char*) {
    return 0;
}

// Returns 0 when the tag is no usable object and should be shown as text, and 1 when it is used
// up, even if no object came of it. A tag makes one object at most: "z=" is tried before "m=", and
// that before "url_btn=".
int RichTextDocument::ParseObjectTag(const CString& tag) {
    const char* t = tag;
    enum { kNone, kImage, kAnimation, kButton } kind = kNone;
    const char* q = nullptr;
    size_t nameLength = 0;
    if ((q = std::strstr(t, "z=")) != nullptr) {
        kind = kImage;
        nameLength = 2;
    } else if ((q = std::strstr(t, "m=")) != nullptr) {
        kind = kAnimation;
        nameLength = 2;
    } else if ((q = std::strstr(t, "url_btn=")) != nullptr) {
        kind = kButton;
        nameLength = 8;
    }
    if (kind == kNone) return 0;
    const std::vector<VarValue> list = ListAfter(q, nameLength);
    if (list.empty()) return 0;
    int w = 0;
    int h = 0;
    ObjectSize(list, &w, &h);
    if (kind == kButton) {
        if (!(m_dwStyle & RTS_LINKS) || list.size() < 2) return 0;
        const RichObjectMade made = MakeButtonObject(list[0].GetText(), list[1].GetText(), w, h);
        // The tag is used up but leaves no element, so nothing is shown in its place.
        if (!made.bExists) return 1;
        RichTextElement* e = NewElement();
        e->flags = RTE_OBJECT | RTE_ADDRESS_START;
        // The element takes the size the made object reports, not the one asked for in the tag.
        e->width = Clamp16(made.nWidth);
        e->height = Clamp16(made.nHeight);
        e->content.objectId = made.id;
        e->gap = 0;
        e->color = m_style.color;
        AddToRun(e);
        return 1;
    }
    const RichObjectMade made =
        kind == kImage ? MakeImageObject(list[0].GetText(), ItemInt(list, 1, INT_MIN, INT_MAX), w, h)
                       : MakeAnimationObject(list[0].GetText(), w, h);
    if (!made.bExists) return 1;
    // Called for images and animations but not for buttons, and before the element joins the run.
    OnObjectElementMade(made.id);
    RichTextElement* e = NewElement();
    e->flags = RTE_OBJECT;
    e->width = Clamp16(made.nWidth);
    e->height = Clamp16(made.nHeight);
    e->content.objectId = made.id;
    e->gap = 2 * m_nCharGap;
    e->color = m_style.color;
    AddToRun(e);
    return 1;
}
