/*
 * Keeps the chat's phrases and emoticon codes in function-local statics, filled on the first call,
 * and finds a text in them by a linear scan that returns its index.
 */
#include "game/MyQuickChat.h"

#include <cstring>

const std::array<CString, kQuickChatPhraseCount>& QuickChatPhrases() {
    // The position in this list is the index FindQuickChatPhrase returns, so reordering changes
    // the number of every moved phrase.
    static const std::array<CString, kQuickChatPhraseCount> phrases = {
        "这牌还有个蝻子打头",
        "癞子多，被硬摸，手气背，起对对",
        "这多癞子你都不杠撒，你怕什么啊",
        "铁树开花头一胡啊",
        "你到底是打牌还是打瞌睡啊，搞快些不能",
        "这不吃那不碰的，抹么斯牌",
        "起手四个赖子三个痞子，哪个胡的了？",
        "赖子四张，打牌不慌，我这位置好霉啊！",
        "吃也不吃，碰也不碰，你修仙啊",
    };
    return phrases;
}

const std::array<CString, kEmoticonCodeCount>& EmoticonCodes() {
    static const std::array<CString, kEmoticonCodeCount> codes = {
        "#嗯哈", "#白眼", "#坏笑", "#抽烟", "#呲牙", "#大哭", "#调皮", "#发怒", "#飞吻", "#流汗", "#惊吓",
        "#囧囧", "#耍酷", "#犯困", "#鼻血", "#拍砖", "#爱钱", "#好色", "#好衰", "#呕吐", "#微笑", "#委屈",
        "#疑问", "#头晕", "#再见", "#安静", "#鄙视", "#害羞", "#魂魄", "#加油", "#抠鼻", "#佩服", "#睡觉",
        "#捂耳", "#邪恶", "#不行", "#好的", "#爱心", "#安慰", "#抱歉", "#闭嘴", "#便便", "#财神", "#打牌",
        "#大兵", "#呆住", "#电话", "#凋谢", "#恭喜", "#鼓掌", "#胡牌", "#饥饿", "#惊愕", "#礼物", "#没钱",
        "#玫瑰", "#敲打", "#庆祝", "#弱小", "#生病", "#生气", "#胜利", "#时间", "#太阳", "#偷笑", "#投降",
        "#握手", "#无聊", "#无奈", "#羡慕", "#心碎", "#摇头", "#有钱", "#月亮", "#炸弹", "#咒骂", "#猪头",
    };
    return codes;
}

int FindQuickChatPhrase(const char* pText, int nLength) {
    if (pText == nullptr || nLength < 0) return -1;
    const auto& phrases = QuickChatPhrases();
    for (int i = 0; i < kQuickChatPhraseCount; ++i) {
        const CString& phrase = phrases[static_cast<size_t>(i)];
        // Lengths are compared first, so memcmp stays inside both buffers and pText needs no
        // terminator; a length of 0 matches none of the phrases.
        if (phrase.GetLength() == nLength &&
            std::memcmp(phrase.GetString(), pText, static_cast<size_t>(nLength)) == 0)
            return i;
    }
    return -1;
}

int FindEmoticonCode(const char* pText) {
    if (pText == nullptr || pText[0] != '#') return -1;
    const auto& codes = EmoticonCodes();
    // Exactly five bytes are compared, so a code is also found at the front of a longer text.
    for (int i = 0; i < kEmoticonCodeCount; ++i)
        if (std::memcmp(codes[static_cast<size_t>(i)].GetString(), pText, kEmoticonCodeLength) == 0) return i;
    return -1;
}
