#include "tools/assetgen/AssetSpec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Gbk.h"

namespace {

// Plain ASCII, so the bytes are the same in GBK and UTF-8 and can stand in front of either kind of
// text. The two lines also fix the numbering: a third one here would shift the line numbers
// expected from images.txt.
const std::string kPacks = "pack a skins\\a.vtr\npack b skins\\b.vtr\n";

// Literals here are GBK (the execution character set); the data file is UTF-8.
bool Parse(const std::string& gbkText, AssetList* pOut, std::string* pError) {
    // The reader takes a pointer and a length, so the converted copy is held in a local until it
    // returns.
    const std::string text = GbkToUtf8(gbkText);
    return ParseAssetList(text.data(), text.size(), "images.txt", pOut, pError);
}

// Items come in file order, and pack, comment and blank lines take no index, so items[0] is the
// button. The size ASSERTs end the test before an index could run past a vector that came out too
// short.
TEST(AssetSpec, ReadsPacksLinesAndTheirValues) {
    // Comments, blank lines and CR LF line ends are allowed; texts become GBK.
    const std::string text = kPacks +
                             "# a comment\r\n"
                             "\r\n"
                             "a 同意 button 70x26 text=同意 color=#3a9a2c\r\n"
                             "a bar1 bar 242x32 frames=3 color=#010203,#040506,#070809\n"
                             "b word glyphs 40x42 text=比赛:天\n"
                             "b anim1 anim 30x20 frames=3 delays=100,120,150 style=dots text=x\n"
                             "b anim2 anim 30x20 frames=4 delays=90 style=dots text=x\n"
                             "a ScrollBar_VertBack track 14x60 slice=0,-26\n"
                             "a 表情索引 index - from=b text=vtf\n";
    AssetList list;
    std::string error;
    ASSERT_TRUE(Parse(text, &list, &error)) << error;
    ASSERT_EQ(list.packs.size(), 2u);
    EXPECT_EQ(list.packs[1].strPath, "skins\\b.vtr");
    ASSERT_EQ(list.items.size(), 7u);
    const AssetItem& button = list.items[0];
    EXPECT_EQ(button.nLine, 5);
    // The line is kept in UTF-8 as written, without its CR LF, unlike strName and the values,
    // which are GBK. The hash test at the end works on this field.
    EXPECT_EQ(button.strLine, GbkToUtf8("a 同意 button 70x26 text=同意 color=#3a9a2c"));
    EXPECT_EQ(button.strName, "同意");
    EXPECT_EQ(button.FileName(), "同意.pps");
    EXPECT_EQ(button.Get("text", ""), "同意");
    EXPECT_EQ(button.nFrames, 4);  // the kind's count
    EXPECT_EQ(button.nWidth, 70);
    EXPECT_EQ(button.nHeight, 26);
    EXPECT_EQ(list.items[1].nFrames, 3);
    // No frames= is given, so the text sets the count: three two-byte characters and the colon are
    // seven GBK bytes but 4 frames. Counting bytes would give 7.
    EXPECT_EQ(list.items[2].nFrames, 4);  // one per character; the single-byte colon is one
    EXPECT_EQ(list.items[3].delays, (std::vector<DWORD>{100, 120, 150}));
    // A single delay stands for the whole animation: delays=90 with frames=4 becomes four entries,
    // so both forms end with one entry a frame. Other counts are refused, such as the two delays
    // for three frames among the bad cases.
    EXPECT_EQ(list.items[4].delays, (std::vector<DWORD>{90, 90, 90, 90}));
    EXPECT_TRUE(list.items[5].bSlice);
    // The slice values are signed; the minus must survive the read.
    EXPECT_EQ(list.items[5].nSliceY, -26);
    // The extension follows the kind: an index becomes .txt where the button above becomes .pps.
    EXPECT_EQ(list.items[6].FileName(), "表情索引.txt");
}

// Keys are case-sensitive: names that differ only in case are two resources.
TEST(AssetSpec, NamesThatDifferInCaseAreDistinctKeys) {
    AssetList list;
    std::string error;
    // Keys are compared across packs, as the x.imge clashes among the bad cases show, so a reader
    // that ignored case would refuse btn_Suo as already made, although it is in the other pack.
    // That pair differs in case alone; the two animation names also differ in their ending.
    EXPECT_TRUE(Parse(kPacks + "a animation_autoplaying icon 24x24 icon=robot\n"
                               "b animation_AutoPlay icon 24x24 icon=robot\n"
                               "b Btn_Suo button 60x43\n"
                               "a btn_Suo button 60x43\n",
                      &list, &error))
        << error;
    EXPECT_EQ(list.items.size(), 4u);
}

// One faulty input and the whole message it must give. bUtf8 has a default, so a row sets it only
// when its bytes must reach the reader without the GBK conversion.
struct BadCase {
    const char* what;
    std::string lines;  // after the two pack lines (line 3 on); GBK literals
    const char* error;
    bool bUtf8 = false;  // the lines are UTF-8 bytes as they stand (no GBK form exists)
};

TEST(AssetSpec, ABadLineStopsTheReadWithItsLineNumber) {
    // Values are picked so that an earlier rule lets them through to the one being tested.
    // 2048x2048 passes the side limit, which refuses only sides above 2048, and so reaches the
    // limit on the whole picture. delays=5 with frames=2 passes the count rule, because one delay
    // serves all frames, and so reaches the range rule. A new row needs the same care, or it will
    // get another rule's message.
    const BadCase cases[] = {
        {"unknown kind", "a x buton 70x26\n", "images.txt:3: unknown kind buton"},
        {"zero width", "a x button 0x26\n", "images.txt:3: a zero size"},
        {"zero height on a later line", "a x button 70x26\na y panel 70x0\n", "images.txt:4: a zero size"},
        {"size not WxH", "a x button 70*26\n", "images.txt:3: the size is not WxH: 70*26"},
        {"side too large", "a x panel 4096x10\n", "images.txt:3: a side above 2048"},
        {"picture too large", "a x tiles 2048x2048\n", "images.txt:3: the picture is larger than 64 MiB"},
        {"frames a button forbids", "a x button 70x26 frames=3\n",
         "images.txt:3: the kind button cannot have 3 frames"},
        {"tiles of 47 frames", "a x tiles 50x72 frames=47\n",
         "images.txt:3: the kind tiles cannot have 47 frames"},
        {"an animation of one frame", "a x anim 30x20 frames=1 delays=100\n",
         "images.txt:3: the kind anim cannot have 1 frames"},
        {"an animation without delays", "a x anim 30x20 frames=3\n",
         "images.txt:3: an animation needs delays="},
        {"an emoticon animated without delays", "a x emoticon 48x48 frames=3 eyes=dot\n",
         "images.txt:3: an animation needs delays="},
        {"delays on a still kind", "a x button 70x26 delays=100\n",
         "images.txt:3: the kind button takes no delays"},
        {"delays of another count", "a x anim 30x20 frames=3 delays=100,100\n",
         "images.txt:3: delays give a count other than frames"},
        {"a delay out of range", "a x anim 30x20 frames=2 delays=5\n",
         "images.txt:3: a delay is not 10..10000 ms"},
        {"glyphs without text", "a x glyphs 40x42\n", "images.txt:3: the kind glyphs needs text="},
        {"glyph frames against the text", "a x glyphs 40x42 text=ab frames=3\n",
         "images.txt:3: frames differ from the characters of the text"},
        {"undeclared pack", "c x button 70x26\n", "images.txt:3: pack c is not declared"},
        {"unknown key", "a x button 70x26 colour=#000000\n", "images.txt:3: unknown key colour"},
        {"bad colour", "a x button 70x26 color=red\n", "images.txt:3: color is not #rrggbb"},
        {"bad slice", "a x track 14x60 slice=-26\n", "images.txt:3: slice is not x,y"},
        {"not key=value", "a x button 70x26 text\n", "images.txt:3: not key=value: text"},
        {"a key given twice", "a x button 70x26 text=a text=b\n",
         "images.txt:3: the key text is given twice"},
        {"a name with a folder", "a sub\\x button 70x26\n",
         "images.txt:3: the name is not a plain file name: sub\\x"},
        {"a name GBK cannot hold (Hangul)", "a \xed\x95\x9c button 70x26\n",
         "images.txt:3: the name has a character GBK cannot hold", true},
        {"a text GBK cannot hold", "a x button 70x26 text=\xed\x95\x9c\n",
         "images.txt:3: the text has a character GBK cannot hold", true},
        {"bytes that are no UTF-8", "a x button 70x26 text=\xff\n",
         "images.txt:3: the text has a character GBK cannot hold", true},
        {"a word key with other bytes", "a x button 70x26 icon=叉\n",
         "images.txt:3: the value of icon is not plain ASCII"},
        {"a duplicate key in another pack", "a x button 70x26\nb x panel 10x10\n",
         "images.txt:4: the key x.imge is already made by line 3"},
        {"a duplicate key by class tag", "a x button 70x26\nb x icon 10x10 icon=up\n",
         "images.txt:4: the key x.imge is already made by line 3"},
        {"a size on an index", "a x index 10x10 from=a\n",
         "images.txt:3: the kind index has no size; write -"},
        {"an index from nowhere", "a x index - from=c\n", "images.txt:3: from names no declared pack"},
        {"a pack declared twice", "pack a skins\\c.vtr\n", "images.txt:3: pack a is declared twice"},
        {"two packs of one file", "pack c skins\\a.vtr\n", "images.txt:3: two packs write skins\\a.vtr"},
        {"a short line", "a x button\n",
         "images.txt:3: a line is: <pack> <name> <kind> <WxH> [key=value ...]"},
        // Folders, speakers and the keys of sounds, voices and loose files.
        {"a folder under no root", "folder f game skins\n",
         "images.txt:3: a folder's root is program or hall"},
        {"a folder out of its root", "folder f hall ..\\x\n",
         "images.txt:3: the path is not a folder below its root: ..\\x"},
        {"a folder by a drive", "folder f hall C:\\x\n",
         "images.txt:3: the path is not a folder below its root: C:\\x"},
        {"a folder named like a pack", "folder a hall x\n", "images.txt:3: folder a is declared twice"},
        {"two folders of one path", "folder f hall x\nfolder g hall x\n", "images.txt:4: two folders name x"},
        {"a loose file made twice", "folder f hall x\nf t sound - style=blip\nf t sound - style=click\n",
         "images.txt:5: the file t.wav is already made by line 4"},
        {"a voice of nobody", "a v voice - speaker=w text=一\n", "images.txt:3: speaker w is not declared"},
        {"a voice without a text", "speaker w cmn\na v voice - speaker=w\n",
         "images.txt:4: the kind voice needs text="},
        {"an empty text", "speaker w cmn\na v voice - speaker=w text=\n",
         "images.txt:4: the key text has no value"},
        {"a speaker twice", "speaker w cmn\nspeaker w cmn\n", "images.txt:4: speaker w is declared twice"},
        {"a speaker's pitch out of range", "speaker w cmn pitch=100\n",
         "images.txt:3: speed is 80..450, pitch 0..99, amplitude 1..200: pitch=100"},
        {"a sound without a style", "a s sound - ms=40\n", "images.txt:3: the kind sound needs style="},
        {"a sound too short", "a s sound - style=blip ms=5\n", "images.txt:3: ms is not numbers 10..10000"},
        {"a gain above 0 dB", "a s sound - style=blip gain=3\n", "images.txt:3: gain is not numbers -40..0"},
        {"a frequency that is no number", "a s sound - style=blip freq=440,la\n",
         "images.txt:3: freq is not a list of numbers 1..20000"},
        {"a voice too fast", "speaker w cmn\na v voice - speaker=w text=一 speed=900\n",
         "images.txt:4: speed is not numbers 80..450"},
        {"a file out of the data's folder", "a m music - file=../music.txt\n",
         "images.txt:3: file is not a path below the data file's folder"},
        {"a host list without a key", "a d hostlist - hosts=localhost file=x.ini\n",
         "images.txt:3: the kind hostlist needs key="},
        {"a host that is no host name", "a d hostlist - hosts=a/b file=x.ini key=W:K\n",
         "images.txt:3: hosts is not a list of host names"},
        {"a key without its section", "a d hostlist - hosts=a file=x.ini key=K\n",
         "images.txt:3: key is not SECTION:Key"},
        {"icon sizes too small", "a i winicon 48x48 sizes=8,48\n",
         "images.txt:3: sizes is not a list of numbers 16..256"},
    };
    for (const BadCase& c : cases) {
        // All rows fail at the same source lines below, so the trace is what tells which row it
        // was.
        SCOPED_TRACE(c.what);
        AssetList list;
        list.items.emplace_back();  // a failed read leaves the list as it was
        std::string error;
        const std::string text = kPacks + c.lines;
        // Rows marked bUtf8 go around Parse: GbkToUtf8 would take their UTF-8 bytes for GBK and
        // change them before the reader saw them.
        EXPECT_FALSE(c.bUtf8 ? ParseAssetList(text.data(), text.size(), "images.txt", &list, &error)
                             : Parse(text, &list, &error));
        // The match is exact, so the file name, the line number and the wording are all fixed by
        // this table.
        EXPECT_EQ(error, c.error);
        // The one item put in beforehand must still be there alone. With an empty list, a reader
        // that cleared it on failure would go unnoticed.
        EXPECT_EQ(list.items.size(), 1u);
        // The two pack lines were good and came before the fault, yet they may not show here: the
        // caller gets the whole result or nothing of it.
        EXPECT_TRUE(list.packs.empty());
    }
}

// The first word of an item may name a folder as well as a pack; c0, c1 and top are folders here,
// which makes their items loose files.
TEST(AssetSpec, SoundsVoicesAndLooseFilesReadWithTheirFoldersAndSpeakers) {
    AssetList list;
    std::string error;
    ASSERT_TRUE(Parse(kPacks + "folder top program .\n"
                               "folder c0 hall Share\\Image\\Character\\0\n"
                               "folder c1 hall Share\\Image\\Character\\1\n"
                               "speaker w cmn+f3 speed=200 pitch=70\n"
                               "a Snd_msg sound - style=chime ms=600 freq=1568,1046.5 step=120 gain=-5\n"
                               "a snd_msg sound - style=chime ms=600 freq=1568\n"
                               "b w_chat_好，啊！ voice - speaker=w text=好，啊！\n"
                               "c0 32x32 figure 32x32 view=head\n"
                               "c1 32x32 figure 32x32 view=head\n"
                               "top pavu settings - file=settings/pavu.ini\n",
                      &list, &error))
        << error;
    // The path "." is accepted, unlike the "..\x" and "C:\x" of the bad cases. Packs are not
    // counted here, though packs and folders share one set of names: a folder called a is refused
    // when pack a exists.
    ASSERT_EQ(list.folders.size(), 3u);
    EXPECT_EQ(list.folders[1].strRoot, "hall");
    EXPECT_EQ(list.folders[1].strPath, "Share\\Image\\Character\\0");
    ASSERT_EQ(list.speakers.size(), 1u);
    // The voice word is kept whole, with its +f3; speed and pitch come from the settings after it.
    EXPECT_EQ(list.speakers[0].strVoice, "cmn+f3");
    EXPECT_EQ(list.speakers[0].nSpeed, 200);
    EXPECT_EQ(list.speakers[0].nPitch, 70);
    ASSERT_EQ(list.items.size(), 6u);
    EXPECT_EQ(list.items[0].FileName(), "Snd_msg.wav");  // two keys: case counts
    EXPECT_EQ(list.items[1].FileName(), "snd_msg.wav");
    // Two-byte punctuation passes the check for a plain file name. A voice becomes .ogg where a
    // sound becomes .wav.
    EXPECT_EQ(list.items[2].FileName(), "w_chat_好，啊！.ogg");
    EXPECT_EQ(list.items[2].Get("text", ""), "好，啊！");
    EXPECT_FALSE(list.items[2].bLoose);
    // Loose files are their folder and name: the same name in two folders.
    EXPECT_TRUE(list.items[3].bLoose);
    // FileName leaves the folder out, so items 3 and 4 both answer 32x32.png; it cannot tell loose
    // files apart by itself.
    EXPECT_EQ(list.items[4].FileName(), "32x32.png");
    EXPECT_EQ(list.items[5].FileName(), "pavu.ini");
}

// A later data file goes on from what the earlier ones declared and made.
TEST(AssetSpec, ALaterFileUsesTheDeclarationsAndKeysOfTheEarlierOnes) {
    AssetList list;
    std::string error;
    ASSERT_TRUE(Parse(kPacks + "speaker w cmn\na x sound - style=blip\n", &list, &error)) << error;
    // ASCII is already valid UTF-8, so this text needs no conversion. It declares nothing itself:
    // pack b and speaker w come from images.txt.
    const std::string more = "b v voice - speaker=w text=x\n";
    ASSERT_TRUE(AppendAssetList(more.data(), more.size(), "voices.txt", &list, &error)) << error;
    EXPECT_EQ(list.items.back().strSource, "voices.txt");
    // Numbering starts again in each file, so a position is strSource and nLine together.
    EXPECT_EQ(list.items.back().nLine, 1);
    // The first line is good and the second clashes, so the failure comes when one item of this
    // text has already been read.
    const std::string clash = "b v2 voice - speaker=w text=y\nb x sound - style=click\n";
    EXPECT_FALSE(AppendAssetList(clash.data(), clash.size(), "voices.txt", &list, &error));
    EXPECT_EQ(error, "voices.txt:2: the key x.sound is already made by images.txt line 4");
    // These are x and v. The valid v2 is dropped with the line that failed, so an append is all or
    // nothing too.
    EXPECT_EQ(list.items.size(), 2u) << "left as it was";
}

// The hashes are taken from lines that went through the reader, so reader and hash are tested
// together: it does not matter here which of them drops the outer blanks.
TEST(AssetSpec, LineHashFollowsTheWrittenLine) {
    AssetList a, b;
    std::string error;
    ASSERT_TRUE(Parse(kPacks + "a x button 70x26 text=ok\n", &a, &error));
    ASSERT_TRUE(Parse(kPacks + "   a x button 70x26 text=ok  \n", &b, &error));
    // Blanks at the ends do not count; any other change does.
    EXPECT_EQ(AssetLineHash(a.items[0].strLine), AssetLineHash(b.items[0].strLine));
    // b is filled a second time: a successful read replaces what the list held. If it added to it,
    // items[0] would still be the lower-case line and the two hashes would be equal.
    ASSERT_TRUE(Parse(kPacks + "a x button 70x26 text=OK\n", &b, &error));
    EXPECT_NE(AssetLineHash(a.items[0].strLine), AssetLineHash(b.items[0].strLine));
}

}  // namespace
