// The dialog templates and the initialisation data as bytes: read back with a
// reader of the binary layouts of its own, control by control.
#include <gtest/gtest.h>

#include <strings.h>

#include <iterator>
#include <string>
#include <vector>

#include "afxwin.h"
#include "resource.h"

namespace {

// Reads dialog templates, combo box data and a cursor from the module's resources and compares
// them with expected values. ResourceBytes copies the raw bytes, and Read takes them through a
// Reader into a Dialog with its list of Control records, positions in dialog units. The reader
// keeps one running offset, so fields must be read in exactly the order in which the layout stores
// them. Running past the end sets a flag that lasts, and the result counts as complete only if the
// flag is clear and the offset stops exactly at the end.
struct Control {
    int id;
    std::string className;
    std::string text;
    int x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

// The values of -1 stay in place for a standard template, which stores no weight, italic flag or
// character set. Without DS_SETFONT the points stay 0 and the face stays empty.
struct Dialog {
    bool extended = false;
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, className, caption;
    int points = 0, weight = -1, italic = -1, charset = -1;
    std::string face;
    std::vector<Control> controls;
    bool complete = false;   // every byte read, nothing beyond the data
};

// Bounds-checked little-endian reader over bytes it does not own; the data must outlive it. After
// a read past the end the reads give 0 and ok() stays false, so a caller may read a whole record
// and check once.
class Reader {
public:
    Reader(const BYTE* data, size_t size) : p_(data), size_(size) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    BYTE Byte() {
        if (pos_ + 1 > size_) return Fail();
        return p_[pos_++];
    }
    WORD Word() {
        // The low byte is read in a statement of its own, because C++ does not fix the order in
        // which the two operands of | are evaluated. Dword does the same with its words.
        BYTE lo = Byte();
        return static_cast<WORD>(lo | (Byte() << 8));
    }
    DWORD Dword() {
        WORD lo = Word();
        return lo | (static_cast<DWORD>(Word()) << 16);
    }
    short Short() { return static_cast<short>(Word()); }
    // A NUL-terminated UTF-16 text of 8-bit characters.
    std::string Text() {
        std::string s;
        // Testing ok_ as well as the character ends the loop when the data stops before a NUL.
        // Characters from 0x100 up become '?', so they cannot match an expected 8-bit text by
        // accident.
        for (WORD c = Word(); ok_ && c; c = Word()) s.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        return s;
    }
    // A text, or 0xFFFF and an ordinal (given as "#n").
    std::string TextOrOrdinal() {
        // Looks at the marker without consuming it, since an ordinary text must still be read from
        // its first character. The bytes FF FF 80 00 give "#128", and a single zero word gives an
        // empty text.
        if (pos_ + 2 <= size_ && p_[pos_] == 0xFF && p_[pos_ + 1] == 0xFF) {
            Word();
            return "#" + std::to_string(Word());
        }
        return Text();
    }
    // Pads to a multiple of four counted from the start of the template, not from a memory
    // address. At offset 50 it moves on to 52.
    void Align() {
        while (pos_ % 4 && pos_ < size_) ++pos_;
    }

private:
    BYTE Fail() {
        ok_ = false;
        return 0;
    }
    const BYTE* p_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Translates the predefined class ordinals that these templates are checked for. Another ordinal
// stays in its "#n" form and fails the comparison visibly.
std::string ClassName(const std::string& raw) {
    if (raw == "#128") return "Button";
    if (raw == "#129") return "Edit";
    if (raw == "#130") return "Static";
    if (raw == "#133") return "ComboBox";
    return raw;
}

// Decodes both template layouts. They differ in the order of style and extended style, in the
// width of a control's id, and in the help ids and font details that only the extended one has.
Dialog Read(const BYTE* data, size_t size) {
    Reader r(data, size);
    Dialog d;
    // An extended template begins with version 1 and the signature 0xFFFF, where a standard one
    // has its style.
    d.extended = size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
    if (d.extended) {
        r.Dword();   // version and signature
        r.Dword();   // help id
        d.exStyle = r.Dword();
        d.style = r.Dword();
    } else {
        d.style = r.Dword();
        d.exStyle = r.Dword();
    }
    int count = r.Word();
    d.x = r.Short();
    d.y = r.Short();
    d.cx = r.Short();
    d.cy = r.Short();
    d.menu = r.TextOrOrdinal();
    d.className = r.TextOrOrdinal();
    d.caption = r.Text();
    // The font fields exist only when the style has DS_SETFONT. Reading them regardless would
    // shift every control after them.
    if (d.style & DS_SETFONT) {
        d.points = r.Word();
        if (d.extended) {
            d.weight = r.Word();
            d.italic = r.Byte();
            d.charset = r.Byte();
        }
        d.face = r.Text();
    }
    // Stopping on a failed read keeps a wrong count from adding up to 65535 empty controls.
    for (int k = 0; k < count && r.ok(); ++k) {
        // Each control record starts on a four-byte boundary, the first one included.
        r.Align();
        Control c{};
        if (d.extended) {
            r.Dword();   // help id
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        // A standard template holds a 16-bit id, so the cast to short turns 0xFFFF into the -1
        // expected for the counter's group box.
        c.id = d.extended ? static_cast<int>(r.Dword()) : static_cast<short>(r.Word());
        c.className = ClassName(r.TextOrOrdinal());
        c.text = r.TextOrOrdinal();
        // Creation data of this many bytes follows the control. It is skipped to keep the offset
        // right for the next record.
        WORD extra = r.Word();
        for (WORD b = 0; b < extra; ++b) r.Byte();
        d.controls.push_back(c);
    }
    // Demanding the exact end catches leftover bytes as well as missing ones.
    d.complete = r.ok() && r.pos() == size;
    return d;
}

// Returns a copy, or an empty vector when the resource is not found; callers that decode or index
// the bytes check for that first.
std::vector<BYTE> ResourceBytes(LPCSTR type, LPCSTR name) {
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResourceA(module, name, type);
    if (!res) return {};
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
    return std::vector<BYTE>(data, data + SizeofResource(module, res));
}

void ExpectControls(const Dialog& got, const std::vector<Control>& want) {
    // A different count leaves this helper at once, so the loop cannot index past the shorter
    // list.
    ASSERT_EQ(got.controls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const Control& g = got.controls[i];
        const Control& w = want[i];
        SCOPED_TRACE(::testing::Message() << "control " << i << " (" << w.id << " \"" << w.text << "\")");
        EXPECT_EQ(g.id, w.id);
        // Window class names ignore case, and the templates may name a class by ordinal or by
        // text: "STATIC" has to match the "Static" that ClassName produces.
        EXPECT_EQ(strcasecmp(g.className.c_str(), w.className.c_str()), 0) << g.className;
        EXPECT_EQ(g.text, w.text);
        EXPECT_EQ(g.x, w.x);
        EXPECT_EQ(g.y, w.y);
        EXPECT_EQ(g.cx, w.cx);
        EXPECT_EQ(g.cy, w.cy);
        EXPECT_EQ(g.style, w.style) << std::hex << g.style << " vs " << w.style;
        EXPECT_EQ(g.exStyle, w.exStyle);
    }
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

TEST(Resources, ExportPagesTemplate) {
    std::vector<BYTE> bytes = ResourceBytes(RT_DIALOG, MAKEINTRESOURCE(IDD_EXPORT_PAGES));
    ASSERT_FALSE(bytes.empty());
    Dialog d = Read(bytes.data(), bytes.size());
    EXPECT_TRUE(d.complete);
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                          DS_3DLOOK | DS_SETFONT));
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.cx, 212);
    EXPECT_EQ(d.cy, 135);
    EXPECT_EQ(d.caption, "Export Pages");
    EXPECT_EQ(d.menu, "");
    EXPECT_EQ(d.className, "");
    EXPECT_EQ(d.points, 9);
    EXPECT_EQ(d.face, "MS Sans Serif");
    EXPECT_EQ(d.italic, 0);
    EXPECT_EQ(d.charset, 1) << "the default character set";
    EXPECT_EQ(d.weight, FW_NORMAL);

