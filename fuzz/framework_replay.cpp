// Replay files from untrusted bytes. A refused file must leave the loaded
// image as it was; an accepted one must keep every later walk inside the
// image: the blocks, every counted event and the extra record read back, and
// the image saves and loads again to the same bytes.
//
// First byte: bit 0 picks the match variant; with bit 1 the rest is an image
// whose body the target compresses itself, so the walks are reached without
// the fuzzer having to forge zlib streams.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/app/ReplayFormat.h"

namespace {

const ReplayClient kClient = {"pavu", 2, 1, 4};

// A small valid file of each variant, loaded before every input.
std::vector<BYTE> KnownFile(ReplayVariant variant) {
    CReplayImage img(variant);
    if (variant == REPLAY_GAME) {
        ReplayHeader h;
        strcpy(h.szGameCode, "pavu");
        img.Begin(h);
        ReplayTableBlock t;
        t.nPlayerCount = 1;
        img.AppendTable(t);
        img.AppendPlayer(ReplayPlayerBlock());
    } else {
        ReplayHeaderEx h;
        strcpy(h.szGameCode, "pavu");
        img.Begin(h);
        ReplayTableBlockEx t;
        t.nPlayerCount = 1;
        img.AppendTable(t);
        img.AppendPlayer(ReplayPlayerBlockEx());
    }
    img.AppendEvent(5, 211040, "ab", 2);
    img.StampFinish();
    std::vector<BYTE> file;
    img.BuildFile(&file);
    return file;
}

std::vector<BYTE> FileFromImage(const uint8_t* data, size_t size, ReplayVariant variant) {
    const ReplayLayout& layout = GetReplayLayout(variant);
    std::vector<BYTE> file(data, data + size);
    if (size < layout.dwHeaderSize) return file;
    const uLong body = static_cast<uLong>(size - layout.dwHeaderSize);
    for (int i = 0; i < 4; ++i)
        file[layout.dwBodySizeOffset + static_cast<DWORD>(i)] = static_cast<BYTE>(body >> (8 * i));
    uLongf packed = compressBound(body);
    file.resize(layout.dwHeaderSize + packed);
    if (compress(file.data() + layout.dwHeaderSize, &packed, data + layout.dwHeaderSize, body) != Z_OK)
        __builtin_trap();
    file.resize(layout.dwHeaderSize + packed);
    return file;
}

void CheckWalks(const CReplayImage& img) {
    const DWORD length = img.GetLength();
    const int players = img.GetPlayerCount();
    if (players < 1 || players > kClient.nSeatCount) __builtin_trap();
    for (int i = 0; i < players; ++i) {
        const BYTE* block = img.GetPlayerBlock(i);
        if (block == nullptr) __builtin_trap();
        if (img.GetVariant() == REPLAY_GAME) {
            ReplayPlayerBlock p;
            if (!img.ReadPlayer(i, &p)) __builtin_trap();
        } else {
            ReplayPlayerBlockEx p;
            if (!img.ReadPlayer(i, &p)) __builtin_trap();
        }
    }
    if (img.GetPlayerBlock(players) != nullptr) __builtin_trap();
    DWORD at = img.GetEventsOffset();
    volatile unsigned sum = 0;
    for (int i = 0; i < img.GetEventCount(); ++i) {
        ReplayEventRecord e;
        if (!img.ReadEvent(at, &e)) __builtin_trap();
        if (e.nLength > 0) sum = sum + e.pData[e.nLength - 1];
        at += ReplayEventRecord::kHeadSize + static_cast<DWORD>(e.nLength);
        if (at > length) __builtin_trap();
    }
    if (img.GetExtraOffset() != -1) {
        ReplayEventRecord e;
        if (!img.GetExtraRecord(&e)) __builtin_trap();
        if (e.nLength > 0) sum = sum + e.pData[e.nLength - 1];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const ReplayVariant variant = (data[0] & 1) != 0 ? REPLAY_MATCH : REPLAY_GAME;
    const std::vector<BYTE> file = (data[0] & 2) != 0 ? FileFromImage(data + 1, size - 1, variant)
                                                      : std::vector<BYTE>(data + 1, data + size);
    static const std::vector<BYTE> known[2] = {KnownFile(REPLAY_GAME), KnownFile(REPLAY_MATCH)};

    CReplayImage img(variant);
    if (img.Load(known[variant].data(), known[variant].size(), kClient, nullptr) != REPLAY_LOAD_OK)
        __builtin_trap();
    const std::vector<BYTE> before(img.GetData(), img.GetData() + img.GetLength());

    ReplayLoadInfo info;
    const int rc = img.Load(file.data(), file.size(), kClient, &info);
    if (rc != REPLAY_LOAD_OK) {
        if (img.GetLength() != before.size() || memcmp(img.GetData(), before.data(), before.size()) != 0)
            __builtin_trap();
        return 0;
    }
    CheckWalks(img);
    std::vector<BYTE> again;
    if (!img.BuildFile(&again)) __builtin_trap();
    CReplayImage copy(variant);
    if (copy.Load(again.data(), again.size(), kClient, nullptr) != REPLAY_LOAD_OK ||
        copy.GetLength() != img.GetLength() || memcmp(copy.GetData(), img.GetData(), img.GetLength()) != 0)
        __builtin_trap();
    return 0;
}
