/*
 * Turns scenario text, from a file or from memory, into one checked CRoomScenario. Both entry
 * points parse an ini and hand it to Build, which reads it section by section through a CReader.
 * The reader keeps the first error and ignores later reads, so Build can list its reads in a row
 * and test Ok only where it matters. Order counts: the table number and seat kinds come before the
 * users, and the users before the timeline, whose result steps look them up. Build fills a local
 * scenario and moves it out at the end, so a failure leaves the caller's object as it was.
 */
#include "tools/scenario/RoomScenario.h"

#include <cstring>
#include <set>

#include "platform/base/Gbk.h"

namespace {

// Sections are tried as LOOKON1 to LOOKON64 and USER1 to USER64; higher numbers are not looked at.
constexpr int kMaxListed = 64;      // lookers-on and room users each
constexpr int kMaxTimeline = 500;   // timeline steps
constexpr int kMaxTexts = 60;       // texts of the hall's text block
// The message for texts that do not fit spells out 360, so change both together.
constexpr size_t kTextBlock = 360;  // its bytes, with the NUL
constexpr int kMaxLevels = 32;
// 86,400,000, which fits a DWORD, so a checked time can be cast down without loss.
constexpr DWORD kDayMs = 24u * 3600u * 1000u;

// Splits at blanks, tabs and commas. A run of them counts as one, so no empty word comes out:
// "player, bot,,bot" gives three words.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last word has no separator after it to push it out.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The reads of one file, stopping at the first error.
class CReader {
public:
    // Keeps a reference and a pointer, so the ini and the error string must outlive the reader.
    // The error string must not be null.
    CReader(const CScenarioIni& ini, std::string* pError) : m_ini(ini), m_pError(pError) {}

