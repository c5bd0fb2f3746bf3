/*
 * Reads the text of the data files into an AssetList and refuses anything the generator could not
 * use. AppendAssetList cuts the text into lines and hands each to one CParser, which splits it
 * into fields and treats it as a pack, folder, speaker or item line. Items are checked against the
 * tables of kinds, options and number ranges, then against the declarations and names read so far,
 * so declarations must come before the lines that use them. The first error stops the reading, and
 * since the parser works on a copy, the caller's list then stays as it was.
 */
#include "tools/assetgen/AssetSpec.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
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
    // Also the frame count an item gets when its line has no frames= and the kind does not count
    // characters.
    int nMinFrames;
    int nMaxFrames;
    bool bSized;  // a WxH size is required (else the size column is "-")
    // kDelaysWhenAnimated asks for delays only from two frames up; with kNoDelays a delays= with a
    // value is an error.
    enum { kNoDelays, kDelaysWhenAnimated, kDelaysRequired } delays;
    bool bFramesFromText;  // one frame per character of text=
};

// Equal frame limits fix the count: a button has 4 frames whether or not its line says so, and
// frames=3 is refused. With a range the lower limit is the default, so a panel without frames= has
// 1 and dice may have 1 to 6. The extension becomes part of the file name and so of the key that
// must be unique.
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
    {"sound", ".wav", 1, 1, false, KindRule::kNoDelays, false},
    {"voice", ".ogg", 1, 1, false, KindRule::kNoDelays, false},
    {"music", ".mid", 1, 1, false, KindRule::kNoDelays, false},
    {"cursor", ".cur", 1, 1, true, KindRule::kNoDelays, false},
    {"winicon", ".ico", 1, 1, true, KindRule::kNoDelays, false},
    {"figure", ".png", 1, 1, true, KindRule::kNoDelays, false},
    {"bitmap", ".bmp", 1, 1, true, KindRule::kNoDelays, false},
    {"settings", ".ini", 1, 1, false, KindRule::kNoDelays, false},
    {"hostlist", ".dat", 1, 1, false, KindRule::kNoDelays, false},
};

// The keys a kind cannot do without.
struct KindNeeds {
    const char* pszKind;
    // Slots left over are null, and the check in Item passes over them.
    const char* keys[3];
};
constexpr KindNeeds kNeeds[] = {
    {"index", {"from"}},  {"sound", {"style"}},   {"voice", {"speaker", "text"}},         {"music", {"file"}},
    {"cursor", {"file"}}, {"settings", {"file"}}, {"hostlist", {"hosts", "file", "key"}},
};

// Every key that goes into an item's options; frames, delays and slice are handled apart in Item
// and are stored in fields of their own. A new option must be added here or its lines are refused
// as having an unknown key. The table does not tie a key to a kind; what a kind must have stands
// in kNeeds.
constexpr const char* kOptionKeys[] = {"text",  "color", "color2", "ink",   "icon", "style",
                                       "view",  "value", "eyes",   "mouth", "sign", "border",
                                       "from",  "ms",    "freq",   "step",  "gain", "speaker",
                                       "speed", "file",  "sizes",  "hosts", "key"};
// Options whose values are texts (converted to GBK); the others are ASCII words.
constexpr const char* kTextKeys[] = {"text"};

// Numeric options: their range, whether a comma list and whether fractions are allowed.
struct NumberRule {
    const char* pszKey;
    double lo;
    double hi;
    bool bList;
    bool bFraction;
};
// Both limits belong to the range. So freq=440,660.5 passes, while gain=-6.5 fails for its
// fraction and speed=100,200 for being a list.
constexpr NumberRule kNumbers[] = {
    {"ms", 10, 10000, false, false}, {"freq", 1, 20000, true, true},   {"step", 1, 10000, false, false},
    {"gain", -40, 0, false, false},  {"speed", 80, 450, false, false}, {"sizes", 16, 256, true, false},
};

const KindRule* FindKind(std::string_view kind) {
    for (const KindRule& k : kKinds) {
        if (kind == std::string_view(k.pszKind)) return &k;
    }
    return nullptr;
}

// The carriage return counts as blank, so files with Windows line ends read the same as others.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The fields are views into the line and are valid only as long as its text. Runs of blanks
// separate once and leave no empty field, so callers may look at the first character of any field.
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

