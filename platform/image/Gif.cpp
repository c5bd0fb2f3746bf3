// GIF87a/89a decoding. A first pass reads the block structure into frame
// records; pixels are then decoded straight onto the canvas, clipped to it,
// so nothing is allocated from a size the file claims before the canvas
// size has passed the cap.
//
// Broken input is taken as far as it is sound: the file ends at a truncated
// or unknown block, and a frame whose code stream ends early or holds an
// invalid code keeps what it painted so far. A file without one usable
// frame is refused.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/image/ImageDecoder.h"

namespace {

struct Frame {
    int left = 0, top = 0, w = 0, h = 0;
    bool bInterlaced = false;
    const uint8_t* table = nullptr;  // red, green, blue per entry
    int nColors = 0;
    int disposal = 0;
    int trans = -1;
    uint32_t delay = 0;
    int minCodeSize = 0;
    size_t dataPos = 0;  // first sub-block length byte
};

struct Layout {
    int nScreenW = 0, nScreenH = 0;
    int nBackground = 0;
    std::vector<Frame> frames;
};

size_t TableEntries(uint8_t flags) {
    return (flags & 0x80) ? 2u << (flags & 7) : 0;
}

// Steps over data sub-blocks; false when the data ends first.
bool SkipSubBlocks(const uint8_t* p, size_t n, size_t* pPos) {
    size_t pos = *pPos;
    for (;;) {
        if (pos >= n) return false;
        const size_t len = p[pos++];
        if (len == 0) break;
        if (len > n - pos) return false;
        pos += len;
    }
    *pPos = pos;
    return true;
}

bool ReadLayout(const uint8_t* p, size_t n, Layout* pOut) {
    if (n < 13 || (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0)) return false;
    Layout out;
    out.nScreenW = p[6] | p[7] << 8;
    out.nScreenH = p[8] | p[9] << 8;
    out.nBackground = p[11];
    size_t pos = 13;
    const size_t globalColors = TableEntries(p[10]);
    if (globalColors * 3 > n - pos) return false;
    const uint8_t* global = globalColors ? p + pos : nullptr;
    pos += globalColors * 3;
    Frame next;  // carries the graphic control values to the next image
    while (pos < n) {
        const uint8_t kind = p[pos++];
        if (kind == 0x21) {
            if (pos >= n) break;
            const uint8_t label = p[pos++];
            // Graphic control: size byte 4, packed byte, delay (2 bytes), index.
            if (label == 0xF9 && n - pos >= 5 && p[pos] >= 4) {
                next.disposal = p[pos + 1] >> 2 & 7;
                next.delay = static_cast<uint32_t>(p[pos + 2] | p[pos + 3] << 8);
                next.trans = (p[pos + 1] & 1) ? p[pos + 4] : -1;
            }
            if (!SkipSubBlocks(p, n, &pos)) break;
            continue;
        }
        if (kind != 0x2C || n - pos < 10) break;
        Frame f = next;
        next = Frame{};
        f.left = p[pos] | p[pos + 1] << 8;
        f.top = p[pos + 2] | p[pos + 3] << 8;
        f.w = p[pos + 4] | p[pos + 5] << 8;
        f.h = p[pos + 6] | p[pos + 7] << 8;
        const uint8_t flags = p[pos + 8];
        f.bInterlaced = (flags & 0x40) != 0;
        pos += 9;
        const size_t localColors = TableEntries(flags);
        if (localColors * 3 >= n - pos) break;  // the code size byte must follow
        if (localColors) {
            f.table = p + pos;
            f.nColors = static_cast<int>(localColors);
        } else {
            f.table = global;
            f.nColors = static_cast<int>(globalColors);
        }
        pos += localColors * 3;
        f.minCodeSize = p[pos++];
        // A frame without colours or with a code size outside the format ends
        // the file: what follows cannot be trusted to be pictures either.
        if (!f.table || f.minCodeSize < 2 || f.minCodeSize > 8) break;
        f.dataPos = pos;
        out.frames.push_back(f);
        if (!SkipSubBlocks(p, n, &pos)) break;  // a cut frame still shows its start
    }
    if (out.frames.empty()) return false;
    *pOut = std::move(out);
    return true;
}

// The LSB-first code stream across the frame's sub-blocks.
class CCodeReader {
public:
    CCodeReader(const uint8_t* p, size_t n, size_t pos) : m_p(p), m_n(n), m_pos(pos) {}

