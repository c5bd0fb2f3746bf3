// GameObject's forwarders, properties, images and resources, the shadow maker.
#include "engine/objects/GameObject.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "engine/core/InputModule.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/tests/ObjectsTestSupport.h"
#include "testsupport/TempFolder.h"

using namespace objtest;

namespace {

// ---------------------------------------------------------------- the forwarders reach their modules

std::vector<std::string>* g_log = nullptr;

// Appends one line to the vector g_log points at, and drops it while g_log is null. The recording
// modules below report through here, so calls to different modules land in one list in the order
// they happened.
void Log(const std::string& line) {
    if (g_log) g_log->push_back(line);
}
// Turns a C string into text for a log line. A null pointer becomes the word "null", because
// building a std::string from a null pointer is undefined.
std::string S(const char* psz) {
    return psz ? psz : "null";
}
// Writes a number in decimal. The parameter is unsigned and pointer-sized, so ids, colours and
// flags all fit, but a negative int cast to it would print as a huge value.
std::string N(uintptr_t v) {
    return std::to_string(v);
}

// Stands in for the resource module. Each override logs its call, and the answers are fixed values
// that a row can recognise when GameObject hands them back.
class RecResources : public ResourceModule {
public:
    void AddFile(NameKey* pOutKey, const char* pszPath, const char* pszAlias) override {
        Log("res.AddFile(" + S(pszPath) + "," + S(pszAlias) + ")");
        *pOutKey = NameKey();
        // The marker 77 is what the AddResourceFile row expects as its result, which shows that
        // the answer is taken from the key filled in here.
        pOutKey->rs = 77;
    }
    // Answers true so that GetResourceData goes on to GetData; its row expects both lines, in that
    // order.
    bool Contains(const NameKey& key) const override {
        Log("res.Contains(" + N(key.rs) + ")");
        return true;
    }
    // Returns the address of a member, so the row can compare pointers and tell the module's own
    // block from a copy.
    const BYTE* GetData(const NameKey& key, DWORD*) override {
        Log("res.GetData(" + N(key.rs) + ")");
        return m_bytes;
    }
    void Remove(const NameKey& key) override { Log("res.Remove(" + N(key.rs) + ")"); }
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) override {
        // For a pack in memory p1 is the address of raw bytes, so the length in p2 is logged
        // instead. For other codes p1 is read as a C string, so a new message whose p1 is
        // something else needs its own case here.
        const std::string what =
            code == MM_RES_LOAD_PACK_MEMORY ? N(p2) : S(reinterpret_cast<const char*>(p1));
        Log("res.Handle(" + N(code) + "," + what + ")");
        return MODULE_HANDLED;
    }
    BYTE m_bytes[4] = {1, 2, 3, 4};
};

// Keeps the real ObjectModule underneath, so AddObject still works and gives the calling object a
// real id. The creating overrides return null and add nothing, which leaves that object the same
// from row to row.
class RecObjects : public ObjectModule {
public:
    void RedrawAll() override { Log("objects.RedrawAll"); }
    // Logs the id of the object passed in, which shows that GameObject hands itself on as the
    // creator.
    BaseObject* CreateObject(BaseObject* c) override {
        Log("objects.CreateObject(" + N(c->GetId()) + ")");
        return nullptr;
    }
    // The width is enough to recognise the picture: the test's image is the one that is 12 wide.
    BaseObject* CreatePictureObject(const ImageInfo* p, BaseObject* c) override {
        Log("objects.CreatePictureObject(" + N(static_cast<uintptr_t>(p->nWidth)) + "," + N(c->GetId()) +
            ")");
        return nullptr;
    }
    BaseObject* CreateTextObject(int w, int h, COLORREF key, BaseObject* c) override {
        Log("objects.CreateTextObject(" + N(static_cast<uintptr_t>(w)) + "," + N(static_cast<uintptr_t>(h)) +
            "," + N(key) + "," + N(c->GetId()) + ")");
        return nullptr;
    }
    BaseObject* FindObjectByName(const char* n) override {
        Log("objects.FindObjectByName(" + S(n) + ")");
        return nullptr;
    }
    BaseObject* GetObjectById(DWORD id) override {
        // Only the id used by the FindObjectById row is logged. Other lookups pass through to the
        // real module without a line, so they cannot upset a row that compares the whole log.
        if (id == 4711) Log("objects.GetObjectById(4711)");
        return ObjectModule::GetObjectById(id);
    }
};

