/*
 * Tests the AES cipher, the CRC-32 and the packet codec built from a zlib step and a cipher step.
 * Encoding runs the zlib step first and wraps its result in the cipher step; decoding peels them
 * off in the opposite order. Both steps put a 20-byte header of five words in front of their data:
 * flags, size before the step, two zeros, and size of what follows. The tests check exact sizes
 * and header words, round trips, and that damaged input is refused. Helpers build valid messages
 * first and then alter them, so that a case fails for the reason it names.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/PacketCodec.h"
#include "net/tests/NetTestSupport.h"
#include "testsupport/TempFolder.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

// Test key rows only; the real table comes from the settings file.
const BYTE kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                       0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// Takes two digits at a time and drops an odd last one. std::stoi throws if a pair does not start
// with a hex digit.
std::vector<BYTE> Hex(const char* s) {
    std::vector<BYTE> v;
    for (size_t i = 0; s[i] && s[i + 1]; i += 2)
        v.push_back(static_cast<BYTE>(std::stoi(std::string(s + i, 2), nullptr, 16)));
    return v;
}

// The caller must make sure that 4 * n bytes can be read at p; a whole step header is n = 5.
std::vector<DWORD> Words(const BYTE* p, int n) {
    std::vector<DWORD> w;
    for (int i = 0; i < n; ++i) w.push_back(MJ_ReadU32(p + 4 * i));
    return w;
}

TEST(Aes, Fips197KnownAnswers) {
    struct Case {
        const char* name;
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"appendix B", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
        {"C.1 AES-128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"C.2 AES-192", "000102030405060708090a0b0c0d0e0f1011121314151617",
         "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"C.3 AES-256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> key = Hex(c.key);
        std::vector<BYTE> plain = Hex(c.plain);
        std::vector<BYTE> want = Hex(c.cipher);
        CAesCipher aes;
        // The key length is passed in bits: 16, 24 and 32 bytes become 128, 192 and 256.
        ASSERT_TRUE(aes.SetKey(key.data(), static_cast<DWORD>(key.size() * 8)));
        BYTE out[16];
        ASSERT_TRUE(aes.EncryptBlock(plain.data(), out));
        EXPECT_EQ(std::vector<BYTE>(out, out + 16), want);
        BYTE back[16];
        // One SetKey call serves both directions, so the same object must turn its own output back
        // into the plain text.
        ASSERT_TRUE(aes.DecryptBlock(out, back));
        EXPECT_EQ(std::vector<BYTE>(back, back + 16), plain);
    }
}

TEST(Aes, KeyLengthsOtherThanFourSixOrEightWordsAreRefused) {
    BYTE key[32] = {};
    CAesCipher aes;
    // These are 0, 2, 5 and 9 words of 32 bits. The last would need 36 bytes while key holds 32,
    // so the length has to be refused before the key is read.
    for (DWORD bits : {0u, 64u, 160u, 288u}) {
        EXPECT_FALSE(aes.SetKey(key, bits)) << bits;
    }
    EXPECT_FALSE(aes.SetKey(nullptr, 128));
    EXPECT_TRUE(aes.SetKey(key, 100));  // four words, as the key word count rounds up
    BYTE block[16] = {};
    CAesCipher unset;
    EXPECT_FALSE(unset.EncryptBlock(block, block));
}

TEST(Aes, BufferPadsToTheNextBlockWithZeros) {
    CAesCipher aes;
    ASSERT_TRUE(aes.SetKey(kKey, 128));
    for (DWORD n : {0u, 1u, 15u, 16u, 17u, 100u}) {
        SCOPED_TRACE(n);
        std::vector<BYTE> in = Pattern(n);
        std::vector<BYTE> out(n + 32);
        // Goes in as the room in the output buffer and comes back as the number of bytes written.
        DWORD outLen = static_cast<DWORD>(out.size());
        ASSERT_TRUE(aes.EncryptBuffer(in.data(), n, out.data(), &outLen));
        // Whole blocks still get one more block: 15 gives 16, but 16 gives 32 and 100 gives 112.
        // Even an empty input yields 16 bytes.
        EXPECT_EQ(outLen, n - n % 16 + 16);
        // The last block is the tail followed by zeros, on its own.
        BYTE last[16] = {};
        if (n % 16 != 0) std::memcpy(last, in.data() + (n - n % 16), n % 16);
        BYTE want[16];
        // Enciphering the last block alone gives the same bytes as it has inside the buffer, so
        // blocks do not depend on those before them. Chaining them would break this check for
        // inputs of 16 bytes or more.
        aes.EncryptBlock(last, want);
        EXPECT_EQ(0, std::memcmp(out.data() + outLen - 16, want, 16));

        std::vector<BYTE> back(outLen);
        DWORD backLen = outLen;
        ASSERT_TRUE(aes.DecryptBuffer(out.data(), outLen, back.data(), &backLen));
        EXPECT_EQ(std::vector<BYTE>(back.begin(), back.begin() + n), in);
        // Decrypting returns the padding as well and cannot tell it from data. The true length has
        // to travel separately, which the codec does in its step header.
        for (DWORD i = n; i < outLen; ++i) EXPECT_EQ(back[i], 0) << i;
    }
    BYTE small[16];
    DWORD cap = 15;
    EXPECT_FALSE(aes.EncryptBuffer(small, 1, small, &cap));  // no room for a block
    cap = 16;
    EXPECT_FALSE(aes.DecryptBuffer(small, 15, small, &cap));  // not whole blocks
}

TEST(Crc32, MatchesTheReflectedCrc) {
    const char* text = "123456789";
    EXPECT_EQ(CCrc32::Compute(text, 9), 0xCBF43926u);
    EXPECT_EQ(CCrc32::Compute(nullptr, 9), 0u);
    EXPECT_EQ(CCrc32::Compute(text, 0), 0u);
    // A result can be passed back in to continue over the next piece: "1234" and then "56789" must
    // equal one pass over all nine digits.
    EXPECT_EQ(CCrc32::Extend(CCrc32::Extend(0, text, 4), text + 4, 5), 0xCBF43926u);
    // A long input is compared with zlib's own crc32, so the table is tried with far more byte
    // values than the short text has.
    std::vector<BYTE> big = Pattern(100000);
    EXPECT_EQ(CCrc32::Compute(big.data(), big.size()),
              static_cast<DWORD>(crc32(0, big.data(), static_cast<uInt>(big.size()))));
}

struct SizeCase {
    const char* name;
    DWORD cipher;
    DWORD zlib;
    DWORD n;
    // Size of the whole encoded message, with both headers counted.
    DWORD encoded;
};

TEST(PacketCodec, EncodedSizes) {
    // The cipher step wraps the inner header too, so 100 bytes become 120, padded to 128, plus 20
    // for the outer header. With 107 the inner part is 127 and still fits 128; with 108 it is
    // exactly 128 and grows by a full block to 144.
    const SizeCase cases[] = {
        {"both off, empty", 0, 0, 0, 40},
        {"both off", 0, 0, 100, 140},
        {"game link 100", YSK_STEP_CIPHER, 0, 100, 20 + 128},
        {"game link 108", YSK_STEP_CIPHER, 0, 108, 20 + 144},
        {"game link 107", YSK_STEP_CIPHER, 0, 107, 20 + 128},
        {"game link 0", YSK_STEP_CIPHER, 0, 0, 20 + 32},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> msg = Pattern(c.n, c.n);
        CByteBuffer b;
        Put(b, msg);
        CPacketCodec codec(kKey, 128, c.cipher, c.zlib);
        ASSERT_TRUE(codec.Transform(b, YSK_MODE_ENCODE));
        EXPECT_EQ(b.GetLength(), c.encoded);
        // Outer header: the cipher step's flags, the size of what it wraps.
        EXPECT_EQ(Words(b.GetData(), 5), (std::vector<DWORD>{c.cipher, c.n + 20, 0, 0, c.encoded - 20}));
        if (c.cipher == 0) {
            // Without the cipher the inner header can be read in place at offset 20. Its flags are
            // 0, so both sizes are the message length and the message follows unchanged at offset
            // 40.
            EXPECT_EQ(Words(b.GetData() + 20, 5), (std::vector<DWORD>{0, c.n, 0, 0, c.n}));
            EXPECT_EQ(std::vector<BYTE>(b.GetData() + 40, b.GetData() + 40 + c.n), msg);
        }
        CPacketCodec receiver(kKey, 128, 0, 0);  // decodes by the headers, not its own flags
        ASSERT_TRUE(receiver.Transform(b, YSK_MODE_DECODE));
        EXPECT_EQ(Bytes(b), msg);
    }
}

TEST(PacketCodec, ZlibStepCompressesWithSyncFlushOnly) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "chi peng gang hu ";
    CByteBuffer b;
    b.Append(text.data(), static_cast<DWORD>(text.size()));
    CPacketCodec codec(kKey, 128, 0, YSK_STEP_ZLIB);
    // The step is called directly, so the buffer has just the zlib header at its front and no
    // cipher header around it.
    ASSERT_TRUE(codec.ZlibStep(b, YSK_MODE_ENCODE));
    std::vector<DWORD> head = Words(b.GetData(), 5);
    EXPECT_EQ(head[0], YSK_STEP_ZLIB);
    EXPECT_EQ(head[1], text.size());
    EXPECT_EQ(head[4], b.GetLength() - 20);
    // The text is 200 * 17 = 3400 bytes, so header and stream together must stay below 850.
    EXPECT_LT(b.GetLength(), text.size() / 4);
    // Ends at a sync flush point: the empty stored block, no Adler-32 behind it.
    const BYTE* tail = b.GetData() + b.GetLength() - 4;
    EXPECT_EQ(std::vector<BYTE>(tail, tail + 4), (std::vector<BYTE>{0x00, 0x00, 0xFF, 0xFF}));
    ASSERT_TRUE(codec.ZlibStep(b, YSK_MODE_DECODE));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()), text);
}

TEST(PacketCodec, RoundTripsOnEverySetting) {
    // With the cipher on and zlib off, these sizes leave different amounts of padding: 1 makes an
    // inner part of 21 bytes, padded to 32, and 27 makes 47, padded to 48.
    const DWORD sizes[] = {1, 27, 100, 4000, 70000};
    const DWORD settings[][2] = {
        {0, 0}, {YSK_STEP_CIPHER, 0}, {0, YSK_STEP_ZLIB}, {YSK_STEP_CIPHER, YSK_STEP_ZLIB}};
    for (const auto& s : settings) {
        for (DWORD n : sizes) {
            SCOPED_TRACE(std::to_string(s[0]) + "/" + std::to_string(s[1]) + " n=" + std::to_string(n));
            std::vector<BYTE> msg = Pattern(n, n);
            for (DWORD i = 0; i < n; i += 3) msg[i] = 'x';  // something to compress
            CByteBuffer b;
            Put(b, msg);
            CPacketCodec codec(kKey, 128, s[0], s[1]);
            ASSERT_TRUE(codec.Transform(b, YSK_MODE_ENCODE));
            ASSERT_TRUE(codec.Transform(b, YSK_MODE_DECODE));
            EXPECT_EQ(Bytes(b), msg);
        }
    }
}

// A compression that fails does not fail the encoding. The step writes a header with flags 0 and
// passes the message on as it is, so a receiver can still read it.
TEST(PacketCodec, FailedCompressionFallsBackToAPlainStep) {
    struct Case {
        const char* name;
        DWORD zlib;
        DWORD n;
    };
    const Case cases[] = {
        {"nothing to compress", YSK_STEP_ZLIB, 0},
        {"flags the step cannot run", 0x200, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> msg = Pattern(c.n);
        CByteBuffer b;
        Put(b, msg);
        CPacketCodec codec(kKey, 128, YSK_STEP_CIPHER, c.zlib);
        ASSERT_TRUE(codec.Transform(b, YSK_MODE_ENCODE));
        CPacketCodec receiver(kKey, 128, 0, 0);
        // Only the outer step is undone here, which leaves the inner header at the front of the
        // buffer for the next check.
        ASSERT_TRUE(receiver.CipherStep(b, YSK_MODE_DECODE));
        EXPECT_EQ(Words(b.GetData(), 5), (std::vector<DWORD>{0, c.n, 0, 0, c.n}));
        ASSERT_TRUE(receiver.ZlibStep(b, YSK_MODE_DECODE));
        EXPECT_EQ(Bytes(b), msg);
    }
}

// A game-link message with its outer header changed by fn.
std::vector<BYTE> Tampered(void (*fn)(std::vector<BYTE>&)) {
    CByteBuffer b;
    Put(b, Pattern(100));
    CPacketCodec codec(kKey, 128, YSK_STEP_CIPHER, 0);
    // The result is 148 bytes: a 20-byte header and 128 enciphered bytes. The header holds the
    // flags at offset 0, the plain size 120 at offset 4 and the data size 128 at offset 16.
    codec.Transform(b, YSK_MODE_ENCODE);
    std::vector<BYTE> v = Bytes(b);
    fn(v);
    return v;
}

// A refused message must stay in the buffer byte for byte, so decoding may not strip the header or
// write output before its checks have passed.
TEST(PacketCodec, BrokenCipherStepsFailAndLeaveTheBuffer) {
    struct Case {
        const char* name;
        std::vector<BYTE> data;
    };
    // The data size must match what follows the header exactly, neither more nor less. A plain
    // size of 129 is above the 128 bytes present, and 19 bytes are one short of a header.
    const Case cases[] = {
        {"size word one more",
         Tampered([](std::vector<BYTE>& v) { MJ_WriteU32(&v[16], MJ_ReadU32(&v[16]) + 1); })},
        {"size word one less",
         Tampered([](std::vector<BYTE>& v) { MJ_WriteU32(&v[16], MJ_ReadU32(&v[16]) - 1); })},
        {"a byte missing", Tampered([](std::vector<BYTE>& v) { v.pop_back(); })},
        {"a byte more", Tampered([](std::vector<BYTE>& v) { v.push_back(0); })},
        {"plain size above the data", Tampered([](std::vector<BYTE>& v) { MJ_WriteU32(&v[4], 129); })},
        {"not whole blocks", Tampered([](std::vector<BYTE>& v) {
             // Shortening the data and the size word together keeps them in agreement at 127, so
             // only the check for whole blocks can refuse this message.
             v.pop_back();
             MJ_WriteU32(&v[16], 127);
         })},
        {"zlib flag in the cipher header",
         Tampered([](std::vector<BYTE>& v) { MJ_WriteU32(&v[0], YSK_STEP_ZLIB); })},
        {"shorter than a header", std::vector<BYTE>(19, 0)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CByteBuffer b;
        Put(b, c.data);
        CPacketCodec codec(kKey, 128, YSK_STEP_CIPHER, 0);
        EXPECT_FALSE(codec.Transform(b, YSK_MODE_DECODE));
        EXPECT_EQ(Bytes(b), c.data);
    }
}

// The direction comes from the mode argument alone. A header with the extra bit set must decode
// just like one without it.
TEST(PacketCodec, PeerFlagBitsDoNotChooseTheDirection) {
    // Bit 1 in a received header would have meant "encipher" to the step.
    std::vector<BYTE> v = Tampered([](std::vector<BYTE>& b) { MJ_WriteU32(&b[0], YSK_STEP_CIPHER | 1); });
    CByteBuffer b;
    Put(b, v);
    CPacketCodec codec(kKey, 128, 0, 0);
    ASSERT_TRUE(codec.Transform(b, YSK_MODE_DECODE));
    EXPECT_EQ(Bytes(b), Pattern(100));
}

TEST(PacketCodec, CipherNeedsAKey) {
    CByteBuffer b;
    Put(b, Pattern(10));
    // A null key does not stop the codec from being built. The failure comes from Transform, and
    // the message must then be left without even the inner header.
    CPacketCodec codec(nullptr, 128, YSK_STEP_CIPHER, 0);
    EXPECT_FALSE(codec.Transform(b, YSK_MODE_ENCODE));
    EXPECT_EQ(Bytes(b), Pattern(10));
    EXPECT_FALSE(codec.Transform(b, 3));
}

// [zlib header][raw stream] as a zlib step of a decoder would see it.
CByteBuffer ZlibStepOf(const std::vector<BYTE>& stream, DWORD plain) {
    CByteBuffer b;
    BYTE head[20];
    // The plain size is whatever the caller claims, while the data size is the real length of the
    // stream. Tests that need a wrong data size overwrite it afterwards.
    WriteStepHeader(head, YskStepHeader{YSK_STEP_ZLIB, plain, 0, 0, static_cast<DWORD>(stream.size())});
    b.Append(head, 20);
    Put(b, stream);
    return b;
}

std::vector<BYTE> Deflated(size_t zeros) {
    std::vector<BYTE> in(zeros, 0);
    CByteBuffer out;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that has a result.
    EXPECT_TRUE(ZlibCompress(in.data(), static_cast<DWORD>(in.size()), out));
    return Bytes(out);
}

TEST(PacketCodec, InflatingStopsAtSixteenMebibytes) {
    struct Case {
        const char* name;
        size_t size;
        bool ok;
    };
    // The limit itself is still allowed and one byte more is not. Zeros compress so well that a
    // stream far below the limit in size can expand past it.
    const Case cases[] = {
        {"at the cap", YSK_MAX_INFLATED, true},
        {"one byte over", YSK_MAX_INFLATED + 1, false},
        {"far over", 2 * static_cast<size_t>(YSK_MAX_INFLATED), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> stream = Deflated(c.size);
        EXPECT_LT(stream.size(), 300000u);  // a small message on the wire
        // The header states the true inflated size, so a refusal comes from the limit and not from
        // a size that disagrees.
        CByteBuffer b = ZlibStepOf(stream, static_cast<DWORD>(c.size));
        CPacketCodec codec(kKey, 128, 0, 0);
        EXPECT_EQ(codec.ZlibStep(b, YSK_MODE_DECODE), c.ok ? TRUE : FALSE);
        // On success the buffer holds the inflated data alone; on failure it still holds the
        // 20-byte header and the stream.
        EXPECT_EQ(b.GetLength(), c.ok ? c.size : stream.size() + 20);
    }
}

TEST(PacketCodec, CorruptOrForeignZlibData) {
    std::vector<BYTE> good = Deflated(5000);
    struct Case {
        const char* name;
        std::vector<BYTE> stream;
        bool ok;
        size_t plain;
    };
    std::vector<BYTE> badTail = good;
    // The good stream ends at a flush point and not with a final block, so the inflater reads an
    // added byte as the start of another block.
    badTail.push_back(0xFF);  // a final block of the reserved type
    std::vector<BYTE> badHead = good;
    // The first byte of a zlib stream names the compression method, and 0 is not the deflate
    // method.
    badHead[0] = 0x00;
    // A peer that finishes its stream is still understood.
    std::vector<BYTE> finished(compressBound(5000));
    uLongf finishedLen = finished.size();
    std::vector<BYTE> zeros(5000, 0);
    // Unlike ZlibCompress, compress() closes the stream with a final block and an Adler-32. The
    // length goes in as the room available and comes back as the bytes used, hence the resize.
    ASSERT_EQ(compress(finished.data(), &finishedLen, zeros.data(), zeros.size()), Z_OK);
    finished.resize(finishedLen);
    // The last case is a valid two-byte zlib header with no block after it. It yields no output,
    // and that counts as a failure.
    const Case cases[] = {
        {"good", good, true, 5000},
        {"garbage after good data", badTail, false, 0},
        {"bad stream header", badHead, false, 0},
        {"finished stream", finished, true, 5000},
        {"empty output", {0x78, 0x9C}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CByteBuffer b = ZlibStepOf(c.stream, static_cast<DWORD>(c.plain));
        CPacketCodec codec(kKey, 128, 0, 0);
        EXPECT_EQ(codec.ZlibStep(b, YSK_MODE_DECODE), c.ok ? TRUE : FALSE);
        if (c.ok) {
            EXPECT_EQ(b.GetLength(), c.plain);
        }
    }
}

TEST(PacketCodec, ZlibHeaderSizeMustMatch) {
    std::vector<BYTE> stream = Deflated(100);
    CByteBuffer b = ZlibStepOf(stream, 100);
    // Only the size word at offset 16 is raised by one. The stream itself stays intact, so the
    // mismatch is the sole reason to refuse it.
    MJ_WriteU32(b.At(16), static_cast<DWORD>(stream.size()) + 1);
    CPacketCodec codec(kKey, 128, 0, 0);
    EXPECT_FALSE(codec.ZlibStep(b, YSK_MODE_DECODE));
}

// A file gets the cipher step alone, without the inner zlib header. A 400-byte chunk therefore
// becomes 20 + 416 = 436 bytes and not 20 + 432. The reader of an encoded file has to use that
// larger chunk size, or the headers no longer fall at the start of a chunk.
TEST(PacketCodec, TransformFileRunsTheCipherStepPerChunk) {
    mjtest::CTempFolder scratch;
    std::string src = scratch.Disk("plain.bin");
    std::string enc = scratch.Disk("enc.bin");
    std::string dec = scratch.Disk("dec.bin");
    std::vector<BYTE> data = Pattern(1000);
    {
        // The inner scope closes the stream, so the data is on disk before the codec opens the
        // file.
        std::ofstream out(src, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    CPacketCodec codec(kKey, 128, YSK_STEP_CIPHER, 0);
    ASSERT_TRUE(codec.TransformFile(src.c_str(), enc.c_str(), 400, YSK_MODE_ENCODE));
    // Chunks of 400, 400, 200: each enciphered on its own behind its header.
    EXPECT_EQ(fs::file_size(enc), 3 * 20 + 416u + 416u + 208u);
    // A source that cannot be opened gives a failure.
    EXPECT_FALSE(codec.TransformFile(scratch.Disk("missing.bin").c_str(), dec.c_str(), 400, YSK_MODE_ENCODE));
    // The encoded chunks are 436, 436 and 228 bytes: decoding reads them in 436s.
    ASSERT_TRUE(codec.TransformFile(enc.c_str(), dec.c_str(), 436, YSK_MODE_DECODE));
    std::ifstream in(dec, std::ios::binary);
    std::vector<BYTE> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Equality also shows that the padding is gone: each chunk is cut back to the plain size in
    // its header, 416 to 400 and 208 to 200.
    EXPECT_EQ(back, data);
    // A chunk size that cuts the encoded chunks apart is a failure, not a success.
    EXPECT_FALSE(codec.TransformFile(enc.c_str(), dec.c_str(), 400, YSK_MODE_DECODE));
}

}  // namespace
