/*
 * Turns the text of a table script into a CTableScript: the wall or a seed, banker, dice, clocks,
 * hand endings and a list of timed steps. SrvLoadTableScript reads a file into memory and hands it
 * to SrvParseTableScript, which goes line by line, handles the setup keywords itself and passes
 * any other line to SrvParseScriptStep. A deal given by tile names is gathered during the loop and
 * built into a wall after it, so its lines may stand in any order with banker and dice. Results
 * are built in locals and copied out on success, so a refused script leaves the caller's object as
 * it was.
 */
#include "tools/server/TableScript.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/base/Gbk.h"
#include "tools/server/Scenario.h"

namespace {

// Both the size of a full wall and one past the highest tile id, so ids are read in the range 0 to
// kScriptWall - 1.
constexpr int kScriptWall = 136;

// Splits at spaces, tabs and commas. A run of separators yields no empty word, which is why
// callers may look at the first character of a word without a length test.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// A decimal number within [nMin, nMax].
bool Number(const std::string& s, long nMin, long nMax, long* pOut) {
    // Twelve characters are enough for the ranges used here. errno is cleared first because strtol
    // sets it on overflow but does not reset it, and *end must be the NUL so that "12x" is
    // refused.
    if (s.empty() || s.size() > 12) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || v < nMin || v > nMax) return false;
    *pOut = v;
    return true;
}

// Pairs the words of a script with an action code. The table is read both ways: words to code when
// a step is parsed, code to words in SrvScriptActionName.
struct CActionName {
    const char* pszWords;
    int nAction;
};
const CActionName kActions[] = {
    {"peng", SA_PENG},
    {"gang", SA_GANG},
    {"chi", SA_CHI},
    {"hu", SA_HU},
    {"pass", SA_PASS},
    {"zimo", SA_ZIMO},
    {"gang4", SA_GANG4},
    {"concealed", SA_CONCEALED},
    {"added", SA_ADDED},
    {"flower", SA_FLOWER},
    {"wild lay", SA_WILD_LAY},
    {"wild discard", SA_WILD_DISCARD},
    {"discard", SA_DISCARD},
    {"plain", SA_PLAIN},
    {"push huoffer", SA_PUSH_HU_OFFER},
    {"push state", SA_PUSH_STATE},
    {"drop", SA_DROP},
    {"says", SA_SAY},
};

// What a bot may say: at most what a client's chat line carries.
constexpr size_t kMaxSaid = 250;

}  // namespace

// An index outside the table gives phrase 0. The strings are static, so the returned reference
// stays valid after the call.
const std::string& SrvQuickPhrase(int i) {
    // Literals are GBK at run time.
    static const std::string kPhrases[SRV_PHRASES] = {
        "这牌还有个蝻子打头",
        "癞子多，被硬摸，手气背，起对对",
        "这多癞子你都不杠撒，你怕什么啊",
        "铁树开花头一胡啊",
        "你到底是打牌还是打瞌睡啊，搞快些不能",
        "这不吃那不碰的，抹么斯牌",
        "起手四个赖子三个痞子，哪个胡的了？",
        "赖子四张，打牌不慌，我这位置好霉啊！",
        "吃也不吃，碰也不碰，你修仙啊",
    };
    return kPhrases[static_cast<size_t>(i >= 0 && i < SRV_PHRASES ? i : 0)];
}

const char* SrvScriptActionName(int nAction) {
    for (const CActionName& a : kActions)
        if (a.nAction == nAction) return a.pszWords;
    return "?";
}

