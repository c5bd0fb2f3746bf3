/*
 * Turns the packs, as read back from disk, into PNG pictures for the eye. WriteReview loads the
 * asset list and every pack, then writes a contact sheet for each pack that has pictures and one
 * composed scene. Sheets copy frames pixel by pixel through FrameRaster, while CScene sends its
 * pictures through the engine's blitter, so the two show different reading paths. The first
 * failure ends the run, and files already written stay.
 */
#include "tools/assetgen/Review.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/graphics/Blitter.h"
#include "platform/base/Gbk.h"
#include "platform/image/PngEncoder.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/ReadBack.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSheetWidth = 1280;
constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kLabelHeight = 14;
constexpr int kNumberHeight = 11;

// One frame of a cached picture as a raster (32-bit or indexed pictures).
CRaster FrameRaster(const ImageInfo& info, int nFrame) {
    // The raster takes its size from the info, so a picture that was not found still gives a
    // valid, fully transparent result.
    CRaster out(info.nWidth, info.nHeight);
    if (!info.pPicture) return out;
    PictureFrame frame;
    // A copy, so that the frame can be chosen without changing the caller's info.
    ImageInfo at = info;
    at.nFrame = nFrame;
    frame.SetImageInfo(at);
    for (int y = 0; y < info.nHeight; ++y) {
        for (int x = 0; x < info.nWidth; ++x) {
            const COLORREF c = frame.GetPixelColor(x, y);
            // COLORREF keeps red in the low byte and Rgb keeps it in the high one, so the outer
            // bytes change places: 0x0000FF (red) becomes 0xFF0000.
            const Rgb rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
            out.SetPixel(x, y, rgb, static_cast<uint8_t>(frame.GetPixelAlpha(x, y)));
        }
    }
    return out;
}

// Squares of 6 pixels, opaque, so that transparent parts of a frame drawn on top can be told from
// white ones. The pattern counts from the block's own corner, so each frame starts with a light
// square wherever it lies.
void Checker(CRaster& r, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool bDark = ((x / 6) + (y / 6)) % 2 != 0;
            r.SetPixel(x0 + x, y0 + y, bDark ? 0xc8c8c8 : 0xf0f0f0, 255);
        }
    }
}

void Text(CRaster& r, CTextPen& pen, const std::string& gbk, int x, int y, int h, Rgb c) {
    r.DrawMask(pen.Render(gbk, h, 400, kFaceHei), x, y, c);
}

// One picture's place on the sheet: its frame grid and the outer size, label included. pItem
// points into the asset list, which must outlive the block.
struct Block {
    const AssetItem* pItem;
    ImageInfo info;
    int nFrames;
    int nPerRow;
    int w;
    int h;
};

// Used both to measure and to draw the label, so the width reserved matches the text. A four-frame
// picture may read "name 40x30 x4 120ms".
std::string Describe(const AssetItem& it, const ImageInfo& info) {
    char buf[96];
    const PictureData* p = info.pPicture;
    std::snprintf(buf, sizeof(buf), " %dx%d x%d", info.nWidth, info.nHeight, p ? p->wFrameCount : 0);
    std::string s = it.strName + buf;
    // Only the first frame's delay is shown, even when later frames differ.
    if (p && (p->dwFlags & PIC_DELAYS)) s += " " + std::to_string(p->pDelays[0]) + "ms";
    if (p && (p->dwFlags & PIC_SLICE))
        s += " slice " + std::to_string(p->sSliceX) + "," + std::to_string(p->sSliceY);
    if (!p) s += " MISSING";
    return s;
}