// Records the image calls on top of TestPaint, whose remaining behaviour, such as Resize and the
// view size, is used unchanged.
class RecPaint : public TestPaint {
public:
    void GetImageInfo(ImageInfo* pOut, const char* n, int f) override {
        Log("paint.GetImageInfo(" + S(n) + "," + N(static_cast<uintptr_t>(f)) + ")");
        *pOut = ImageInfo();
        // The marker 55 comes back in the "res.Remove(55)" line, which shows that releasing an
        // image removes the resource named by the key in its image info.
        pOut->key.rs = 55;
    }
    void UnloadImage(const char* n) override { Log("paint.UnloadImage(" + S(n) + ")"); }
    // Logs the sizes as they arrive, after GameObject has replaced those below 1. The trailing
    // double is not part of the line, so no row checks it.
    void DrawToBackground(const ImageInfo& i, int x, int y, int w, int h, double) override {
        Log("paint.DrawToBackground(" + N(static_cast<uintptr_t>(i.nWidth)) + "," +
            N(static_cast<uintptr_t>(x)) + "," + N(static_cast<uintptr_t>(y)) + "," +
            N(static_cast<uintptr_t>(w)) + "," + N(static_cast<uintptr_t>(h)) + ")");
    }
    // The colour is logged in decimal: 0xabc appears as 2748.
    void FillBackground(COLORREF c) override { Log("paint.FillBackground(" + N(c) + ")"); }
};

// Records sound calls without playing anything. The channel number 9 returned by PlaySound is a
// marker that its row expects back from GameObject.
class RecObjectMusic : public MusicModule {
public:
    DWORD PlaySound(const char* n, int plays, const MsgRecord* end) override {
        // The end record is read without a null check, so a row that plays a sound has to pass
        // one. Its message number, 31 here, identifies it in the log.
        Log("music.PlaySound(" + S(n) + "," + N(static_cast<uintptr_t>(plays)) + "," + N(end->message) + ")");
        return 9;
    }
    void StopChannel(DWORD c) override { Log("music.StopChannel(" + N(c) + ")"); }
    void ResumeChannel(DWORD c, BOOL r) override {
        Log("music.ResumeChannel(" + N(c) + "," + N(static_cast<uintptr_t>(r)) + ")");
    }
    void PauseChannel(DWORD c) override { Log("music.PauseChannel(" + N(c) + ")"); }
    void UnloadSound(const char* n) override { Log("music.UnloadSound(" + S(n) + ")"); }
    void StopAll() override { Log("music.StopAll"); }
    void SetMuted(BOOL b) override { Log("music.SetMuted(" + N(static_cast<uintptr_t>(b)) + ")"); }
};

// Records input calls. SetCaptureObject answers 3 and SetFocusObject answers 4, so a forwarder
// that returned the wrong module answer would show up in its row.
class RecInput : public InputModule {
public:
    void BindOnCapture(DWORD t, const MsgRecord* r) override {
        Log("input.BindOnCapture(" + N(t) + "," + N(r->message) + ")");
    }
    void UnbindOnCapture(DWORD t) override { Log("input.UnbindOnCapture(" + N(t) + ")"); }
    DWORD SetCaptureObject(DWORD id) override {
        Log("input.SetCaptureObject(" + N(id) + ")");
        return 3;
    }
    void SetModalObject(DWORD id) override { Log("input.SetModalObject(" + N(id) + ")"); }
    void RefreshHover() override { Log("input.RefreshHover"); }
    void SetCursorHandle(HCURSOR h) override {
        // A cursor handle has no predictable value, so only whether it is null goes into the log.
        Log(std::string("input.SetCursorHandle(") + (h ? "h" : "null") + ")");
    }
    void SetCursorVisible(bool b) override { Log("input.SetCursorVisible(" + N(b) + ")"); }
    DWORD SetFocusObject(DWORD id) override {
        Log("input.SetFocusObject(" + N(id) + ")");
        return 4;
    }
};

