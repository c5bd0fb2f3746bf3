// The cursor object, and the cursor the input module shows with and without it.
#include "engine/objects/CursorObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/InputModule.h"
#include "engine/objects/tests/ObjectsTestSupport.h"
#include "platform/base/Paths.h"
#include "platform/win/CurFile.h"
#include "platform/win/Cursor.h"
#include "platform/win/WindowHost.h"
#include "testsupport/TempFolder.h"

using namespace objtest;

namespace {

// Records the cursors applied; loads through the window layer.
class CursorHost : public IWindowHost {
public:
    // Installs itself as the window host for its lifetime, so the cursors set during a test end up
    // in applied instead of on the screen.
    CursorHost() { SetWindowHost(this); }
    ~CursorHost() override { SetWindowHost(nullptr); }
    BOOL GetClipCursor(RECT*) override { return FALSE; }
    BOOL ClipCursor(const RECT*) override { return TRUE; }
    BOOL ClientToScreen(HWND, POINT*) override { return TRUE; }
    BOOL IsMainWindowIconic() override { return FALSE; }
    HCURSOR SetCursor(HCURSOR h) override {
        applied.push_back(h);
        return nullptr;
    }
    std::vector<HCURSOR> applied;
};

// The executable's cursors 288 and 291 and a loose cursor file, in a scratch folder.
class CursorFiles {
public:
    // One 2 x 2 chequer serves all three files; what it shows does not matter, only that it loads.
    // The module folder is switched to the scratch folder, so that resource id 288 is found as
    // resources/cursors/288.cur.
    CursorFiles() {
        CursorImage img;
        img.nWidth = 2;
        img.nHeight = 2;
        img.pixels = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u};
        const std::vector<uint8_t> bytes = WriteCurFile(img, kCurTypeCursor);
        const std::string data(bytes.begin(), bytes.end());
        std::filesystem::create_directories(dir.Disk("resources/cursors"));
        for (const char* name : {"resources/cursors/288.cur", "resources/cursors/291.cur", "loose.cur"})
            dir.Write(name, data);
        SetModuleFolderForTests(dir.Path().c_str());
    }
    // Runs before dir is destroyed, so the module folder does not go on naming a deleted folder.
    ~CursorFiles() { SetModuleFolderForTests(nullptr); }
    mjtest::CTempFolder dir;
};

// Gives each test an engine with a registered cursor object and a loaded input module. host is
// declared before e, so it is installed before the engine is built and removed after the engine
// has gone. The cursor object and the input module are handed to the engine, and the fixture
// itself deletes neither.
class CursorTest : public ::testing::Test {
protected:
    CursorTest() {
        e.om->AddObject(cursor, nullptr);
        input = new InputModule();
        e.core->LoadModule(input, TRUE, TRUE);
    }
    CursorHost host;
    Engine e;
    CursorObject* cursor = new CursorObject();
    InputModule* input = nullptr;
};

TEST_F(CursorTest, TheGamesSetUpShowsItsOwnCursorsByKey) {
    CursorFiles files;
    EXPECT_STREQ(cursor->GetName(), kCursorObjectName);
    e.root->SetCaptureObject(cursor->GetId());
    // Key 0 holds the normal cursor and key 1 the hand, which is the key EM_CURSOR_HAND picks.
    HCURSOR normal = cursor->AddResourceCursor(288, 0);
    // 0x10000 + 291 is 65827, whose low 16 bits are 291 again, so 291.cur is loaded.
    HCURSOR hand = cursor->AddResourceCursor(0x10000 + 291, 1);  // the id counts as 16 bits
    ASSERT_NE(normal, nullptr) << GetLastCursorError();
    ASSERT_NE(hand, nullptr) << GetLastCursorError();
    cursor->UseCursor(0);
    EXPECT_EQ(host.applied.back(), normal);
    // Windows asks for the cursor: the input module has the object apply its own.
    input->OnSetCursor();
    EXPECT_EQ(host.applied.back(), normal);
    MsgRecord toHand{cursor->GetId(), EM_CURSOR_HAND, 0, 0};
    EXPECT_EQ(cursor->OnMessage(&toHand), 1u);
    EXPECT_EQ(host.applied.back(), hand);
    EXPECT_EQ(cursor->GetCurrentCursor(), hand);
}

