/*
 * Builds the hall's outgoing records as zero-filled byte buffers with values written at fixed
 * offsets, and turns the client's incoming records into JSON text. A start data record is a room
 * part, a 176-byte table part and 320-byte player records, appended in that order; on the game
 * path optional text and level blocks follow. The counts written in the earlier parts tell a
 * reader what comes behind them. The builders return plain bytes, so enciphering with HallAes is
 * the caller's step, while HallDescribeRecord deciphers for itself.
 */
#include "tools/hall/HallWire.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/scenario/ScenarioIni.h"

// Writes the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01. The
// buffer must already reach at + 4, as it is not grown here.
void HallPut32(HallBytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t HallGet32(const HallBytes& b, size_t at) {
    uint32_t v = 0;
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more never lands
    // in the sign bit of an int.
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

namespace {

void PutInt(HallBytes& b, size_t at, int32_t v) {
    HallPut32(b, at, static_cast<uint32_t>(v));
}

// Copies at most field - 1 bytes and writes no end mark: the zero after the text is the one the
// buffer was filled with. A 32-byte field thus holds 31 bytes of text.
void PutText(HallBytes& b, size_t at, size_t field, const std::string& s) {
    memcpy(b.data() + at, s.data(), std::min(s.size(), field - 1));
}

}  // namespace

HallBytes HallAes(const uint8_t (&key)[16], const HallBytes& in, bool bEncipher) {
    HallBytes src = in;
    if (bEncipher)
        src.resize(in.size() - in.size() % 16 + 16, 0);
    else if (in.size() % 16 != 0)
        return {};
    // One block more than the input, the most EVP_CipherUpdate may write.
    HallBytes out(src.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    // Padding is switched off after the init and before any data; left on, OpenSSL would add a
    // block of its own when enciphering and check for one when deciphering. A null context stops
    // the chain at once, and freeing null is harmless.
    bool ok = ctx &&
              EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, bEncipher ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
              EVP_CipherUpdate(ctx, out.data(), &n, src.data(), static_cast<int>(src.size())) == 1 &&
              EVP_CipherFinal_ex(ctx, out.data() + n, &m) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return {};
    // Deciphered bytes keep their zero padding, so the answer can be longer than the record that
    // was enciphered.
    out.resize(static_cast<size_t>(n + m));
    return out;
}

bool HallReadKey(const char* pszPath, uint8_t (&key)[16], std::string* pError) {
    CScenarioIni ini;
    if (!ini.Load(pszPath, pError)) return false;
    std::string hex = ini.Get("HALL", "StartDataKey");
    if (hex.size() != 32) {
        *pError = std::string(pszPath) + ": [HALL] StartDataKey is not 32 hex digits";
        return false;
    }
    // Two digits make one byte: "0a1f" at the start gives key[0] = 10 and key[1] = 31. A failure
    // part way leaves the earlier bytes written, so the key counts only when the answer is true.
    for (size_t i = 0; i < 16; ++i) {
        unsigned v = 0;
        if (sscanf(hex.c_str() + 2 * i, "%2x", &v) != 1) {
            *pError = std::string(pszPath) + ": [HALL] StartDataKey is not hex";
            return false;
        }
        key[i] = static_cast<uint8_t>(v);
    }
    return true;
}

bool HallPickClient(const CRoomScenario& sc, HallClientSeat* pOut, std::string* pError) {
    int64_t id = 0;
    if (!sc.ini.GetInt("HALL", "User", 0, 0xFFFFFFFF, &id, pError)) return false;
    // 0, the default, stands for no user named and falls back to seat 0. pOut stays untouched on
    // failure.
    const CScenarioUser* u = id ? sc.FindUser(static_cast<uint32_t>(id)) : sc.SeatedUser(0);
    if (!u) {
        *pError = id ? "[HALL] User names no user of the scenario" : "the scenario seats nobody at seat 0";
        return false;
    }
    pOut->dwUserId = u->dwId;
    // Only a room user brings a table number of its own; anyone else is at the room's table.
    pOut->nTable = u->nPlace == SCN_ROOM_USER ? u->nTable : sc.room.nTable;
    pOut->nSeat = u->nSeat;
    pOut->nLookOn = u->nPlace == SCN_LOOKING_ON ? 1 : 0;
    return true;
}

// Offsets not written here stay 0. A text field ends where the next field starts, as with the name
// at 20 + 32 = 52, so a changed width shifts its neighbours.
HallBytes HallPlayerRecord(const CScenarioUser& u) {
    HallBytes b(320, 0);
    HallPut32(b, 0, u.dwId);
    HallPut32(b, 4, u.dwFlags);
    PutInt(b, 8, u.nStatus);
    PutText(b, 20, 32, u.strName);
    PutText(b, 52, 16, u.strSecondName);
    PutInt(b, 68, u.nSex);
    PutInt(b, 76, u.nCharacter);
    PutInt(b, 80, u.nSilver);
    PutInt(b, 84, u.nLevel);
    PutText(b, 88, 16, u.strLevelText);
    PutInt(b, 104, u.nScore);
    PutInt(b, 108, u.nExperience);
    PutInt(b, 112, u.nDisconnects);
    PutInt(b, 116, u.nNetSpeed);
    PutInt(b, 120, u.nWins);
    PutInt(b, 124, u.nLosses);
    PutInt(b, 128, u.nDraws);
    PutInt(b, 132, u.nRounds);
    // Derived from the value at 108: an nExperience of 10 gives 600 here.
    PutInt(b, 136, u.nExperience * 60);
    PutInt(b, 140, u.nTable);
    PutInt(b, 144, u.nSeat);
    PutInt(b, 148, u.nPlace == SCN_LOOKING_ON ? 1 : 0);
    PutInt(b, 164, u.nValueA4);
    return b;
}

namespace {

// The front that both start data records share. The size must be at least 312, since the last word
// is written at 308.
HallBytes RoomPart(const CRoomScenario& sc, size_t size) {
    HallBytes b(size, 0);
    const CScenarioRoom& r = sc.room;
    PutInt(b, 0, r.nId);
    PutInt(b, 12, r.nWord3);
    HallPut32(b, 16, r.dwOptions);
    PutText(b, 20, 64, r.strGroupName);
    PutText(b, 84, 64, r.strAdvertHost);
    PutText(b, 148, 64, r.strNotifyHost);
    PutText(b, 212, 76, r.strName);
    PutInt(b, 288, r.nNotifyPeriod);
    HallPut32(b, 292, r.dwTypeFlags);
    PutInt(b, 296, r.nWord74);
    PutInt(b, 304, r.nWord76);
    HallPut32(b, 308, r.dwFlags3);
    return b;
}

}  // namespace

// With three seated users, no others, some texts and three levels the record has 444 + 176 + 3 *
// 320 + 360 + 320 = 2260 bytes.
HallBytes HallGameDataRecord(const CRoomScenario& sc, const std::vector<uint32_t>& vLater) {
    HallBytes room = RoomPart(sc, 444);
    std::vector<const CScenarioUser*> seated, others;
    // Seated users go in seat order, not in the scenario's order; an empty seat leaves no gap.
    for (int s = 0; s < 4; ++s)
        if (const CScenarioUser* u = sc.SeatedUser(s)) seated.push_back(u);
    for (const CScenarioUser& u : sc.users)
        if (u.nPlace != SCN_SEATED && std::find(vLater.begin(), vLater.end(), u.dwId) == vLater.end())
            others.push_back(&u);
    const bool texts = !sc.texts.empty();
    HallPut32(room, 320, texts ? 1 : 0);
    HallPut32(room, 328, static_cast<uint32_t>(sc.levels.size()));
    HallBytes table(176, 0);
    PutInt(table, 0, sc.room.nTable);
    // The player records have no end mark, so these two counts must match what is appended below.
    HallPut32(table, 8, static_cast<uint32_t>(seated.size()));
    HallPut32(table, 12, static_cast<uint32_t>(others.size()));
    HallBytes b = room;
    b.insert(b.end(), table.begin(), table.end());
    for (const CScenarioUser* u : seated) {
        HallBytes p = HallPlayerRecord(*u);
        b.insert(b.end(), p.begin(), p.end());
    }
    for (const CScenarioUser* u : others) {
        HallBytes p = HallPlayerRecord(*u);
        b.insert(b.end(), p.begin(), p.end());
    }
    // Levels without texts still get the text block, all zeros and with the word at 320 left 0, so
    // the levels start 360 bytes after the last player either way.
    if (texts || !sc.levels.empty()) {
        HallBytes t(360, 0);
        std::string joined;
        for (size_t i = 0; i < sc.texts.size(); ++i) joined += (i ? "|" : "") + sc.texts[i];
        PutText(t, 0, 360, joined);
        b.insert(b.end(), t.begin(), t.end());
    }
    if (!sc.levels.empty()) {
        // Two slots of 64 bytes come before the levels: three levels take 320 bytes and start at
        // 128, 192 and 256.
        HallBytes l((sc.levels.size() + 2) * 64, 0);
        HallPut32(l, 8, static_cast<uint32_t>(sc.levels.size()));
        PutInt(l, 12, sc.nLevelMode);
        for (size_t i = 0; i < sc.levels.size(); ++i) {
            const CRoomLevel& e = sc.levels[i];
            size_t at = 128 + i * 64;
            PutInt(l, at, e.nRoom);
            PutInt(l, at + 4, e.nSilverBound);
            PutInt(l, at + 8, e.nScoreBound);
            PutInt(l, at + 12, e.nLowerScore);
            PutInt(l, at + 16, e.nUpperScore);
        }
        b.insert(b.end(), l.begin(), l.end());
    }
    return b;
}

// The parts add up to 572 + 176 + 320 + 1480 = 2548 bytes. The table counts one player, the
// client's own user, whoever else the scenario seats.
HallBytes HallMatchDataRecord(const CRoomScenario& sc, const CScenarioUser& own) {
    HallBytes b = RoomPart(sc, 572);
    HallBytes table(176, 0);
    PutInt(table, 0, sc.room.nTable);
    HallPut32(table, 8, 1);
    b.insert(b.end(), table.begin(), table.end());
    HallBytes p = HallPlayerRecord(own);
    b.insert(b.end(), p.begin(), p.end());
    HallBytes text(1480, 0);
    PutText(text, 72, 128, sc.match.strTitle);
    PutText(text, 200, 260, sc.match.strAwardUrl);
    PutInt(text, 1232, sc.match.nFeeKind);
    PutInt(text, 1236, sc.match.nFee);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

HallBytes HallPlayerLeftRecord(uint32_t dwHallWnd, uint32_t dwUserId, int32_t nTable, int32_t nSeat) {
    HallBytes b(16, 0);
    HallPut32(b, 0, dwHallWnd);
    HallPut32(b, 4, dwUserId);
    PutInt(b, 8, nTable);
    PutInt(b, 12, nSeat);
    return b;
}

HallBytes HallShowPlayerRecord(const CScenarioUser& u) {
    return HallPlayerRecord(u);
}

HallBytes HallSignAnswerRecord(uint32_t dwUserId, const std::string& strSign, uint32_t dwQuery) {
    HallBytes b(272, 0);
    HallPut32(b, 0, dwUserId);
    PutText(b, 8, 256, strSign);
    HallPut32(b, 268, dwQuery);
    return b;
}

std::string HallJsonText(const char* p, size_t n) {
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        }
    }
    return out + "\"";
}

// The head leaves its brace open, and each return path adds its own fields and closes it.
std::string HallDescribeRecord(const uint8_t (&key)[16], uint32_t dwCode, uint32_t dwWParam,
                               const HallBytes& bytes) {
    char head[96];
    snprintf(head, sizeof head, "{\"code\":%u,\"w\":%u,\"len\":%zu", dwCode, dwWParam, bytes.size());
    std::string s = head;
    auto words = [&](const HallBytes& b, std::initializer_list<const char*> names) {
        size_t at = 0;
        for (const char* name : names) {
            char f[64];
            // Words are logged as signed numbers, so 0xFFFFFFFF shows as -1.
            snprintf(f, sizeof f, ",\"%s\":%d", name, static_cast<int32_t>(HallGet32(b, at)));
            s += f;
            at += 4;
        }
    };
    if (dwCode == 2 || dwCode == 5) {
        if (bytes.size() < 188) return s + ",\"error\":\"short\"}";
        words(bytes, {"wnd", "user", "table", "seat", "major", "lookon", "lost", "game", "minor", "room"});
        // The ten named words fill the first 40 bytes; the other 148 must be zero.
        bool rest = std::all_of(bytes.begin() + 40, bytes.begin() + 188, [](uint8_t c) { return c == 0; });
        return s + (rest ? "" : ",\"error\":\"unused words not 0\"") + "}";
    }
    if (dwCode == 11 || dwCode == 15) {
        HallBytes plain = HallAes(key, bytes, false);
        if (plain.empty()) return s + ",\"error\":\"undecipherable\"}";
        // Least lengths rather than exact ones, because the padding is still on the deciphered
        // bytes.
        const size_t need = dwCode == 11 ? 532 : 156;
        if (plain.size() < need) return s + ",\"error\":\"short\"}";
        if (dwCode == 15) {
            words(plain, {"mode", "user", "game", "room", "table", "seat", "target"});
            return s + "}";
        }
        words(plain, {"wnd", "user", "game", "room", "cmd"});
        const char* text = reinterpret_cast<const char*>(plain.data() + 20);
        // The text may use bytes 20 to 275, well inside the 532 checked above. An answer of 256
        // means that no zero was found.
        const size_t n = strnlen(text, 256);
        if (n > 255) return s + ",\"error\":\"text without its end\"}";
        return s + ",\"text\":" + HallJsonText(text, n) + "}";
    }
    return s + ",\"error\":\"unknown code\"}";
}
