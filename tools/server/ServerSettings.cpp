/*
 * Loads the server's ini into checked settings. Load reads into local numbers and a scratch
 * settings object, and copies them to its own members only when no error text was set; once one is
 * set the later reads are skipped, so the first problem is the one reported. ReadInt handles
 * ranged numbers, ReadNumbers handles lists for the wall and the dice, and SrvParseFault handles
 * the fault lines. The scenario comes late because its table is checked against the table count
 * and its room id replaces the ini's; its table script is then sought beside it.
 */
#include "tools/server/ServerSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/Profile.h"

namespace {

const char kServer[] = "SERVER";
const char kFaults[] = "FAULTS";

// Reads a whole decimal number; FALSE for anything else (a missing key keeps the default).
BOOL ReadInt(const char* pszIni, const char* pszKey, long nMin, long nMax, long* pValue,
             std::string* pError) {
    // An absent or empty key returns TRUE without touching *pValue, so the default the caller put
    // there stands. On failure *pValue is untouched as well and the error names the key with its
    // range.
    char text[64] = {};
    GetPrivateProfileString(kServer, pszKey, "", text, sizeof(text), pszIni);
    if (text[0] == '\0') return TRUE;
    char* pEnd = nullptr;
    const long v = std::strtol(text, &pEnd, 10);
    // The whole text must be one number: "12x" stops strtol at the x and is refused, as is text
    // with no digits, where pEnd stays at the start.
    if (pEnd == text || *pEnd != '\0' || v < nMin || v > nMax) {
        *pError = std::string("[SERVER] ") + pszKey + " must be a number from " + std::to_string(nMin) +
                  " to " + std::to_string(nMax);
        return FALSE;
    }
    *pValue = v;
    return TRUE;
}

// Whole numbers separated by blanks, commas or '|'; FALSE for anything else.
BOOL ReadNumbers(const char* pszText, std::vector<long>* pOut) {
    // Empty text, or text of separators alone, succeeds with an empty list, so callers check the
    // count themselves. Runs of separators count as one: "3,,4" gives 3 and 4, while "3x4" fails
    // because a number must end at a separator.
    pOut->clear();
    const char* p = pszText;
    for (;;) {
        while (*p == ' ' || *p == ',' || *p == '|' || *p == '\t') ++p;
        if (*p == '\0') return TRUE;
        char* pEnd = nullptr;
        const long v = std::strtol(p, &pEnd, 10);
        if (pEnd == p || (*pEnd != '\0' && *pEnd != ' ' && *pEnd != ',' && *pEnd != '|' && *pEnd != '\t'))
            return FALSE;
        pOut->push_back(v);
        // Bounds the list for long input; the callers want 136 numbers or 2.
        if (pOut->size() > 1000) return FALSE;
        p = pEnd;
    }
}

}  // namespace

BOOL SrvParseFault(const char* pszText, CServerFault* pOut) {
    if (pszText == nullptr || pOut == nullptr) return FALSE;
    char kind[16] = {};
    unsigned long code = 0, arg = 0;
    char rest = 0;
    // The closing %c catches trailing text: "201001 close x" stops at two fields and "201001 delay
    // 500 x" reads four, so the count alone tells the forms apart. %15s leaves room for the
    // terminator in kind.
    const int n = std::sscanf(pszText, "%lu %15s %lu %c", &code, kind, &arg, &rest);
    if (n < 2 || n > 3 || code == 0 || code > 0xFFFFFFFFul || arg > 600000) return FALSE;
    static const struct {
        const char* pszName;
        int nKind;
    } kKinds[] = {{"delay", FAULT_DELAY},
                  {"badcrc", FAULT_BAD_CRC},
                  {"split", FAULT_SPLIT},
                  {"higherseq", FAULT_HIGHER_SEQ},
                  {"close", FAULT_CLOSE}};
    for (const auto& k : kKinds)
        if (std::strcmp(kind, k.pszName) == 0) {
            // A delay without a time and another kind with one are both refused: "201001 delay"
            // has n 2 and "201001 close 5" has n 3. *pOut is written only after this check.
            if ((k.nKind == FAULT_DELAY) != (n == 3)) return FALSE;  // only a delay takes a time
            pOut->dwCode = static_cast<DWORD>(code);
            pOut->nKind = k.nKind;
            pOut->dwArg = static_cast<DWORD>(arg);
            return TRUE;
        }
    return FALSE;
}