    bool Ok() const { return m_bOk; }
    // Keeps the first reason only, since later ones may just follow from it. The result is false
    // at each call, so a caller can fail and return in one statement.
    bool Fail(const std::string& why) {
        if (m_bOk) *m_pError = why;
        m_bOk = false;
        return false;
    }
    void Int(const char* sec, const char* key, int32_t nMin, int32_t nMax, int32_t* p) {
        // The state is tested first: after an error the ini is not asked again and cannot write
        // over the first message.
        if (m_bOk && !m_ini.GetInt32(sec, key, nMin, nMax, p, m_pError)) m_bOk = false;
    }
    void Int64(const char* sec, const char* key, int64_t nMin, int64_t nMax, int64_t* p) {
        if (m_bOk && !m_ini.GetInt(sec, key, nMin, nMax, p, m_pError)) m_bOk = false;
    }
    void Flags(const char* sec, const char* key, DWORD* p) {
        // Goes through 64 bits because the upper half of the DWORD range does not fit an int32_t.
        // Starting from the present value means a read that leaves v alone writes the same value
        // back.
        int64_t v = *p;
        Int64(sec, key, 0, 0xFFFFFFFFll, &v);
        *p = static_cast<DWORD>(v);
    }
    void Bool(const char* sec, const char* key, BOOL* p) {
        int32_t v = *p ? 1 : 0;
        Int(sec, key, 0, 1, &v);
        *p = v != 0 ? TRUE : FALSE;
    }
    // A text into GBK that fits a field of nMax bytes and its NUL.
    void Text(const char* sec, const char* key, size_t nMax, std::string* p) {
        const std::string* v = m_ini.Find(sec, key);
        // An absent key leaves the target alone, so the default of the struct stands; a key with
        // an empty value does overwrite it.
        if (!m_bOk || v == nullptr) return;
        Convert(*v, nMax, std::string("[") + sec + "] " + key, p);
    }
    // The limit is measured after conversion. A Chinese character takes two bytes in GBK, so a
    // limit of 31 holds fifteen of them, whatever their length in UTF-8. On failure the target
    // keeps its value.
    void Convert(const std::string& utf8, size_t nMax, const std::string& what, std::string* p) {
        std::string gbk;
        if (!Utf8ToGbkExact(utf8, gbk)) {
            Fail(what + " holds a character GBK cannot hold");
            return;
        }
        if (gbk.size() > nMax) {
            Fail(what + " is longer than " + std::to_string(nMax) + " bytes in GBK");
            return;
        }
        *p = gbk;
    }
    // A time: seconds since 1970, or with a sign ('+' or '-') seconds from the server's start.
    void Time(const char* sec, const char* key, int64_t* p, BOOL* pRelative) {
        const std::string* v = m_ini.Find(sec, key);
        if (!m_bOk || v == nullptr) return;
        int64_t n = 0;
        // Only the plus is cut off before parsing; a minus is part of the number. So "+60" gives
        // 60 and "-60" gives -60, both relative, while "60" is an absolute time.
        const bool bPlus = !v->empty() && v->front() == '+';
        // The bound of 2 to the 40th seconds either way leaves ample room in 64 bits for adding a
        // start time later.
        if (!ScnParseInt(bPlus ? v->substr(1) : *v, &n) || n < -(1ll << 40) || n > (1ll << 40)) {
            Fail(std::string("[") + sec + "] " + key + " is not a time in seconds");
            return;
        }
        *p = n;
        *pRelative = !v->empty() && (v->front() == '+' || v->front() == '-') ? TRUE : FALSE;
    }
    // Raw bytes written as hex digits, at most nMax of them.
    void Hex(const char* sec, const char* key, size_t nMax, std::string* p) {
        const std::string* v = m_ini.Find(sec, key);
        if (!m_bOk || v == nullptr) return;
        std::string out;
        // An odd number of digits fails before the loop, which is why reading digit i + 1 cannot
        // run past the end. "4a4B" gives the two bytes 0x4a and 0x4b.
        bool bHex = v->size() % 2 == 0;
        for (size_t i = 0; bHex && i < v->size(); i += 2) {
            const int hi = HexValue((*v)[i]), lo = HexValue((*v)[i + 1]);
            bHex = hi >= 0 && lo >= 0;
            if (bHex) out.push_back(static_cast<char>(hi * 16 + lo));
        }
        if (!bHex) {
            Fail(std::string("[") + sec + "] " + key + " is not whole bytes of hex");
            return;
        }
        // The limit counts bytes, not digits: 128 bytes are 256 digits.
        if (out.size() > nMax) {
            Fail(std::string("[") + sec + "] " + key + " is longer than " + std::to_string(nMax) + " bytes");
            return;
        }
        *p = out;
    }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        // Not a digit is -1, because 0 is the value of a real one.
        return -1;
    }
    // Keys of a section this reader owns must be known ones: a misspelt key fails.
    void OnlyKeys(const char* sec, std::initializer_list<const char*> known) {
        // The ini hands out its keys in lower case, so the known names are lowered before they are
        // compared and the message shows the lowered key.
        for (const std::string& k : m_ini.Keys(sec)) {
            bool bKnown = false;
            for (const char* psz : known) {
                std::string lower(psz);
                for (char& c : lower)
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                bKnown = bKnown || k == lower;
            }
            if (!bKnown) Fail(std::string("[") + sec + "] has no key " + k);
        }
    }

private:
    const CScenarioIni& m_ini;
    std::string* m_pError;
    bool m_bOk = true;
};

