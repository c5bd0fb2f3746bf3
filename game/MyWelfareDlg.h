// The welfare grant's record and its dialog: the configuration the server
// sends for an activity (kept in the game ini by the table view) and the
// small movable dialog whose claim button sends the claim.
#pragma once

#include <cstddef>
#include <string>

#include "engine/controls/DialogBoard.h"

class Button;
class CMainGame;

// The configuration reply of an activity: 31 ints (124 bytes, little
// endian on the wire). Int 1 is the activity id, ints 16-23 the activity's
// window, state and lines; the others are not used by the client.
struct WelfareConfig {
    static constexpr int kWords = 31;
    static constexpr size_t kBytes = 4 * static_cast<size_t>(kWords);
    enum : int {
        kActId = 1,
        kBeginTime = 16,
        kEndTime = 17,
        kStatus = 18,
        kDailyNum = 19,
        kWelfareLine = 20,
        kSendLine = 21,
        kDailyMax = 22,
        kRecordTime = 23,
    };
    // The activity grants now.
    static constexpr int kStatusGranting = 1;

    int anWords[kWords] = {};

    int ActId() const { return anWords[kActId]; }
    int BeginTime() const { return anWords[kBeginTime]; }
    int EndTime() const { return anWords[kEndTime]; }
    int Status() const { return anWords[kStatus]; }
    int DailyNum() const { return anWords[kDailyNum]; }
    int WelfareLine() const { return anWords[kWelfareLine]; }
    int SendLine() const { return anWords[kSendLine]; }
    int DailyMax() const { return anWords[kDailyMax]; }
    int RecordTime() const { return anWords[kRecordTime]; }

    // The record from reply bytes: what a shorter reply lacks is 0 (a word
    // cut short keeps the bytes that came), bytes beyond 124 are ignored.
    static WelfareConfig FromBytes(const unsigned char* pBytes, size_t nLength);
};

// Notices of the dialog's two buttons to the dialog itself.
constexpr DWORD kWelfareClaimNotice = 80000001;
constexpr DWORD kWelfareRefuseNotice = 80000002;
// The claim button's name (found by DisableClaimButton and by tests).
constexpr const char* kWelfareClaimButtonName = "welfareok";
constexpr const char* kWelfareRefuseButtonName = "welfarecancel";

// The offer dialog: the rules text on the client canvas, "我要领取" (claim
// with mode 0 through the owning view) and "暂不领取"; either closes it.
class CMyWelfareDlg : public DialogBoard {
public:
    CMyWelfareDlg() = default;
    ~CMyWelfareDlg() override;

    // The board's own creation stays reachable beside the dialog's.
    using DialogBoard::Create;
    // Register the dialog first (the view's AddObject). Builds the board
    // from "系统信息框模板" with the client size, the text canvas, the title
    // and the two buttons; nWord is kept and has no effect.
    virtual void Create(CMainGame* pView, int nActivityId, int nWord, int nClientWidth, int nClientHeight);
    // The text wrapped on the client canvas, which is sized to it and
    // moved up so that the text sits above the buttons; a text too tall for
    // that makes the dialog taller (its width stays).
    virtual void SetText(const char* pszText);
    // The claim button disabled (the day's chances are used up).
    virtual void DisableClaimButton();
    // 80000001: the claim, then closed; 80000002: closed. Both answer 1.
    DWORD OnMessage(MsgRecord* pRecord) override;
    // Destroyed in a later step (once); the dialog hides at once.
    virtual void Close();
    bool IsClosing() const { return m_bClosing; }

    int GetActivityId() const { return m_nActivityId; }
    int GetWord() const { return m_nWord; }
    Button* GetClaimButton() const { return m_pBtnClaim; }
    // The text last set.
    const std::string& GetText() const { return m_strText; }

private:
    Button* MakeButton(const char* pszImage, DWORD dwNotice, const char* pszName, double x, double y);
    // Just tall enough for a text th high between the title and the buttons.
    void GrowToHold(int th);

    CMainGame* m_pView = nullptr;
    Button* m_pBtnClaim = nullptr;
    Button* m_pBtnRefuse = nullptr;
    int m_nActivityId = 0;
    int m_nWord = 0;
    bool m_bClosing = false;
    std::string m_strText;
};