// The whole text must be one number: from_chars takes no leading blank or plus sign and reports
// overflow, and the end test refuses rests such as the "a" in "12a". A minus sign is accepted, so
// callers check the range themselves.
bool ParseInt(std::string_view s, int* pOut) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, *pOut);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseSize(std::string_view s, int* pW, int* pH) {
    const size_t x = s.find('x');
    // "40x30" gives 40 and 30, while "40x30x2" fails because "30x2" is not a whole number. Signs
    // and zero pass here and are refused in Item.
    return x != std::string_view::npos && ParseInt(s.substr(0, x), pW) && ParseInt(s.substr(x + 1), pH);
}

// UTF-8 text to GBK; false when a character has no GBK form (or the bytes are
// not UTF-8), which would otherwise become '?' silently.
bool ToGbk(std::string_view utf8, std::string* pOut) {
    *pOut = Utf8ToGbk(utf8);
    // Converting back and comparing finds the loss: a character replaced on the way to GBK does
    // not return as itself.
    return GbkToUtf8(*pOut) == utf8;
}

int CountGbkChars(const std::string& gbk) {
    int n = 0;
    // A lead byte takes its trail byte along, so one ASCII letter and one Chinese character are 3
    // bytes but count as 2.
    for (size_t i = 0; i < gbk.size(); ++n) i += IsGbkLead(static_cast<unsigned char>(gbk[i])) ? 2 : 1;
    return n;
}

// "#rrggbb", or a comma list of them (one per frame).
bool IsColor(std::string_view v) {
    while (true) {
        const size_t comma = v.find(',');
        const std::string_view one = v.substr(0, comma);
        // The length is tested first, so one[0] is never read from an empty part. A trailing
        // comma, as in "#ff0000,", leaves an empty last part and is refused.
        if (one.size() != 7 || one[0] != '#' || !std::all_of(one.begin() + 1, one.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            }))
            return false;
        if (comma == std::string_view::npos) return true;
        v.remove_prefix(comma + 1);
    }
}

// Checks one file or folder name in GBK bytes, at most 200 of them. The dot is among the forbidden
// characters since the extension comes from the kind; this also rules out "." and "..".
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

bool IsWord(std::string_view v, const char* pszMore) {
    return !v.empty() && std::all_of(v.begin(), v.end(), [&](char c) {
        // strchr also finds the terminator of pszMore, so without the test for '\0' a NUL would
        // pass as an allowed character.
        return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr(pszMore, c));
    });
}

// "a,b,c" of numbers in the rule's range.
bool IsNumberList(const NumberRule& rule, std::string_view v) {
    size_t n = 0;
    while (true) {
        const size_t comma = v.find(',');
        const std::string_view one = v.substr(0, comma);
        double d = 0.0;
        const char* end = one.data() + one.size();
        const auto r = std::from_chars(one.data(), end, d);
        // The range test is written as a negation so that "nan", which from_chars accepts, fails
        // too: each comparison with it is false.
        if (one.empty() || r.ec != std::errc() || r.ptr != end || !(d >= rule.lo && d <= rule.hi))
            return false;
        // The range is already known to be small here, so the cast to long cannot overflow.
        if (!rule.bFraction && d != static_cast<double>(static_cast<long>(d))) return false;
        ++n;
        if (comma == std::string_view::npos) break;
        // Reached only when another number follows, so a list may hold up to 16 values.
        if (!rule.bList || n >= 16) return false;
        v.remove_prefix(comma + 1);
    }
    return true;
}

// Host names of the allowed-host list: each fits a 64-byte record with its NUL.
bool IsHostList(std::string_view v) {
    while (true) {
        const size_t comma = v.find(',');
        const std::string_view one = v.substr(0, comma);
        if (one.size() > 63 || !IsWord(one, ".-")) return false;
        if (comma == std::string_view::npos) return true;
        v.remove_prefix(comma + 1);
    }
}