// Shared by seats, lookers-on and room users. Place, bot flag and, where the section fixes them,
// table and seat are left to the caller, who must also test Ok: a failed read leaves the user half
// filled.
void ReadUser(CReader& r, const CScenarioIni& ini, const char* sec, CScenarioUser* u) {
    // A new key must be added here as well as read below, or each file that uses it is refused.
    r.OnlyKeys(sec,
               {"Id",          "Name",       "SecondName",     "Flags",       "Status",       "Sex",
                "Character",   "Silver",     "Score",          "Level",       "LevelText",    "Wins",
                "Losses",      "Draws",      "Rounds",         "Disconnects", "NetSpeed",     "Experience",
                "ValueA4",     "Table",      "Seat",           "SafeBox",     "OpenValue",    "Password",
                "KeyWord",     "MovedToday", "MovedThisMonth", "GrantRounds", "GrantMinutes", "GrantKeep",
                "SignedUp",    "RankLevel",  "RankPoints",     "RankValue",   "MatchScore",   "MatchWins",
                "MatchLosses", "MatchDraws", "MatchRounds"});
    int64_t id = 0;
    r.Int64(sec, "Id", 1, 0xFFFFFFFFll, &id);
    // The range above shuts out 0; an absent key is caught here by its own message.
    if (r.Ok() && ini.Find(sec, "Id") == nullptr) r.Fail(std::string("[") + sec + "] needs an Id");
    u->dwId = static_cast<DWORD>(id);
    r.Text(sec, "Name", 31, &u->strName);
    r.Text(sec, "SecondName", 15, &u->strSecondName);
    r.Flags(sec, "Flags", &u->dwFlags);
    // Written as -kMax - 1 because kMax + 1 does not fit 32 bits.
    const int32_t kMax = 0x7FFFFFFF, kMin = -kMax - 1;
    r.Int(sec, "Status", kMin, kMax, &u->nStatus);
    r.Int(sec, "Sex", 0, 1, &u->nSex);
    r.Int(sec, "Character", 0, kMax, &u->nCharacter);
    r.Int(sec, "Silver", 0, kMax, &u->nSilver);
    r.Int(sec, "Score", kMin, kMax, &u->nScore);
    r.Int(sec, "Level", 0, kMax, &u->nLevel);
    r.Text(sec, "LevelText", 15, &u->strLevelText);
    // Counts that share the range from 0 to the largest int32_t; one with another range needs its
    // own read.
    const struct {
        const char* pszKey;
        int32_t* p;
    } counts[] = {{"Wins", &u->nWins},
                  {"Losses", &u->nLosses},
                  {"Draws", &u->nDraws},
                  {"Rounds", &u->nRounds},
                  {"Disconnects", &u->nDisconnects},
                  {"NetSpeed", &u->nNetSpeed},
                  {"Experience", &u->nExperience},
                  {"GrantRounds", &u->nGrantRounds},
                  {"GrantMinutes", &u->nGrantMinutes},
                  {"GrantKeep", &u->nGrantKeep},
                  {"MatchWins", &u->nMatchWins},
                  {"MatchLosses", &u->nMatchLosses},
                  {"MatchDraws", &u->nMatchDraws},
                  {"MatchRounds", &u->nMatchRounds},
                  {"RankLevel", &u->nRankLevel},
                  {"OpenValue", &u->nOpenValue}};
    for (const auto& c : counts) r.Int(sec, c.pszKey, 0, kMax, c.p);
    // Experience is kept by the hall in minutes (the record's raw word is sixty times it).
    if (r.Ok() && u->nExperience > kMax / 60) r.Fail(std::string("[") + sec + "] Experience is too large");
    r.Int(sec, "ValueA4", kMin, kMax, &u->nValueA4);
    // -1 stands for not given. Build relies on it to tell whether a section names a table or a
    // seat.
    r.Int(sec, "Table", -1, 255, &u->nTable);
    r.Int(sec, "Seat", -1, 3, &u->nSeat);
    // 2 to the 53rd, the range within which a double still holds each whole number exactly.
    const int64_t kBig = 1ll << 53;
    r.Int64(sec, "SafeBox", 0, kBig, &u->nSafeBox);
    r.Int64(sec, "MovedToday", 0, kBig, &u->nMovedToday);
    r.Int64(sec, "MovedThisMonth", 0, kBig, &u->nMovedThisMonth);
    r.Text(sec, "Password", 16, &u->strPassword);
    // No password is allowed. A given one has its upper length checked by the read above and its
    // lower length and digits here: "1234567" fails as one digit short.
    if (r.Ok() && !u->strPassword.empty()) {
        bool bDigits = u->strPassword.size() >= 8;
        for (char c : u->strPassword) bDigits = bDigits && c >= '0' && c <= '9';
        if (!bDigits) r.Fail(std::string("[") + sec + "] Password must be 8 to 16 digits");
    }
    r.Int(sec, "KeyWord", kMin, kMax, &u->nKeyWord);
    r.Bool(sec, "SignedUp", &u->bSignedUp);
    r.Int(sec, "RankPoints", kMin, kMax, &u->nRankPoints);
    r.Int(sec, "RankValue", kMin, kMax, &u->nRankValue);
    r.Int(sec, "MatchScore", kMin, kMax, &u->nMatchScore);
}