// One row of the forwarder table: the label printed on failure, the call to make on a GameObject,
// and the exact log lines it must leave, in order.
struct Forward {
    const char* name;
    std::function<void(GameObject*)> call;
    std::vector<std::string> want;
};

// Runs one table of calls twice: first on an object in a core with all five recording modules,
// where each call must leave exactly its expected lines, then on an object whose core is empty,
// where the log must stay empty. A new forwarder needs only a new row to get both checks.
TEST(GameObjectForwarders, EachReachesItsModuleAndNothingBreaksWithoutOne) {
    std::vector<std::string> log;
    // Recording starts before the modules are loaded, so loading may leave lines too; the loop
    // clears the log before each row.
    g_log = &log;
    CScopedFakeClock clock;
    GameCore full;
    RecResources* res = new RecResources();
    full.LoadModule(res, TRUE, TRUE);
    RecObjects* om = new RecObjects();
    full.LoadModule(om, TRUE, TRUE);
    RecPaint* paint = new RecPaint();
    paint->SetSkipInitialize(true);
    full.LoadModule(paint, TRUE, TRUE);
    // Gives the view the size that the DrawToBackground row and the two view checks after the loop
    // expect.
    paint->Resize(640, 480);
    RecObjectMusic* music = new RecObjectMusic();
    music->SetSkipInitialize(true);
    full.LoadModule(music, TRUE, TRUE);
    full.LoadModule(new RecInput(), TRUE, TRUE);
    RecObject* go = new RecObject();
    // The object must be added before its id is read on the next line, because the rows for the
    // creating calls build their expected text from that id.
    om->AddObject(go, nullptr);
    const std::string me = N(go->GetId());

    // The second value is the message number, so this record shows up as 31 in the PlaySound and
    // BindOnCaptureObject rows.
    const MsgRecord end{1, 31, 0, 0};
    ImageInfo img;
    img.nWidth = 12;
    // The content does not matter, only the size: five bytes must arrive as the 5 in
    // "res.Handle(1041,5)".
    const BYTE pack[5] = {};
    // The lambdas that capture by reference use img, end, pack and res, so those must outlive both
    // loops. In the drawing row the sizes 0 and -5 are both below 1 and become 640 and 480, while
    // the position 3,4 passes unchanged. In the text object row the colour 0xff00ff is 16711935 in
    // decimal.
    const Forward rows[] = {
        {"AddResourceFile",
         [](GameObject* g) { EXPECT_EQ(g->AddResourceFile("a.png", "x"), 77u); },
         {"res.AddFile(a.png,x)"}},
        {"AddResourceFolder", [](GameObject* g) { g->AddResourceFolder("skin"); }, {"res.Handle(1039,skin)"}},
        {"LoadResourcePack", [](GameObject* g) { g->LoadResourcePack("a.vtr"); }, {"res.Handle(1040,a.vtr)"}},
        {"LoadResourcePackMemory: the length travels with the block",
         [&](GameObject* g) { g->LoadResourcePackMemory(pack, sizeof(pack)); },
         {"res.Handle(1041,5)"}},
        {"GetResourceData: the module's own bytes",
         [&](GameObject* g) { EXPECT_EQ(g->GetResourceData("x.sound"), res->m_bytes); },
         {"res.Contains(" + N(NameKey("x.sound").rs) + ")", "res.GetData(" + N(NameKey("x.sound").rs) + ")"}},
        {"UnloadImage with release drops the resource first",
         [](GameObject* g) { g->UnloadImage("btn", TRUE); },
         {"paint.GetImageInfo(btn,0)", "res.Remove(55)", "paint.UnloadImage(btn)"}},
        {"UnloadImage keeps the resource",
         [](GameObject* g) { g->UnloadImage("btn", FALSE); },
         {"paint.UnloadImage(btn)"}},
        {"DrawToBackground: sizes below 1 are the view's",
         [&](GameObject* g) { g->DrawToBackground(&img, 3, 4, 0, -5, 0.0); },
         {"paint.DrawToBackground(12,3,4,640,480)"}},
        {"FillBackground", [](GameObject* g) { g->FillBackground(0xabc); }, {"paint.FillBackground(2748)"}},
        {"RedrawAll", [](GameObject* g) { g->RedrawAll(); }, {"objects.RedrawAll"}},
        {"CreateObject", [](GameObject* g) { g->CreateObject(); }, {"objects.CreateObject(" + me + ")"}},
        {"CreatePictureObject",
         [&](GameObject* g) { g->CreatePictureObject(&img); },
         {"objects.CreatePictureObject(12," + me + ")"}},
        {"CreateTextObject",
         [](GameObject* g) { g->CreateTextObject(5, 6, 0xff00ff); },
         {"objects.CreateTextObject(5,6,16711935," + me + ")"}},
        {"FindObjectByName",
         [](GameObject* g) { g->FindObjectByName("n"); },
         {"objects.FindObjectByName(n)"}},
        {"FindObjectById", [](GameObject* g) { g->FindObjectById(4711); }, {"objects.GetObjectById(4711)"}},
        {"PlaySound",
         [&](GameObject* g) { EXPECT_EQ(g->PlaySound("ding", 3, &end), 9u); },
         {"music.PlaySound(ding,3,31)"}},
        {"StopSound", [](GameObject* g) { g->StopSound(8); }, {"music.StopChannel(8)"}},
        {"ResumeSound", [](GameObject* g) { g->ResumeSound(8, TRUE); }, {"music.ResumeChannel(8,1)"}},
        {"PauseSound", [](GameObject* g) { g->PauseSound(8); }, {"music.PauseChannel(8)"}},
        {"UnloadSound", [](GameObject* g) { g->UnloadSound("ding"); }, {"music.UnloadSound(ding)"}},
        {"StopAllSounds", [](GameObject* g) { g->StopAllSounds(); }, {"music.StopAll"}},
        {"SetSoundMuted", [](GameObject* g) { g->SetSoundMuted(TRUE); }, {"music.SetMuted(1)"}},
        {"BindOnCaptureObject",
         [&](GameObject* g) { g->BindOnCaptureObject(EM_LBUTTON_DOWN, &end); },
         {"input.BindOnCapture(19840328,31)"}},
        {"UnbindOnCaptureObject",
         [](GameObject* g) { g->UnbindOnCaptureObject(EM_KEY_UP); },
         {"input.UnbindOnCapture(19840346)"}},
        {"SetCaptureObject",
         [](GameObject* g) { EXPECT_EQ(g->SetCaptureObject(6), 3u); },
         {"input.SetCaptureObject(6)"}},
        {"SetModalObject", [](GameObject* g) { g->SetModalObject(6); }, {"input.SetModalObject(6)"}},
        {"RefreshHover", [](GameObject* g) { g->RefreshHover(); }, {"input.RefreshHover"}},
        {"SetCursorVisible",
         [](GameObject* g) { g->SetCursorVisible(FALSE); },
         {"input.SetCursorVisible(0)"}},
        {"SetKeyboardFocus",
         [](GameObject* g) { EXPECT_EQ(g->SetKeyboardFocus(9), 4u); },
         {"input.SetFocusObject(9)"}},
        {"LoadCursorFile of a missing file hands on a null handle",
         [](GameObject* g) { g->LoadCursorFile("C:\\no\\such.cur"); },
         {"input.SetCursorHandle(null)"}},
        {"LoadCursorFile with a path too long for the engine's area",
         [](GameObject* g) { g->LoadCursorFile(std::string(300, 'a').c_str()); },
         {"input.SetCursorHandle(null)"}},
    };
    for (const Forward& row : rows) {
        log.clear();
        row.call(go);
        // The whole log is compared, so an extra call or a changed order fails the row just as a
        // missing call does.
        EXPECT_EQ(log, row.want) << row.name;
    }
    EXPECT_EQ(go->GetViewWidth(), 640);
    EXPECT_EQ(go->GetViewHeight(), 480);

    // The same calls on an object whose core has no modules: nothing reached, nothing broken.
    GameCore bare;
    RecObject loose;
    // Init ties the object to the empty core directly, without an object module to add it to.
    loose.Init(&bare, 1);
    log.clear();
    // Some rows hold expectations of their own, such as the 77 from AddResourceFile, which cannot
    // be met without modules. The reporter catches those failures in a list that is not examined,
    // and it lives only inside the inner block, so the checks after the loop report normally
    // again.
    for (const Forward& row : rows) {
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter quiet(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            row.call(&loose);  // the answers the rows expect are not given here
        }
    }
    // The recording modules still exist in the other core, so an empty log shows that no call
    // strayed to them.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(loose.GetViewWidth(), 0);
    // x is set to 5 first, so the 0 read back shows that the state was overwritten and not merely
    // left alone.
    InputState st;
    st.x = 5;
    EXPECT_EQ(loose.GetInputState(&st)->x, 0);
    // The vector is local to this test while g_log is global. Clearing the pointer here keeps the
    // unloading below, and the tests that follow, from writing to it.
    g_log = nullptr;
    full.UnloadAll();
}