// Every picture of the pack, read back by name, with its name, size, frame
// count, delays and slice, and each frame numbered under it.
CRaster ContactSheet(const AssetList& list, const AssetPack& pack, CPackReader& reader, CTextPen& pen) {
    std::vector<Block> blocks;
    for (const AssetItem& it : list.items) {
        if (it.strPack != pack.strAlias || it.strExt != ".pps") continue;
        // Looked up by name as the client would; an item that is in the list but not in the pack
        // keeps a null picture and still gets a block, with its label alone.
        Block b{&it, reader.Image(it.strName), 0, 1, 0, 0};
        b.nFrames = b.info.pPicture ? b.info.pPicture->wFrameCount : 0;
        // At least 1, so the width of a missing picture cannot spoil the division below.
        const int fw = std::max(1, b.info.nWidth), fh = b.info.nHeight;
        // Each frame takes its width plus the gap: frames 100 wide give 1264 / 104 = 12 to a row.
        // A frame wider than the sheet still gets a row of its own.
        b.nPerRow = std::max(1, std::min(b.nFrames, (kSheetWidth - 2 * kMargin) / (fw + kGap)));
        // Rounded up, so 30 frames at 12 to a row take 3 rows.
        const int rows = b.nFrames ? (b.nFrames + b.nPerRow - 1) / b.nPerRow : 0;
        // A long label may be wider than the frames beneath it, and the next block must clear
        // both.
        b.w = std::max(CTextPen::Advance(Describe(it, b.info), kLabelHeight), b.nPerRow * (fw + kGap));
        // Capped at the usable width, so the flow below can fit any block into an empty row.
        b.w = std::min(b.w, kSheetWidth - 2 * kMargin);
        b.h = kLabelHeight + 2 + rows * (fh + kNumberHeight + kGap);
        blocks.push_back(b);
    }
    // Flow layout: left to right, a new row when the next block does not fit.
    std::vector<std::pair<int, int>> at;
    int x = kMargin, y = kMargin, rowH = 0;
    for (const Block& b : blocks) {
        // The first test keeps a block that already starts at the margin from opening another row
        // and leaving an empty one behind.
        if (x > kMargin && x + b.w > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowH + 10;
            rowH = 0;
        }
        at.push_back({x, y});
        x += b.w + 16;
        rowH = std::max(rowH, b.h);
    }
    // The height is known only after the layout, which is why placing and drawing are separate
    // passes over the blocks.
    CRaster sheet(kSheetWidth, y + rowH + kMargin);
    sheet.FillRect(0, 0, kSheetWidth, sheet.Height(), Paint::Solid(0xffffff));
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        const auto [bx, by] = at[i];
        // A missing picture's label is red, so it stands out on the sheet.
        Text(sheet, pen, Describe(*b.pItem, b.info), bx, by, kLabelHeight,
             b.info.pPicture ? 0x102010 : 0xd01010);
        for (int f = 0; f < b.nFrames; ++f) {
            const int fx = bx + (f % b.nPerRow) * (b.info.nWidth + kGap);
            // The same row height as in b.h above; change both together or frames run into the
            // next block.
            const int fy = by + kLabelHeight + 2 + (f / b.nPerRow) * (b.info.nHeight + kNumberHeight + kGap);
            Checker(sheet, fx, fy, b.info.nWidth, b.info.nHeight);
            // Drawn over the checker, so the order of these two calls matters.
            sheet.Draw(FrameRaster(b.info, f), fx, fy);
            Text(sheet, pen, std::to_string(f), fx, fy + b.info.nHeight, kNumberHeight - 1, 0x606060);
        }
    }
    return sheet;
}

// ------------------------------------------------------------------ the test scene

class CScene {
public:
    // The blit target points straight into the canvas's pixels, so blitted pictures and text drawn
    // by CRaster land in one buffer in call order. The canvas must not be resized or replaced
    // while drawing goes on, and a copied scene would still blit into the first one's pixels.
    CScene(CPackReader& reader, CTextPen& pen, int w, int h) : m_reader(reader), m_pen(pen), m_canvas(w, h) {
        m_target.pPixels = m_canvas.Data();
        m_target.nWidth = w;
        m_target.nHeight = h;
    }