    // What the dialog's code and its user rely on, not the table again: every
    // control it addresses, once, of its class, inside the dialog.
    auto find = [&d](int id) -> const Control* {
        const Control* found = nullptr;
        for (const Control& c : d.controls)
            if (c.id == id) {
                EXPECT_EQ(found, nullptr) << "control " << id << " twice";
                found = &c;
            }
        return found;
    };
    struct Want {
        int id;
        const char* className;
        const char* text;
    };
    const Want wants[] = {
        {IDOK, "Button", "OK"},
        {IDCANCEL, "Button", "Cancel"},
        {IDC_EXPORT_RANGE_GROUP, "Button", "Page Range"},
        {IDC_EXPORT_RANGE_ALL, "Button", "All"},
        {IDC_EXPORT_RANGE_CURRENT, "Button", "Current Page"},
        {IDC_EXPORT_RANGE_FROM_TO, "Button", "Page Range"},
        {IDC_EXPORT_FROM_LABEL, "Static", "From"},
        {IDC_EXPORT_FROM, "Edit", ""},
        {IDC_EXPORT_TO_LABEL, "Static", "To"},
        {IDC_EXPORT_TO, "Edit", ""},
        {IDC_EXPORT_OPTION_GROUP, "Button", "Option"},
        {IDC_EXPORT_COMPRESS, "Button", "Compress blank line"},
        {IDC_EXPORT_FORMAT_LABEL, "Static", "Text Export"},
        {IDC_EXPORT_FORMAT, "ComboBox", ""},
    };
    // Together with the lookups below, an equal count shows that the template has no controls
    // beyond those listed.
    EXPECT_EQ(d.controls.size(), std::size(wants));
    for (const Want& w : wants) {
        SCOPED_TRACE(::testing::Message() << "control " << w.id);
        const Control* c = find(w.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(strcasecmp(c->className.c_str(), w.className), 0) << c->className;
        EXPECT_EQ(c->text, w.text);
        EXPECT_EQ(c->style & kChild, kChild);
        // A combo box's height includes its drop-down list, which may leave the dialog.
        const int bottom = strcasecmp(w.className, "ComboBox") == 0 ? c->y + 1 : c->y + c->cy;
        EXPECT_TRUE(c->x >= 0 && c->y >= 0 && c->x + c->cx <= d.cx && bottom <= d.cy);
    }
    // The low four bits of a button's style hold its type. A missing control gives ~0u, which
    // equals no four-bit type.
    auto kind = [&](int id) { return find(id) ? find(id)->style & 0xF : ~0u; };
    // Compares all the bits asked for, not just one of them. CBS_DROPDOWNLIST is 3, so a test for
    // any common bit would also accept CBS_DROPDOWN, which is 2.
    auto has = [&](int id, DWORD bits) { return find(id) && (find(id)->style & bits) == bits; };
    EXPECT_EQ(kind(IDOK), static_cast<DWORD>(BS_DEFPUSHBUTTON)) << "Enter chooses OK";
    // The three range buttons are one group that the arrow keys walk, in order.
    EXPECT_EQ(kind(IDC_EXPORT_RANGE_ALL), static_cast<DWORD>(BS_AUTORADIOBUTTON));
    EXPECT_EQ(kind(IDC_EXPORT_RANGE_CURRENT), static_cast<DWORD>(BS_AUTORADIOBUTTON));
    EXPECT_EQ(kind(IDC_EXPORT_RANGE_FROM_TO), static_cast<DWORD>(BS_AUTORADIOBUTTON));
    EXPECT_TRUE(has(IDC_EXPORT_RANGE_ALL, WS_GROUP));
    EXPECT_FALSE(has(IDC_EXPORT_RANGE_CURRENT, WS_GROUP));
    EXPECT_FALSE(has(IDC_EXPORT_RANGE_FROM_TO, WS_GROUP));
    // A group runs until the next control with WS_GROUP, so this label's flag keeps the arrow keys
    // from going beyond the radio buttons.
    EXPECT_TRUE(has(IDC_EXPORT_FROM_LABEL, WS_GROUP)) << "the group ends before the page fields";
    EXPECT_EQ(kind(IDC_EXPORT_COMPRESS), static_cast<DWORD>(BS_AUTOCHECKBOX));
    EXPECT_TRUE(has(IDC_EXPORT_FORMAT, CBS_DROPDOWNLIST)) << "the format is chosen, not typed";
    for (int id : {IDOK, IDCANCEL, IDC_EXPORT_RANGE_ALL, IDC_EXPORT_FROM, IDC_EXPORT_TO, IDC_EXPORT_COMPRESS,
                   IDC_EXPORT_FORMAT})
        EXPECT_TRUE(has(id, WS_TABSTOP)) << id;
    for (int id : {IDC_EXPORT_FROM, IDC_EXPORT_TO}) {
        ASSERT_NE(find(id), nullptr);
        EXPECT_EQ(find(id)->exStyle, static_cast<DWORD>(WS_EX_RIGHT)) << "page numbers stand right";
    }
}

TEST(Resources, ExportPagesInitialisationData) {
    std::vector<BYTE> bytes = ResourceBytes(RT_DLGINIT, MAKEINTRESOURCE(IDD_EXPORT_PAGES));
    std::vector<BYTE> want;
    // Appends the low byte first, as the resource stores its words.
    auto word = [&want](WORD v) {
        want.push_back(static_cast<BYTE>(v));
        want.push_back(static_cast<BYTE>(v >> 8));
    };
    // Each record is the control id, the message, a 32-bit length written as two words, and the
    // text with its NUL. "HTML" has length 5 and takes 8 + 5 = 13 bytes. Comparing whole byte
    // strings also fixes the order of the items.
    for (std::string item : {"Plain Text", "HTML", "BMP", "PNG"}) {
        word(1015);
        word(0x0403);   // CB_ADDSTRING as resource compilers number it
        word(static_cast<WORD>(item.size() + 1));
        word(0);
        want.insert(want.end(), item.begin(), item.end());
        want.push_back(0);
    }
    // A zero word in place of a control id ends the list.
    word(0);
    EXPECT_EQ(bytes, want);
}

TEST(Resources, CounterTemplate) {
    // IDD_COUNTER is passed without MAKEINTRESOURCE because this template is found by a text name,
    // not by a number.
    std::vector<BYTE> bytes = ResourceBytes(RT_DIALOG, IDD_COUNTER);
    ASSERT_FALSE(bytes.empty());
    Dialog d = Read(bytes.data(), bytes.size());
    EXPECT_TRUE(d.complete);
    EXPECT_FALSE(d.extended);
    EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT))
        << "no title bar";
    EXPECT_EQ(d.cx, 220);
    EXPECT_EQ(d.cy, 55);
    EXPECT_EQ(d.caption, "");
    EXPECT_EQ(d.points, 8);
    EXPECT_EQ(d.face, "MS Sans Serif");
    // The exact ids, sizes and texts matter beyond this test: the progress tests find controls
    // 1000 and 1004 by id, expect the text "Static", and derive the window size from 220 x 55.
    const std::vector<Control> want = {
        {-1, "Button", "Orvane State:", 4, 6, 215, 41, kChild | BS_GROUPBOX | WS_GROUP, 0},
        {1000, "msctls_progress32", "Progress1", 7, 31, 208, 12, kChild | WS_BORDER, 0},
        {1004, "STATIC", "Static", 7, 18, 173, 10, kChild | SS_LEFT, 0},
    };
    ExpectControls(d, want);
}

TEST(Resources, AboutTemplate) {
    std::vector<BYTE> bytes = ResourceBytes(RT_DIALOG, MAKEINTRESOURCE(IDD_ABOUT));
    ASSERT_FALSE(bytes.empty());
    Dialog d = Read(bytes.data(), bytes.size());
    EXPECT_TRUE(d.complete);
    // The whole style is compared, so an added WS_VISIBLE would fail here.
    EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT))
        << "not visible until the modal loop shows it";
    EXPECT_EQ(d.cx, 183);
    EXPECT_EQ(d.cy, 101);
    EXPECT_EQ(d.caption, "About Orvane 1.7");
    EXPECT_EQ(d.points, 8);
    EXPECT_EQ(d.face, "MS Sans Serif");
    const std::vector<Control> want = {
        {IDOK, "Button", "OK", 44, 80, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {1017, "Static", "Orvane", 64, 7, 80, 15, kChild | SS_LEFT | WS_GROUP, 0},
        {1016, "Static", ORVANE_EDITION, 61, 34, 60, 10, kChild | SS_LEFT, 0},
        {1009, "Static", ORVANE_WEB_ADDRESS, 40, 60, 115, 12, kChild | SS_LEFT | WS_GROUP, 0},
    };
    ExpectControls(d, want);
    EXPECT_EQ(std::string(ORVANE_EDITION).find(' '), std::string::npos) << "the edition is one word";
}