// ---------------------------------------------------------------- core services

TEST(GameObjectCore, PropertiesWithoutACoreAnswerTheirDefaults) {
    // This object was never given a core. Setting a property then has no effect: the number 9 is
    // not stored and reading gives -2, while the string reads as null and the time as 0.
    RecObject loose;
    loose.SetIntProperty(5, 9);
    loose.SetStringProperty(5, "x");
    EXPECT_EQ(loose.GetIntProperty(5), -2);
    EXPECT_EQ(loose.GetStringProperty(5), nullptr);
    EXPECT_EQ(loose.GetTime(), 0u);

    // With a core the same calls store and return their values. The note colour is not set here,
    // so 32768 is its default.
    Engine e;
    e.root->SetIntProperty(50007, 12);
    e.root->SetStringProperty(50007, "abc");
    EXPECT_EQ(e.root->GetIntProperty(50007), 12);
    EXPECT_STREQ(e.root->GetStringProperty(50007), "abc");
    EXPECT_EQ(e.root->GetIntProperty(PROP_NOTE_BACK_COLOR), 32768);
    RECT view;
    // The caller's own rectangle is filled and its address returned, so the call can be used
    // inside an expression.
    EXPECT_EQ(e.root->GetViewRect(&view), &view);
    EXPECT_EQ(view.right - view.left, 800);
}