// Reads steps 1, 2, 3 and so on up to the first missing number: after 1, 2 and 4 the timeline
// holds two steps. The users must be in the scenario already.
bool ParseTimeline(CReader& r, const CScenarioIni& ini, CRoomScenario& sc) {
    DWORD dwLast = 0;
    for (int i = 1; i <= kMaxTimeline; ++i) {
        const std::string* pLine = ini.Find("TIMELINE", std::to_string(i).c_str());
        if (pLine == nullptr) break;
        const std::string where = "[TIMELINE] " + std::to_string(i);
        const std::vector<std::string> w = Words(*pLine);
        CTimelineEvent ev;
        // The word count is tested first in the condition below, since both the time and the step
        // name are then read by index.
        int64_t at = 0;
        if (w.size() < 2 || !ScnParseInt(w[0], &at) || at < 0 || at > kDayMs)
            return r.Fail(where + " must start with the milliseconds (0 to one day) and a step");
        // Equal times are allowed and keep the order of the file; only going back is refused.
        if (static_cast<DWORD>(at) < dwLast) return r.Fail(where + " comes earlier than the step before it");
        ev.dwAtMs = dwLast = static_cast<DWORD>(at);
        // An upper count of 99 leaves room for free text. "5000 rest 1 30 Please wait" has four
        // words after the name, within 2 to 99.
        static const struct {
            const char* pszName;
            int nKind;
            size_t nMin, nMax;  // words after the name
        } kSteps[] = {{"signups", SCN_EV_SIGNUPS, 1, 1}, {"begin", SCN_EV_BEGIN, 0, 0},
                      {"table", SCN_EV_TABLE, 0, 0},     {"ranking", SCN_EV_RANKING, 0, 0},
                      {"rest", SCN_EV_REST, 2, 99},      {"restimage", SCN_EV_REST_IMAGE, 3, 3},
                      {"end", SCN_EV_END, 0, 0},         {"result", SCN_EV_RESULT, 6, 99}};
        bool bFound = false;
        for (const auto& s : kSteps) {
            if (w[1] != s.pszName) continue;
            bFound = true;
            const size_t n = w.size() - 2;
            // The lower count is what lets the number loop further down index the words without a
            // check of its own.
            if (n < s.nMin || n > s.nMax) return r.Fail(where + ": " + s.pszName + " takes other values");
            ev.nKind = s.nKind;
        }
        if (!bFound) return r.Fail(where + ": no step " + w[1]);
        // The numbers after the name; the rest of a rest or result line is its text.
        size_t nNumbers = 0;
        switch (ev.nKind) {
            case SCN_EV_SIGNUPS:
                nNumbers = 1;
                break;
            case SCN_EV_REST:
            case SCN_EV_REST_IMAGE:
                // The image step has exactly three words, so the one left after two numbers
                // becomes its text.
                nNumbers = 2;
                break;
            case SCN_EV_RESULT:
                // With the time and the name, nine words mean at least seven values. The seventh
                // must then be a number too, and a text can only follow after it: six numbers and
                // then a word is an error.
                nNumbers = w.size() >= 9 ? 7 : 6;
                break;
            default:
                break;
        }
        std::vector<int64_t> v;
        for (size_t k = 0; k < nNumbers; ++k) {
            int64_t x = 0;
            // Within these bounds the casts to 32 bits below lose nothing.
            if (!ScnParseInt(w[2 + k], &x) || x < -0x7FFFFFFFll || x > 0x7FFFFFFFll)
                return r.Fail(where + ": " + w[2 + k] + " is not a number");
            v.push_back(x);
        }
        std::string text;
        // Joins the remaining words with single blanks, so commas and runs of blanks in the file
        // come out as one blank.
        for (size_t k = 2 + nNumbers; k < w.size(); ++k) text += (text.empty() ? "" : " ") + w[k];
        if (ev.nKind == SCN_EV_RESULT) {
            ev.dwUser = static_cast<DWORD>(v[0]);
            if (sc.FindUser(ev.dwUser) == nullptr) return r.Fail(where + ": no user " + w[2]);
            // The first number is the user, so the others move down by one: v[1] goes to a[0], and
            // a seventh number, v[6], to a[5].
            for (size_t k = 1; k < v.size(); ++k) ev.a[k - 1] = static_cast<int32_t>(v[k]);
            r.Convert(text, 135, where + "'s award text", &ev.strText);
        } else {
            for (size_t k = 0; k < v.size(); ++k) ev.a[k] = static_cast<int32_t>(v[k]);
            r.Convert(text, 127, where + "'s text", &ev.strText);
        }
        // Convert returns nothing, so its failure is picked up here, before the step is stored.
        if (!r.Ok()) return false;
        sc.match.timeline.push_back(ev);
    }
    return true;
}

}  // namespace

