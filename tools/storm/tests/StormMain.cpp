// mjstorm <folder> <seed> <count> <room> <own chair> <user 0> <user 1> <user 2> <user 3> [<chat count>]
// Writes the hostile server's game notifications for the push port of the
// stand-in server, in batches of 250 ending with a refused one (once the
// client reported that one, it has taken the whole batch):
//   batch-NNNN.txt      the push lines ("push <own user> <code> <hex>")
//   batch-NNNN.refused  "<code>/<length>" of each notification the client must refuse
//   final.txt           after the storm: the own auto-play off, a hand's result
//   storm.txt           the counts: items, taken, refused, wrong_sender, batches
// With a chat count, the storm on the chat and this game's own paths too, as
// many of each of chat lines, welfare activities and share texts, shuffled:
//   chat-NNNN.txt, chat-NNNN.refused   as the batches above
//   chat.txt            the counts: items, taken, refused, voices, batches
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/GameStorm.h"

using mjtest::CGameStorm;
using mjtest::CStormItem;
using mjtest::CStormTable;

namespace {

constexpr int kBatch = 250;
using mjtest::STORM_REFUSED;

// Writes items as batches "<prefix>-NNNN" of kBatch, each ending with a
// refused one (moved there from inside the batch); the number of batches, -1
// when a file cannot be written.
int WriteBatches(const std::string& folder, const char* pszPrefix, DWORD dwOwn,
                 std::vector<CStormItem>* pItems) {
    int nBatches = 0;
    for (size_t at = 0; at < pItems->size(); at += kBatch) {
        const size_t end = std::min(pItems->size(), at + kBatch);
        for (size_t i = end; i-- > at;) {
            if ((*pItems)[i].nExpect == STORM_REFUSED) {
                std::swap((*pItems)[i], (*pItems)[end - 1]);
                break;
            }
        }
        char name[48];
        std::snprintf(name, sizeof name, "/%s-%04d", pszPrefix, ++nBatches);
        std::ofstream lines(folder + name + ".txt", std::ios::trunc);
        std::ofstream refused(folder + name + ".refused", std::ios::trunc);
        for (size_t i = at; i < end; ++i) {
            const CStormItem& it = (*pItems)[i];
            lines << mjtest::StormPushLine(dwOwn, it) << "\n";
            if (it.nExpect == STORM_REFUSED) refused << it.dwCode << "/" << it.body.size() << "\n";
        }
        if (!lines || !refused) {
            std::fprintf(stderr, "mjstorm: cannot write %s%s\n", folder.c_str(), name);
            return -1;
        }
    }
    return nBatches;
}

// The chat storm: chat lines, welfare activities and share texts, count of
// each, shuffled, every batch ending with a refused one.
bool WriteChatStorm(const std::string& folder, uint32_t nSeed, long count, const CStormTable& table) {
    CGameStorm storm(nSeed, table);
    std::vector<CStormItem> items;
    for (long i = 0; i < count; ++i) {
        items.push_back(storm.ChatLine());
        items.push_back(storm.WelfareBody());
        items.push_back(storm.ShareTextsBody());
    }
    std::shuffle(items.begin(), items.end(), std::mt19937(nSeed + 1));
    // A batch without a refused one takes one from a later batch.
    for (size_t at = 0; at < items.size(); at += kBatch) {
        const size_t end = std::min(items.size(), at + kBatch);
        bool bRefused = false;
        for (size_t i = at; i < end && !bRefused; ++i) bRefused = items[i].nExpect == STORM_REFUSED;
        for (size_t i = end; !bRefused && i < items.size(); ++i) {
            if (items[i].nExpect == STORM_REFUSED) {
                std::swap(items[i], items[end - 1]);
                bRefused = true;
            }
        }
        if (!bRefused) {
            std::fprintf(stderr, "mjstorm: the chat storm's last batch holds no refused item\n");
            return false;
        }
    }
    const int nBatches = WriteBatches(folder, "chat", table.adwUser[table.nOwnChair], &items);
    if (nBatches < 0) return false;
    long nRefused = 0, nVoices = 0;
    for (const CStormItem& it : items) {
        nRefused += it.nExpect == STORM_REFUSED ? 1 : 0;
        nVoices += it.bVoice ? 1 : 0;
    }
    std::ofstream sum(folder + "/chat.txt", std::ios::trunc);
    sum << "items " << items.size() << "\ntaken " << static_cast<long>(items.size()) - nRefused
        << "\nrefused " << nRefused << "\nvoices " << nVoices << "\nbatches " << nBatches << "\n";
    return static_cast<bool>(sum);
}

bool ReadInt(const char* psz, long lo, long hi, long* pOut) {
    char* end = nullptr;
    const long v = std::strtol(psz, &end, 10);
    if (end == psz || *end != '\0' || v < lo || v > hi) return false;
    *pOut = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long seed = 0, count = 0, room = 0, own = 0, users[4] = {}, chat = 0;
    bool ok = (argc == 10 || (argc == 11 && ReadInt(argv[10], 1, 1000000, &chat))) &&
              ReadInt(argv[2], 0, 0xFFFFFFFFL, &seed) && ReadInt(argv[3], 2, 1000000, &count) &&
              ReadInt(argv[4], 0, 0x7FFFFFFF, &room) && ReadInt(argv[5], 0, 3, &own);
    for (int i = 0; ok && i < 4; ++i) ok = ReadInt(argv[6 + i], 1, 0x7FFFFFFF, &users[i]);
    if (!ok) {
        std::fprintf(stderr,
                     "usage: mjstorm <folder> <seed> <count> <room> <own chair> <user 0> <user 1> <user 2> "
                     "<user 3> [<chat count>]\n");
        return 2;
    }
    CStormTable table;
    table.nRoom = static_cast<int>(room);
    table.nOwnChair = static_cast<int>(own);
    for (int i = 0; i < 4; ++i) table.adwUser[i] = static_cast<DWORD>(users[i]);
    const DWORD dwOwn = table.adwUser[own];
    CGameStorm storm(static_cast<uint32_t>(seed), table);
    std::mt19937 order(static_cast<uint32_t>(seed) + 1);
    const std::string folder = argv[1];
    long counts[3] = {};
    int nBatches = 0;
    for (long done = 0; done < count; ++nBatches) {
        const int n = static_cast<int>(std::min<long>(kBatch, count - done));
        // Half of each batch malformed, in a shuffled order, a refused one last.
        std::vector<char> bad(static_cast<size_t>(n), 0);
        std::fill(bad.begin(), bad.begin() + n / 2, 1);
        std::shuffle(bad.begin(), bad.end() - 1, order);
        bad.back() = 1;
        char name[32];
        std::snprintf(name, sizeof name, "/batch-%04d", nBatches + 1);
        std::ofstream lines(folder + name + ".txt", std::ios::trunc);
        std::ofstream refused(folder + name + ".refused", std::ios::trunc);
        for (int i = 0; i < n; ++i) {
            CStormItem it = bad[static_cast<size_t>(i)] ? storm.Malformed() : storm.WellFormed();
            // The batch's last one must be reported, so that its end shows in the server's log.
            while (i == n - 1 && it.nExpect != mjtest::STORM_REFUSED) it = storm.Malformed();
            ++counts[it.nExpect];
            lines << mjtest::StormPushLine(dwOwn, it) << "\n";
            if (it.nExpect == mjtest::STORM_REFUSED) refused << it.dwCode << "/" << it.body.size() << "\n";
        }
        if (!lines || !refused) {
            std::fprintf(stderr, "mjstorm: cannot write %s%s\n", folder.c_str(), name);
            return 1;
        }
        done += n;
    }
    // After the storm: the own auto-play off (the storm may have switched it
    // on from the own user) and a hand's result, so that the table shows its
    // result window.
    constexpr DWORD kAutoPlayOff = 19840330;
    std::ofstream last(folder + "/final.txt", std::ios::trunc);
    last << mjtest::StormPushLine(dwOwn, storm.StatusRelay(kAutoPlayOff, table.nOwnChair)) << "\n"
         << mjtest::StormPushLine(dwOwn, storm.RoundResult()) << "\n";
    if (chat > 0 && !WriteChatStorm(folder, static_cast<uint32_t>(seed) + 2, chat, table)) return 1;
    std::ofstream sum(folder + "/storm.txt", std::ios::trunc);
    sum << "items " << count << "\ntaken " << counts[mjtest::STORM_TAKEN] << "\nrefused "
        << counts[mjtest::STORM_REFUSED] << "\nwrong_sender " << counts[mjtest::STORM_WRONG_SENDER]
        << "\nbatches " << nBatches << "\n";
    return sum ? 0 : 1;
}