// A file beside the data file: a relative path that stays below its folder.
bool IsRelativeFile(std::string_view v) {
    // IsWord refuses an empty text, so front() is valid; it also keeps out backslashes and drive
    // colons.
    if (!IsWord(v, "._-/") || v.front() == '/') return false;
    size_t at = 0;
    // The bound includes v.size() so that a trailing slash yields one more, empty part and is
    // refused, just as "a//b" is.
    while (at <= v.size()) {
        const size_t slash = std::min(v.find('/', at), v.size());
        const std::string_view part = v.substr(at, slash - at);
        if (part.empty() || part == std::string_view(".") || part == std::string_view("..")) return false;
        at = slash + 1;
    }
    return true;
}

// A folder under a root: Windows shape, plain names (no dots), so no way out.
bool ValidFolderPath(const std::string& gbk) {
    if (gbk == ".") return true;
    if (gbk.size() > 200) return false;
    std::string part;
    for (size_t i = 0; i <= gbk.size(); ++i) {
        // The end of the text closes the last part like a separator does, so an empty path and one
        // ending in a backslash both fail on an empty name.
        if (i == gbk.size() || gbk[i] == '\\') {
            if (!ValidName(part)) return false;
            part.clear();
            continue;
        }
        // The lead byte is followed by its trail byte unread, or a character whose second byte
        // equals the backslash would be split into two folders.
        const bool bLead = IsGbkLead(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size();
        part += gbk[i];
        if (bLead) part += gbk[++i];  // a trail byte may be '\\'
    }
    return true;
}

// Holds the state of reading one data file: the list being filled, the current line number for
// messages, and the names taken so far. Line is called once per line in file order and must not be
// called again after it has returned false.
class CParser {
public:
    CParser(const char* pszSource, AssetList* pOut)
        : m_strSource(pszSource ? pszSource : "data"), m_out(*pOut) {
        // What earlier files made counts for this one.
        for (const AssetItem& it : m_out.items) {
            ResourceKey rk;
            // These names are already known to be unique, and emplace keeps the first entry
            // anyway, so later messages point to the line that made the name.
            if (!it.bLoose && MakeResourceKey(it.FileName().c_str(), nullptr, &rk))
                m_keys.emplace(rk.key, Where(it.strSource, it.nLine));
            if (it.bLoose) m_files.emplace(it.strPack + "\\" + it.FileName(), Where(it.strSource, it.nLine));
        }
    }

    bool Line(int nLine, std::string_view text) {
        m_nLine = nLine;
        const std::vector<std::string_view> f = SplitFields(text);
        // Blank lines pass, and '#' starts a comment only as the first character of the first
        // field; further on it is ordinary text, as in color=#ff0000.
        if (f.empty() || f[0][0] == '#') return true;
        // The three words are reserved: a line that starts with one is read as a declaration,
        // whatever aliases exist.
        if (f[0] == std::string_view("pack")) return Pack(f);
        if (f[0] == std::string_view("folder")) return Folder(f);
        if (f[0] == std::string_view("speaker")) return Speaker(f);
        return Item(f, text);
    }

    std::string strError;

private:
    std::string Where(const std::string& source, int nLine) const {
        return (source == m_strSource ? "" : source + " ") + "line " + std::to_string(nLine);
    }

    // Returns false so that a check can store the message and leave in one statement.
    bool Fail(const std::string& why) {
        strError = m_strSource + ":" + std::to_string(m_nLine) + ": " + why;
        return false;
    }

    // Packs and folders share one set of aliases because an item's first field may name either; a
    // double would leave open where its file goes.
    bool AliasTaken(const std::string& alias) const {
        return m_out.FindPack(alias) != nullptr || m_out.FindFolder(alias) != nullptr;
    }

    bool Pack(const std::vector<std::string_view>& f) {
        if (f.size() != 3) return Fail("a pack line is: pack <alias> <path>");
        AssetPack p;
        p.strAlias = f[1];
        p.nLine = m_nLine;
        if (!ToGbk(f[2], &p.strPath)) return Fail("the path has a character GBK cannot hold");
        if (AliasTaken(p.strAlias)) return Fail("pack " + p.strAlias + " is declared twice");
        for (const AssetPack& q : m_out.packs) {
            // Two packs with the same path would replace each other's file on disk.
            if (q.strPath == p.strPath) return Fail("two packs write " + std::string(f[2]));
        }
        m_out.packs.push_back(p);
        return true;
    }

    bool Folder(const std::vector<std::string_view>& f) {
        if (f.size() != 4) return Fail("a folder line is: folder <alias> <root> <path>");
        AssetFolder d;
        d.strAlias = f[1];
        d.strRoot = f[2];
        d.nLine = m_nLine;
        if (AliasTaken(d.strAlias)) return Fail("folder " + d.strAlias + " is declared twice");
        if (d.strRoot != "program" && d.strRoot != "hall") return Fail("a folder's root is program or hall");
        if (!ToGbk(f[3], &d.strPath)) return Fail("the path has a character GBK cannot hold");
        // Tested after the conversion because the check walks over GBK bytes.
        if (!ValidFolderPath(d.strPath))
            return Fail("the path is not a folder below its root: " + std::string(f[3]));
        for (const AssetFolder& q : m_out.folders) {
            if (q.strRoot == d.strRoot && q.strPath == d.strPath)
                return Fail("two folders name " + std::string(f[3]));
        }
        m_out.folders.push_back(d);
        return true;
    }

    bool Speaker(const std::vector<std::string_view>& f) {
        if (f.size() < 3)
            return Fail("a speaker line is: speaker <name> <voice> [speed=N] [pitch=N] [amplitude=N]");
        AssetSpeaker s;
        s.strName = f[1];
        s.strVoice = f[2];
        s.nLine = m_nLine;
        if (!IsWord(s.strName, "_-")) return Fail("a speaker's name is a plain word");
        if (m_out.FindSpeaker(s.strName)) return Fail("speaker " + s.strName + " is declared twice");
        if (!IsWord(s.strVoice, "+-_")) return Fail("a voice name is a plain word");
        for (size_t i = 3; i < f.size(); ++i) {
            const size_t eq = f[i].find('=');
            int v = 0;
            // Without '=' the key is left empty, and the next test returns before it is used.
            const std::string key(f[i].substr(0, eq == std::string_view::npos ? 0 : eq));
            if (eq == std::string_view::npos || !ParseInt(f[i].substr(eq + 1), &v))
                return Fail("not key=number: " + std::string(f[i]));
            // A value out of range falls through to the last branch, so an unknown key and a bad
            // value share one message.
            if (key == "speed" && v >= 80 && v <= 450)
                s.nSpeed = v;
            else if (key == "pitch" && v >= 0 && v <= 99)
                s.nPitch = v;
            else if (key == "amplitude" && v >= 1 && v <= 200)
                s.nAmplitude = v;
            else
                return Fail("speed is 80..450, pitch 0..99, amplitude 1..200: " + std::string(f[i]));
        }
        m_out.speakers.push_back(s);
        return true;
    }

    // Reads one resource line and adds it to the list only if every check passes, since Key does
    // the adding and is called last. The order matters: the kind must be known before size and
    // frames, and all options must be read before counts, delays and required keys can be judged,
    // as they may come in any order on the line.
    bool Item(const std::vector<std::string_view>& f, std::string_view text) {
        if (f.size() < 4) return Fail("a line is: <pack> <name> <kind> <WxH> [key=value ...]");
        AssetItem it;
        it.strSource = m_strSource;
        it.nLine = m_nLine;
        // A line that got here has at least four fields, so both searches find something. Trimming
        // keeps indentation and line ends out of the line hash, while blanks between fields still
        // count.
        const size_t b = text.find_first_not_of(" \t\r"), e = text.find_last_not_of(" \t\r");
        it.strLine = std::string(text.substr(b, e - b + 1));
        it.strPack = f[0];
        it.bLoose = m_out.FindFolder(it.strPack) != nullptr;
        if (!it.bLoose && !m_out.FindPack(it.strPack)) return Fail("pack " + it.strPack + " is not declared");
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
            // Capping the sides here also keeps the pixel product further down small enough to
            // compute.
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
            // Only the first '=' separates, so a text value may contain more of them. Blanks end a
            // field, so no value can hold one.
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
                // Checked before Option stores the value, which would otherwise silently replace
                // the first one.
                if (it.options.count(key)) return Fail("the key " + key + " is given twice");
                if (!Option(key, value, &it)) return false;
            } else {
                return Fail("unknown key " + key);
            }
        }
        if (kind->bFramesFromText) {
            if (!it.Has("text")) return Fail("the kind " + it.strKind + " needs text=");
            // The text is already GBK at this point. Three Chinese characters are 6 bytes and make
            // 3 frames; a frames= on the line may only repeat that number.
            const int n = CountGbkChars(it.options["text"]);
            if (bFrames && it.nFrames != n) return Fail("frames differ from the characters of the text");
            it.nFrames = n;
        } else if (!bFrames) {
            it.nFrames = kind->nMinFrames;
        }
        // Also catches zero and negative counts, as each kind's lower limit is at least 1. That
        // makes the casts to size_t below valid.
        if (it.nFrames < kind->nMinFrames || it.nFrames > kind->nMaxFrames) {
            return Fail("the kind " + it.strKind + " cannot have " + std::to_string(it.nFrames) + " frames");
        }
        // Four bytes a pixel over all frames: a 2048x2048 frame takes 16 MiB, so four of them just
        // fit and a fifth is refused.
        if (kind->bSized && static_cast<size_t>(it.nWidth) * static_cast<size_t>(it.nHeight) * 4 *
                                    static_cast<size_t>(it.nFrames) >
                                kAssetMaxPixelBytes)
            return Fail("the picture is larger than 64 MiB");
        if (!Delays(*kind, delays, &it)) return false;
        for (const KindNeeds& need : kNeeds) {
            if (it.strKind != need.pszKind) continue;
            for (const char* k : need.keys) {
                if (k && !it.Has(k)) return Fail("the kind " + it.strKind + " needs " + k + "=");
            }
        }
        // Only the pack must be declared above this line. Its emoticon lines may still follow,
        // because the index is made after the whole list has been read.
        if (it.Has("from") && !m_out.FindPack(it.Get("from", ""))) return Fail("from names no declared pack");
        if (it.Has("speaker") && !m_out.FindSpeaker(it.Get("speaker", "")))
            return Fail("speaker " + it.Get("speaker", "") + " is not declared");
        return Key(it);
    }

    // Checks one option value and stores it. Texts are stored in GBK, all others as the ASCII text
    // they were written as; numbers, colors and lists are only checked here and not converted.
    bool Option(const std::string& key, std::string_view value, AssetItem* pIt) {
        std::string v(value);
        const bool bText = std::find_if(std::begin(kTextKeys), std::end(kTextKeys),
                                        [&](const char* k) { return key == k; }) != std::end(kTextKeys);
        if (bText && !ToGbk(value, &v)) return Fail("the " + key + " has a character GBK cannot hold");
        // A byte with its top bit set belongs to a character outside ASCII.
        if (!bText && std::any_of(value.begin(), value.end(), [](char c) { return c & 0x80; }))
            return Fail("the value of " + key + " is not plain ASCII");
        if (v.empty()) return Fail("the key " + key + " has no value");
        if ((key == "color" || key == "color2" || key == "ink") && !IsColor(value))
            return Fail(key + " is not #rrggbb");
        for (const NumberRule& rule : kNumbers) {
            if (key == rule.pszKey && !IsNumberList(rule, value)) {
                char range[64];
                std::snprintf(range, sizeof(range), "%g..%g", rule.lo, rule.hi);
                return Fail(key + " is not " + (rule.bList ? "a list of " : "") + "numbers " + range);
            }
        }
        if (key == "file" && !IsRelativeFile(value))
            return Fail("file is not a path below the data file's folder");
        if (key == "hosts" && !IsHostList(value)) return Fail("hosts is not a list of host names");
        if (key == "key" && (value.find(':') == std::string_view::npos || !IsWord(value, "_:")))
            return Fail("key is not SECTION:Key");
        pIt->options[key] = v;
        return true;
    }

    // Decides whether delays are needed, allowed or wrong for this kind and frame count. It relies
    // on nFrames being final, so Item calls it after the frame checks.
    bool Delays(const KindRule& kind, std::string_view text, AssetItem* pIt) {
        const bool bAnimated = pIt->nFrames > 1;
        // No text means no delays= on the line, or one with nothing after the equals sign.
        if (text.empty()) {
            if (kind.delays == KindRule::kDelaysRequired ||
                (kind.delays == KindRule::kDelaysWhenAnimated && bAnimated))
                return Fail("an animation needs delays=");
            return true;
        }
        // A single frame takes no delays even where the kind could have them, as with an emoticon
        // of one frame.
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
        // One value stands for all frames: frames=4 with delays=100 becomes 100,100,100,100. Two
        // values for four frames are an error.
        if (d.size() == 1) d.assign(static_cast<size_t>(pIt->nFrames), d[0]);
        if (d.size() != static_cast<size_t>(pIt->nFrames))
            return Fail("delays give a count other than frames");
        pIt->delays = std::move(d);
        return true;
    }

    // Keys are global over every pack: the engine keeps the first one loaded.
    // A loose file is its folder and name.
    bool Key(AssetItem& it) {
        if (it.bLoose) {
            const auto [pos, bNew] =
                m_files.emplace(it.strPack + "\\" + it.FileName(), Where(m_strSource, m_nLine));
            if (!bNew)
                return Fail("the file " + GbkToUtf8(it.FileName()) + " is already made by " + pos->second);
            m_out.items.push_back(std::move(it));
            return true;
        }
        ResourceKey rk;
        if (!MakeResourceKey(it.FileName().c_str(), nullptr, &rk)) return Fail("the name is too long");
        // emplace leaves an existing entry alone, so pos->second tells where the first file of
        // that key was declared.
        const auto [pos, bNew] = m_keys.emplace(rk.key, Where(m_strSource, m_nLine));
        if (!bNew) {
            return Fail("the key " + GbkToUtf8(rk.strKeyText) + " is already made by " + pos->second);
        }
        m_out.items.push_back(std::move(it));
        return true;
    }

    std::string m_strSource;
    // The working copy owned by AppendAssetList. Lines take effect in it at once, which is how a
    // later line finds an earlier declaration.
    AssetList& m_out;
    int m_nLine = 0;
    // From a resource's key to the place that made it, over all packs together; loose files are
    // kept apart in m_files and cannot clash with these.
    std::map<NameKey, std::string> m_keys;
    std::map<std::string, std::string> m_files;
};

}  // namespace

