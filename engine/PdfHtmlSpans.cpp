// HTML export: word styles and the absolutely positioned text spans of a page.
#include <cstdio>
#include <cstring>
#include <string>

#include "PdfHtml.h"
#include "PdfPage.h"
#include "PdfStyleIndex.h"
#include "host_calls.h"
#include "win32_codepage.h"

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

bool EndsStyleSheetText(unsigned char ch) {
    return ch < 0x20 || ch == 0x7F || ch == '{' || ch == '}' || ch == ';' || ch == '<' ||
           ch == '>' || ch == '"' || ch == '\\';
}

// The face name goes into the style sheet between "font-face:" and ";color:".
// A double-byte character whose second byte is one of those bytes goes as a
// whole, and so does a lead byte left without its second byte.
std::string SafeFace(const std::string& face) {
    std::string out = face;
    for (size_t i = 0; i < out.size();) {
        const unsigned char ch = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(ch)) {
            if (i + 1 >= out.size() || EndsStyleSheetText(static_cast<unsigned char>(out[i + 1]))) {
                out[i] = '_';
                if (i + 1 < out.size())
                    out[i + 1] = '_';
            }
            i += 2;
            continue;
        }
        if (EndsStyleSheetText(ch))
            out[i] = '_';
        ++i;
    }
    return out;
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
    if (std::strcmp(text, "<") == 0)
        return CString("&lt");
    if (std::strcmp(text, ">") == 0)
        return CString("&gt");
    if (std::strcmp(text, "\x7F") == 0)
        return CString("\xA1\xA4");
    CString html;
    for (const char* p = text; *p; ++p) {
        if (*p == '<')
            html += "&lt;";
        else if (*p == '>')
            html += "&gt;";
        else
            html += *p;
    }
    return html;
}

CString BuildStyleRule(const char* fontName, int fontSize, const char* colorText) {
    std::string name = fontName;
    const int comma = FindText(name, ",");
    const int hyphen = FindText(name, "-");
    const bool bold = Found(FindText(name, "Bold"));
    const bool italic = !bold && Found(FindText(name, "Italic"));
    const char* styleText = "font-style:normal;";
    std::string face;
    if (bold || italic) {
        styleText = bold ? "font-style:Bold;" : "font-style:Italic;";
        if (Found(comma))
            face = name.substr(0, static_cast<size_t>(comma));
        else if (Found(hyphen))
            face = name.substr(0, static_cast<size_t>(hyphen));
        else
            face = name;
    } else {
        if (Found(comma))
            name[static_cast<size_t>(comma)] = ' ';
        else if (Found(hyphen))
            name[static_cast<size_t>(hyphen)] = ' ';
        face = name;
    }

    CString rule("{");
    rule += styleText;
    AppendNumber(rule, "font-size:%dpx;", fontSize);
    rule += "font-face:";
    rule += SafeFace(face).c_str();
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
    bool tagOpen = false;
    int tagStyle = 0;
    int number = 0;
};

void BeginSpan(SpanState& span, const AVRect& box, int style, int body, const CString& html,
               const char* openTagFormat) {
    span.left = box.left;
    span.top = box.top;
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
                  span.top, span.left, span.prevRight - span.left);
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
    if (gap >= 12) {
        for (int n = gap / 12; n > 0; --n)
            span.text += "&#160";
        // Without its semicolon the reference would run on into a number that
        // follows ("&#1602021") and swallow it.
        if (next[0] >= '0' && next[0] <= '9')
            span.text += ";";
    } else if (gap >= 2) {
        span.text += " ";
    }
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
        } else if (box.bottom == span.prevBottom && box.left - span.prevRight <= 18) {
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
    std::fclose(file);
    return true;
}