// Checks the two properties in turn: with no target nothing is sent, with both set the message
// arrives, and with the message number back at 0 nothing more is sent.
TEST(GameObjectCore, SendConfiguredMessageNeedsBothProperties) {
    Engine e;
    RecObject* target = e.Make(10, 10, 4, 4);
    e.root->SendConfiguredMessage(1, 2);  // target property 0: nothing
    EXPECT_TRUE(target->received.empty());
    e.root->SetIntProperty(PROP_CONFIG_MSG_TARGET, static_cast<int>(target->GetId()));
    e.root->SetIntProperty(PROP_CONFIG_MSG_ID, 555);
    e.root->SendConfiguredMessage(1, 2);  // delivered at once
    // There is no Step between sending and this check, so a message that was only queued would
    // fail here. The first argument of the call is not checked; the second arrives as param2.
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received[0].message, 555u);
    EXPECT_EQ(target->received[0].param2, 2u);
    e.root->SetIntProperty(PROP_CONFIG_MSG_ID, 0);
    e.root->SendConfiguredMessage(1, 2);
    // The count is still 1 from the earlier delivery, so the call with message number 0 added
    // nothing.
    EXPECT_EQ(target->received.size(), 1u);
}

// ---------------------------------------------------------------- images and resources

// Registers a 3-frame picture as the image "card".
void AddCardImage(Engine& e) {
    // The pixel value depends on x, y and the frame, so neighbouring frames differ, and so do the
    // three delays. A mixed-up frame or row would therefore change the data.
    PictureData* pic =
        NewPicture(6, 4, {100, 120, 140}, [](int x, int y, int f) { return (x + y + f) * 10; });
    DWORD size = 0;
    BYTE* file = EncodePps(*pic, nullptr, 6, &size);
    ASSERT_NE(file, nullptr);
    NameKey key;
    // The resource is registered with its extension, and the tests then ask for the image as plain
    // "card".
    e.res->AddMemory(&key, "card.pps", file, size);
    // The encoded block is freed straight after registering, so the tests using "card" rely on the
    // module not needing it any more.
    delete[] file;
    // Frees what the picture holds; the structure itself came from NewPicture and is deleted
    // separately.
    FreePictureData(pic);
    delete pic;
}