    // False at the end of the data.
    bool Read(int bits, int* pCode) {
        while (m_nBits < bits) {
            if (m_left == 0) {
                if (m_pos >= m_n) return false;
                m_left = m_p[m_pos++];
                if (m_left == 0) {
                    m_pos = m_n;  // the terminator: no more data
                    return false;
                }
            }
            if (m_pos >= m_n) return false;
            m_acc |= static_cast<uint32_t>(m_p[m_pos++]) << m_nBits;
            m_nBits += 8;
            --m_left;
        }
        *pCode = static_cast<int>(m_acc & ((1u << bits) - 1));
        m_acc >>= bits;
        m_nBits -= bits;
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_pos;
    size_t m_left = 0;
    uint32_t m_acc = 0;
    int m_nBits = 0;
};

// Walks the frame's pixels in file order (rows by interlace pass) and hands
// each run that lands on the canvas to the painter.
template <class Paint>
class CPixelSink {
public:
    CPixelSink(const Frame& f, int canvasW, int canvasH, Paint paint) : m_f(f), m_paint(std::move(paint)) {
        m_x0 = std::min(f.w, std::max(0, canvasW - f.left));  // visible columns [0, m_x0)
        m_rowLimit = std::min(f.h, std::max(0, canvasH - f.top));
        m_nPasses = f.bInterlaced ? 4 : 1;
        // The last pass that still has a visible row: decoding ends after it.
        m_lastPass = 0;
        for (int i = 0; i < m_nPasses; ++i)
            if (Start(i) < m_rowLimit) m_lastPass = i;
        m_bDone = m_rowLimit == 0 || m_x0 == 0;
        m_y = 0;
    }

    bool Done() const { return m_bDone; }

    void Put(const uint8_t* s, int k) {
        while (k > 0 && !m_bDone) {
            const int run = std::min(k, m_f.w - m_x);
            if (m_y < m_rowLimit && m_x < m_x0) {
                const int visible = std::min(run, m_x0 - m_x);
                m_paint(m_f.left + m_x, m_f.top + m_y, s, visible);
            }
            m_x += run;
            s += run;
            k -= run;
            if (m_x == m_f.w) NextRow();
        }
    }

private:
    int Start(int pass) const {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        return m_nPasses == 1 ? 0 : kStart[pass];
    }
    int Step(int pass) const {
        static constexpr int kStep[4] = {8, 8, 4, 2};
        return m_nPasses == 1 ? 1 : kStep[pass];
    }

    void NextRow() {
        m_x = 0;
        m_y += Step(m_pass);
        while (m_y >= m_rowLimit) {
            if (m_pass >= m_lastPass) {
                m_bDone = true;
                return;
            }
            ++m_pass;
            m_y = Start(m_pass);
        }
    }

    const Frame& m_f;
    Paint m_paint;
    int m_x0 = 0;
    int m_rowLimit = 0;
    int m_nPasses = 1;
    int m_lastPass = 0;
    int m_pass = 0;
    int m_x = 0;
    int m_y = 0;
    bool m_bDone = false;
};

// Decodes the frame's code stream into the sink until the end code, the end
// of the data, an invalid code or the last visible pixel.
template <class Sink>
void DecodeLzw(const uint8_t* p, size_t n, const Frame& f, Sink* pSink) {
    constexpr int kMaxCodes = 4096;
    std::array<uint16_t, kMaxCodes> prefix;
    std::array<uint8_t, kMaxCodes> suffix;
    std::array<uint8_t, kMaxCodes> first;
    std::array<uint16_t, kMaxCodes> length;
    std::array<uint8_t, kMaxCodes> text;
    const int clear = 1 << f.minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        suffix[static_cast<size_t>(i)] = first[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        length[static_cast<size_t>(i)] = 1;
    }
    CCodeReader reader(p, n, f.dataPos);
    int codeSize = f.minCodeSize + 1;
    int next = clear + 2;
    int prev = -1;
    int code = 0;
    while (!pSink->Done() && reader.Read(codeSize, &code)) {
        if (code == clear) {
            codeSize = f.minCodeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) return;
        if (prev < 0) {
            if (code > clear) return;  // only a literal may follow a clear
            text[0] = static_cast<uint8_t>(code);
            pSink->Put(text.data(), 1);
            prev = code;
            continue;
        }
        if (code > next || (code == next && next >= kMaxCodes)) return;
        // The new entry: the previous string and the first byte of this one
        // (of the previous one when the code is the entry being made).
        const uint8_t head = first[static_cast<size_t>(code < next ? code : prev)];
        if (next < kMaxCodes) {
            const auto e = static_cast<size_t>(next);
            prefix[e] = static_cast<uint16_t>(prev);
            suffix[e] = head;
            first[e] = first[static_cast<size_t>(prev)];
            length[e] = static_cast<uint16_t>(length[static_cast<size_t>(prev)] + 1);
            ++next;
            if (next == 1 << codeSize && codeSize < 12) ++codeSize;
        }
        // Spell the string backwards from its last byte.
        const int k = length[static_cast<size_t>(code)];
        int c = code;
        for (int i = k - 1; i > 0; --i) {
            text[static_cast<size_t>(i)] = suffix[static_cast<size_t>(c)];
            c = prefix[static_cast<size_t>(c)];
        }
        text[0] = suffix[static_cast<size_t>(c)];
        pSink->Put(text.data(), k);
        prev = code;
    }
}

template <class Paint>
void DecodeFrame(const uint8_t* p, size_t n, const Frame& f, int canvasW, int canvasH, Paint paint) {
    CPixelSink<Paint> sink(f, canvasW, canvasH, std::move(paint));
    if (!sink.Done()) DecodeLzw(p, n, f, &sink);
}

bool DecodeSingle(const uint8_t* p, size_t n, const Layout& layout, int w, int h, PlatImage* pImg) {
    const Frame& f = layout.frames[0];
    // Every index the codes can give has a colour; entries past the table are black.
    const int nColors = std::max(f.nColors, 1 << f.minCodeSize);
    pImg->palette.assign(static_cast<size_t>(nColors) * 3, 0);
    std::memcpy(pImg->palette.data(), f.table, static_cast<size_t>(f.nColors) * 3);
    pImg->bIndexed = true;
    if (f.trans >= 0) {
        pImg->bTransparent = true;
        pImg->nTransIndex = f.trans;
    }
    // What the frame does not paint shows the transparent colour, else the background.
    const int fill = f.trans >= 0 ? f.trans : (layout.nBackground < nColors ? layout.nBackground : 0);
    pImg->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), static_cast<uint8_t>(fill));
    uint8_t* canvas = pImg->pixels.data();
    DecodeFrame(p, n, f, w, h, [canvas, w](int x, int y, const uint8_t* s, int k) {
        uint8_t* out = canvas + static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        if (k == 1)
            *out = *s;  // most codes of a busy picture are one pixel: no call
        else
            std::memcpy(out, s, static_cast<size_t>(k));
    });
    return true;
}