// Reads one step: an optional "at <n>", then "seat <s> <action>", "push huoffer|state <s>" or
// "drop <s>". The index i is a cursor over the words, and each part moves it past what it used. On
// failure pError gets the reason without a line number, which the script parser puts in front.
BOOL SrvParseScriptStep(const std::string& line, int nLine, CScriptStep* pOut, std::string* pError) {
    std::vector<std::string> w = Words(line);
    CScriptStep step;
    step.nLine = nLine;
    size_t i = 0;
    long v = 0;
    if (i < w.size() && w[i] == "at") {
        if (i + 1 >= w.size() || !Number(w[i + 1], 0, 100000000, &v)) {
            *pError = "at: a step number";
            return FALSE;
        }
        step.nAtStep = static_cast<int>(v);
        i += 2;
    }
    if (i >= w.size()) {
        *pError = "a step names seat, push or drop";
        return FALSE;
    }
    const std::string verb = w[i++];
    if (verb == "drop") {
        step.nAction = SA_DROP;
    } else if (verb == "push") {
        const std::string what = i < w.size() ? w[i++] : "";
        if (what == "huoffer")
            step.nAction = SA_PUSH_HU_OFFER;
        else if (what == "state")
            step.nAction = SA_PUSH_STATE;
        else {
            *pError = "push: huoffer or state";
            return FALSE;
        }
    } else if (verb != "seat") {
        *pError = "no step " + verb;
        return FALSE;
    }
    // All three verbs are followed by a seat, so it is read here once; for push it comes after the
    // thing pushed, as in "push state 2".
    if (i >= w.size() || !Number(w[i], 0, 3, &v)) {
        *pError = "a seat 0-3";
        return FALSE;
    }
    step.nSeat = static_cast<int>(v);
    ++i;
    if (verb == "seat") {
        if (i >= w.size()) {
            *pError = "seat " + std::to_string(step.nSeat) + ": an action";
            return FALSE;
        }
        std::string action = w[i++];
        if (action == "says") {
            // The text is the rest of the line as it stands after "says ".
            size_t at = line.find(" says");
            if (at == std::string::npos) at = line.find("\tsays");
            std::string rest = at == std::string::npos || at + 6 > line.size() ? "" : line.substr(at + 6);
            step.nAction = SA_SAY;
            // Taken as a canned phrase when exactly two words follow and the first is "phrase";
            // "phrase" with more words after it is spoken as plain text.
            if (w.size() == i + 2 && w[i] == "phrase") {
                if (!Number(w[i + 1], 0, SRV_PHRASES - 1, &v)) {
                    *pError = "says phrase: 0-8";
                    return FALSE;
                }
                step.strText = SrvQuickPhrase(static_cast<int>(v));
            } else if (rest.empty() || !Utf8ToGbkExact(rest, step.strText)) {
                *pError = "says: a phrase 0-8 or a text GBK holds";
                return FALSE;
            } else if (step.strText.size() > kMaxSaid) {
                *pError = "says: a text over 250 bytes";
                return FALSE;
            }
            *pOut = step;
            return TRUE;
        }
        // The table holds "wild lay" and "wild discard" as one string, so the second word is
        // joined on before the lookup.
        if (action == "wild" && i < w.size()) action += " " + w[i++];
        bool bFound = false;
        // The bound SA_PLAIN limits which codes can be named after a seat; push, drop and says are
        // handled by their own branches above.
        for (const CActionName& a : kActions)
            if (action == a.pszWords && a.nAction <= SA_PLAIN) {
                step.nAction = a.nAction;
                bFound = true;
            }
        if (!bFound) {
            *pError = "no action " + action;
            return FALSE;
        }
        if (step.nAction == SA_DISCARD) {
            // A tile id, or a tile name (one of that kind).
            if (i < w.size() && SrvTileKind(w[i].c_str()) >= 0) {
                step.nKind = SrvTileKind(w[i].c_str());
            } else if (i >= w.size() || !Number(w[i], 0, kScriptWall - 1, &v)) {
                *pError = "discard: a tile 0-135 or a tile name";
                return FALSE;
            } else {
                step.nTile = static_cast<int>(v);
            }
            ++i;
        }
    }
    // Leftover words are an error, not ignored: "seat 1 peng 5" stops with the cursor at 3 of 4
    // words and reports "5".
    if (i != w.size()) {
        *pError = "more than the step reads: " + w[i];
        return FALSE;
    }
    *pOut = step;
    return TRUE;
}