// The cursor group names one 32 x 32 monochrome image whose hot spot is (15, 15).
TEST(Resources, HandCursor) {
    std::vector<BYTE> group = ResourceBytes(RT_GROUP_CURSOR, MAKEINTRESOURCE(IDC_HAND_CURSOR));
    // A 6-byte header and one 14-byte entry. The size is checked first because the reads below
    // index the vector without bounds checks.
    ASSERT_EQ(group.size(), 6u + 14u);
    auto word = [](const std::vector<BYTE>& b, size_t at) { return b[at] | (b[at + 1] << 8); };
    EXPECT_EQ(word(group, 0), 0);
    EXPECT_EQ(word(group, 2), 2) << "a cursor group";
    EXPECT_EQ(word(group, 4), 1) << "one image";
    EXPECT_EQ(word(group, 6), 32);
    // The height counts both masks, 32 rows each, stacked in one bitmap.
    EXPECT_EQ(word(group, 8), 64) << "the masks' height";
    EXPECT_EQ(word(group, 12), 1) << "monochrome";
    // The entry's last word, at offset 18, is the id under which the image itself is stored.
    std::vector<BYTE> image = ResourceBytes(RT_CURSOR, MAKEINTRESOURCE(word(group, 18)));
    // The entry holds a 32-bit size at offset 14. Its low word is enough for the 308 bytes
    // expected here.
    ASSERT_EQ(image.size(), static_cast<size_t>(word(group, 14)));
    // The hot spot takes 4 bytes, the bitmap header 40 and the two palette colours 8. Each mask
    // has 32 rows of 4 bytes, which makes 128.
    EXPECT_EQ(image.size(), 4u + 40u + 8u + 2u * 128u);
    // The hot spot comes before the bitmap header, x first and then y.
    EXPECT_EQ(word(image, 0), 15);
    EXPECT_EQ(word(image, 2), 15);
}

}  // namespace
