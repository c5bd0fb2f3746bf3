// The side panels' user list with 72 people (8 seats and 64 lookers-on) on
// the engine's real font, six columns, rows 32 high.
//
// 1. RebuildRows: the rows collected from the application's records, the
//    block resized and placed, both scrollers told, every row drawn.
// 2. RedrawAll: every row drawn again (background, portrait or look-on mark,
//    the cell texts).
// 3. Beside them pixman and FreeType draw the same canvas: 72 backgrounds
//    stretched from their frame, 72 look-on marks and the same cell texts
//    rasterised glyph by glyph, the drawing a redraw asks for.
// Times are in milliseconds.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGlyphs.h"
#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PpsFormat.h"
#include "framework/app/GameFrameApp.h"
#include "framework/panels/UserListBar.h"
#include "platform/base/Clock.h"
#include "testsupport/HeadlessEngine.h"

namespace {

// Times rebuilding and redrawing a 72-row list bar, then the same amount of drawing done directly
// with pixman and FreeType. CBenchApp fills the player records in its constructor, and ListEngine
// combines such an app with a headless engine, generated pictures and a bar that is ready to draw.
// The third benchmark builds no engine but reads its cell texts from an identical CBenchApp,
// through MJ_UserListCellText and the shared kColumns table. All setup stays outside the timed
// loops.
constexpr int kPeople = 72;
constexpr int kRowHeight = 32;
// The sum of the widths in kColumns: 138 + 60 + 60 + 80 + 80 + 42 = 460. Change both together.
constexpr int kWidth = 460;

// One table of these serves both sides: ListEngine adds the columns to the bar from it, and the
// pixman benchmark takes its cell texts and positions from it.
struct ColumnDef {
    int type;
    int width;
    const char* header;
};
constexpr ColumnDef kColumns[] = {{COL_NAME, 138, "用户名"}, {COL_SILVER, 60, "银子"},
                                  {COL_SCORE, 60, "积分"},   {COL_WEALTH, 80, "财富等级"},
                                  {COL_LEVEL, 80, "级别"},   {COL_WATCHING, 42, "旁观"}};

class CBenchApp : public CGameFrameApp {
public:
    CBenchApp() : CGameFrameApp("bnch", 21670, 1, 0) {
        // The id of the record in seat 0, so the list contains the user's own row.
        m_dwMyUserId = 1;
        // Seated players get ids 1 to 8 and lookers-on 100 to 163, so no id occurs twice. With n %
        // 8 each seat is watched by eight people.
        for (int n = 0; n < 8; ++n) Put(m_aSeat[n], static_cast<DWORD>(1 + n), n, 0);
        for (int n = 0; n < 64; ++n) Put(m_aRoomUser[n], static_cast<DWORD>(100 + n), n % 8, 1);
    }
    int GetSeatCount() override { return 8; }
    // Derives the name, silver and score from the id, so that rows differ in their texts: id 163
    // has 201,142 silver and a score of 1,141. The level text is the same for everyone.
    static void Put(PlayerRecord& r, DWORD id, int seat, int lookOn) {
        r.SetWord<PlayerRecord::kOffUserId>(id);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(("玩家名字" + std::to_string(id)).c_str());
        r.SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>("麻将高手");
        r.SetInt<PlayerRecord::kOffSilver>(static_cast<int>(id) * 1234);
        r.SetInt<PlayerRecord::kOffScore>(static_cast<int>(id) * 7);
        r.SetInt<PlayerRecord::kOffSeat>(seat);
        r.SetInt<PlayerRecord::kOffLookOn>(lookOn);
    }
};

// Generates a picture, encodes it as a PPS file in memory and registers it by name. The encoded
// buffer and the picture are both released here once AddMemory has returned.
void AddPicture(ResourceModule* res, const char* name, int w, int h, int frames) {
    PictureData* pic = mjtest::NewTestPicture(w, h, frames, [](int x, int y, int f, BYTE* p) {
        p[0] = static_cast<BYTE>(x * 3);
        p[1] = static_cast<BYTE>(y * 5);
        p[2] = static_cast<BYTE>(f * 60);
        // Sets the frames apart: the three frames of a row block get 0, 60 and 120 in this byte.
        p[3] = 255;
    });
    DWORD size = 0;
    BYTE* file = EncodePps(*pic, nullptr, 6, &size);
    NameKey key;
    res->AddMemory(&key, (std::string(name) + ".pps").c_str(), file, size);
    delete[] file;
    FreePictureData(pic);
    delete pic;
}

// An engine with the resources, the real font, a paint stand-in and the bar.
struct ListEngine {
    CScopedFakeClock clock;
    // Declared ahead of the core, so the records exist before the engine is built and are still
    // there while it is torn down.
    CBenchApp app;
    std::unique_ptr<GameCore> core = std::make_unique<GameCore>();
    ResourceModule* res = new ResourceModule();
    GdiObjectModule* om = new GdiObjectModule();
    mjtest::CTestPaint* paint = new mjtest::CTestPaint();
    GameObject* root = new GameObject();
    // Constructed here, before any module is loaded or picture registered. The work that follows
    // Create therefore waits until the constructor has registered the pictures.
    CUserListBar* bar = new CUserListBar();

