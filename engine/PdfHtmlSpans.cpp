// HTML export: word styles and the absolutely positioned text spans of a page.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "PdfHtml.h"
#include "PdfOutputFile.h"
#include "PdfPage.h"
#include "PdfStyleIndex.h"
#include "host_calls.h"
#include "winnls.h"

namespace {

// No code page has a lead byte below 0x80, so plain ASCII never asks.
bool IsLeadByte(unsigned char ch) { return ch >= 0x80 && IsDBCSLeadByte(ch); }

// Word texts and font names are in the system code page: a search must not
// match the second byte of a double-byte character. -1 when absent.
int FindText(const std::string& text, const char* what) {
    const size_t n = std::strlen(what);
    for (size_t pos = 0; pos < text.size();) {
        if (text[pos] == what[0] && text.compare(pos, n, what) == 0)
            return static_cast<int>(pos);
        const bool lead = IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size();
        pos += lead ? 2 : 1;
    }
    return -1;
}

// A text whose first occurrence is at the very beginning does not count: a font
// called "BoldFace" is not bold.
bool Found(int position) { return position >= 1; }

// A family name keeps letters, digits, blanks, hyphens and underscores; every
// other ASCII byte could end the declaration, open a comment or a string, or
// start a function such as url(. Bytes from 0x80 on are the code page's
// letters and name characters to CSS, but a double-byte character goes as a
// whole: kept when its second byte is safe, dropped with it otherwise (a
// second byte 0x5C would be read as a CSS escape).
bool IsFamilyByte(unsigned char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' ||
           ch == '-' || ch == '_' || ch >= 0x80;
}

std::string CleanFamily(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const unsigned char ch = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(ch)) {
            if (i + 1 < name.size() && IsFamilyByte(static_cast<unsigned char>(name[i + 1])))
                out.append(name, i, 2);
            i += 2;
            continue;
        }
        if (IsFamilyByte(ch))
            out += static_cast<char>(ch);
        ++i;
    }
    // Blanks or hyphens at either end and runs of blanks name no family.
    std::string trimmed;
    for (char ch : out)
        if (!(ch == ' ' && (trimmed.empty() || trimmed.back() == ' ')))
            trimmed += ch;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '-'))
        trimmed.pop_back();
    size_t first = 0;
    while (first < trimmed.size() && trimmed[first] == '-')
        ++first;
    return trimmed.substr(first);
}

// Whether `pos` begins a character, not the second byte of a double-byte one.
bool StartsCharacter(const std::string& text, size_t pos) {
    size_t i = 0;
    while (i < pos)
        i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    return i == pos;
}

bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

bool IsUpper(char ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsLower(char ch) { return ch >= 'a' && ch <= 'z'; }

// "TimesNewRoman" is installed as "Times New Roman": a blank goes before each
// capital that begins a new word. A capital with just one small letter after
// it stays joined ("DejaVu"); a run of capitals is a word of its own, up to
// the capital that begins the next ("PTSerif" gives "PT Serif").
std::string SpacedFamily(const std::string& family) {
    std::string out;
    for (size_t i = 0; i < family.size(); ++i) {
        const char ch = family[i];
        if (i > 0 && IsUpper(ch)) {
            const char before = family[i - 1];
            const bool lowerNext = i + 1 < family.size() && IsLower(family[i + 1]);
            size_t pieceEnd = i + 1;
            while (pieceEnd < family.size() && IsLower(family[pieceEnd]))
                ++pieceEnd;
            const bool shortPiece = pieceEnd - i == 2;
            if ((IsLower(before) && !shortPiece) || (IsUpper(before) && lowerNext && i >= 2 && IsUpper(family[i - 2])))
                out += ' ';
        }
        out += ch;
    }
    return out;
}

std::string Lowered(const std::string& text) {
    std::string lower;
    for (char ch : text)
        lower += IsUpper(ch) ? static_cast<char>(ch - 'A' + 'a') : ch;
    return lower;
}

// Whether the lower-case `lower` contains one of `words` (lower-case too).
bool HasAny(const std::string& lower, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (lower.find(w) != std::string::npos)
            return true;
    return false;
}

// The host gives a font's name but not its descriptor flags, so the generic
// family comes from the names of the common fixed-pitch and sans-serif faces;
// everything else reads as serif, the PDF fonts' default. The name is
// lowered once for all the faces it is held against.
const char* GenericFamily(const std::string& fontName) {
    const std::string name = Lowered(fontName);
    if (HasAny(name, {"courier", "mono", "typewriter", "consol", "cmtt", "fixed"}))
        return "monospace";
    if (HasAny(name, {"helvetica", "arial", "sans", "verdana", "tahoma", "calibri", "gothic", "grotesk",
                      "univers", "futura", "segoe", "frutiger", "myriad", "gill", "trebuchet", "geneva",
                      "franklin", "lucida grande", "cmss"}))
        return "sans-serif";
    return "serif";
}

// A PDF font name as a browser takes it: the family without subset tag and
// style suffix, its weight and slant, and a generic family to fall back on.
struct BrowserFace {
    std::string family;
    bool bold = false;
    bool italic = false;
    const char* generic = "serif";
};

// Names that end in their style without a separator ("ArialBold") and the
// PostScript tails of office fonts ("ArialMT", "TimesNewRomanPSMT").
const char* const kFamilyTails[] = {"BoldItalic", "BoldOblique", "Bold", "Italic", "Oblique", "Regular",
                                    "PSMT", "MT", "PS"};

BrowserFace FaceOf(const char* fontName) {
    std::string name = fontName;
    if (name.size() > 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char ch) { return IsUpper(ch); }))
        name.erase(0, 7);

    BrowserFace face;
    const int comma = FindText(name, ",");
    const int hyphen = FindText(name, "-");
    const int cut = Found(comma) ? comma : (Found(hyphen) ? hyphen : -1);
    const std::string suffix = cut >= 0 ? name.substr(static_cast<size_t>(cut) + 1) : std::string();
    // As before, a style word that opens the name is part of the family.
    face.bold = Found(FindText(name, "Bold")) || Found(FindText(name, "Black")) ||
                Found(FindText(name, "Heavy")) || Found(FindText(name, "bold")) ||
                name.compare(0, 4, "CMBX") == 0;
    face.italic = Found(FindText(name, "Italic")) || Found(FindText(name, "Oblique")) ||
                  EndsWith(suffix, "It") || suffix == "It" || name.compare(0, 4, "CMTI") == 0 ||
                  name.compare(0, 4, "CMSL") == 0 || name.compare(0, 4, "CMMI") == 0 ||
                  name.compare(0, 6, "CMBXTI") == 0 || name.compare(0, 6, "CMBXSL") == 0;

    std::string family = cut >= 0 ? name.substr(0, static_cast<size_t>(cut)) : name;
    for (bool again = true; again;) {
        again = false;
        for (const char* tail : kFamilyTails) {
            const size_t keep = family.size() - std::strlen(tail);
            if (EndsWith(family, tail) && keep >= 2 && StartsCharacter(family, keep)) {
                family.resize(keep);
                again = true;
            }
        }
    }
    face.family = CleanFamily(family);
    face.generic = GenericFamily(name);
    return face;
}

// The font-family list: the family with blanks between its words, the family
// as the PDF spells it when that differs, then the generic family. Names are
// quoted, so one that begins with a digit is still a family name.
std::string FamilyList(const BrowserFace& face) {
    std::string list;
    if (!face.family.empty()) {
        const std::string spaced = SpacedFamily(face.family);
        list += "'" + spaced + "',";
        if (spaced != face.family)
            list += "'" + face.family + "',";
    }
    return list + face.generic;
}

// Colour components outside 0 .. 1.0 would spill into the neighbouring digits
// of "#rrggbb" (or make more than six).
ASFixed Clamped(ASFixed value) {
    return value < 0 ? 0 : (value > ASFixedOne ? ASFixedOne : value);
}

int ComponentByte(ASFixed value) { return Clamped(value) / 257; }

void AppendNumber(CString& target, const char* format, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    target += buffer;
}

// Adds `item` to `list`; when the host allocator cannot grow the list the item
// is deleted, so nothing is lost track of.
template <typename T>
void AddOwned(CPdfList* list, T* item) {
    const int before = list->GetCount();
    if (list->Add(item) == before)
        delete item;
}

}  // namespace

void pdfwordstr::FormatColor(char* buffer) {
    int red = 0, green = 0, blue = 0;
    const ASFixed* c = m_color->value;
    switch (m_color->space) {
    case PDDeviceGray:
        red = green = blue = ComponentByte(c[0]);
        break;
    case PDDeviceRGB:
        red = ComponentByte(c[0]);
        green = ComponentByte(c[1]);
        blue = ComponentByte(c[2]);
        break;
    case PDDeviceCMYK: {
        const ASFixed black = Clamped(c[3]);
        auto minus = [black](ASFixed ink) {
            ASFixed sum = Clamped(ink) + black;
            if (sum > ASFixedOne)
                sum = ASFixedOne;
            return (ASFixedOne - sum) / 257;
        };
        red = minus(c[0]);
        green = minus(c[1]);
        blue = minus(c[2]);
        break;
    }
    default:
        break;
    }
    std::snprintf(buffer, 256, "#%06x", red * 65536 + green * 256 + blue);
}

CString EscapeWord(const char* text) {
    // Whole words get their reference closed too: "&lt" before a word that
    // begins with ';' would swallow it.
    if (std::strcmp(text, "<") == 0)
        return CString("&lt;");
    if (std::strcmp(text, ">") == 0)
        return CString("&gt;");
    if (std::strcmp(text, "\x7F") == 0)
        return CString("\xA1\xA4");
    CString html;
    for (const char* p = text; *p; ++p) {
        if (*p == '<')
            html += "&lt;";
        else if (*p == '>')
            html += "&gt;";
        else if (*p == '&')
            html += "&amp;";
        else
            html += *p;
    }
    return html;
}

CString BuildStyleRule(const char* fontName, int fontSize, const char* colorText) {
    const BrowserFace face = FaceOf(fontName);
    CString rule("{");
    rule += face.italic ? "font-style:italic;" : "font-style:normal;";
    rule += face.bold ? "font-weight:bold;" : "font-weight:normal;";
    AppendNumber(rule, "font-size:%dpx;", fontSize);
    rule += "font-family:";
    rule += FamilyList(face).c_str();
    rule += ";color:";
    rule += colorText;
    rule += "}";
    return rule;
}

namespace {

// Counts `rule` in `styles`, finding it through `index`: as RegisterWordStyle.
int CountStyleRule(const CString& rule, CPdfList* styles, StyleIndex& index) {
    const int found = index.Find(styles, rule);
    if (found >= 0) {
        ++static_cast<wordstyle*>(styles->GetAt(found))->m_count;
        return found;
    }
    wordstyle* style = new wordstyle;
    style->m_rule = rule;
    style->m_count = 1;
    AddOwned(styles, style);
    return -1;
}

}  // namespace

int RegisterWordStyle(CString fontName, int fontSize, CString colorText, CPdfList* styles) {
    StyleIndex index;
    return CountStyleRule(BuildStyleRule(fontName, fontSize, colorText), styles, index);
}

namespace {

// Registers the styles of a page's words in order, each found through the
// page's style index. Consecutive words mostly share font, size and colour;
// such a word finds the same style again, so its count is raised without
// building and looking up the rule once more.
class StyleRegistrar {
public:
    explicit StyleRegistrar(CPdfList* styles) : m_styles(styles) {}

    // As RegisterWordStyle: the index of the style found, -1 for a new one.
    int Register(pdfwordstr* word) {
        char color[256];
        word->FormatColor(color);
        if (m_last >= 0 && word->m_fontSize == m_size && m_font == word->m_fontName && m_color == color) {
            ++static_cast<wordstyle*>(m_styles->GetAt(m_last))->m_count;
            return m_last;
        }
        const int before = m_styles->GetCount();
        const int found =
            CountStyleRule(BuildStyleRule(word->m_fontName, word->m_fontSize, color), m_styles, m_index);
        // A style the list could not hold is no style to come back to.
        m_last = found >= 0 ? found : (m_styles->GetCount() > before ? before : -1);
        m_font = word->m_fontName;
        m_size = word->m_fontSize;
        m_color = color;
        return found;
    }

private:
    CPdfList* m_styles;
    StyleIndex m_index;
    int m_last = -1;
    std::string m_font, m_color;
    int m_size = 0;
};

}  // namespace

void CPdfPage::CollectStyles() {
    StyleRegistrar registrar(m_styles);
    for (int i = 0; i < m_words->GetCount(); ++i)
        registrar.Register(static_cast<pdfwordstr*>(m_words->GetAt(i)));
}

int CPdfPage::GetBodyStyleIndex() {
    int count = 0;
    int index = 0;
    for (int i = 0; i < m_styles->GetCount(); ++i) {
        const wordstyle* style = static_cast<wordstyle*>(m_styles->GetAt(i));
        if (style && style->m_count > count) {
            count = style->m_count;
            index = i;
        }
    }
    return index;
}

namespace {

// The span being built while BuildSpans walks the words.
struct SpanState {
    CString text;
    int left = 0, top = 0;
    int prevLeft = 0, prevRight = 0, prevBottom = 0;
    int right = 0;   // the rightmost right end of the span's words
    bool tagOpen = false;
    int tagStyle = 0;
    int number = 0;
};

void BeginSpan(SpanState& span, const AVRect& box, int style, int body, const CString& html,
               const char* openTagFormat) {
    span.left = box.left;
    span.top = box.top;
    span.right = box.right;
    span.text = "";
    span.tagOpen = false;
    if (style != body) {
        AppendNumber(span.text, openTagFormat, style);
        span.tagOpen = true;
        span.tagStyle = style;
    }
    span.text += html;
}

void FinishSpan(SpanState& span, CPdfList* spans) {
    htmlstr* item = new htmlstr;
    char css[160];
    std::snprintf(css, sizeof css, ".ps%d{position:absolute;top:%dpx;left:%dpx;width:%dpx;}", span.number,
                  span.top, span.left, span.right > span.left ? span.right - span.left : 0);
    item->m_css = css;
    ++span.number;
    if (span.tagOpen) {
        span.text += "  </SPAN>";
        span.tagOpen = false;
    }
    item->m_html = span.text;
    AddOwned(spans, item);
}

void AppendSeparator(SpanState& span, const AVRect& box, const char* next) {
    if (box.left == span.prevLeft || box.right == span.prevRight || box.left == span.prevRight)
        return;
    const int gap = box.left - span.prevRight;
    if (gap >= 12 || gap <= 1) {
        // Two words the host found apart stay apart, however close or
        // overlapping: small type leaves a gap of a pixel or less.
        for (int n = gap >= 12 ? gap / 12 : 1; n > 0; --n)
            span.text += "&#160";
        // Without its semicolon the reference would run on into a number that
        // follows ("&#1602021") or take the word's own semicolon.
        if ((next[0] >= '0' && next[0] <= '9') || next[0] == ';' || gap <= 1)
            span.text += ";";
    } else {
        span.text += " ";
    }
}

// A word joins the span on its line up to 18 pixels to the right of the
// previous word; one that begins more than a couple of pixels left of the
// previous word's right end is no continuation of it (a page number drawn
// before its title), and begins a span of its own.
const int kJoinGap = 18;
const int kJoinOverlap = 2;

bool JoinsSpan(const SpanState& span, const AVRect& box) {
    const int gap = box.left - span.prevRight;
    return box.bottom == span.prevBottom && gap <= kJoinGap && gap >= -kJoinOverlap;
}

}  // namespace

void CPdfPage::BuildSpans() {
    if (m_words->GetCount() == 0)
        return;
    CollectStyles();
    const int body = GetBodyStyleIndex();

    SpanState span;
    StyleRegistrar registrar(m_styles);
    for (int i = 0; i < m_words->GetCount(); ++i) {
        pdfwordstr* word = static_cast<pdfwordstr*>(m_words->GetAt(i));
        const AVRect box = *word->m_box;
        const CString html = EscapeWord(word->m_text);
        int style = registrar.Register(word);
        // Every word was registered by CollectStyles; only a style that could
        // not be stored comes back new, and it is then the body's.
        if (style < 0)
            style = body;

        if (i == 0) {
            BeginSpan(span, box, style, body, html, "<span class=\"wordfont%d\">");
        } else if (JoinsSpan(span, box)) {
            if (span.tagOpen && style != span.tagStyle) {
                span.text += "</SPAN>";
                AppendNumber(span.text, "<SPAN CLASS=\"wordfont%d\">", style);
                span.tagStyle = style;
            } else if (!span.tagOpen && style != body) {
                AppendNumber(span.text, "<SPAN CLASS=\"wordfont%d\">", style);
                span.tagOpen = true;
                span.tagStyle = style;
            }
            AppendSeparator(span, box, html);
            span.text += html;
        } else {
            FinishSpan(span, m_spans);
            BeginSpan(span, box, style, body, html, "<SPAN CLASS=\"wordfont%d\">");
        }
        span.prevLeft = box.left;
        span.prevRight = box.right;
        if (box.right > span.right)
            span.right = box.right;
        span.prevBottom = box.bottom;
    }
    FinishSpan(span, m_spans);
}

bool CPdfPage::DumpWords(const char* fileName) {
    FILE* file = std::fopen(fileName, "wb");
    if (!file)
        return false;
    for (int i = 0; i < m_words->GetCount(); ++i) {
        const pdfwordstr* word = static_cast<pdfwordstr*>(m_words->GetAt(i));
        std::fprintf(file, "%s\r\n", word->m_text);
        std::fprintf(file, "%s\r\n", word->m_fontName);
        std::fprintf(file, "%d\r\n", word->m_fontSize);
        std::fprintf(file, "left->%d,top->%d,right->%d,bottom->%d\r\n", word->m_box->left, word->m_box->top,
                     word->m_box->right, word->m_box->bottom);
    }
    return CloseOutputFile(file, fileName);
}
