// The export command's file-name helpers: the offered name from the document's
// path, the base name from the chosen one, and the fixed name buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ExportCommand.h"
#include "win32_codepage.h"

namespace {

// A name buffer as the export command has it, filled with 0xAA past the text so
// a write beyond the NUL shows, with a guard zone after it.
struct NameBuffer {
    char bytes[kExportNameBufferSize + 16];

    explicit NameBuffer(const std::string& text) {
        std::memset(bytes, 0xAA, sizeof bytes);
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
    std::string Text() const { return bytes; }
    bool GuardIntact() const {
        for (size_t i = kExportNameBufferSize; i < sizeof bytes; ++i)
            if (static_cast<unsigned char>(bytes[i]) != 0xAA) return false;
        return true;
    }
};

TEST(ExportNames, HostPathsBecomeWindowsPaths) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/C/Docs/report.pdf", "C:\\Docs\\report.pdf"},
        {"/Z/home/ann/my.docs/report", "Z:\\home\\ann\\my.docs\\report"},
        {"/C/report.pdf", "C:\\report.pdf"},
        {"/C", "C"},                           // no further '/': the characters stay
        {"report.pdf", "report.pdf"},
        {"", ""},
        {"C/Docs/a", "C:\\Docs\\a"},           // no leading '/': the first one still turns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NameBuffer name(c.path);
        HostPathToWindowsPath(name.bytes);
        EXPECT_EQ(name.Text(), c.expected);
    }
    HostPathToWindowsPath(nullptr);
}

TEST(ExportNames, TheExtensionIsReplacedAndTheNameUpperCased) {
    struct Case {
        const char* probe;
        const char* name;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"offered name for HTML", "C:\\Docs\\report.pdf", ".HTML", "C:\\DOCS\\REPORT.HTML"},
        {"offered name for text", "C:\\Docs\\report.pdf", ".TXT", "C:\\DOCS\\REPORT.TXT"},
        {"only '.' in a folder", "C:\\my.docs\\report", ".TXT", "C:\\MY.TXT"},
        {"no '.' at all", "C:\\Docs\\report", ".TXT", "C:\\DOCS\\REPORT.TXT"},
        {"base name: two dots", "report.final.png", ".", "REPORT.FINAL."},
        {"base name: chosen case", "Report.html", ".", "REPORT."},
        {"base name: no dot", "notes", ".", "NOTES."},
        {"only a to z change", "caf\xE9-\xFC.txt", ".", "CAF\xE9-\xFC."},
        {"empty name", "", ".TXT", ".TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        NameBuffer name(c.name);
        ReplaceExtension(c.extension, name.bytes);
        EXPECT_EQ(name.Text(), c.expected);
    }
    ReplaceExtension(".TXT", nullptr);
}

TEST(ExportNames, BuildExtensionPathCutsTheNameInPlace) {
    NameBuffer name("C:\\Docs\\report.pdf");
    char output[kExportNameBufferSize];
    EXPECT_EQ(BuildExtensionPath(".TXT", name.bytes, output), output);
    EXPECT_STREQ(output, "C:\\Docs\\report.TXT") << "upper-casing is ReplaceExtension's";
    EXPECT_EQ(name.Text(), "C:\\Docs\\report");
}

// The buffer holds 99 characters; a longer result keeps the whole extension and
// loses the end of the name instead of running past the buffer.
TEST(ExportNames, ANameTheExtensionWouldLengthenPast99IsCut) {
    struct Case {
        size_t stem;           // characters before the old extension (99 at most in all)
        const char* oldExtension;
        const char* extension;
        size_t expectedStem;
    };
    const Case cases[] = {
        {95, ".pdf", ".TXT", 95},   // 99 exactly
        {96, ".pd", ".TXT", 95},    // one over
        {95, ".pdf", ".HTML", 94},
        {99, "", ".TXT", 95},       // a full buffer without any '.'
        {99, "", ".", 98},          // the base name of such a chosen name
        {0, "", ".HTML", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stem) + c.oldExtension + " -> " + c.extension);
        std::string stem(c.stem, 'a');
        NameBuffer name(stem + c.oldExtension);
        ReplaceExtension(c.extension, name.bytes);
        EXPECT_EQ(name.Text(), std::string(c.expectedStem, 'A') + c.extension);
        EXPECT_LE(name.Text().size(), kExportNameBufferSize - 1);
        EXPECT_TRUE(name.GuardIntact());
    }
}

// In a double-byte code page the second byte of a character may lie in the
// range of a to z, and a cut may not fall between the two bytes.
TEST(ExportNames, DoubleByteCharactersStayWhole) {
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(936));
    // "\xB1\x61" is one character of code page 936 whose second byte is 'a'.
    NameBuffer name("\xB1\x61x.pdf");
    ReplaceExtension(".TXT", name.bytes);
    EXPECT_EQ(name.Text(), "\xB1\x61X.TXT");

    // 48 double-byte characters: 96 bytes.
    std::string wide;
    for (int i = 0; i < 48; ++i) wide += "\xB1\x61";
    NameBuffer fits(wide + "b.pdf");
    ReplaceExtension(".", fits.bytes);
    EXPECT_EQ(fits.Text(), wide + "B.") << "98 bytes fit whole";
    NameBuffer longer(wide + ".pd");
    ReplaceExtension(".TXT", longer.bytes);
    EXPECT_EQ(longer.Text(), wide.substr(0, 94) + ".TXT") << "no half character at the cut";
    EXPECT_TRUE(longer.GuardIntact());
    orvane::win32::SetSystemCodePage(1252);
}

}  // namespace
