#include "tools/assetgen/AssetSpec.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

#include "engine/core/EngineTypes.h"
#include "engine/core/ResourcePack.h"
#include "platform/base/Gbk.h"

namespace {

// What a kind allows: its frame counts and whether it animates.
struct KindRule {
    const char* pszKind;
    const char* pszExt;
    int nMinFrames;
    int nMaxFrames;
    bool bSized;  // a WxH size is required (else the size column is "-")
    enum { kNoDelays, kDelaysWhenAnimated, kDelaysRequired } delays;
    bool bFramesFromText;  // one frame per character of text=
};

constexpr KindRule kKinds[] = {
    {"button", ".pps", 4, 4, true, KindRule::kNoDelays, false},
    {"check", ".pps", 2, 2, true, KindRule::kNoDelays, false},
    {"board", ".pps", 2, 2, true, KindRule::kNoDelays, false},
    {"thumb", ".pps", 3, 3, true, KindRule::kNoDelays, false},
    {"track", ".pps", 1, 1, true, KindRule::kNoDelays, false},
    {"digits", ".pps", 10, 10, true, KindRule::kNoDelays, false},
    {"glyphs", ".pps", 1, kAssetMaxFrames, true, KindRule::kNoDelays, true},
    {"tiles", ".pps", 48, 48, true, KindRule::kNoDelays, false},
    {"clock", ".pps", 8, 8, true, KindRule::kNoDelays, false},
    {"dice", ".pps", 1, 6, true, KindRule::kNoDelays, false},
    {"anim", ".pps", 2, kAssetMaxFrames, true, KindRule::kDelaysRequired, false},
    {"emoticon", ".pps", 1, 4, true, KindRule::kDelaysWhenAnimated, false},
    {"panel", ".pps", 1, kAssetMaxFrames, true, KindRule::kNoDelays, false},
    {"bar", ".pps", 1, kAssetMaxFrames, true, KindRule::kNoDelays, false},
    {"label", ".pps", 1, kAssetMaxFrames, true, KindRule::kNoDelays, false},
    {"icon", ".pps", 1, kAssetMaxFrames, true, KindRule::kNoDelays, false},
    {"pattern", ".pps", 1, 1, true, KindRule::kNoDelays, false},
    {"tileback", ".pps", 1, 1, true, KindRule::kNoDelays, false},
    {"index", ".txt", 1, 1, false, KindRule::kNoDelays, false},
};

constexpr const char* kOptionKeys[] = {"text",  "color", "color2", "ink",  "icon",   "style", "view",
                                       "value", "eyes",  "mouth",  "sign", "border", "from"};
// Options whose values are texts (converted to GBK); the others are ASCII words.
constexpr const char* kTextKeys[] = {"text"};

const KindRule* FindKind(std::string_view kind) {
    for (const KindRule& k : kKinds) {
        if (kind == std::string_view(k.pszKind)) return &k;
    }
    return nullptr;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t j = i;
        while (j < line.size() && !IsBlank(line[j])) ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool ParseInt(std::string_view s, int* pOut) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, *pOut);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseSize(std::string_view s, int* pW, int* pH) {
    const size_t x = s.find('x');
    return x != std::string_view::npos && ParseInt(s.substr(0, x), pW) && ParseInt(s.substr(x + 1), pH);
}

// UTF-8 text to GBK; false when a character has no GBK form (or the bytes are
// not UTF-8), which would otherwise become '?' silently.
bool ToGbk(std::string_view utf8, std::string* pOut) {
    *pOut = Utf8ToGbk(utf8);
    return GbkToUtf8(*pOut) == utf8;
}

int CountGbkChars(const std::string& gbk) {
    int n = 0;
    for (size_t i = 0; i < gbk.size(); ++n) i += IsGbkLead(static_cast<unsigned char>(gbk[i])) ? 2 : 1;
    return n;
}

// "#rrggbb", or a comma list of them (one per frame).
bool IsColor(std::string_view v) {
    while (true) {
        const size_t comma = v.find(',');
        const std::string_view one = v.substr(0, comma);
        if (one.size() != 7 || one[0] != '#' || !std::all_of(one.begin() + 1, one.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            }))
            return false;
        if (comma == std::string_view::npos) return true;
        v.remove_prefix(comma + 1);
    }
}

bool ValidName(const std::string& gbk) {
    if (gbk.empty() || gbk.size() > 200) return false;
    for (size_t i = 0; i < gbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (IsGbkLead(c)) {
            ++i;  // a trail byte may be any value, '\' included
            continue;
        }
        if (c < 0x20 || std::strchr("\\/:*?\"<>|.", c)) return false;
    }
    return true;
}