    // Through the engine's blitter: the source rectangle of one frame drawn
    // stretched into (x, y, w, h).
    void Blit(const ImageInfo& info, int frame, int sx, int sy, int sw, int sh, int x, int y, int w, int h) {
        // Empty rectangles are normal here: a skin without a hole yields patches of zero width or
        // height.
        if (!info.pPicture || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
        BlitGeometry g;
        // The blitter places by centre, and odd sizes round up: at x = 10 a width of 4 gives
        // centre 12, a width of 5 gives 13.
        g.nCenterX = x + (w + 1) / 2;
        g.nCenterY = y + (h + 1) / 2;
        g.nWidth = w;
        g.nHeight = h;
        g.nRadius = BlitRadius(w, h);
        // Frames lie one below another in the picture, so frame 2 of a picture 30 rows high starts
        // 60 rows down.
        BlitPicture(m_target, g, *info.pPicture, info.nSrcX + sx,
                    info.nSrcY + sy + frame * info.pPicture->wHeight, sw, sh, 1.0, info.dwBlendColor);
    }
    // A negative w or h means the picture's own size; zero draws nothing.
    void Image(const std::string& name, int frame, int x, int y, int w = -1, int h = -1) {
        const ImageInfo info = m_reader.Image(name);
        Blit(info, frame, 0, 0, info.nWidth, info.nHeight, x, y, w < 0 ? info.nWidth : w,
             h < 0 ? info.nHeight : h);
    }
    void Tile(const std::string& name, int x0, int y0, int x1, int y1) {
        const ImageInfo info = m_reader.Image(name);
        // A picture that was not found may have no size, and the loops below would then never
        // advance.
        if (info.nWidth <= 0 || info.nHeight <= 0) return;
        // Whole tiles only: the last column and row may reach past x1 and y1, so whatever borders
        // the area has to be drawn afterwards.
        for (int y = y0; y < y1; y += info.nHeight)
            for (int x = x0; x < x1; x += info.nWidth) Image(name, 0, x, y);
    }
    // The dialog board: the skin's nine patches stretched around a client
    // area of cw x ch, the centre picture over the client, the title at (7, 5).
    void Board(const std::string& name, const std::string& title, int x, int y, int cw, int ch) {
        const ImageInfo skin = m_reader.Image(name, 0);
        const NinePatch p = AnalyseNinePatch(skin);
        // The border widths come from the corner patches and keep their size; only the client size
        // is given. Borders of 10 left and right, 30 above and 10 below around 320 x 110 make a
        // board of 340 x 150.
        const int L = p.rc[1].right - p.rc[1].left, R = p.rc[3].right - p.rc[3].left;
        const int T = p.rc[1].bottom - p.rc[1].top, B = p.rc[7].bottom - p.rc[7].top;
        const int W = cw + L + R, H = ch + T + B;
        const RECT dest[10] = {{0, 0, W, H},         {0, 0, L, T},     {L, 0, W - R, T},
                               {W - R, 0, W, T},     {0, T, L, H - B}, {L, T, W - R, H - B},
                               {W - R, T, W, H - B}, {0, H - B, L, H}, {L, H - B, W - R, H},
                               {W - R, H - B, W, H}};
        for (int i = 1; i <= 9; ++i) {
            // The client hole is left to the centre picture, drawn below.
            if (i == 5) continue;
            const RECT& s = p.rc[i];
            Blit(skin, 0, s.left, s.top, s.right - s.left, s.bottom - s.top, x + dest[i].left,
                 y + dest[i].top, dest[i].right - dest[i].left, dest[i].bottom - dest[i].top);
        }
        // Frame 1 of the same image is the client's background, stretched to cw x ch whatever its
        // own size.
        const ImageInfo centre = m_reader.Image(name, 1);
        Blit(centre, 1, 0, 0, centre.nWidth, centre.nHeight, x + L, y + T, cw, ch);
        m_canvas.DrawMask(m_pen.Render(title, 14, 400, kFaceSong), x + 7, y + 5, 0x000000);
    }
    void Caption(const std::string& gbk, int x, int y, int h = 14, Rgb c = 0xffffff) {
        m_canvas.DrawMask(m_pen.Render(gbk, h, 700, kFaceHei), x, y, c);
    }
    CRaster& Canvas() { return m_canvas; }

private:
    CPackReader& m_reader;
    CTextPen& m_pen;
    CRaster m_canvas;
    BlitTarget m_target;
};

// A row of tile faces of one image: characters, bamboo, circles, honours, a
// flower, the wild face and the back.
const int kRowFaces[] = {0, 4, 8, 9, 13, 17, 18, 22, 26, 27, 28, 31, 32, 33, 34, 42, 47};

// Later calls paint over earlier ones, so the table and top strip come first. Positions are fixed
// for a 1280 x 900 canvas.
CRaster ComposeScene(CPackReader& reader, CTextPen& pen) {
    CScene s(reader, pen, 1280, 900);
    s.Tile("TablePatten", 0, 0, 1280, 900);
    s.Tile("Frame_Top", 0, 0, 1280, 28);
    s.Image("GameIcon", 0, 10, 2);
    for (int i = 0; i < 4; ++i) s.Image("btnFrameClose", i, 1180 + i * 26, 4);
    s.Image("TableCornerLT", 0, 13, 41);
    // For a 48-pixel corner this leaves the same 13 pixels free at the right and bottom edges: it
    // starts at 1219, 839.
    s.Image("TableCornerRB", 0, 1280 - 13 - 48, 900 - 13 - 48);

    // A message box with its two buttons.
    s.Board("系统信息框模板", "系统提示", 40, 50, 320, 110);
    s.Caption("确定要离开游戏吗？", 70, 100, 16, 0x202020);
    s.Image("同意", 0, 110, 150);
    s.Image("拒绝", 0, 230, 150);
    s.Board("系统通知框模板", "看牌请求", 400, 50, 220, 80);

    // Buttons in their four states: normal, hover, pressed, disabled.
    const char* const kButtons[] = {"btn_Peng_big", "btn_Hu_big", "Btn_Suo", "系统信息框_确定",
                                    "btn_AutoPlay"};
    int by = 220;
    // Five rows 50 apart start at 220 and the last at 420, which leaves the tile rows from 480 on
    // free for buttons up to 60 high.
    for (const char* name : kButtons) {
        for (int f = 0; f < 4; ++f) s.Image(name, f, 40 + f * 80, by);
        by += 50;
    }
    s.Image("复选框", 0, 380, 230);
    s.Image("复选框", 1, 400, 230);

    // A tile row of each size class.
    int ty = 480;
    for (const char* name : {"800_largecard", "1024_largecard", "1366_largecard", "1600_largecard"}) {
        const ImageInfo info = reader.Image(name);
        int x = 40;
        for (int face : kRowFaces) {
            s.Image(name, face, x, ty);
            // Stepping by the picture's own size keeps the tiles edge to edge in each size class.
            x += info.nWidth;
        }
        ty += info.nHeight + 6;
    }
    // Lying tiles of the four seats' views, sides and backs.
    int x = 680;
    for (const char* name : {"1366_middle3", "1366_middle1"}) {
        int y = 200;
        for (int face : {0, 13, 22, 31}) {
            s.Image(name, face, x, y);
            y += reader.Image(name).nHeight;
        }
        x += 40;
    }
    for (const char* name : {"1366_middle0", "1366_middle2"}) {
        int y = 200;
        for (int face : {0, 13, 22, 31}) {
            s.Image(name, face, x, y);
            y += reader.Image(name).nHeight;
        }
        x += 52;
    }
    x = 680;
    for (const char* name :
         {"1366_side0", "1366_side1", "1366_side2", "1366_back02", "1366_back13", "shadow"}) {
        s.Image(name, 0, x, 380);
        x += reader.Image(name).nWidth + 8;
    }
    // An emoticon mid-animation, the turn clock, dice and a digit label.
    s.Image("vtf大哭", 1, 1000, 60);
    s.Image("vtf胜利", 1, 1060, 60);
    s.Image("vtf炸弹", 1, 1120, 60);
    s.Image("clock_hand_big", 6, 1000, 140);
    s.Image("dice3_00", 0, 1110, 150);
    s.Image("dice5_01", 0, 1160, 150);
    for (int d = 0; d < 2; ++d) s.Image("digit_Clock_big", d == 0 ? 0 : 9, 1020 + d * 20, 250);
    s.Image("arrow_ani2", 2, 1100, 250);
    s.Image("bit_Duan", 12, 1140, 255);
    // Canvas() answers a reference, so without the move the whole picture would be copied. The
    // scene must not draw after this.
    return std::move(s.Canvas());
}

bool WritePng(const CRaster& r, const fs::path& path, std::string* pError) {
    std::vector<uint8_t> bytes, png;
    r.AppendBytes(&bytes);
    if (!PlatEncodePng(bytes.data(), r.Width(), r.Height(), &png)) {
        *pError = "cannot encode " + path.string();
        return false;
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    f.close();
    // Checked once, after the close: a failed open, a short write and a failed final flush all
    // leave the stream in a failed state.
    if (!f) {
        *pError = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

bool WriteReview(const std::vector<std::string>& dataFiles, const std::string& strProgramDir,
                 const std::string& strOutDir, std::string* pError) {
    AssetList list;
    if (!LoadAssetList(dataFiles, &list, pError)) return false;
    CPackReader reader;
    if (reader.LoadPacks(list, strProgramDir, pError) < 0) return false;
    std::error_code ec;
    // The error is not reported here; if the folder is missing, the first WritePng fails to open
    // its file and says so.
    fs::create_directories(strOutDir, ec);
    CTextPen pen;
    for (const AssetPack& pack : list.packs) {
        // A pack that holds only sounds or other files gets no sheet.
        const bool bAny = std::any_of(list.items.begin(), list.items.end(), [&](const AssetItem& it) {
            return it.strPack == pack.strAlias && it.strExt == ".pps";
        });
        if (!bAny) continue;
        if (!WritePng(ContactSheet(list, pack, reader, pen),
                      fs::path(strOutDir) / ("sheet_" + pack.strAlias + ".png"), pError))
            return false;
    }
    return WritePng(ComposeScene(reader, pen), fs::path(strOutDir) / "scene.png", pError);
}