BOOL SrvParseWall(const char* pszText, std::vector<int>* pOut) {
    std::vector<long> numbers;
    // With exactly 136 numbers, all in 0..135 and none repeated, each id must occur once, so no
    // search for missing ids is needed. *pOut keeps its old content when the check fails.
    if (pszText == nullptr || !ReadNumbers(pszText, &numbers) || numbers.size() != 136) return FALSE;
    std::vector<int> seen(136, 0);
    for (long v : numbers) {
        if (v < 0 || v >= 136 || seen[static_cast<size_t>(v)]++ != 0) return FALSE;
    }
    pOut->assign(numbers.begin(), numbers.end());
    return TRUE;
}

BOOL CServerSettings::Load(const char* pszIniPath, std::string* pError) {
    std::string error;
    // Defaults come from this fresh object, not from the members, so a second Load does not
    // inherit values from the first.
    CServerSettings s;
    if (pszIniPath == nullptr || !s.link.Load(pszIniPath)) {
        error = "[LINK] Greeting and Key0..Key3 are not all valid (see the log)";
    } else if (s.link.GetKeyRow(2) == nullptr) {
        error = "[LINK] Key2, the game link's key, is missing";
    }
    long port = s.wPort, tables = s.nTables, room = s.table.nRoomId, bots = s.table.nBots,
         delay = static_cast<long>(s.table.dwBotDelayMs), turn = s.table.nTurnSeconds,
         claim = s.table.nClaimSeconds, seed = 0, banker = -1, major = s.nVersionMajor,
         minor = s.nVersionMinor, wait = static_cast<long>(s.dwGreetingWaitMs), waiters = s.nGreetingWaiters,
         entryWaiters = s.nEntryWaiters, botBase = static_cast<long>(s.table.dwBotUserBase), push = 0;
    const struct {
        const char* pszKey;
        long nMin, nMax;
        long* pValue;
    } kNumbers[] = {{"Port", 0, 65535, &port},
                    {"Tables", 1, 64, &tables},
                    {"RoomId", 0, 0x7FFFFFFF, &room},
                    {"Bots", 0, 4, &bots},
                    {"BotDelayMs", 0, 60000, &delay},
                    {"TurnSeconds", 2, 600, &turn},
                    {"ClaimSeconds", 2, 60, &claim},
                    {"Seed", 0, 0x7FFFFFFF, &seed},
                    {"Banker", -1, 3, &banker},
                    {"VersionMajor", 0, 0x7FFFFFFF, &major},
                    {"VersionMinor", 0, 0x7FFFFFFF, &minor},
                    {"GreetingWaitMs", 100, 60000, &wait},
                    {"GreetingWaiters", 1, 10000, &waiters},
                    {"EntryWaiters", 1, 1000, &entryWaiters},
                    {"BotUserBase", 1, 0x7FFFFF00, &botBase}};
    for (const auto& n : kNumbers)
        if (error.empty()) ReadInt(pszIniPath, n.pszKey, n.nMin, n.nMax, n.pValue, &error);
    char text[2048] = {};
    BOOL bPush = FALSE;
    if (error.empty()) {
        // Two forms switch the push port on: a number other than 0, and "any", which skips the
        // number check and leaves push at 0 with bPush TRUE.
        GetPrivateProfileString(kServer, "PushPort", "", text, sizeof(text), pszIniPath);
        bPush = text[0] != '\0' && std::strcmp(text, "0") != 0 ? TRUE : FALSE;
        if (std::strcmp(text, "any") != 0) ReadInt(pszIniPath, "PushPort", 0, 65535, &push, &error);
    }
    if (error.empty()) {
        // A wall written with single separators takes 433 characters (298 digits and 135
        // separators), well within text.
        GetPrivateProfileString(kServer, "Wall", "", text, sizeof(text), pszIniPath);
        if (text[0] != '\0' && !SrvParseWall(text, &s.table.fixedWall))
            error = "[SERVER] Wall must list each tile id 0..135 once";
    }
    if (error.empty()) {
        GetPrivateProfileString(kServer, "Dice", "", text, sizeof(text), pszIniPath);
        std::vector<long> dice;
        if (text[0] != '\0') {
            if (!ReadNumbers(text, &dice) || dice.size() != 2 || dice[0] < 1 || dice[0] > 6 || dice[1] < 1 ||
                dice[1] > 6) {
                error = "[SERVER] Dice must be two numbers from 1 to 6";
            } else {
                s.table.nFixedDice[0] = static_cast<int>(dice[0]);
                s.table.nFixedDice[1] = static_cast<int>(dice[1]);
            }
        }
    }
    for (int i = 1; error.empty() && i <= 32; ++i) {
        const std::string key = "Fault" + std::to_string(i);
        GetPrivateProfileString(kFaults, key.c_str(), "", text, sizeof(text), pszIniPath);
        // Gaps in the numbering are allowed: Fault1 and Fault5 alone give two faults, kept in key
        // order.
        if (text[0] == '\0') continue;
        CServerFault f;
        if (!SrvParseFault(text, &f))
            error = "[FAULTS] " + key +
                    " must read \"<code> delay <ms>\" or \"<code> badcrc|split|higherseq|close\"";
        else
            s.faults.push_back(f);
    }
    std::shared_ptr<CRoomScenario> pLoaded;
    std::shared_ptr<const CTableScript> pLoadedScript;
    std::string strSeatLog;
    if (error.empty()) {
        GetPrivateProfileString(kServer, "Scenario", "", text, sizeof(text), pszIniPath);
        if (text[0] != '\0') {
            // A relative path is taken from the ini's own folder.
            std::string path = text;
            const std::string ini = pszIniPath;
            const size_t slash = ini.find_last_of('/');
            // With the ini at conf/server.ini, "rooms/a.ini" becomes "conf/rooms/a.ini". An ini
            // path without a slash leaves the name as it is.
            if (path[0] != '/' && slash != std::string::npos) path = ini.substr(0, slash + 1) + path;
            pLoaded = std::make_shared<CRoomScenario>();
            std::string why;
            if (!ScnLoadRoomScenario(path.c_str(), pLoaded.get(), &why))
                error = "[SERVER] Scenario " + path + ": " + why;
            else if (!pLoaded->room.bMatch && pLoaded->room.nTable >= tables)
                error = "[SERVER] Scenario " + path + ": its table " + std::to_string(pLoaded->room.nTable) +
                        " is not one of the server's " + std::to_string(tables);
            else
                room = pLoaded->room.nId;
            // The error is tested again because the scenario may have failed just above, and its
            // script name would then mean nothing.
            if (error.empty() && !pLoaded->room.strScript.empty()) {
                // The table script lies beside the scenario.
                const size_t cut = path.find_last_of('/');
                const std::string file =
                    (cut != std::string::npos ? path.substr(0, cut + 1) : std::string()) +
                    pLoaded->room.strScript;
                auto pScript = std::make_shared<CTableScript>();
                if (!SrvLoadTableScript(file.c_str(), pScript.get(), &why))
                    error = "[TABLE] Script " + file + ": " + why;
                else
                    pLoadedScript = pScript;
            }
        }
        GetPrivateProfileString(kServer, "SeatLog", "", text, sizeof(text), pszIniPath);
        strSeatLog = text;
    }
    if (!error.empty()) {
        if (pError != nullptr) *pError = error;
        return FALSE;
    }
    wPort = static_cast<WORD>(port);
    nTables = static_cast<int>(tables);
    // Copied whole first, for the wall, the dice and the defaults; the numbers read into locals
    // then overwrite their own fields. The reverse order would lose them.
    table = s.table;
    table.nRoomId = static_cast<int>(room);
    table.nBots = static_cast<int>(bots);
    table.dwBotDelayMs = static_cast<DWORD>(delay);
    table.nTurnSeconds = static_cast<int>(turn);
    table.nClaimSeconds = static_cast<int>(claim);
    table.nSeed = static_cast<uint32_t>(seed);
    table.nFixedBanker = static_cast<int>(banker);
    table.dwBotUserBase = static_cast<DWORD>(botBase);
    nVersionMajor = static_cast<int>(major);
    nVersionMinor = static_cast<int>(minor);
    dwGreetingWaitMs = static_cast<DWORD>(wait);
    nGreetingWaiters = static_cast<int>(waiters);
    nEntryWaiters = static_cast<int>(entryWaiters);
    faults = s.faults;
    pScenario = pLoaded;
    pTableScript = pLoadedScript;
    strSeatLogPath = strSeatLog;
    bPushPort = bPush;
    wPushPort = static_cast<WORD>(push);
    // The scratch object's link is not copied: the link section is read from the file again into
    // this object, and that result is the return value. tNow is left alone throughout, since it
    // does not come from the ini.
    return link.Load(pszIniPath);
}