// Saves the image, decodes the written file and compares it with the picture the engine itself
// holds for "card". That picture has already been through one encoding, so the pixels can be
// compared byte for byte.
TEST(GameObjectImages, SaveImageAsPpsWritesFrameZerosPictureThatReadsBackTheSame) {
    Engine e;
    AddCardImage(e);
    mjtest::CTempFolder dir;
    const std::string path = dir.Win("card_copy.pps");
    ASSERT_EQ(e.root->SaveImageAsPps("card", path.c_str()), 1);
    const std::string bytes = dir.Read("card_copy.pps");
    PictureData back;
    ASSERT_NE(DecodePps(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &back), 0u);
    ImageInfo info;
    e.root->GetImageInfo(&info, "card", 0);
    ASSERT_NE(info.pPicture, nullptr);
    const PictureData& orig = *info.pPicture;
    EXPECT_EQ(back.wWidth, orig.wWidth);
    EXPECT_EQ(back.wHeight, orig.wHeight);
    // The call names no frame, yet the file holds all three. The delay of the last one, 140, is
    // checked below as well.
    EXPECT_EQ(back.wFrameCount, 3);
    ASSERT_EQ(back.dwPixelBytes, orig.dwPixelBytes);
    EXPECT_EQ(std::memcmp(back.pPixels, orig.pPixels, orig.dwPixelBytes), 0);
    EXPECT_EQ(back.pDelays[2], 140u);
    // Only the contents are freed, since this structure lives on the stack.
    FreePictureData(&back);

    // An unknown name answers 0, and the target file must not have been created along the way.
    EXPECT_EQ(e.root->SaveImageAsPps("nothing", dir.Win("x.pps").c_str()), 0);
    EXPECT_FALSE(dir.Exists("x.pps"));
    // A path too long for the engine's fixed area is refused, not cut short.
    const std::string longPath = dir.Win(std::string(260, 'p'));
    EXPECT_EQ(e.root->SaveImageAsPps("card", longPath.c_str()), 0);
}

TEST(GameObjectImages, AMissingImageIsLoggedAndAnsweredEmpty) {
    Engine e;
    ImageInfo info;
    // A leftover value, so that the 0 checked below shows the structure was cleared and not just
    // left untouched.
    info.nWidth = 99;
    EXPECT_EQ(e.root->GetImageInfo(&info, "ghost", 0), &info);
    EXPECT_EQ(info.pPicture, nullptr);
    EXPECT_EQ(info.nWidth, 0);
    // The program folder is Windows-shaped: the log is read through the engine's own reader.
    DWORD size = 0;
    // The buffer belongs to the caller and is released with delete[]. Its length comes back in
    // size, which is used to build the string so that no terminating zero is needed.
    BYTE* text = ReadWholeFile(GetExePath("GameRun.log"), &size);
    ASSERT_NE(text, nullptr);
    // Searches for the text anywhere in the log, since other lines may surround it. The wording
    // must match the engine's message letter for letter, "exists" included.
    EXPECT_NE(std::string(reinterpret_cast<char*>(text), size).find("res \"ghost\" does not exists!"),
              std::string::npos);
    delete[] text;
}

TEST(GameObjectImages, ResourceDataIsTheModulesOwnAndStaysPut) {
    Engine e;
    const char bytes[] = "RIFF....WAVE";
    NameKey key;
    // The file is added as "ding.wav" but asked for as "ding.sound". The size is 13 bytes: twelve
    // characters and the terminating zero.
    e.res->AddMemory(&key, "ding.wav", bytes, sizeof(bytes));
    const BYTE* first = e.root->GetResourceData("ding.sound");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::memcmp(first, bytes, sizeof(bytes)), 0);
    EXPECT_EQ(e.root->GetResourceData("ding.sound"), first);  // no copy for the caller to free
    EXPECT_EQ(e.root->GetResourceData("dong.sound"), nullptr);
}

