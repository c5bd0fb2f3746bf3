// The chat bubble of a 127-byte line holding three emoticon codes
// (ShowChatBubble: the bubble picture, the emoticon layout character by
// character, three animated pictures, the time-out; goal under 1 ms). Beside
// it one DrawText of the same text on the same canvas: what the layout adds.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/EngineUtil.h"
#include "engine/graphics/TextObject.h"
#include "game/MyMainGame.h"
#include "game/MyPlayerBoard.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

class CBenchView : public CMyMainGame {
public:
    CMyPlayerBoard* Board() { return dynamic_cast<CMyPlayerBoard*>(m_apBoard[3]); }
};

// 127 bytes: three codes (15 bytes), then wide characters and one letter.
std::string Line() {
    std::string line = "#微笑你好#大哭打牌#加油";
    while (line.size() + 2 <= 126) line += "好";
    while (line.size() < 127) line += "a";
    return line;
}

template <bool bBubble>
void RunBubble(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::PlayerBoardImages());
        host.LoadPictures({{"聊天泡泡背景", 187, 140, 5, 90},
                           {"vtf微笑", 48, 48, 3, 91},
                           {"vtf大哭", 48, 48, 3, 92},
                           {"vtf加油", 48, 48, 3, 93}});
        CBenchView* pView = host.AddView(new CBenchView());
        host.Tick(2);
        CMyPlayerBoard* pBoard = pView->Board();
        const std::string line = Line();
        int n = 0;
        for (auto _ : state) {
            if (bBubble) {
                pBoard->ShowChatBubble(line.c_str());
            } else {
                pBoard->GetBubbleText()->DrawText(0, 0, line.c_str());
            }
            if ((++n & 63) == 0) {
                // The destroyed pictures and posted refreshes go in the engine's step, untimed.
                state.PauseTiming();
                host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}

void BM_ShowChatBubble(benchmark::State& state) {
    RunBubble<true>(state);
}
BENCHMARK(BM_ShowChatBubble)->Unit(benchmark::kMicrosecond);

void BM_DrawTextSameLine(benchmark::State& state) {
    RunBubble<false>(state);
}
BENCHMARK(BM_DrawTextSameLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
