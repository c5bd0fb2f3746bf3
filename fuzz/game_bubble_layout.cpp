// The chat bubble's layout of untrusted text (up to 300 bytes: lone lead
// bytes, runs of '#', emoticon codes) on a seat board of a headless engine.
// The laid-out prefix is at most 127 bytes and ends on a character
// boundary; its tokens put together give it back; the bubble never holds
// more than three pictures.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/HeadlessEngine.h"
#include "game/MyPlayerBoard.h"

namespace {

bool EndsInsideACharacter(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) i += static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size() ? 2 : 1;
    return i != s.size();
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 300) return 0;
    std::string text;
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0) text += static_cast<char>(data[i]);

    const std::string prefix = CMyPlayerBoard::BubbleTextPrefix(text.c_str());
    if (prefix.size() > 127 || text.compare(0, prefix.size(), prefix) != 0) std::abort();
    if (text.size() <= 127 && prefix != text) std::abort();
    if (EndsInsideACharacter(prefix)) std::abort();
    std::string work = prefix;
    std::string token;
    std::string joined;
    while (!work.empty()) {
        const size_t nBefore = work.size();
        if (CMyPlayerBoard::NextBubbleToken(work, token) != 0 && token.size() != 5) std::abort();
        if (work.size() >= nBefore || token.empty()) std::abort();
        joined += token;
    }
    if (joined != prefix) std::abort();

    static std::unique_ptr<mjfuzz::CHeadlessEngine> holder = std::make_unique<mjfuzz::CHeadlessEngine>();
    mjfuzz::CHeadlessEngine* engine = holder.get();
    const DWORD dwFirst = engine->NextObjectId();
    auto* board = new CMyPlayerBoard();
    engine->om->AddObject(board, nullptr);
    board->CreateBoard(3);
    board->LayoutBubbleText(text.c_str());
    if (board->GetBubbleObjects().size() > 3) std::abort();
    engine->om->DestroyObject(board->GetId());
    // The board's canvases and marks outlive it by design; they go with the input.
    engine->DestroyObjectsFrom(dwFirst);
    engine->Step(11);
    return 0;
}
