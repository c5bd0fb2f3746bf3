/*
 * Answers a message box by asking a hook, then a backend, and otherwise printing the text to
 * stderr and answering for the default button. Hook and backend are shared state under one mutex.
 */
#include "platform/base/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/base/Gbk.h"

namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;
MessageBoxBackend g_backend = nullptr;

// The answer of the default button for a button set.
int DefaultAnswer(UINT type) {
    // Sets with fewer than three buttons repeat their last answer, so a default column of 0 to 2
    // is valid in each row.
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},             // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},     // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},            // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
    };
    UINT set = type & 0x0Fu;
    if (set >= sizeof(kButtons) / sizeof(kButtons[0])) set = 0;
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: set 4, def 1, hence IDNO.
    UINT def = (type >> 8) & 0x0Fu;  // MB_DEFBUTTON1..3
    if (def > 2) def = 0;
    return kButtons[set][def];
}

}  // namespace

int PlatMessageBox(const char* text, const char* caption, UINT type) {
    MessageBoxHook hook;
    MessageBoxBackend backend;
    {
        // Both are copied and then called unlocked, since a hook or box may call the setters.
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
        backend = g_backend;
    }
    if (hook) return hook(text ? text : "", caption ? caption : "", type);
    if (backend) {
        if (int answer = backend(text ? text : "", caption ? caption : "", type)) return answer;
    }
    std::string line = "[" + GbkToUtf8(caption ? caption : "") + "] " + GbkToUtf8(text ? text : "") + "\n";
    fputs(line.c_str(), stderr);
    return DefaultAnswer(type);
}

void SetMessageBoxBackend(MessageBoxBackend pfnBackend) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_backend = pfnBackend;
}

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}