// Searches seated users, lookers-on and room users alike. The pointer leads into the users vector
// and is good only until that vector changes; an unknown id gives null.
const CScenarioUser* CRoomScenario::FindUser(DWORD dwId) const {
    for (const CScenarioUser& u : users)
        if (u.dwId == dwId) return &u;
    return nullptr;
}

// The place must be tested too, because a looker-on carries the number of the seat being watched.
// An empty seat gives null.
const CScenarioUser* CRoomScenario::SeatedUser(int nSeat) const {
    for (const CScenarioUser& u : users)
        if (u.nPlace == SCN_SEATED && u.nSeat == nSeat) return &u;
    return nullptr;
}

namespace {

// Checks run on past an error, but the reader then ignores them, so the message names the first
// fault in reading order.
BOOL Build(const CScenarioIni& ini, CRoomScenario* pOut, std::string* pError) {
    CRoomScenario sc;
    // The scenario keeps the whole ini, since others read sections from it that are not taken
    // apart here, such as the steps in [HALL].
    sc.ini = ini;
    // The reader refers to the copy inside the scenario, so nothing may be read through it once
    // the scenario has been moved out.
    CReader r(sc.ini, pError);
    const int32_t kMax = 0x7FFFFFFF, kMin = -kMax - 1;

    r.OnlyKeys("ROOM",
               {"Id", "Name", "GroupName", "AdvertHost", "NotifyHost", "Word3", "Options", "TypeFlags",
                "Word74", "Word76", "Flags3", "NotifyPeriod", "Match", "GameId", "GameName"});
    CScenarioRoom& room = sc.room;
    r.Int("ROOM", "Id", 0, kMax, &room.nId);
    r.Text("ROOM", "Name", 75, &room.strName);
    r.Text("ROOM", "GroupName", 63, &room.strGroupName);
    r.Text("ROOM", "AdvertHost", 63, &room.strAdvertHost);
    r.Text("ROOM", "NotifyHost", 63, &room.strNotifyHost);
    r.Int("ROOM", "Word3", kMin, kMax, &room.nWord3);
    r.Flags("ROOM", "Options", &room.dwOptions);
    r.Flags("ROOM", "TypeFlags", &room.dwTypeFlags);
    r.Int("ROOM", "Word74", kMin, kMax, &room.nWord74);
    r.Int("ROOM", "Word76", kMin, kMax, &room.nWord76);
    r.Flags("ROOM", "Flags3", &room.dwFlags3);
    r.Int("ROOM", "NotifyPeriod", 0, kMax, &room.nNotifyPeriod);
    r.Bool("ROOM", "Match", &room.bMatch);
    r.Int("ROOM", "GameId", 0, kMax, &room.nGameId);
    // 127 bytes and the NUL fill a field of 128.
    r.Text("ROOM", "GameName", 127, &room.strGameName);

    // [TABLE] also holds a table scenario's deal, which the server's table runner reads.
    r.OnlyKeys("TABLE", {"Number", "Seats", "Dice", "Banker", "Indicator", "Hand0", "Hand1", "Hand2", "Hand3",
                         "Draws", "Replacements", "Script"});
    r.Int("TABLE", "Number", 0, 255, &room.nTable);
    // Only the name is checked, not whether the file exists. Both kinds of slash are refused, and
    // the leading dot shuts out names such as "..".
    if (const std::string* pScript = ini.Find("TABLE", "Script")) {
        // A file name beside the scenario, never a path elsewhere.
        if (pScript->empty() || pScript->find('/') != std::string::npos ||
            pScript->find('\\') != std::string::npos || (*pScript)[0] == '.')
            r.Fail("[TABLE] Script names a file beside the scenario, not " + *pScript);
        else
            room.strScript = *pScript;
    }
    // Without a Seats key no seat is a bot and bSeatKinds is not set, so four seats named as
    // player can be told from seats not named at all.
    BOOL bBot[4] = {FALSE, FALSE, FALSE, FALSE};
    if (const std::string* pSeats = ini.Find("TABLE", "Seats")) {
        const std::vector<std::string> kinds = Words(*pSeats);
        if (kinds.size() != 4) r.Fail("[TABLE] Seats must name four seats");
        // Ok in the condition also guards the index: with a wrong number of words the loop does
        // not run.
        for (size_t s = 0; r.Ok() && s < 4; ++s) {
            if (kinds[s] != "player" && kinds[s] != "bot")
                r.Fail("[TABLE] Seats: player or bot, not " + kinds[s]);
            bBot[s] = kinds[s] == "bot" ? TRUE : FALSE;
            room.bBotSeat[s] = bBot[s];
        }
        room.bSeatKinds = TRUE;
    }

    for (int s = 0; s < 4 && r.Ok(); ++s) {
        const std::string sec = "SEAT" + std::to_string(s);
        // A missing section is an empty seat, not an error. A seat named as bot without a section
        // adds no user and shows only in bBotSeat.
        if (!ini.HasSection(sec.c_str())) continue;
        CScenarioUser u;
        ReadUser(r, ini, sec.c_str(), &u);
        // The section name already gives the seat, so a value of its own could only repeat or
        // contradict it.
        if (r.Ok() && (u.nTable != -1 || u.nSeat != -1))
            r.Fail("[" + sec + "] is seated by its section: no Table or Seat");
        u.nPlace = SCN_SEATED;
        u.bBot = bBot[s];
        u.nTable = room.nTable;
        u.nSeat = s;
        sc.users.push_back(u);
    }
    const struct {
        const char* pszPrefix;
        ScenarioPlace nPlace;
    } kLists[] = {{"LOOKON", SCN_LOOKING_ON}, {"USER", SCN_ROOM_USER}};
    for (const auto& l : kLists)
        for (int i = 1; i <= kMaxListed && r.Ok(); ++i) {
            const std::string sec = l.pszPrefix + std::to_string(i);
            // Gaps are allowed here, unlike in the timeline: USER1 and USER3 are both read without
            // a USER2.
            if (!ini.HasSection(sec.c_str())) continue;
            CScenarioUser u;
            ReadUser(r, ini, sec.c_str(), &u);
            u.nPlace = l.nPlace;
            // Room users skip this part and keep Table and Seat as read, with -1 for none.
            if (r.Ok() && l.nPlace == SCN_LOOKING_ON) {
                // A looker-on watches a seat of the scenario's table.
                if (u.nSeat < 0) r.Fail("[" + sec + "] needs the Seat it looks on at");
                if (u.nTable != -1 && u.nTable != room.nTable)
                    r.Fail("[" + sec + "] looks on at another table");
                // The looker-on may leave the table out, so it is filled in here for both cases.
                u.nTable = room.nTable;
            }
            sc.users.push_back(u);
        }
    // Ids must be unique across all places, because FindUser returns the first match and would
    // hide a second one. The insert reports false for an id already in the set.
    std::set<DWORD> ids;
    for (const CScenarioUser& u : sc.users)
        if (r.Ok() && !ids.insert(u.dwId).second)
            r.Fail("user " + std::to_string(u.dwId) + " is named twice");

    r.OnlyKeys("LIMITS", {"MinSilver", "MaxSilver", "DailyLimit", "MonthlyLimit", "WrongCodes", "LockMinutes",
                          "LeaveWaitSeconds"});
    CScenarioLimits& lim = sc.limits;
    r.Int("LIMITS", "MinSilver", 0, kMax, &lim.nMinSilver);
    r.Int("LIMITS", "MaxSilver", 0, kMax, &lim.nMaxSilver);
    r.Int("LIMITS", "DailyLimit", 0, kMax, &lim.nDailyLimit);
    r.Int64("LIMITS", "MonthlyLimit", 0, 1ll << 53, &lim.nMonthlyLimit);
    r.Int("LIMITS", "WrongCodes", 1, 100, &lim.nWrongCodes);
    // At most a week, 10,080 minutes.
    r.Int("LIMITS", "LockMinutes", 0, 7 * 24 * 60, &lim.nLockMinutes);
    r.Int("LIMITS", "LeaveWaitSeconds", 0, 24 * 3600, &lim.nLeaveWaitSeconds);

    r.OnlyKeys("WELFARE", {"Grant", "MaxClaims", "Refusal", "Activity", "Begin", "End", "Status", "DailyNum",
                           "WelfareLine", "SendLine", "DailyMax", "QueryFail", "QueryFailText"});
    CScenarioWelfare& wf = sc.welfare;
    r.Int("WELFARE", "Grant", 0, kMax, &wf.nGrant);
    r.Int("WELFARE", "MaxClaims", 0, kMax, &wf.nMaxClaims);
    r.Text("WELFARE", "Refusal", 255, &wf.strRefusal);
    r.Int("WELFARE", "Activity", 0, kMax, &wf.nActivity);
    r.Time("WELFARE", "Begin", &wf.nBegin, &wf.bBeginRelative);
    r.Time("WELFARE", "End", &wf.nEnd, &wf.bEndRelative);
    r.Int("WELFARE", "Status", kMin, kMax, &wf.nStatus);
    r.Int("WELFARE", "DailyNum", 0, kMax, &wf.nDailyNum);
    r.Int("WELFARE", "WelfareLine", 0, kMax, &wf.nWelfareLine);
    r.Int("WELFARE", "SendLine", 0, kMax, &wf.nSendLine);
    r.Int("WELFARE", "DailyMax", kMin, kMax, &wf.nDailyMax);
    r.Flags("WELFARE", "QueryFail", &wf.dwQueryFail);
    r.Text("WELFARE", "QueryFailText", 255, &wf.strQueryFailText);
    // Activity 0 means there is none, so an End time would have nothing to close.
    if (r.Ok() && wf.nActivity == 0 && sc.ini.Find("WELFARE", "End") != nullptr)
        r.Fail("[WELFARE] gives a window without an Activity");

    // Texts or hex bytes; the client's field holds 128 bytes.
    r.OnlyKeys("SHARE", {"Link", "Picture", "LinkHex", "PictureHex"});
    // Remembers the section itself, so an empty [SHARE] differs from none.
    sc.share.bSet = sc.ini.HasSection("SHARE");
    r.Text("SHARE", "Link", 128, &sc.share.strLink);
    r.Text("SHARE", "Picture", 128, &sc.share.strPicture);
    // Read after the texts into the same fields, so where both forms are given the hex wins. Hex
    // can hold bytes that no text converts to, such as half a GBK character.
    r.Hex("SHARE", "LinkHex", 128, &sc.share.strLink);
    r.Hex("SHARE", "PictureHex", 128, &sc.share.strPicture);

    r.OnlyKeys("MATCH", {"Reply", "ReplyText", "MatchWord", "State", "Countdown", "NextRankPoints", "Word11",
                         "Round", "Advancing", "PlayersLeft", "SignUp", "SignUpText", "Withdraw",
                         "WithdrawText", "Title", "AwardUrl", "FeeKind", "Fee"});
    CScenarioMatch& m = sc.match;
    // Read as 64 bits and narrowed only after the check against the list. A number between two
    // listed ones, such as 210501, is refused.
    int64_t reply = 0;
    r.Int64("MATCH", "Reply", 0, 0xFFFFFFFFll, &reply);
    static const DWORD kReplies[] = {0,      210500, 210521, 210530, 210531, 210533,
                                     210534, 210536, 210537, 210538, 210539, 210540};
    bool bKnownReply = false;
    for (DWORD c : kReplies) bKnownReply = bKnownReply || c == static_cast<DWORD>(reply);
    if (r.Ok() && !bKnownReply) r.Fail("[MATCH] Reply must be a match entry answer (210500 ... 210540)");
    m.dwReply = static_cast<DWORD>(reply);
    r.Text("MATCH", "ReplyText", 255, &m.strReplyText);
    r.Int("MATCH", "MatchWord", kMin, kMax, &m.nMatchWord);
    r.Int("MATCH", "State", kMin, kMax, &m.nState);
    r.Int("MATCH", "Countdown", kMin, kMax, &m.nCountdown);
    r.Int("MATCH", "NextRankPoints", kMin, kMax, &m.nNextRankPoints);
    r.Int("MATCH", "Word11", kMin, kMax, &m.nWord11);
    r.Int("MATCH", "Round", 0, kMax, &m.nRound);
    r.Int("MATCH", "Advancing", 0, 1024, &m.nAdvancing);
    r.Int("MATCH", "PlayersLeft", -1, kMax, &m.nPlayersLeft);
    // Both keys take the same two words, and an absent one counts as accept.
    for (const auto& a :
         {std::make_pair("SignUp", &m.bSignUpFails), std::make_pair("Withdraw", &m.bWithdrawFails)}) {
        const std::string v = ini.Get("MATCH", a.first, "accept");
        if (r.Ok() && v != "accept" && v != "fail")
            r.Fail(std::string("[MATCH] ") + a.first + ": accept or fail");
        *a.second = v == "fail" ? TRUE : FALSE;
    }
    r.Text("MATCH", "SignUpText", 63, &m.strSignUpText);
    r.Text("MATCH", "WithdrawText", 63, &m.strWithdrawText);
    r.Text("MATCH", "Title", 127, &m.strTitle);
    r.Text("MATCH", "AwardUrl", 255, &m.strAwardUrl);
    r.Int("MATCH", "FeeKind", 0, kMax, &m.nFeeKind);
    r.Int("MATCH", "Fee", 0, kMax, &m.nFee);
    // The result can be dropped: a failure stays in the reader and ends the build at the last
    // check. This must follow the users, which result steps name.
    if (r.Ok()) ParseTimeline(r, ini, sc);

    // The hall's part.
    size_t nBlock = 0;
    // Texts count from 0, unlike the other numbered lists, and end at the first missing number.
    for (int i = 0; i < kMaxTexts && r.Ok(); ++i) {
        const std::string key = std::to_string(i);
        if (ini.Find("TEXTS", key.c_str()) == nullptr) break;
        std::string t;
        r.Text("TEXTS", key.c_str(), kTextBlock - 1, &t);
        // The bar separates the texts in the hall's block, so one inside a text would split it in
        // two.
        if (r.Ok() && (t.empty() || t.find('|') != std::string::npos))
            r.Fail("[TEXTS] " + key + " must be a text without '|'");
        // Adds one byte for the separator before each text but the first: texts of 100 and 200
        // bytes take 301.
        nBlock += t.size() + (i > 0 ? 1 : 0);
        // The block also needs its NUL, so a sum of 359 fits and 360 does not.
        if (r.Ok() && nBlock >= kTextBlock) r.Fail("[TEXTS] do not fit the hall's 360-byte text block");
        sc.texts.push_back(t);
    }
    r.Int("LEVELS", "Mode", kMin, kMax, &sc.nLevelMode);
    for (int i = 1; i <= kMaxLevels && r.Ok(); ++i) {
        const std::string* p = ini.Find("LEVELS", std::to_string(i).c_str());
        if (p == nullptr) break;
        const std::vector<std::string> w = Words(*p);
        int64_t v[5] = {};
        // The count is settled first, so the loop reads five words only when there are five, and
        // it stops at the first bad one.
        bool bOk = w.size() == 5;
        for (size_t k = 0; bOk && k < 5; ++k) bOk = ScnParseInt(w[k], &v[k]) && v[k] >= kMin && v[k] <= kMax;
        if (!bOk) {
            r.Fail("[LEVELS] " + std::to_string(i) + " must read <room> <silver> <score> <lower> <upper>");
            break;
        }
        // The values go in by position, so the order of the words in the file must match the order
        // of the members of CRoomLevel.
        sc.levels.push_back(CRoomLevel{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                                       static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]),
                                       static_cast<int32_t>(v[4])});
    }
    r.Text("SIGN", "Text", 255, &sc.strSignText);
    // The one place where a failed read ends the build; the moves and copies above are thrown away
    // with the local scenario.
    if (!r.Ok()) return FALSE;
    *pOut = std::move(sc);
    return TRUE;
}

}  // namespace

// On failure pError tells why and pOut is not touched, so a caller may go on with an earlier
// scenario.
BOOL ScnLoadRoomScenario(const char* pszPath, CRoomScenario* pOut, std::string* pError) {
    CScenarioIni ini;
    if (!ini.Load(pszPath, pError)) return FALSE;
    return Build(ini, pOut, pError);
}

// The length is given apart, so the text needs no NUL at its end.
BOOL ScnParseRoomScenario(const char* pData, size_t nLength, CRoomScenario* pOut, std::string* pError) {
    CScenarioIni ini;
    if (!ini.Parse(pData, nLength, pError)) return FALSE;
    return Build(ini, pOut, pError);
}