class CParser {
public:
    CParser(const char* pszSource, AssetList* pOut)
        : m_strSource(pszSource ? pszSource : "data"), m_out(*pOut) {}

    bool Line(int nLine, std::string_view text) {
        m_nLine = nLine;
        const std::vector<std::string_view> f = SplitFields(text);
        if (f.empty() || f[0][0] == '#') return true;
        if (f[0] == std::string_view("pack")) return Pack(f);
        return Item(f, text);
    }

    std::string strError;

private:
    bool Fail(const std::string& why) {
        strError = m_strSource + ":" + std::to_string(m_nLine) + ": " + why;
        return false;
    }

    bool Pack(const std::vector<std::string_view>& f) {
        if (f.size() != 3) return Fail("a pack line is: pack <alias> <path>");
        AssetPack p;
        p.strAlias = f[1];
        p.nLine = m_nLine;
        if (!ToGbk(f[2], &p.strPath)) return Fail("the path has a character GBK cannot hold");
        if (m_out.FindPack(p.strAlias)) return Fail("pack " + p.strAlias + " is declared twice");
        for (const AssetPack& q : m_out.packs) {
            if (q.strPath == p.strPath) return Fail("two packs write " + std::string(f[2]));
        }
        m_out.packs.push_back(p);
        return true;
    }

    bool Item(const std::vector<std::string_view>& f, std::string_view text) {
        if (f.size() < 4) return Fail("a line is: <pack> <name> <kind> <WxH> [key=value ...]");
        AssetItem it;
        it.nLine = m_nLine;
        const size_t b = text.find_first_not_of(" \t\r"), e = text.find_last_not_of(" \t\r");
        it.strLine = std::string(text.substr(b, e - b + 1));
        it.strPack = f[0];
        if (!m_out.FindPack(it.strPack)) return Fail("pack " + it.strPack + " is not declared");
        if (!ToGbk(f[1], &it.strName)) return Fail("the name has a character GBK cannot hold");
        if (!ValidName(it.strName)) return Fail("the name is not a plain file name: " + std::string(f[1]));
        const KindRule* kind = FindKind(f[2]);
        if (!kind) return Fail("unknown kind " + std::string(f[2]));
        it.strKind = kind->pszKind;
        it.strExt = kind->pszExt;
        if (kind->bSized) {
            if (!ParseSize(f[3], &it.nWidth, &it.nHeight))
                return Fail("the size is not WxH: " + std::string(f[3]));
            if (it.nWidth <= 0 || it.nHeight <= 0) return Fail("a zero size");
            if (it.nWidth > kAssetMaxSide || it.nHeight > kAssetMaxSide) return Fail("a side above 2048");
        } else if (f[3] != std::string_view("-")) {
            return Fail("the kind " + it.strKind + " has no size; write -");
        }
        bool bFrames = false;
        std::string_view delays;
        for (size_t i = 4; i < f.size(); ++i) {
            const size_t eq = f[i].find('=');
            if (eq == std::string_view::npos || eq == 0) return Fail("not key=value: " + std::string(f[i]));
            const std::string key(f[i].substr(0, eq));
            const std::string_view value = f[i].substr(eq + 1);
            if (key == "frames") {
                if (!ParseInt(value, &it.nFrames)) return Fail("frames is not a number");
                bFrames = true;
            } else if (key == "delays") {
                delays = value;
            } else if (key == "slice") {
                const size_t comma = value.find(',');
                if (comma == std::string_view::npos || !ParseInt(value.substr(0, comma), &it.nSliceX) ||
                    !ParseInt(value.substr(comma + 1), &it.nSliceY) || it.nSliceX < -32768 ||
                    it.nSliceX > 32767 || it.nSliceY < -32768 || it.nSliceY > 32767)
                    return Fail("slice is not x,y");
                it.bSlice = true;
            } else if (std::find_if(std::begin(kOptionKeys), std::end(kOptionKeys),
                                    [&](const char* k) { return key == k; }) != std::end(kOptionKeys)) {
                if (it.options.count(key)) return Fail("the key " + key + " is given twice");
                std::string v(value);
                const bool bText =
                    std::find_if(std::begin(kTextKeys), std::end(kTextKeys),
                                 [&](const char* k) { return key == k; }) != std::end(kTextKeys);
                if (bText && !ToGbk(value, &v))
                    return Fail("the " + key + " has a character GBK cannot hold");
                if (!bText && std::any_of(value.begin(), value.end(), [](char c) { return c & 0x80; }))
                    return Fail("the value of " + key + " is not plain ASCII");
                if ((key == "color" || key == "color2" || key == "ink") && !IsColor(value))
                    return Fail(key + " is not #rrggbb");
                if (v.empty()) return Fail("the key " + key + " has no value");
                it.options[key] = v;
            } else {
                return Fail("unknown key " + key);
            }
        }
        if (kind->bFramesFromText) {
            if (!it.Has("text")) return Fail("the kind " + it.strKind + " needs text=");
            const int n = CountGbkChars(it.options["text"]);
            if (bFrames && it.nFrames != n) return Fail("frames differ from the characters of the text");
            it.nFrames = n;
        } else if (!bFrames) {
            it.nFrames = kind->nMinFrames;
        }
        if (it.nFrames < kind->nMinFrames || it.nFrames > kind->nMaxFrames) {
            return Fail("the kind " + it.strKind + " cannot have " + std::to_string(it.nFrames) + " frames");
        }
        if (kind->bSized && static_cast<size_t>(it.nWidth) * static_cast<size_t>(it.nHeight) * 4 *
                                    static_cast<size_t>(it.nFrames) >
                                kAssetMaxPixelBytes)
            return Fail("the picture is larger than 64 MiB");
        if (!Delays(*kind, delays, &it)) return false;
        if (it.strKind == "index" && !it.Has("from")) return Fail("an index needs from=<pack>");
        if (it.Has("from") && !m_out.FindPack(it.Get("from", ""))) return Fail("from names no declared pack");
        return Key(it);
    }

