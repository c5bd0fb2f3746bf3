// The .cur reader and the cursor calls.
#include <fstream>

#include "platform/base/Paths.h"
#include "platform/win/CurFile.h"
#include "platform/win/tests/WinTestSupport.h"

namespace {

// Each opaque pixel has its own value, so swapped rows or columns show up in a comparison. Every
// third pixel is fully clear: i = 0 gives 0, i = 1 gives 0xFF102031, i = 3 gives 0 again.
CursorImage Arrow() {
    CursorImage img;
    img.nWidth = 4;
    img.nHeight = 3;
    img.nHotX = 1;
    img.nHotY = 2;
    for (int i = 0; i < 12; ++i) img.pixels.push_back(i % 3 ? 0xFF102030u + static_cast<uint32_t>(i) : 0u);
    return img;
}

// Little-endian, low 16 bits only. The vector must already reach past at + 1, since the indexing
// is unchecked.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x & 0xFF);
    v[at + 1] = static_cast<uint8_t>((x >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}

// A 2 x 2 one-bit cursor: palette black and white, pixel rows (bottom-up)
// "white black" and "black white", the top-right pixel masked out.
std::vector<uint8_t> OneBitCursor() {
    // Directory header 6, one entry 16, image header 40, two palette entries 8, two colour rows 8,
    // two mask rows 8: 86 bytes. A one-bit row of two pixels still takes four bytes, because rows
    // are padded to 32 bits.
    std::vector<uint8_t> f(6 + 16 + 40 + 8 + 8 + 8, 0);
    Put16(f, 2, 2);
    Put16(f, 4, 1);
    f[6] = 2;
    f[7] = 2;
    Put16(f, 10, 1);  // hot x
    Put16(f, 12, 0);
    // The entry's size counts the image alone, 64 bytes, and its offset 22 is the 6 + 16 bytes
    // before it.
    Put32(f, 14, 40 + 8 + 8 + 8);
    Put32(f, 18, 22);
    Put32(f, 22, 40);
    Put32(f, 26, 2);
    // The height field counts the colour rows and the mask rows together, so a cursor 2 pixels
    // high says 4.
    Put32(f, 30, 4);
    Put16(f, 34, 1);
    Put16(f, 36, 1);
    // 22 + 40: the palette follows the image header. The colour rows then start at 70 and the mask
    // rows at 78.
    size_t pal = 62;
    f[pal + 4] = f[pal + 5] = f[pal + 6] = 0xFF;  // entry 1 white
    // The leftmost pixel is the highest bit, so 0x80 is index 1 then index 0.
    f[70] = 0x80;                                 // bottom row: white, black
    f[74] = 0x40;                                 // top row: black, white
    f[78] = 0x00;                                 // bottom mask
    f[82] = 0x40;                                 // top mask: right pixel transparent
    return f;
}

}  // namespace

// Runs the same image through writer and reader as both types. An icon has no hot spot to store,
// so it must read back as 0, 0 while the pixels stay equal.
TEST(CurFile, WrittenCursorsReadBackWithTheirHotSpot) {
    CursorImage img = Arrow();
    for (int type : {kCurTypeCursor, kCurTypeIcon}) {
        std::vector<uint8_t> file = WriteCurFile(img, type);
        CursorImage back;
        std::string reason;
        ASSERT_TRUE(ReadCurFile(file.data(), file.size(), type, &back, &reason)) << reason;
        EXPECT_EQ(back.nWidth, 4);
        EXPECT_EQ(back.nHeight, 3);
        EXPECT_EQ(back.pixels, img.pixels);
        EXPECT_EQ(back.nHotX, type == kCurTypeCursor ? 1 : 0);
        EXPECT_EQ(back.nHotY, type == kCurTypeCursor ? 2 : 0);
    }
    // An image without pixels gives no bytes at all, not a file with a bare header.
    EXPECT_TRUE(WriteCurFile(CursorImage{}, kCurTypeCursor).empty());
}

// An icon of several sizes: each image lies where its entry says, so the
// reader takes the one nearest 32 x 32 whatever its place in the file.
TEST(CurFile, AnIconOfSeveralSizesKeepsEachImage) {
    auto square = [](int side, uint32_t colour) {
        CursorImage img;
        img.nWidth = img.nHeight = side;
        img.pixels.assign(static_cast<size_t>(side * side), colour);
        img.pixels[0] = 0;  // one clear pixel for the mask
        return img;
    };
    const CursorImage big = square(48, 0xFF2040A0u), mid = square(32, 0xFF10C020u),
                      small = square(16, 0xFFFFFFFFu);
    // The 32 x 32 image is put in the middle, so a reader that took the first, the last or the
    // largest entry would fail.
    const std::vector<uint8_t> file = WriteCurFile(std::vector<CursorImage>{big, mid, small}, kCurTypeIcon);
    CursorImage back;
    std::string reason;
    ASSERT_TRUE(ReadCurFile(file.data(), file.size(), kCurTypeIcon, &back, &reason)) << reason;
    EXPECT_EQ(back.nWidth, 32);
    // The three images differ in colour as well as size, so equal pixels also prove that the
    // entry's offset was followed.
    EXPECT_EQ(back.pixels, mid.pixels);
    EXPECT_TRUE(WriteCurFile(std::vector<CursorImage>{}, kCurTypeIcon).empty());
    // One empty image spoils the whole set; the writer does not skip it.
    EXPECT_TRUE(WriteCurFile(std::vector<CursorImage>{mid, CursorImage{}}, kCurTypeIcon).empty());
}

TEST(CurFile, PaletteImagesTakeTransparencyFromTheMask) {
    std::vector<uint8_t> f = OneBitCursor();
    CursorImage img;
    std::string reason;
    ASSERT_TRUE(ReadCurFile(f.data(), f.size(), kCurTypeCursor, &img, &reason)) << reason;
    // Stops the test here on a wrong size, before the indexing below could run past the end.
    ASSERT_EQ(img.pixels.size(), 4u);
    // The result is top-down although the file is bottom-up: pixels 0 and 1 come from the second
    // stored row, 0x40, and 2 and 3 from the first, 0x80.
    EXPECT_EQ(img.pixels[0], 0xFF000000u);  // top-left black
    EXPECT_EQ(img.pixels[1], 0x00000000u);  // top-right masked
    EXPECT_EQ(img.pixels[2], 0xFFFFFFFFu);  // bottom-left white
    EXPECT_EQ(img.pixels[3], 0xFF000000u);
    EXPECT_EQ(img.nHotX, 1);
}

// Each case damages a valid file and expects the exact reason, so the order of the reader's checks
// matters too. In the file, 14 and 18 hold the image's size and offset, 22 starts its header, 26
// is the width and 30 the doubled height. A count of 65 is over the limit, while 64 passes it and
// fails next, as the directory would need 6 + 64 * 16 = 1030 bytes.
TEST(CurFile, MalformedFilesAreRefusedWithAReason) {
    std::vector<uint8_t> good = WriteCurFile(Arrow(), kCurTypeCursor);
    struct Case {
        const char* reason;
        std::function<void(std::vector<uint8_t>&)> spoil;
        int type = kCurTypeCursor;
    } cases[] = {
        {"file too short", [](std::vector<uint8_t>& f) { f.resize(5); }},
        {"not an icon or cursor file", [](std::vector<uint8_t>& f) { f[0] = 1; }},
        {"not an icon or cursor file", [](std::vector<uint8_t>& f) { f[2] = 3; }},
        {"not a cursor file", [](std::vector<uint8_t>& f) { f[2] = 1; }},
        {"not an icon file", [](std::vector<uint8_t>&) {}, kCurTypeIcon},
        {"no images", [](std::vector<uint8_t>& f) { f[4] = 0; }},
        {"too many images", [](std::vector<uint8_t>& f) { f[4] = 65; }},
        {"directory outside the file", [](std::vector<uint8_t>& f) { f[4] = 64; }},
        {"image outside the file", [](std::vector<uint8_t>& f) { Put32(f, 18, 0xFFFFFFF0u); }},
        {"image outside the file", [](std::vector<uint8_t>& f) { Put32(f, 14, 0xFFFFFFF0u); }},  // size wraps
        {"PNG images are not supported", [](std::vector<uint8_t>& f) { memcpy(&f[22], "\x89PNG", 4); }},
        {"image header cut short", [](std::vector<uint8_t>& f) { Put32(f, 14, 39); }},
        {"bad image header", [](std::vector<uint8_t>& f) { Put32(f, 22, 12); }},
        {"compressed images are not supported", [](std::vector<uint8_t>& f) { Put32(f, 22 + 16, 1); }},
        {"bad image width", [](std::vector<uint8_t>& f) { Put32(f, 26, 0); }},
        {"bad image width", [](std::vector<uint8_t>& f) { Put32(f, 26, 257); }},
        {"bad image height", [](std::vector<uint8_t>& f) { Put32(f, 30, 1); }},
        {"bad image height", [](std::vector<uint8_t>& f) { Put32(f, 30, 0x80000000u); }},
        {"unsupported bit depth", [](std::vector<uint8_t>& f) { Put16(f, 22 + 14, 16); }},
        {"bad palette size",
         [](std::vector<uint8_t>& f) {
             // One bit per pixel can index two colours, so a palette of 3 is refused.
             Put16(f, 22 + 14, 1);
             Put32(f, 22 + 32, 3);
         }},
        {"image data cut short", [](std::vector<uint8_t>& f) { Put32(f, 30, 200); }},
    };
    for (const Case& c : cases) {
        // A fresh copy, so that damage does not add up from case to case.
        std::vector<uint8_t> f = good;
        c.spoil(f);
        // Filled beforehand, so the last check can tell an untouched output from one that was
        // cleared or half written.
        CursorImage out = Arrow();
        std::string reason;
        EXPECT_FALSE(ReadCurFile(f.data(), f.size(), c.type, &out, &reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(out.pixels, Arrow().pixels) << c.reason << ": output left as it was";
    }
    // The hot spot is kept inside the image.
    std::vector<uint8_t> f = good;
    // A hot spot of 500 in an image 4 wide is pulled back to the last column, 3, and the file is
    // still accepted.
    Put16(f, 10, 500);
    CursorImage out;
    // The reason pointer may be null.
    ASSERT_TRUE(ReadCurFile(f.data(), f.size(), kCurTypeCursor, &out, nullptr));
    EXPECT_EQ(out.nHotX, 3);
}

TEST_F(WinTest, CursorsFromTheSystemFilesAndResources) {
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), hand);  // shared
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), hand);
    EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), nullptr);
    // With a null instance the id must name a system cursor; 1 names none.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);

    std::string dir = testing::TempDir() + "wincur" + std::to_string(GetCurrentThreadId());
    std::string cursors = dir + "/resources/cursors";
    ASSERT_TRUE(CreateDirectoryTree(cursors.c_str()));
    std::vector<uint8_t> file = WriteCurFile(Arrow(), kCurTypeCursor);
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before LoadCursor looks for them. The file's name is the resource id.
    std::ofstream(cursors + "/288.cur", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::ofstream(cursors + "/bad.cur", std::ios::binary) << "not a cursor";
    // Resources are looked up below this folder, so it must be set before the first load with an
    // instance.
    SetModuleFolderForTests(dir.c_str());
    // Not a real module; being non-null is what sends the lookup to the resource files and not to
    // the system cursors.
    HINSTANCE self = reinterpret_cast<HINSTANCE>(1);
    HCURSOR res = LoadCursor(self, MAKEINTRESOURCE(288));
    ASSERT_NE(res, nullptr) << GetLastCursorError();
    // Loading the same resource twice gives the same handle, unlike LoadCursorFromFile below.
    EXPECT_EQ(LoadCursor(self, MAKEINTRESOURCE(288)), res);
    EXPECT_EQ(LoadCursor(self, MAKEINTRESOURCE(291)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NOT_FOUND);
    SetModuleFolderForTests(nullptr);

    HCURSOR fromFile = LoadCursorFromFile((cursors + "/288.cur").c_str());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_NE(fromFile, res);  // each load is its own
    EXPECT_EQ(LoadCursorFromFile((cursors + "/bad.cur").c_str()), nullptr);
    // The .cur reader's own reason comes through in the cursor error text.
    EXPECT_NE(std::string(GetLastCursorError()).find("not an icon or cursor file"), std::string::npos);
    EXPECT_EQ(LoadCursorFromFile((cursors + "/none.cur").c_str()), nullptr);

    CRecorder rec;
    Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HCURSOR prev = SetCursor(fromFile);
    // SetCursor returns the cursor it replaces, which also means fromFile is no longer the current
    // one when it is destroyed below.
    EXPECT_EQ(SetCursor(hand), fromFile);
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_TRUE(DestroyCursor(fromFile));
    EXPECT_TRUE(DestroyCursor(hand));  // shared: stays
    EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), hand);
    SetCursor(prev);
    std::filesystem::remove_all(dir);
}