const std::string& AssetItem::Get(const char* pszKey, const std::string& fallback) const {
    const auto it = options.find(pszKey);
    return it == options.end() ? fallback : it->second;
}

// The pointer goes into the vector and may dangle once another pack is added. The parser therefore
// only tests it for null; keep one only when the list is complete.
const AssetPack* AssetList::FindPack(const std::string& alias) const {
    for (const AssetPack& p : packs) {
        if (p.strAlias == alias) return &p;
    }
    return nullptr;
}

const AssetFolder* AssetList::FindFolder(const std::string& alias) const {
    for (const AssetFolder& d : folders) {
        if (d.strAlias == alias) return &d;
    }
    return nullptr;
}

// Names compare exactly, upper and lower case being different.
const AssetSpeaker* AssetList::FindSpeaker(const std::string& name) const {
    for (const AssetSpeaker& s : speakers) {
        if (s.strName == name) return &s;
    }
    return nullptr;
}

bool AppendAssetList(const char* pData, size_t nLength, const char* pszSource, AssetList* pList,
                     std::string* pError) {
    // Copying the list makes the call all or nothing: *pList is replaced only after the last line
    // has passed. Pointers into its old items do not survive a successful call.
    AssetList list = *pList;
    CParser parser(pszSource, &list);
    const std::string_view all(pData ? pData : "", pData ? nLength : 0);
    // Names and values are later passed on as C strings, which a NUL would cut short.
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
        // The last line may lack its newline. If the text does end in one, the loop condition
        // stops before an extra empty line is read.
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    *pList = std::move(list);
    return true;
}

bool ParseAssetList(const char* pData, size_t nLength, const char* pszSource, AssetList* pOut,
                    std::string* pError) {
    // Starting from an empty list means that no declaration made elsewhere counts for this text.
    AssetList list;
    if (!AppendAssetList(pData, nLength, pszSource, &list, pError)) return false;
    *pOut = std::move(list);
    return true;
}

// CRC-32 of the trimmed line alone; AssetFileLineHash goes on from this value with the bytes of a
// file the line names.
DWORD AssetLineHash(const std::string& strLine) {
    return static_cast<DWORD>(
        crc32(0, reinterpret_cast<const Bytef*>(strLine.data()), static_cast<uInt>(strLine.size())));
}