    bool Delays(const KindRule& kind, std::string_view text, AssetItem* pIt) {
        const bool bAnimated = pIt->nFrames > 1;
        if (text.empty()) {
            if (kind.delays == KindRule::kDelaysRequired ||
                (kind.delays == KindRule::kDelaysWhenAnimated && bAnimated))
                return Fail("an animation needs delays=");
            return true;
        }
        if (kind.delays == KindRule::kNoDelays || !bAnimated)
            return Fail("the kind " + pIt->strKind + " takes no delays");
        std::vector<DWORD> d;
        size_t at = 0;
        while (true) {
            const size_t comma = text.find(',', at);
            int ms = 0;
            if (!ParseInt(
                    text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at),
                    &ms) ||
                ms < 10 || ms > 10000)
                return Fail("a delay is not 10..10000 ms");
            d.push_back(static_cast<DWORD>(ms));
            if (comma == std::string_view::npos) break;
            at = comma + 1;
        }
        if (d.size() == 1) d.assign(static_cast<size_t>(pIt->nFrames), d[0]);
        if (d.size() != static_cast<size_t>(pIt->nFrames))
            return Fail("delays give a count other than frames");
        pIt->delays = std::move(d);
        return true;
    }

    // Keys are global over every pack: the engine keeps the first one loaded.
    bool Key(AssetItem& it) {
        ResourceKey rk;
        if (!MakeResourceKey(it.FileName().c_str(), nullptr, &rk)) return Fail("the name is too long");
        const auto [pos, bNew] = m_keys.emplace(rk.key, m_nLine);
        if (!bNew) {
            return Fail("the key " + GbkToUtf8(rk.strKeyText) + " is already made by line " +
                        std::to_string(pos->second));
        }
        m_out.items.push_back(std::move(it));
        return true;
    }

    std::string m_strSource;
    AssetList& m_out;
    int m_nLine = 0;
    std::map<NameKey, int> m_keys;
};

}  // namespace

const std::string& AssetItem::Get(const char* pszKey, const std::string& fallback) const {
    const auto it = options.find(pszKey);
    return it == options.end() ? fallback : it->second;
}

const AssetPack* AssetList::FindPack(const std::string& alias) const {
    for (const AssetPack& p : packs) {
        if (p.strAlias == alias) return &p;
    }
    return nullptr;
}

bool ParseAssetList(const char* pData, size_t nLength, const char* pszSource, AssetList* pOut,
                    std::string* pError) {
    AssetList list;
    CParser parser(pszSource, &list);
    const std::string_view all(pData ? pData : "", pData ? nLength : 0);
    if (all.find('\0') != std::string_view::npos) {
        *pError = std::string(pszSource ? pszSource : "data") + ": a NUL byte in the file";
        return false;
    }
    int nLine = 0;
    for (size_t at = 0; at < all.size();) {
        const size_t nl = all.find('\n', at);
        const std::string_view line =
            all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (!parser.Line(++nLine, line)) {
            *pError = parser.strError;
            return false;
        }
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    *pOut = std::move(list);
    return true;
}

DWORD AssetLineHash(const std::string& strLine) {
    return static_cast<DWORD>(
        crc32(0, reinterpret_cast<const Bytef*>(strLine.data()), static_cast<uInt>(strLine.size())));
}