TEST_F(WinTest, WindowIconsComeFromTheExecutablesResources) {
    std::string dir = testing::TempDir() + "winicon" + std::to_string(GetCurrentThreadId());
    ASSERT_TRUE(CreateDirectoryTree((dir + "/resources/icons").c_str()));
    std::vector<uint8_t> file = WriteCurFile(Arrow(), kCurTypeIcon);
    std::ofstream(dir + "/resources/icons/128.ico", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    SetModuleFolderForTests(dir.c_str());
    HINSTANCE self = reinterpret_cast<HINSTANCE>(1);
    HICON icon = LoadIcon(self, MAKEINTRESOURCE(128));
    // Put back before the assertion, so a failed load cannot leave later tests with this folder.
    SetModuleFolderForTests(nullptr);
    ASSERT_NE(icon, nullptr) << GetLastCursorError();
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(128)), nullptr);
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // WM_SETICON answers with the icon it replaces, and a new window has none.
    EXPECT_EQ(SendMessage(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    Pump();  // the window system gets it
    EXPECT_EQ(SendMessage(h, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
    // The big and the small icon are separate slots; setting one leaves the other empty.
    EXPECT_EQ(SendMessage(h, WM_GETICON, ICON_SMALL, 0), 0);
    {
        // FindLocked expects the window layer's mutex to be held. sdlIcon records the icon handed
        // to SDL, which is why the pump has to come first.
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        EXPECT_EQ(winimpl::FindLocked(h)->sdlIcon, icon);
    }
    std::filesystem::remove_all(dir);
}

// The display counter starts at 0 and moves by one per call, and the call returns the new value.
// The sequence goes down to -2, up to 1 and ends at 0, so the next test finds the counter as this
// one did.
TEST_F(WinTest, ShowCursorCountsAndClipCursorStaysOnTheScreen) {
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);

    CRecorder rec;
    Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Left and bottom lie off the screen and are cut to 0 and the screen's height; top 10 and
    // right 60 are inside and stay.
    RECT r{-50, 10, 60, 99999};
    ASSERT_TRUE(ClipCursor(&r));
    RECT got;
    GetClipCursor(&got);
    EXPECT_EQ(got.left, 0);
    EXPECT_EQ(got.top, 10);
    EXPECT_EQ(got.right, 60);
    EXPECT_EQ(got.bottom, screen.bottom);
    ClipCursor(nullptr);
    // With no clip in force the whole screen is reported, not an empty rectangle.
    GetClipCursor(&got);
    EXPECT_EQ(got.right, screen.right);
    EXPECT_EQ(got.bottom, screen.bottom);
}