// IDC_WAIT is loaded under both keys because it is neither fallback: getting it back shows that
// the loaded cursor won, getting the arrow or the hand shows that the fallback did.
TEST_F(CursorTest, CursorMessagesFallBackOnTheSystemCursors) {
    struct Row {
        const char* name;
        DWORD message;
        bool bKeys;  // keys 0 and 1 loaded
        HCURSOR want;
    };
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), hand = LoadCursor(nullptr, IDC_HAND);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    const Row rows[] = {
        {"hand without key 1: the system hand", EM_CURSOR_HAND, false, hand},
        {"normal without key 0: the system arrow", EM_CURSOR_NORMAL, false, arrow},
        {"hand with key 1: the loaded one", EM_CURSOR_HAND, true, wait},
        {"normal with key 0: the loaded one", EM_CURSOR_NORMAL, true, wait},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new object for each row, so that keys and the current cursor do not carry over.
        CursorObject* c = new CursorObject();
        e.om->AddObject(c, nullptr);
        if (row.bKeys) {
            c->AddSystemCursor(IDC_WAIT, 0);
            c->AddSystemCursor(IDC_WAIT, 1);
        }
        MsgRecord rec{c->GetId(), row.message, 0, 0};
        EXPECT_EQ(c->OnMessage(&rec), 1u);
        EXPECT_EQ(c->GetCurrentCursor(), row.want);
        EXPECT_EQ(host.applied.back(), row.want);
        // Emptied so that the next check sees exactly what EM_CURSOR_UPDATE applies: one cursor,
        // the current one.
        host.applied.clear();
        MsgRecord update{c->GetId(), EM_CURSOR_UPDATE, 0, 0};
        EXPECT_EQ(c->OnMessage(&update), 1u);
        EXPECT_EQ(host.applied, std::vector<HCURSOR>{row.want});
    }
}

TEST_F(CursorTest, TheTableKeepsItsFirstCursorPerKeyAndRefusesWhatItCannotLoad) {
    CursorFiles files;
    HCURSOR first = cursor->AddSystemCursor(IDC_HAND, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cursor->AddSystemCursor(IDC_ARROW, 3), nullptr);
    EXPECT_EQ(cursor->AddFileCursor(files.dir.Win("loose.cur").c_str(), 3), nullptr);
    EXPECT_EQ(cursor->FindCursor(3), first);
    // A failed load leaves no entry behind, so key 4 stays unknown.
    EXPECT_EQ(cursor->AddFileCursor(files.dir.Win("missing.cur").c_str(), 4), nullptr);
    EXPECT_EQ(cursor->FindCursor(4), nullptr);
    EXPECT_EQ(cursor->AddFileCursor(std::string(300, 'c').c_str(), 5), nullptr);
    // The same file that was refused for key 3 loads under a free key, so the refusal was about
    // the key.
    HCURSOR loose = cursor->AddFileCursor(files.dir.Win("loose.cur").c_str(), 6);
    EXPECT_NE(loose, nullptr);
    // Unknown keys and failed loads leave the current cursor as it was.
    cursor->UseCursor(6);
    HCURSOR current = cursor->GetCurrentCursor();
    cursor->UseCursor(42);
    cursor->UseResourceCursor(999);
    cursor->UseSystemCursor(MAKEINTRESOURCE(1));
    cursor->SetCursorHandle(nullptr);
    EXPECT_EQ(cursor->GetCurrentCursor(), current);
    // The object leaves its cursors loaded (they live as long as the process);
    // the test gives this one back.
    DestroyCursor(loose);
}

// An answer of 0 marks a message as not handled, where the cursor messages above answer 1.
// Position and visibility are set first, to have a known state to compare with afterwards.
TEST_F(CursorTest, OtherMessagesAreNotTheCursorObjectsAndMoveNothing) {
    cursor->SetPos(10, 20);
    cursor->Show();
    for (DWORD message : {DWORD{EM_HIDE}, DWORD{EM_SHOW}, DWORD{EM_DRAG_MOVE}, DWORD{EM_FREE_PARAM}}) {
        MsgRecord rec{cursor->GetId(), message, 0, 0};
        EXPECT_EQ(cursor->OnMessage(&rec), 0u);
    }
    EXPECT_TRUE(cursor->IsVisible());
    EXPECT_DOUBLE_EQ(cursor->GetX(), 10);
}

// The cursor object is destroyed first, so cursor must not be used in the rest of the test. The
// hand is applied before the failing load, so the arrow seen last can only come from the fallback.
TEST_F(CursorTest, AMissingCursorFileShowsTheSystemArrowWhenNoCursorObjectDecides) {
    e.om->DestroyObject(cursor->GetId());
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    e.root->SetCursorHandle(hand);
    EXPECT_EQ(host.applied.back(), hand);
    e.root->LoadCursorFile("C:\\skins\\missing.cur");
    EXPECT_EQ(host.applied.back(), LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace
