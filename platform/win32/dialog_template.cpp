// Dialog templates, classic (DLGTEMPLATE) and extended (DLGTEMPLATEEX), read into
// a plain struct with bounds before any window exists, so a bad template makes
// no half dialog; and written from one, for whoever lays out a dialog in code. Strings are UTF-16; characters above 0xFF become '?'.
#include <cstring>

#include "user_private.h"

namespace win32 {
namespace detail {

// Parsing and writing are mirror images over one byte layout. ParseDialogTemplate walks the bytes
// with a Reader whose error sticks, so it can read several fields in a row and test for failure
// once afterwards. WriteDialogTemplate appends the same fields in the same order to a Writer. A
// change to the order, width or padding on one side must be made on the other too, or templates
// written here no longer parse.
constexpr WORD kExtendedSignature = 0xFFFF;

namespace {

// A larger count in the header is refused before the item loop starts.
constexpr size_t kMaxItems = 1024;

// A cursor over the template bytes with a sticky error.
class Reader {
public:
    // Holds a pointer to the caller's bytes without copying them, so the buffer must outlive the
    // reader.
    Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    // Built from single bytes, low byte first, so the data needs no alignment in memory. After a
    // failure it yields 0, which callers must not take for a real value until they have checked
    // ok().
    WORD Word() {
        if (!Need(2)) return 0;
        WORD v = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    DWORD Dword() {
        // Two separate statements fix the order of the reads; within one expression the high word
        // could be read first.
        DWORD lo = Word();
        DWORD hi = Word();
        return lo | (hi << 16);
    }
    BYTE Byte() {
        if (!Need(1)) return 0;
        return data_[pos_++];
    }
    short Short() { return static_cast<short>(Word()); }
    void AlignDword() {
        // Rounds up to a multiple of 4, counted from the start of the template: 5 becomes 8, and 8
        // stays 8.
        size_t aligned = (pos_ + 3) & ~static_cast<size_t>(3);
        if (aligned > size_) {
            ok_ = false;
            return;
        }
        pos_ = aligned;
    }
    void Skip(size_t n) {
        if (Need(n)) pos_ += n;
    }
    std::string String() {
        std::string out;
        for (;;) {
            WORD c = Word();
            // Testing ok_ as well as the terminator ends the loop when the data runs out before a
            // zero word.
            if (!ok_ || c == 0) break;
            out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
        }
        return out;
    }
    // sz_Or_Ord: 0 none, 0xFFFF then an ordinal, or a string.
    void StringOrOrdinal(std::string* text, bool* isOrdinal, WORD* ordinal) {
        *isOrdinal = false;
        // The outputs are written selectively: text changes just for a string, and ordinal just
        // after the 0xFFFF marker. Callers must therefore initialise both.
        WORD first = Word();
        if (!ok_ || first == 0) return;
        if (first == 0xFFFF) {
            *isOrdinal = true;
            *ordinal = Word();
            return;
        }
        // The word just read was the first character of the string, so the cursor steps back to
        // let String read it again.
        pos_ -= 2;
        *text = String();
    }

private:
    bool Need(size_t n) {
        // Comparing with the bytes left, rather than adding n to pos_, cannot overflow. The
        // subtraction cannot wrap either, because pos_ never passes size_.
        if (!ok_ || size_ - pos_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Maps a class atom to the spelling stored in DialogItem::className. Null for an unlisted atom
// makes the parser reject the whole template.
const char* PredefinedClass(WORD atom) {
    switch (atom) {
        case 0x0080: return "Button";
        case 0x0081: return "Edit";
        case 0x0082: return "Static";
        case 0x0083: return "ListBox";
        case 0x0084: return "ScrollBar";
        case 0x0085: return "ComboBox";
        default: return nullptr;
    }
}

class Writer {
public:
    void Word(WORD v) {
        // Low byte first, as Reader::Word expects: 0x1234 is stored as 34 12.
        bytes.push_back(static_cast<BYTE>(v & 0xFF));
        bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    void Dword(DWORD v) {
        Word(static_cast<WORD>(v & 0xFFFF));
        Word(static_cast<WORD>(v >> 16));
    }
    void String(const std::string& s) {
        // The unsigned loop variable keeps high characters positive, so 0xE9 is written as 0x00E9
        // and not sign-extended to 0xFFE9.
        for (unsigned char c : s) Word(c);
        Word(0);
    }
    void AlignDword() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    std::vector<BYTE> bytes;
};

// The reverse of PredefinedClass, ignoring ASCII case. Zero means the class has no atom and has to
// be written by name.
WORD AtomOfClass(const std::string& name) {
    static const char* const names[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The order of the names is the order of the atoms: "ListBox" matches index 3 and gives
    // 0x0083.
    for (WORD i = 0; i < 6; ++i)
        if (upper == names[i]) return static_cast<WORD>(0x0080 + i);
    return 0;
}

}  // namespace

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
    if (!data || !out) return false;
    Reader r(static_cast<const BYTE*>(data), size);
    // The result is built in a local, so *out keeps its old contents when the parse fails.
    DialogTemplate t;
    WORD version = r.Word();
    WORD signature = r.Word();
    // A classic template has no version field. Its first four bytes are the style, so both words
    // must match before the data is taken as extended.
    t.extended = version == 1 && signature == kExtendedSignature;
    if (t.extended) {
        r.Dword();   // help id
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        // The two words already consumed are the halves of the style: 0x00C0 then 0x80C8 gives
        // 0x80C800C0.
        t.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
        t.exStyle = r.Dword();
    }
    WORD count = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    if (!r.ok() || count > kMaxItems) return false;
    std::string ignored;
    bool isOrdinal = false;
    WORD ordinal = 0;
    r.StringOrOrdinal(&ignored, &isOrdinal, &ordinal);   // menu: dialogs here have none
    r.StringOrOrdinal(&t.className, &isOrdinal, &ordinal);
    // A dialog class given by ordinal is treated like no class at all.
    if (isOrdinal) t.className.clear();
    t.title = r.String();
    // The font block is present just when this style bit is set; reading it in the wrong case
    // would shift the fields that follow.
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        t.pointSize = r.Word();
        if (t.extended) {
            t.weight = r.Word();
            t.italic = r.Byte() != 0;
            t.charset = r.Byte();
        }
        t.faceName = r.String();
    }
    for (WORD i = 0; i < count && r.ok(); ++i) {
        // Items start on a 4-byte boundary, but the strings before them can end on any even
        // offset.
        r.AlignDword();
        DialogItem item;
        if (t.extended) {
            r.Dword();   // help id
            item.exStyle = r.Dword();
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        // The classic id is 16 bits wide and is sign-extended, so 0xFFFF becomes -1, the usual id
        // of a static label.
        item.id = t.extended ? static_cast<int>(r.Dword()) : static_cast<short>(r.Word());
        if (!t.extended && item.id == 0xFFFF) item.id = -1;
        std::string cls;
        bool clsOrdinal = false;
        WORD clsAtom = 0;
        r.StringOrOrdinal(&cls, &clsOrdinal, &clsAtom);
        if (clsOrdinal) {
            const char* name = PredefinedClass(clsAtom);
            if (!name) return false;
            cls = name;
        }
        // A control needs a class. Truncated data also ends here when the class name comes back
        // empty.
        if (cls.empty()) return false;
        item.className = cls;
        r.StringOrOrdinal(&item.text, &item.textIsOrdinal, &item.textOrdinal);
        WORD extra = r.Word();
        r.Skip(extra);
        t.items.push_back(item);
    }
    // Catches a short read in the last item, which the loop has already added to the local list.
    if (!r.ok()) return false;
    *out = std::move(t);
    return true;
}

}  // namespace detail

std::vector<BYTE> WriteDialogTemplate(const DialogTemplate& t) {
    detail::Writer w;
    // Setting the bit from hasFont tells a reader to expect the font block written further down.
    const DWORD style = t.style | (t.hasFont ? DS_SETFONT : 0);
    if (t.extended) {
        w.Word(1);
        w.Word(detail::kExtendedSignature);
        w.Dword(0);   // help id
        w.Dword(t.exStyle);
        w.Dword(style);
    } else {
        w.Dword(style);
        w.Dword(t.exStyle);
    }
    w.Word(static_cast<WORD>(t.items.size()));
    w.Word(static_cast<WORD>(t.x));
    w.Word(static_cast<WORD>(t.y));
    w.Word(static_cast<WORD>(t.cx));
    w.Word(static_cast<WORD>(t.cy));
    w.Word(0);   // no menu
    if (t.className.empty())
        w.Word(0);
    else
        w.String(t.className);
    w.String(t.title);
    if (t.hasFont) {
        w.Word(static_cast<WORD>(t.pointSize));
        if (t.extended) {
            w.Word(static_cast<WORD>(t.weight));
            // Italic and charset take one byte each, so together they keep the following string on
            // an even offset.
            w.bytes.push_back(t.italic ? 1 : 0);
            w.bytes.push_back(static_cast<BYTE>(t.charset));
        }
        w.String(t.faceName);
    }
    for (const DialogItem& item : t.items) {
        w.AlignDword();
        if (t.extended) {
            w.Dword(0);   // help id
            w.Dword(item.exStyle);
            w.Dword(item.style);
        } else {
            w.Dword(item.style);
            w.Dword(item.exStyle);
        }
        w.Word(static_cast<WORD>(item.x));
        w.Word(static_cast<WORD>(item.y));
        w.Word(static_cast<WORD>(item.cx));
        w.Word(static_cast<WORD>(item.cy));
        if (t.extended)
            w.Dword(static_cast<DWORD>(item.id));
        else
            w.Word(static_cast<WORD>(item.id));
        // A predefined class is stored as 0xFFFF and its atom. "BUTTON" becomes FFFF 0080 and is
        // read back as "Button".
        if (WORD atom = detail::AtomOfClass(item.className)) {
            w.Word(0xFFFF);
            w.Word(atom);
        } else {
            w.String(item.className);
        }
        if (item.textIsOrdinal) {
            w.Word(0xFFFF);
            w.Word(item.textOrdinal);
        } else {
            w.String(item.text);
        }
        w.Word(0);   // no creation data
    }
    return w.bytes;
}

}  // namespace win32
