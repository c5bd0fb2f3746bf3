// The wait box of the communication thread: CWaitBar (the animated bar) and
// CCommDlg (text, display timer, skin). Their state lives on the
// communication thread, which runs their timers; the user-interface thread
// draws them through RenderWaitBox, a pure function of a copy of that state.
//
// Layout (the dialog's 207 x 45 units at 1.5 x 1.625 pixels a unit): the box
// 310 x 73, the bar at (7, 52) 295 x 14, the text at (25, 19) 261 x 29.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/CString.h"
#include "platform/win/WaitBoxHost.h"
#include "platform/win/WinDefs.h"

class IGlyphSource;

constexpr UINT WM_COMMDLG_SET_SKIN = WM_USER + 33204;
constexpr UINT_PTR COMMDLG_DISPLAY_TIMER = 100;
constexpr UINT_PTR WAITBAR_TIMER = 1;
constexpr UINT WAITBAR_PERIOD_MS = 200;
constexpr COLORREF WAITBAR_DEFAULT_FG = 0x1A462E;
constexpr COLORREF WAITBAR_DEFAULT_BG = 0x429473;
// The button face, the box's background without a skin bitmap.
constexpr COLORREF COMMDLG_FACE_COLOR = 0xF0F0F0;
// The largest wait text kept (the heap copy of WM_COMM_WAIT_TEXT included).
constexpr size_t COMMDLG_TEXT_CAP = 1024;
// Skin bitmaps beyond this are not loaded.
constexpr size_t COMMDLG_BITMAP_FILE_CAP = 16u * 1024u * 1024u;

constexpr RECT kWaitBarRect{7, 52, 7 + 295, 52 + 14};
constexpr RECT kWaitTextRect{25, 19, 25 + 261, 19 + 29};

class CWaitBar {
public:
    // Both colours, then the gradient.
    void SetColors(COLORREF crFore, COLORREF crBack);
    // The six colours from the two (the foreground at position 3).
    void BuildGradient();
    // One step of the animation: every colour one place on (direction 1) or back.
    void Rotate();
    // Fills the bar's rectangle of a 0x00RRGGBB buffer: the background, then six segments.
    void Paint(uint32_t* pPixels, int nStride, const RECT& rc) const;
    // Timer 1 of the bar's window; the window's owner thread runs it.
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    void StartTimer(UINT nMs);
    void StopTimer();
    BOOL IsTimerRunning() const { return m_bTimer; }

    COLORREF GetColor(int i) const { return m_aColor[i]; }
    COLORREF GetForeground() const { return m_crFore; }
    COLORREF GetBackground() const { return m_crBack; }
    int GetForePosition() const { return m_nForePos; }
    int m_nOrientation = 1;  // 1 horizontal, 0 vertical
    int m_nDirection = 1;    // 1 forward, 0 backward

private:
    HWND m_hWnd = nullptr;
    BOOL m_bTimer = FALSE;
    COLORREF m_crFore = 0;
    COLORREF m_crBack = 0xFFFFFF;
    COLORREF m_aColor[6] = {};
    int m_nForePos = 3;
};

// What the box shows; a copy is drawn.
struct CommBoxView {
    BOOL bShown = FALSE;
    CString strText;
    CWaitBar bar;
    std::shared_ptr<const std::vector<uint32_t>> pBitmap;  // 0x00RRGGBB, rows top-down
    int nBitmapWidth = 0;
    int nBitmapHeight = 0;
};

// Draws the box (310 x 73) from the view: the bitmap stretched or the face
// colour, the text in black cut to its rectangle, the bar. Glyphs null: no text.
void MJ_DrawCommBox(const CommBoxView& view, IGlyphSource* pGlyphs, uint32_t* pPixels, int nWidth,
                    int nHeight);
// The part of the text the text rectangle shows: at most two lines of 261
// pixels in the 9-point face, cut on a character boundary.
CString MJ_FitWaitText(const char* pszText);

class CCommDlg : public IWaitBoxSource {
public:
    CCommDlg();
    ~CCommDlg() override;
    CCommDlg(const CCommDlg&) = delete;
    CCommDlg& operator=(const CCommDlg&) = delete;

    // The dialog's window and the bar's (hidden; never shown by this thread)
    // on the calling thread, then the set-up: the bar's timer and the skin.
    BOOL Create(HWND hParent, const char* pszSkinIni);
    void Destroy();
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Sets the text and shows the box; with nSeconds above 0 the display
    // timer hides it after that many seconds.
    void ShowWaitText(const char* pszText, int nSeconds);
    void Hide();
    BOOL IsShown();
    CString GetText();
    // The skin from the ini: [BitmapResource] CommDlgBK beside it, [CommColors] WaitBarfg and WaitBarbg.
    void LoadSkin();
    CWaitBar GetBarCopy();
    BOOL HasBitmap();

    // Called on the communication thread for the box's messages.
    LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The hall's code-14 answer (WM_COPYDATA); set by the application.
    // Set before Create.
    typedef std::function<BOOL(HWND hSender, const COPYDATASTRUCT* pCds)> SignAnswerProc;
    void SetSignAnswerProc(SignAnswerProc proc) { m_signAnswer = std::move(proc); }

    // IWaitBoxSource: the user-interface thread draws a copy of the state.
    BOOL RenderWaitBox(uint32_t* pPixels, int nWidth, int nHeight) override;

private:
    class CHandler;
    void ShowLocked(BOOL bShow);
    void Changed();

    std::mutex m_mu;  // the state below is read by the user-interface thread
    CommBoxView m_view;
    CString m_strSkinIni;
    UINT_PTR m_nDisplayTimer = 0;
    HWND m_hWnd = nullptr;
    HWND m_hBar = nullptr;
    std::unique_ptr<CHandler> m_pHandler;
    SignAnswerProc m_signAnswer;
    // Used only by the drawing thread.
    std::unique_ptr<IGlyphSource> m_pGlyphs;
    bool m_bGlyphsTried = false;
};