// Parses a whole script held in memory; the text needs no closing NUL. Limits on size, line length
// and step count bound the work. An empty text is accepted and yields the defaults of
// CTableScript.
BOOL SrvParseTableScript(const char* pText, size_t nLength, CTableScript* pOut, std::string* pError) {
    if (pText == nullptr && nLength > 0) return FALSE;
    if (nLength > SRV_SCRIPT_MAX_SIZE) {
        *pError = "the script is larger than 4 MiB";
        return FALSE;
    }
    CTableScript sc;
    // Marks tile ids already placed. It lives outside the loop because a wall may be spread over
    // several "wall" lines, which append to each other.
    std::vector<bool> seen(kScriptWall, false);
    // A deal by tile names, built into a wall at the end.
    std::vector<int> hands[4], front, far;
    int nIndicator = -1, nDealLine = 0;
    // Appends the kinds of the words from index from on, and stops at the first unknown name,
    // which it gives back in pBad.
    auto names = [](const std::vector<std::string>& w, size_t from, std::vector<int>* pKinds,
                    std::string* pBad) {
        for (size_t i = from; i < w.size(); ++i) {
            const int k = SrvTileKind(w[i].c_str());
            if (k < 0) {
                *pBad = w[i];
                return false;
            }
            pKinds->push_back(k);
        }
        return true;
    };
    size_t start = 0;
    int nLine = 0;
    // Captures nLine by reference, so a message carries the line being read at the time of the
    // call.
    auto fail = [&](const std::string& why) {
        *pError = "line " + std::to_string(nLine) + ": " + why;
        return FALSE;
    };
    while (start < nLength) {
        size_t end = start;
        while (end < nLength && pText[end] != '\n') ++end;
        ++nLine;
        if (end - start > SRV_SCRIPT_MAX_LINE) return fail("longer than 4 KiB");
        std::string line(pText + start, end - start);
        // Steps over the newline; a last line without one is still read, since end then stops at
        // nLength.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A NUL must be refused before the words are used: they are read through c_str(), so "12",
        // a NUL and "x" would otherwise pass as 12.
        for (char c : line)
            if (c == '\0') return fail("a NUL byte");
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        long v = 0;
        const std::string& key = w[0];
        if (key == "wall") {
            for (size_t i = 1; i < w.size(); ++i) {
                if (!Number(w[i], 0, kScriptWall - 1, &v)) return fail("a tile outside 0-135: " + w[i]);
                if (seen[static_cast<size_t>(v)]) return fail("tile " + w[i] + " twice in the wall");
                if (sc.wall.size() >= static_cast<size_t>(kScriptWall))
                    return fail("more than 136 tiles in the wall");
                seen[static_cast<size_t>(v)] = true;
                sc.wall.push_back(static_cast<int>(v));
            }
        } else if (key == "hand" || key == "indicator" || key == "draws" || key == "replacements") {
            // Names go to the near list unless the keyword picks another target: a seat's hand,
            // the indicator's own list or the far list for replacements. Repeated lines add to the
            // same list, except that a later indicator replaces the earlier one.
            std::vector<int>* pKinds = &front;
            std::vector<int> one;
            size_t from = 1;
            if (key == "hand") {
                if (w.size() < 2 || !Number(w[1], 0, 3, &v)) return fail("hand: a seat 0-3 and its tiles");
                pKinds = &hands[v];
                from = 2;
            } else if (key == "indicator") {
                pKinds = &one;
            } else if (key == "replacements") {
                pKinds = &far;
            }
            std::string bad;
            if (!names(w, from, pKinds, &bad)) return fail("no tile named " + bad.substr(0, 16));
            if (pKinds->size() > static_cast<size_t>(kScriptWall)) return fail("more than 136 tiles");
            if (key == "indicator") {
                if (one.size() != 1) return fail("indicator: one tile");
                nIndicator = one[0];
            }
            // Remembers the last line of the named deal; a value above 0 also tells the code after
            // the loop that there is such a deal.
            nDealLine = nLine;
        } else if (key == "seed") {
            // Zero is refused because nSeed == 0 stands for no seed in the check at the end.
            if (w.size() != 2 || !Number(w[1], 1, 0xffffffffL, &v)) return fail("seed: a number above 0");
            sc.nSeed = static_cast<uint32_t>(v);
        } else if (key == "banker") {
            if (w.size() != 2 || !Number(w[1], 0, 3, &v)) return fail("banker: a seat 0-3");
            sc.nBanker = static_cast<int>(v);
        } else if (key == "dice") {
            long b = 0;
            if (w.size() != 3 || !Number(w[1], 1, 6, &v) || !Number(w[2], 1, 6, &b))
                return fail("dice: two numbers 1-6");
            sc.nDice[0] = static_cast<int>(v);
            sc.nDice[1] = static_cast<int>(b);
        } else if (key == "clock") {
            // The keyword plus pairs of name and seconds makes an odd count: "clock turn 15 claim
            // 8" is five words.
            if (w.size() < 3 || w.size() % 2 == 0) return fail("clock: turn, claim or wild and seconds");
            for (size_t i = 1; i + 1 < w.size(); i += 2) {
                if (!Number(w[i + 1], 1, 600, &v)) return fail("clock: seconds 1-600");
                if (w[i] == "turn")
                    sc.nTurnSeconds = static_cast<int>(v);
                else if (w[i] == "claim")
                    sc.nClaimSeconds = static_cast<int>(v);
                else if (w[i] == "wild")
                    sc.nWildSeconds = static_cast<int>(v);
                else
                    return fail("clock: no clock " + w[i]);
            }
        } else if (key == "rob") {
            if (w.size() != 2 || w[1] != "added") return fail("rob: added");
            sc.bRobAdded = TRUE;
        } else if (key == "away") {
            if (w.size() != 2 || w[1] != "waits") return fail("away: waits");
            sc.bAwayWaits = TRUE;
        } else if (key == "hands") {
            if (w.size() != 2 || !Number(w[1], 1, 100000, &v)) return fail("hands: 1-100000");
            sc.nHands = static_cast<int>(v);
        } else if (key == "end") {
            // Two forms: "end 3 drawn" stores seat -1, and "end 3 seat 2 wins" stores seat 2.
            CHandEnd e;
            e.nLine = nLine;
            long s = 0;
            if (w.size() < 3 || !Number(w[1], 1, 100000, &v)) return fail("end: a hand number");
            e.nHand = static_cast<int>(v);
            if (w.size() == 3 && w[2] == "drawn")
                e.nSeat = -1;
            else if (w.size() == 5 && w[2] == "seat" && Number(w[3], 0, 3, &s) && w[4] == "wins")
                e.nSeat = static_cast<int>(s);
            else
                return fail("end: drawn, or seat <s> wins");
            sc.ends.push_back(e);
        } else {
            // Any other first word is treated as a step, so a misspelt keyword is reported by the
            // step parser as "no step ...". The raw line is passed, not its words, because "says"
            // needs the text as written.
            if (sc.steps.size() >= SRV_SCRIPT_MAX_STEPS) return fail("too many steps");
            CScriptStep step;
            std::string why;
            if (!SrvParseScriptStep(line, nLine, &step, &why)) return fail(why);
            sc.steps.push_back(step);
        }
    }
    // Runs after the loop since banker and dice may follow the hands. Negative nIndicator or
    // nBanker and a first die of 0 mean not given; one die is enough to test because both are set
    // together.
    if (nDealLine > 0) {
        // The named deal becomes the wall (the rules' own deal order).
        nLine = nDealLine;
        if (!sc.wall.empty() || nIndicator < 0 || sc.nBanker < 0 || sc.nDice[0] == 0)
            return fail("a named deal needs banker, dice and indicator, and no wall");
        std::string why;
        if (!SrvBuildWall(sc.nBanker, sc.nDice, hands, nIndicator, front, far, &sc.wall, &why))
            return fail(why);
    }
    // No wall at all is allowed; a partial one is not. The check also covers a wall just built
    // from names.
    if (!sc.wall.empty() && sc.wall.size() != static_cast<size_t>(kScriptWall)) {
        *pError = "the wall holds " + std::to_string(sc.wall.size()) + " tiles, not 136";
        return FALSE;
    }
    // Comes after the named deal is built, so a seed next to named hands is refused as well.
    if (!sc.wall.empty() && sc.nSeed != 0) {
        *pError = "a wall and a seed: one or the other";
        return FALSE;
    }
    *pOut = std::move(sc);
    return TRUE;
}

// Reads the file in binary, so the parser sees the bytes as stored and strips a '\r' itself. The
// unique_ptr closes the file on each way out.
BOOL SrvLoadTableScript(const char* pszPath, CTableScript* pOut, std::string* pError) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(pszPath, "rb"), &std::fclose);
    if (!f) {
        *pError = std::string("cannot read ") + pszPath;
        return FALSE;
    }
    std::string text;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof(buf), f.get())) > 0) {
        text.append(buf, n);
        // Checked after each block, so an oversized file is given up at most one 64 KiB buffer
        // past the limit instead of being read whole.
        if (text.size() > SRV_SCRIPT_MAX_SIZE) {
            *pError = "the script is larger than 4 MiB";
            return FALSE;
        }
    }
    return SrvParseTableScript(text.data(), text.size(), pOut, pError);
}