    ListEngine() {
        core->SetDefaults();
        core->LoadModule(res, TRUE, TRUE);
        core->LoadModule(om, TRUE, FALSE);
        om->SetViewCenter(400, 300);
        om->SetViewSize(800, 600);
        core->LoadModule(paint, TRUE, TRUE);
        paint->Resize(800, 600);
        om->AddObject(root, nullptr);
        AddPicture(res, "SystemUserListBar", 242, 22, 1);
        AddPicture(res, "SystemDivide", 2, 18, 1);
        AddPicture(res, "UserListBlock", 242, kRowHeight, 3);
        AddPicture(res, "bit_LookOn", 24, 24, 1);
        AddPicture(res, "ScrollBar_HorzBack", 40, 14, 1);
        AddPicture(res, "ScrollBar_HorzBtn", 20, 14, 3);
        AddPicture(res, "ScrollBar_VertBack", 14, 40, 1);
        AddPicture(res, "ScrollBar_VertBtn", 14, 20, 3);
        root->AddObject(bar);
        // The columns are added before Create, and size, position and layout follow it. Keep this
        // order when adding setup.
        for (const ColumnDef& c : kColumns) bar->AddColumn(c.type, c.width, c.header);
        bar->Create();
        // The extra 14 equals the width of the ScrollBar_Vert pictures, leaving 460 for the
        // columns. The 72 rows need 2,304 pixels of height against 300 here, so the list has to
        // scroll.
        bar->Resize(kWidth + 14, 300);
        bar->SetPos(400, 300);
        bar->Show();
        bar->Layout();
    }
};

void BM_RebuildRows72(benchmark::State& state) {
    ListEngine e;
    for (auto _ : state) e.bar->RebuildRows();
    // Read after the loop as a check: anything but 72 means that the times belong to a different
    // list.
    state.counters["rows"] = e.bar->GetBlock()->GetRowCount();
}
BENCHMARK(BM_RebuildRows72)->Unit(benchmark::kMillisecond);

void BM_RedrawAll72(benchmark::State& state) {
    ListEngine e;
    // RebuildRows is not called here, so the rows drawn are those the fixture's setup left in the
    // block.
    for (auto _ : state) e.bar->GetBlock()->RedrawAll();
    state.counters["rows"] = e.bar->GetBlock()->GetRowCount();
}
BENCHMARK(BM_RedrawAll72)->Unit(benchmark::kMillisecond);

void BM_PixmanFreeTypeSameRows(benchmark::State& state) {
    benchglyphs::CFace font("宋体", 12);
    // The face is borrowed from font, which must stay alive through the loop. It is null when the
    // font could not be opened.
    FT_Face face = font.Get();
    if (!face) {
        state.SkipWithError("no font");
        return;
    }
    // The cells as the list shows them: name, silver, score, wealth, level, watched seat.
    CBenchApp app;
    // Indexed by person, then column, then character. Texts are fetched and decoded ahead of the
    // timed loop, which leaves only drawing in it.
    std::vector<std::vector<std::vector<FT_ULong>>> cells;
    for (int i = 0; i < kPeople; ++i) {
        UserListRow row;
        // Indexes 0 to 7 are the seats, and 8 to 71 map to room users 0 to 63. kPeople must match
        // the 8 + 64 records that CBenchApp fills, because the results are dereferenced directly.
        row.player = i < 8 ? *app.GetSeatRecord(i) : *app.GetRoomUserRecord(i - 8);
        std::vector<std::vector<FT_ULong>> texts;
        for (const ColumnDef& c : kColumns)
            texts.push_back(benchglyphs::Codes(MJ_UserListCellText(row, c.type, &app).GetString()));
        cells.push_back(texts);
    }
    // Covers all 2,304 pixels of the list, not just the part a 300-pixel view would show.
    const int height = kPeople * kRowHeight;
    std::vector<uint32_t> frame(242 * kRowHeight, 0xFF406080u);
    std::vector<uint32_t> mark(24 * 24, 0xFFA0A020u);
    std::vector<uint32_t> canvas(static_cast<size_t>(kWidth) * static_cast<size_t>(height), 0);
    // Pixman draws on the memory it is given and makes no copy, so the three vectors must not be
    // resized or destroyed while the images exist. The last argument is the row stride in bytes.
    pixman_image_t* back = pixman_image_create_bits(PIXMAN_a8r8g8b8, 242, kRowHeight, frame.data(), 242 * 4);
    pixman_image_t* icon = pixman_image_create_bits(PIXMAN_a8r8g8b8, 24, 24, mark.data(), 24 * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, height, canvas.data(), kWidth * 4);
    pixman_transform_t stretch;
    // A pixman transform maps destination to source, hence 242 / 460 (about 0.526) and not its
    // inverse: destination column 230, the middle, reads source column 121.
    pixman_transform_init_scale(&stretch, pixman_double_to_fixed(242.0 / kWidth),
                                pixman_double_to_fixed(1.0));
    pixman_image_set_transform(back, &stretch);
    for (auto _ : state) {
        for (int i = 0; i < kPeople; ++i) {
            const int top = i * kRowHeight;
            // SRC replaces what was there, so the marks and texts of the previous pass do not
            // build up under the new ones.
            pixman_image_composite32(PIXMAN_OP_SRC, back, nullptr, dst, 0, 0, 0, 0, 0, top, kWidth,
                                     kRowHeight);
            // Covers columns 5 to 28 and ends three pixels above the bottom of the row, clear of
            // the name, which starts at 34.
            pixman_image_composite32(PIXMAN_OP_OVER, icon, nullptr, dst, 0, 0, 0, 0, 5, top + 5, 24, 24);
            int x0 = 0;
            for (size_t c = 0; c < cells[static_cast<size_t>(i)].size(); ++c) {
                // The first column starts at 34 to leave room for the mark, the others 4 pixels
                // into their cell: silver at 138 + 4 = 142, score at 198 + 4 = 202.
                benchglyphs::DrawGlyphs(face, cells[static_cast<size_t>(i)][c], x0 + (c == 0 ? 34 : 4),
                                        top + 12, canvas.data(), kWidth, height);
                x0 += kColumns[c].width;
            }
        }
        benchmark::DoNotOptimize(canvas.data());
    }
    state.counters["rows"] = kPeople;
    // Drops the image objects only; the pixels belong to the vectors.
    pixman_image_unref(back);
    pixman_image_unref(icon);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanFreeTypeSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
