/*
 * Reads generated packs back through the engine's own modules and works out how a board skin
 * divides into nine patches. The constructor hands both modules to the core; pictures can be
 * fetched through Image once LoadPacks has filled the resource module. AnalyseNinePatch then needs
 * just such an image and probes its alpha.
 */
#include "tools/assetgen/ReadBack.h"

#include "platform/base/Gbk.h"
#include "tools/assetgen/AssetGen.h"

CPackReader::CPackReader() : m_pResources(new ResourceModule()), m_pPaint(new CReadBackPaintModule()) {
    m_core.LoadModule(m_pResources, TRUE, FALSE);
    m_core.LoadModule(m_pPaint, TRUE, FALSE);
}

int CPackReader::LoadPacks(const AssetList& list, const std::string& strProgramDir, std::string* pError) {
    int total = 0;
    for (const AssetPack& pack : list.packs) {
        // The engine takes Windows-shaped GBK paths and maps them to the disk.
        const std::string path = Utf8ToGbk(PackDiskPath(strProgramDir, pack));
        // Opened once only to learn why a pack is refused; the load itself answers just an entry
        // count. Packs loaded before a refused one stay loaded.
        PackFile check(path.c_str());
        if (!check.IsOpen()) {
            *pError = GbkToUtf8(pack.strPath) + ": " + PackErrorText(check.GetError());
            return -1;
        }
        total += m_pResources->LoadPackFile(path.c_str());
    }
    return total;
}

ImageInfo CPackReader::Image(const std::string& gbkName, int nFrame) {
    ImageInfo info;
    m_pPaint->GetImageInfo(&info, gbkName.c_str(), nFrame);
    return info;
}

// Right and bottom edges are exclusive. A 100 x 80 skin at the origin with a 10-pixel border and a
// 30-row title gives hole {10, 30, 90, 70}.
NinePatch AnalyseNinePatch(const ImageInfo& skin) {
    PictureFrame frame;
    frame.SetImageInfo(skin);
    const LONG x0 = skin.nSrcX, y0 = skin.nSrcY, w = skin.nWidth, h = skin.nHeight;
    const LONG cx = x0 + w / 2;
    auto clear = [&](LONG x, LONG y) {
        return frame.GetPixelAlpha(static_cast<int>(x), static_cast<int>(y)) == 0;
    };
    // Transparent rows outside the frame are skipped first, or a shadow margin would be taken for
    // the client hole.
    LONG top = y0;
    while (top < y0 + h && clear(cx, top)) ++top;
    LONG bottom = y0 + h;
    while (top < bottom - 1 && clear(cx, bottom - 1)) --bottom;
    // Kept when no hole is found; patch 5 is then empty.
    LONG mid = y0 + h / 2;
    for (LONG r = top; r < bottom; ++r) {
        if (clear(cx, r)) {
            mid = r;
            break;
        }
    }
    LONG left = cx, right = cx, itop = mid, ibottom = mid;
    while (left - 1 >= x0 && clear(left - 1, mid)) --left;
    while (right < x0 + w && clear(right, mid)) ++right;
    while (itop - 1 >= y0 && clear(cx, itop - 1)) --itop;
    while (ibottom < y0 + h && clear(cx, ibottom)) ++ibottom;
    NinePatch p;
    const LONG X = x0 + w, Y = y0 + h;
    p.rc[0] = {x0, y0, X, Y};
    p.rc[1] = {x0, y0, left, itop};
    p.rc[2] = {left, y0, right, itop};
    p.rc[3] = {right, y0, X, itop};
    p.rc[4] = {x0, itop, left, ibottom};
    p.rc[5] = {left, itop, right, ibottom};
    p.rc[6] = {right, itop, X, ibottom};
    p.rc[7] = {x0, ibottom, left, Y};
    p.rc[8] = {left, ibottom, right, Y};
    p.rc[9] = {right, ibottom, X, Y};
    return p;
}