// Every frame is the whole canvas as a viewer shows it then: blue, green,
// red, alpha; the canvas starts transparent.
bool DecodeAnimation(const uint8_t* p, size_t n, const Layout& layout, int w, int h, PlatImage* pImg) {
    const size_t frameBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::vector<uint8_t> canvas(frameBytes, 0);
    std::vector<uint8_t> saved;
    pImg->bAlpha = true;
    pImg->pixels.resize(frameBytes * layout.frames.size());
    for (size_t i = 0; i < layout.frames.size(); ++i) {
        const Frame& f = layout.frames[i];
        if (f.disposal == 3) saved = canvas;
        std::array<uint32_t, 256> colors{};  // little-endian blue, green, red, alpha; past the table black
        for (int c = 0; c < 256; ++c) {
            uint32_t v = 0xFF000000u;
            if (c < f.nColors) {
                const uint8_t* e = f.table + c * 3;
                v |= static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
            }
            colors[static_cast<size_t>(c)] = v;
        }
        const int trans = f.trans;
        uint8_t* pix = canvas.data();
        DecodeFrame(p, n, f, w, h, [&colors, pix, w, trans](int x, int y, const uint8_t* s, int k) {
            uint8_t* out =
                pix + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            for (int j = 0; j < k; ++j, out += 4) {
                if (s[j] == trans) continue;
                const uint32_t v = colors[s[j]];
                out[0] = static_cast<uint8_t>(v);
                out[1] = static_cast<uint8_t>(v >> 8);
                out[2] = static_cast<uint8_t>(v >> 16);
                out[3] = static_cast<uint8_t>(v >> 24);
            }
        });
        std::memcpy(pImg->pixels.data() + frameBytes * i, canvas.data(), frameBytes);
        pImg->delays.push_back(f.delay);
        if (f.disposal == 2) {
            const int x1 = std::min(w, f.left + f.w);
            const int y1 = std::min(h, f.top + f.h);
            for (int y = f.top; y < y1 && f.left < x1; ++y)
                std::memset(
                    pix + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(f.left)) * 4,
                    0, static_cast<size_t>(x1 - f.left) * 4);
        } else if (f.disposal == 3) {
            canvas.swap(saved);
        }
    }
    return true;
}

}  // namespace

bool DecodeGif(const uint8_t* p, size_t n, PlatImage* pOut) {
    *pOut = PlatImage{};
    Layout layout;
    if (!p || !ReadLayout(p, n, &layout)) return false;
    // The canvas is the logical screen, grown to hold the first frame when the
    // screen is given too small (as viewers do); later frames are clipped.
    const Frame& f0 = layout.frames[0];
    const int w = std::max(layout.nScreenW, f0.left + f0.w);
    const int h = std::max(layout.nScreenH, f0.top + f0.h);
    if (!PlatImageFitsCap(w, h, layout.frames.size())) return false;
    PlatImage img;
    img.nWidth = w;
    img.nHeight = h;
    img.nFrames = static_cast<int>(layout.frames.size());
    const bool ok = layout.frames.size() == 1 ? DecodeSingle(p, n, layout, w, h, &img)
                                              : DecodeAnimation(p, n, layout, w, h, &img);
    if (ok) *pOut = std::move(img);
    return ok;
}
