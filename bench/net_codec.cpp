// The message path of the game link: codec encode plus decode on the game
// link's settings (AES on, zlib off) and with zlib on, the whole wire path
// with frames, CRC and reassembly, and CRC-32 throughput. Each has a
// library-only baseline on the same bytes so the ratio shows our overhead.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <vector>

#include "net/PacketCodec.h"
#include "net/YskFrame.h"
#include "util/YskUtil.h"

namespace {

// A made-up key for measuring.
const BYTE kBenchKey[16] = {0x61, 0x0B, 0x9E, 0x24, 0xC7, 0x38, 0x5D, 0xF0,
                            0x13, 0xA8, 0x4F, 0xE6, 0x72, 0x89, 0x2C, 0xD5};

// Looks like a game message: small 32-bit numbers and some text.
std::vector<BYTE> MessageBytes(size_t n) {
    std::vector<BYTE> v(n);
    const char text[] = "player 3 discards 5 tiao; chi peng gang hu ";
    for (size_t i = 0; i < n; ++i) {
        // Stripes of 64 bytes alternate. In the even ones just the first byte of each group of
        // four is set, so a group reads as a little-endian number below 200: i = 4 gives 148 and i
        // = 8 gives 296 % 200 = 96.
        if ((i / 64) % 2 == 0) {
            v[i] = (i % 4 == 0) ? static_cast<BYTE>((i * 37) % 200) : 0;
        } else {
            v[i] = static_cast<BYTE>(text[i % (sizeof(text) - 1)]);
        }
    }
    return v;
}

// The two masks choose the steps the codec applies, so one function serves the three captures
// registered below; 0 leaves a step out.
void BM_CodecEncodeDecode(benchmark::State& state, DWORD dwCipher, DWORD dwZlib) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<BYTE> msg = MessageBytes(n);
    CPacketCodec codec(kBenchKey, 128, dwCipher, dwZlib);
    size_t wire = 0;
    for (auto _ : state) {
        CByteBuffer b;
        b.Append(msg.data(), static_cast<DWORD>(n));
        if (!codec.Transform(b, YSK_MODE_ENCODE)) state.SkipWithError("encode");
        // Read between the two calls, since decoding turns the same buffer back into the message.
        wire = b.GetLength();
        if (!codec.Transform(b, YSK_MODE_DECODE)) state.SkipWithError("decode");
        benchmark::DoNotOptimize(b.GetData());
    }
    // Counts the plain size once per pass although the bytes go both ways. The baselines do the
    // same, so the rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
    state.counters["wire_bytes"] = static_cast<double>(wire);
}

// Library floor for the game link: AES-128-ECB both ways over the padded size.
void BM_BaselineEvpEcb(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    // The sum rounds n + 20 up to a multiple of 16 and adds a whole block when it is one already:
    // n = 256 gives 276, then 288; n = 12 would give 32, then 48.
    const size_t padded = n + 20 + 20 - (n + 20) % 16 + 16 - 20;  // zlib header + message, padded
    std::vector<BYTE> in(padded, 1);
    std::vector<BYTE> out(padded);
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int len = 0;
        EVP_EncryptInit_ex(enc, EVP_aes_128_ecb(), nullptr, kBenchKey, nullptr);
        // With padding off, one Update call puts out the whole input, as padded is a multiple of
        // 16, and no Final call is needed. With it on, decryption would hold back the last block.
        EVP_CIPHER_CTX_set_padding(enc, 0);
        EVP_EncryptUpdate(enc, out.data(), &len, in.data(), static_cast<int>(padded / 16 * 16));
        EVP_DecryptInit_ex(dec, EVP_aes_128_ecb(), nullptr, kBenchKey, nullptr);
        EVP_CIPHER_CTX_set_padding(dec, 0);
        // Decrypts back into in, which restores the input for the next pass.
        EVP_DecryptUpdate(dec, in.data(), &len, out.data(), static_cast<int>(padded / 16 * 16));
        benchmark::DoNotOptimize(in.data());
    }
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Library floor for the zlib step: one-shot compress and uncompress.
void BM_BaselineZlib(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<BYTE> msg = MessageBytes(n);
    // compressBound is the worst case for n bytes, so compress cannot run out of room even on data
    // that does not shrink.
    std::vector<BYTE> packed(compressBound(n));
    std::vector<BYTE> back(n);
    for (auto _ : state) {
        // Both lengths go in as capacity and come back as the size used, so they are set anew on
        // each pass.
        uLongf packedLen = packed.size();
        compress(packed.data(), &packedLen, msg.data(), n);
        uLongf backLen = back.size();
        uncompress(back.data(), &backLen, packed.data(), packedLen);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Message to frames with CRC and back through reassembly and decoding.
void BM_WirePath(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<BYTE> body = MessageBytes(n);
    YskMessage msg = {{0, 222080, {0, 0, 0, 0}}, static_cast<LONG>(n), body.data()};
    // The assembler and both counters outlive the loop, so numbering goes on from one message to
    // the next instead of starting again.
    CYskAssembler assembler;
    DWORD pieceSeq = 0;
    DWORD msgSeq = 0;
    for (auto _ : state) {
        CByteBuffer pieces;
        EncodeMessage(msg, kBenchKey, 128, YSK_STEP_CIPHER, 0, YSK_MAX_PIECE, pieces);
        CByteBuffer stream;
        BuildMessageFrames(pieces, YSK_PIECE_MESSAGE, ++msgSeq, &pieceSeq, FALSE, TRUE, stream);
        CByteBuffer done;
        // Each frame starts with a 32-bit length that leaves out its own 4 bytes: a value of 100
        // puts the next frame 104 bytes on. TakeFrame gets the rest of the stream and collects the
        // message in done.
        for (DWORD off = 0; off < stream.GetLength(); off += MJ_ReadU32(stream.At(off)) + 4) {
            assembler.TakeFrame(stream.At(off), stream.GetLength() - off, done);
        }
        YskConnInfo info;
        YskMessage got;
        if (!DecodeMessage(done.GetData(), done.GetLength(), info, got, kBenchKey, 128, YSK_STEP_CIPHER, 0,
                           YSK_MAX_PIECE)) {
            state.SkipWithError("decode");
        }
        FreeMessageBody(&got);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_Crc32(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<BYTE> data = MessageBytes(n);
    for (auto _ : state) {
        // The result is used nowhere else, and without DoNotOptimize the compiler could drop the
        // computation.
        benchmark::DoNotOptimize(CCrc32::Compute(data.data(), n));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_BaselineZlibCrc32(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<BYTE> data = MessageBytes(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(n)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

const int kSizes[] = {256, 1024, 4096};

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
}

BENCHMARK_CAPTURE(BM_CodecEncodeDecode, game_link, YSK_STEP_CIPHER, 0u)->Apply(Sizes);
BENCHMARK(BM_BaselineEvpEcb)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CodecEncodeDecode, zlib_and_aes, YSK_STEP_CIPHER, YSK_STEP_ZLIB)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CodecEncodeDecode, zlib_only, 0u, YSK_STEP_ZLIB)->Apply(Sizes);
BENCHMARK(BM_BaselineZlib)->Apply(Sizes);
BENCHMARK(BM_WirePath)->Apply(Sizes);
BENCHMARK(BM_Crc32)->Arg(4060)->Arg(1 << 20);
BENCHMARK(BM_BaselineZlibCrc32)->Arg(4060)->Arg(1 << 20);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the log is set up before the first benchmark
// runs.
int main(int argc, char** argv) {
    InitLog(nullptr, LOG_OPT_CRLF);  // no log file from a benchmark
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
