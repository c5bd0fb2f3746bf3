// A rich-text document without an engine: pictures it knows by name with
// their sizes, links and objects it hands out ids for, and what its hooks saw.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/controls/richtext/RichTextDocument.h"

namespace rttest {

// Append() runs the inherited parser and layout, whose hooks are answered here from pictures and
// logged in calls. Fill pictures before appending, since a name is looked up when its tag is read.
class TestDoc : public RichTextDocument {
public:
    explicit TestDoc(DWORD style = 0, int width = 200, int height = 100) {
        m_dwStyle = style;
        SetLayoutSize(width, height);
        AddFace("宋体");
        AddFace("黑体");
    }

    std::map<std::string, std::pair<int, int>> pictures;  // name -> frame size
    std::vector<std::string> calls;                       // hooks in order
    std::vector<DWORD> destroyed;
    // Links and objects draw from this one counter, so an id in destroyed names just one of them.
    DWORD nextId = 100;
    // With 0 the document shows the load tag as text; with 1 the tag is consumed.
    int loadResult = 0;

    // Element texts in order; objects as "[obj]".
    std::string Text() {
        std::string out;
        for (RichTextElement* e = GetHead(); e; e = e->next)
            out += (e->flags & RTE_OBJECT) ? std::string("[obj]")
                                           : std::string(e->content.text, (e->flags & RTE_DOUBLE) ? 2 : 1);
        return out;
    }
    void Append(const char* text) { AppendText(text); }

protected:
    DWORD MakeLink(const char* address, const char* image) override {
        calls.push_back(std::string("link ") + address + " " + image);
        return nextId++;
    }
    void DestroyLink(DWORD id) override { destroyed.push_back(id); }
    RichObjectMade Picture(const char* what, const char* name, int w, int h) {
        // Logged before the lookup, so requests for unknown pictures appear too, with the size as
        // asked for.
        calls.push_back(std::string(what) + " " + name + " " + std::to_string(w) + "x" + std::to_string(h));
        auto it = pictures.find(name);
        // An unknown name uses up no id.
        if (it == pictures.end()) return {};
        // A zero side falls back to the picture's own: 30x20 asked for as 0x8 gives 30x8.
        return {true, nextId++, w ? w : it->second.first, h ? h : it->second.second};
    }
    RichObjectMade MakeImageObject(const char* name, int frame, int w, int h) override {
        // The frame joins the logged word, so frame 3 reads "image3".
        return Picture(("image" + std::to_string(frame)).c_str(), name, w, h);
    }
    RichObjectMade MakeAnimationObject(const char* name, int w, int h) override {
        return Picture("animation", name, w, h);
    }
    RichObjectMade MakeButtonObject(const char* address, const char* image, int w, int h) override {
        return Picture((std::string("button ") + address).c_str(), image, w, h);
    }
    void DestroyObject(DWORD id) override { destroyed.push_back(id); }
    int HandleLoadLink(const char* a, const char* b, int flag, const char* d) override {
        calls.push_back(std::string("load ") + a + " " + b + " " + std::to_string(flag) + " " +
                        (d ? d : "none"));
        return loadResult;
    }
    CString ObjectText(DWORD) override { return CString("[图片]"); }
};

}  // namespace rttest
