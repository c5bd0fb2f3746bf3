// Test support: input injected at an X server through its test extension,
// as a person's pointer and keyboard would give it: pointer moves and
// clicks at screen positions, keys by name, and plain text typed key by key.
#pragma once

#include <string>

namespace mjtest {

class CXInput {
public:
    CXInput() = default;
    ~CXInput() { Close(); }
    CXInput(const CXInput&) = delete;
    CXInput& operator=(const CXInput&) = delete;

    // Connects to the display (":N"); false with the reason when it cannot or
    // the server lacks the test extension.
    bool Open(const std::string& display, std::string* pWhy);
    void Close();
    // Moves the pointer there and presses and releases the first button.
    void Click(int x, int y);
    // A key by its X name ("Return", "BackSpace", "a"); false for an unknown name.
    bool Key(const char* pszName);
    // Printable ASCII typed key by key (shifted where the keyboard needs it);
    // false when a character has no key.
    bool Type(const std::string& text);

private:
    bool Press(unsigned long keysym);
    void* m_pDisplay = nullptr;
};

}  // namespace mjtest