// ---------------------------------------------------------------- shadow

TEST(GameObjectShadow, TenByTenPictureGivesABlurredTwelveByTwelveShadowBelowIt) {
    Engine e;
    // The position is the picture's centre, so a 10 x 10 picture at 100,60 has its left edge at 95
    // and its top at 55, the numbers used in the checks below.
    TestPicture* pic = e.Make(100, 60, 10, 10, new TestPicture(NewPicture(10, 10)));
    TextObject* shadow = e.root->CreateShadow(pic);
    ASSERT_NE(shadow, nullptr);
    // Two pixels more than the picture each way: 10 + 2 = 12.
    EXPECT_EQ(shadow->GetFrameWidth(), 12);
    EXPECT_EQ(shadow->GetFrameHeight(), 12);
    // Centre at left + w/2 + 2: one pixel right and down of the picture's, one for the blur.
    EXPECT_DOUBLE_EQ(shadow->GetX(), 95 + 5 + 2);
    EXPECT_DOUBLE_EQ(shadow->GetY(), 55 + 5 + 2);
    // The lower z places the shadow beneath the picture that casts it.
    EXPECT_LT(shadow->GetZ(), pic->GetZ());
    EXPECT_TRUE(shadow->IsVisible());
    // The flags are looked up on the picture by the shadow's id, so this also shows that the
    // shadow was attached as its child.
    EXPECT_EQ(pic->GetChildFlags(shadow->GetId()), 0x1bc0ebu);
    // The mask holds the picture's alpha one pixel down and right; the 3 x 3
    // mean (clipped at the edges) makes the top row and left column.
    const int want[12][12] = {
        {63, 85, 127, 127, 127, 127, 127, 127, 127, 127, 85, 63},
        {85, 113, 170, 170, 170, 170, 170, 170, 170, 170, 113, 85},
        {127, 170, 255, 255, 255, 255, 255, 255, 255, 255, 170, 127},
        {127, 170, 255, 255, 255, 255, 255, 255, 255, 255, 170, 127},
        {127, 170, 255, 255, 255, 255, 255, 255, 255, 255, 170, 127},
        {127, 170, 255, 255, 255, 255, 255, 255, 255, 255, 170, 127},
        {127, 170, 255, 255, 255, 255, 255, 255, 255, 255, 170, 127},
        {127, 170, 255, 255, 255, 255, 255, 255, 255, 255, 170, 127},
        {127, 170, 255, 255, 255, 255, 255, 255, 255, 255, 170, 127},
        {127, 170, 255, 255, 255, 255, 255, 255, 255, 255, 170, 127},
        {85, 113, 170, 170, 170, 170, 170, 170, 170, 170, 113, 85},
        {63, 85, 127, 127, 127, 127, 127, 127, 127, 127, 85, 63},
    };
    const BYTE* px = shadow->GetPixels();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Four bytes per pixel and no padding between rows: the pixel at x 2, y 1 starts at
            // (12 + 2) * 4 = 56. The fourth byte is the alpha.
            const BYTE* p = px + (y * 12 + x) * 4;
            // The means are cut to whole numbers. The corner sees 4 cells, one of them opaque: 255
            // / 4 = 63. Beside it 2 of 6 give 85, and further along the edge 3 of 6 give 127. One
            // step in from the corner 4 of 9 give 113, then 6 of 9 give 170, and a window fully
            // inside gives 255. The other sides mirror this.
            EXPECT_EQ(p[3], want[y][x]) << "at " << x << "," << y;
            // The three colour bytes are joined with "or", so the result is 0 only if each of them
            // is 0.
            EXPECT_EQ(p[0] | p[1] | p[2], 0) << "black at " << x << "," << y;
        }

    // An object that is not a picture gets no shadow, and neither does a null pointer; both answer
    // null.
    RecObject* plain = e.Make(10, 10, 4, 4);
    EXPECT_EQ(e.root->CreateShadow(plain), nullptr);
    EXPECT_EQ(e.root->CreateShadow(nullptr), nullptr);
}

}  // namespace
