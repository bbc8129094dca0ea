// Glyphs are collected from the text calls of a small fz_device (MuPDF's
// structured text keeps only an sRGB colour, and the word finder must report
// the colour space the page used), then grouped into words.
//
// Inside the device callbacks MuPDF may throw (a longjmp): those frames hold no
// object with a destructor across a MuPDF call, and a C++ exception from our
// own containers is caught there and turned into a MuPDF error.
#include "words_extract.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "win32_codepage.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace orvane::host {
namespace {

struct RawGlyph {
    char32_t ucs = 0;
    bool extra = false;        // one more character of the glyph before it
    uint32_t style = 0;
    float size = 0;            // points
    fz_point origin{}, end{};  // user space: pen position before and after
    fz_point dir{};            // unit writing direction
    // The glyph box, in glyph space, and the glyph's matrix to user space:
    // only the first and last glyph of a word need its corners.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    fz_matrix m{};
};

fz_point Corner(const RawGlyph& g, float x, float y) { return fz_transform_point_xy(x, y, g.m); }

struct Collector {
    Collector(PageWords* words, std::vector<RawGlyph>& buffer) : out(words), glyphs(buffer) {}
    PageWords* out;
    std::vector<RawGlyph>& glyphs;
    std::unordered_map<fz_font*, uint32_t> fontIndex;
    std::vector<fz_font*> keptFonts;
    // Horizontal advances by glyph id, one table per font of out->fonts (NaN:
    // not asked yet). MuPDF keeps them too, but behind a lock on every call.
    std::vector<std::vector<float>> advances;
    fz_text* lastText = nullptr;   // kept
    bool oom = false;
};

// The glyphs of the page being read, kept from page to page: a dense page
// needs a few hundred kilobytes, and a block that large, asked of the heap anew
// for every page, makes it sort all its small free blocks each time.
std::vector<RawGlyph>& GlyphBuffer() {
    thread_local std::vector<RawGlyph> buffer;
    return buffer;
}

// The most glyphs whose room is kept for the next page.
const size_t kKeptGlyphs = 1 << 16;

struct TextDevice {
    fz_device base;
    Collector* collector;
};

const char32_t kReplacement = 0xFFFD;

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

ASFixed FixedComponent(float v) { return static_cast<ASFixed>(std::lround(Clamp01(v) * 65536.0f)); }

// std::lround for |v| < 2^31, without the library call (every word has eight
// coordinates): the fraction left after truncation is exact in a double, so
// comparing it with one half rounds halves away from zero as lround does.
long RoundHalfAway(double v) {
    long whole = static_cast<long>(v);
    const double fraction = v - static_cast<double>(whole);
    if (fraction >= 0.5)
        ++whole;
    else if (fraction <= -0.5)
        --whole;
    return whole;
}

ASFixed FixedCoordinate(float v) {
    if (!(v == v))
        return 0;
    const double limit = 32767.0;
    const double c = v < -limit ? -limit : v > limit ? limit : v;
    return static_cast<ASFixed>(RoundHalfAway(c * 65536.0));
}

// May throw (MuPDF) for the conversion of special colour spaces.
PDColorValueRec ToColor(fz_context* ctx, fz_colorspace* cs, const float* color) {
    PDColorValueRec rec{};
    rec.space = PDDeviceGray;
    if (!cs || !color)
        return rec;
    switch (fz_colorspace_type(ctx, cs)) {
    case FZ_COLORSPACE_GRAY:
        rec.value[0] = FixedComponent(color[0]);
        return rec;
    case FZ_COLORSPACE_RGB:
        rec.space = PDDeviceRGB;
        for (int i = 0; i < 3; ++i)
            rec.value[i] = FixedComponent(color[i]);
        return rec;
    case FZ_COLORSPACE_BGR:
        rec.space = PDDeviceRGB;
        for (int i = 0; i < 3; ++i)
            rec.value[i] = FixedComponent(color[2 - i]);
        return rec;
    case FZ_COLORSPACE_CMYK:
        rec.space = PDDeviceCMYK;
        for (int i = 0; i < 4; ++i)
            rec.value[i] = FixedComponent(color[i]);
        return rec;
    default: {
        float rgb[3] = {0, 0, 0};
        fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, fz_default_color_params);
        rec.space = PDDeviceRGB;
        for (int i = 0; i < 3; ++i)
            rec.value[i] = FixedComponent(rgb[i]);
        return rec;
    }
    }
}

const char* WithoutSubsetTag(const char* name) {
    if (std::strlen(name) > 7 && name[6] == '+') {
        for (int i = 0; i < 6; ++i)
            if (name[i] < 'A' || name[i] > 'Z')
                return name;
        return name + 7;
    }
    return name;
}

// Widths of the 256 single-byte codes of the ANSI code page. May throw (MuPDF).
void FontWidths(fz_context* ctx, fz_font* font, ASInt16* widths) {
    std::memset(widths, 0, 256 * sizeof(ASInt16));
    if (!fz_font_ft_face(ctx, font))
        return;
    for (int b = 0; b < 256; ++b) {
        const char32_t u = orvane::win32::AnsiByteToUnicode(static_cast<BYTE>(b));
        if (!u)
            continue;
        const int gid = fz_encode_character(ctx, font, static_cast<int>(u));
        if (gid <= 0)
            continue;
        const float w = fz_advance_glyph(ctx, font, gid, 0) * 1000.0f;
        widths[b] = static_cast<ASInt16>(w < -32768 ? -32768 : w > 32767 ? 32767 : std::lround(w));
    }
}

// Index of the font in out->fonts, adding it at first sight. May throw (MuPDF).
uint32_t FontIndexOf(fz_context* ctx, Collector* c, fz_font* font) {
    auto found = c->fontIndex.find(font);
    if (found != c->fontIndex.end())
        return found->second;
    ASInt16 widths[256];
    FontWidths(ctx, font, widths);
    const char* name = font ? fz_font_name(ctx, font) : "";
    if (!name)
        name = "";
    uint32_t index = 0;
    try {
        auto record = std::make_unique<WordFont>();
        record->name = WithoutSubsetTag(name);
        std::memcpy(record->widths, widths, sizeof widths);
        c->keptFonts.reserve(c->keptFonts.size() + 1);
        c->advances.emplace_back();
        index = static_cast<uint32_t>(c->out->fonts.size());
        c->out->fonts.push_back(std::move(record));
        c->fontIndex.emplace(font, index);
        c->keptFonts.push_back(fz_keep_font(ctx, font));
    } catch (...) {
        c->oom = true;
    }
    if (c->oom)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory collecting words");
    return index;
}

uint32_t StyleIndexOf(fz_context* ctx, Collector* c, uint32_t font, ASFixed size, const PDColorValueRec& color) {
    std::vector<WordStyle>& styles = c->out->styles;
    if (!styles.empty()) {
        const WordStyle& last = styles.back();
        if (last.font == c->out->fonts[font].get() && last.size == size &&
            std::memcmp(&last.color, &color, sizeof color) == 0)
            return static_cast<uint32_t>(styles.size() - 1);
    }
    try {
        WordStyle style;
        style.font = c->out->fonts[font].get();
        style.size = size;
        style.color = color;
        styles.push_back(style);
    } catch (...) {
        c->oom = true;
    }
    if (c->oom)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory collecting words");
    return static_cast<uint32_t>(styles.size() - 1);
}

// The glyph's horizontal advance, as fz_advance_glyph gives it. May throw (MuPDF).
float HorizontalAdvance(fz_context* ctx, Collector* c, uint32_t font, fz_font* f, int gid) {
    std::vector<float>& known = c->advances[font];
    const size_t at = static_cast<size_t>(gid);
    if (at < known.size() && known[at] == known[at])
        return known[at];
    const float advance = fz_advance_glyph(ctx, f, gid, 0);
    if (at < 65536) {
        try {
            if (at >= known.size()) {
                size_t size = 256;
                while (size <= at)
                    size *= 2;
                known.resize(size, std::nanf(""));
            }
            known[at] = advance;
        } catch (...) {
            // Not kept: asked again next time.
        }
    }
    return advance;
}

void PushGlyph(fz_context* ctx, Collector* c, const RawGlyph& g) {
    // With room left a glyph is copied in place, and nothing can throw.
    if (c->glyphs.size() < c->glyphs.capacity()) {
        c->glyphs.push_back(g);
        return;
    }
    try {
        c->glyphs.push_back(g);
    } catch (...) {
        c->oom = true;
    }
    if (c->oom)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory collecting words");
}

// The font size the text shows at: the height of its em square across the
// baseline. Horizontal scaling (Tz) and a slanting text matrix change the
// glyphs' width or slant, not this height; the matrix's mean scale
// (fz_matrix_expansion) would count them.
float EffectiveSize(const fz_matrix& m) {
    const float baseline = std::sqrt(m.a * m.a + m.b * m.b);
    const float area = std::fabs(m.a * m.d - m.b * m.c);
    if (!(baseline > 1e-6f) || !(area == area))
        return fz_matrix_expansion(m);
    return area / baseline;
}

fz_point Normalized(fz_point v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(len > 1e-6f))
        return fz_point{1, 0};
    return fz_point{v.x / len, v.y / len};
}

void CollectText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                 const float* color) {
    Collector* c = reinterpret_cast<TextDevice*>(dev)->collector;
    if (!text || c->oom)
        return;
    // Text shown with a fill-and-clip render mode arrives twice, once per call.
    if (text == c->lastText)
        return;
    fz_drop_text(ctx, c->lastText);
    c->lastText = fz_keep_text(ctx, text);

    const PDColorValueRec rec = ToColor(ctx, cs, color);
    for (const fz_text_span* span = text->head; span; span = span->next) {
        const uint32_t font = FontIndexOf(ctx, c, span->font);
        const fz_matrix sizeMatrix = fz_concat(span->trm, ctm);
        // Words split at gaps measured against the mean scale of the glyphs;
        // the style reports the size they show at.
        const float size = fz_matrix_expansion(sizeMatrix);
        const double fixedSize = std::min(2147483647.0, std::floor(EffectiveSize(sizeMatrix) * 65536.0 + 0.5));
        const uint32_t style = StyleIndexOf(ctx, c, font, static_cast<ASFixed>(fixedSize), rec);
        float ascender = span->font ? fz_font_ascender(ctx, span->font) : 0.8f;
        float descender = span->font ? fz_font_descender(ctx, span->font) : -0.2f;
        if (!(ascender > descender) || ascender > 3 || descender < -3) {
            ascender = 0.8f;
            descender = -0.2f;
        }
        for (int i = 0; i < span->len; ++i) {
            const fz_text_item& item = span->items[i];
            RawGlyph g;
            g.style = style;
            g.size = size;
            if (item.gid < 0) {
                // One glyph, several characters: the extra ones share its place.
                if (item.ucs < 0 || c->glyphs.empty())
                    continue;
                g = c->glyphs.back();
                g.ucs = static_cast<char32_t>(item.ucs);
                g.extra = true;
                PushGlyph(ctx, c, g);
                continue;
            }
            g.ucs = item.ucs >= 0 ? static_cast<char32_t>(item.ucs) : kReplacement;
            fz_matrix trm = span->trm;
            trm.e = item.x;
            trm.f = item.y;
            const fz_matrix m = fz_concat(trm, ctm);
            const float advance = !span->font ? 0
                                  : span->wmode ? fz_advance_glyph(ctx, span->font, item.gid, span->wmode)
                                                : HorizontalAdvance(ctx, c, font, span->font, item.gid);
            g.m = m;
            g.origin = fz_transform_point_xy(0, 0, m);
            if (!span->wmode) {
                g.end = fz_transform_point_xy(advance, 0, m);
                g.x0 = 0, g.x1 = advance, g.y0 = descender, g.y1 = ascender;
                g.dir = Normalized(fz_transform_vector(fz_point{1, 0}, m));
            } else {
                g.end = fz_transform_point_xy(0, -advance, m);
                g.x0 = -0.5f, g.x1 = 0.5f, g.y0 = -advance, g.y1 = 0;
                g.dir = Normalized(fz_transform_vector(fz_point{0, -1}, m));
            }
            PushGlyph(ctx, c, g);
        }
    }
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float, fz_color_params) {
    CollectText(ctx, dev, text, ctm, cs, color);
}
void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float, fz_color_params) {
    CollectText(ctx, dev, text, ctm, cs, color);
}
void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
    CollectText(ctx, dev, text, ctm, nullptr, nullptr);
}
void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                    fz_rect) {
    CollectText(ctx, dev, text, ctm, nullptr, nullptr);
}
// Invisible text (render mode 3, the text layer of scanned pages) is text too.
void IgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    CollectText(ctx, dev, text, ctm, nullptr, nullptr);
}

bool IsBlank(char32_t c) {
    return c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0) || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The gap between letters, in parts of the size, beyond which a word ends in
// text without letter spacing.
const float kWordGap = 0.15f;

// Whether `g` follows `p` on its line: the same writing direction, the same
// line, and not back over `p`. `along` gets the gap between them along the
// writing direction, in parts of the size.
bool FollowsOnLine(const RawGlyph& p, const RawGlyph& g, float* along) {
    if (p.dir.x * g.dir.x + p.dir.y * g.dir.y < 0.95f)
        return false;
    const float s = std::max(std::max(p.size, g.size), 1e-3f);
    const float dx = g.origin.x - p.end.x, dy = g.origin.y - p.end.y;
    *along = (dx * p.dir.x + dy * p.dir.y) / s;
    const float across = (p.dir.x * dy - p.dir.y * dx) / s;
    return std::fabs(across) <= 0.4f && *along >= -0.5f;
}

// Whether `g` continues the word whose last glyph is `p`: it follows on the
// line with no gap wider than `limit` parts of the size.
bool Continues(const RawGlyph& p, const RawGlyph& g, float limit) {
    float along = 0;
    return FollowsOnLine(p, g, &along) && along <= limit;
}

// Letter-spaced text (a character spacing, as in spaced-out code listings)
// sets every letter apart by more than kWordGap, and by a little more or less
// as the glyphs are rounded. In a run of one font and size along one line,
// with the letters usually that far apart, a word ends only where a gap is
// clearly wider than the usual one. Fills `limits` with the gap that ends a
// word before each glyph, in parts of the size.
const float kRunGap = 0.8f;           // a wider gap ends the run
const float kLetterSpaced = 0.05f;    // usual gaps from here on are spacing
const size_t kUsualGapsFrom = 3;      // fewer gaps tell nothing usual

void WordGapLimits(const std::vector<RawGlyph>& glyphs, const PageWords& words, std::vector<float>* limits) {
    limits->assign(glyphs.size(), kWordGap);
    std::vector<float> gaps;
    std::vector<size_t> members;
    auto finish = [&]() {
        if (gaps.size() >= kUsualGapsFrom) {
            std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
            const float usual = gaps[gaps.size() / 2];
            if (usual >= kLetterSpaced)
                for (size_t i : members)
                    (*limits)[i] = usual + kWordGap;
        }
        gaps.clear();
        members.clear();
    };
    const RawGlyph* prev = nullptr;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const RawGlyph& g = glyphs[i];
        if (g.extra)
            continue;
        float along = 0;
        const bool sameRun = prev && words.styles[prev->style].font == words.styles[g.style].font &&
                             prev->size == g.size && FollowsOnLine(*prev, g, &along) && along <= kRunGap;
        if (!sameRun) {
            finish();
        } else {
            members.push_back(i);
            if (!IsBlank(prev->ucs) && !IsBlank(g.ucs))
                gaps.push_back(along);
        }
        prev = &g;
    }
    finish();
}

Quad ToQuad(const RawGlyph& first, const RawGlyph& last) {
    auto fixed = [](fz_point p) { return ASFixedPoint{FixedCoordinate(p.x), FixedCoordinate(p.y)}; };
    Quad q;
    q.tl = fixed(Corner(first, first.x0, first.y1));
    q.bl = fixed(Corner(first, first.x0, first.y0));
    q.tr = fixed(Corner(last, last.x1, last.y1));
    q.br = fixed(Corner(last, last.x1, last.y0));
    return q;
}

const char* LigatureLetters(char32_t c) {
    switch (c) {
    case 0xFB00: return "ff";
    case 0xFB01: return "fi";
    case 0xFB02: return "fl";
    case 0xFB03: return "ffi";
    case 0xFB04: return "ffl";
    case 0xFB05:
    case 0xFB06: return "st";
    default: return nullptr;
    }
}

void GroupWords(const std::vector<RawGlyph>& glyphs, PageWords* out) {
    std::vector<float> limits;
    WordGapLimits(glyphs, *out, &limits);
    const RawGlyph* first = nullptr;
    const RawGlyph* last = nullptr;
    PageWord word;
    auto close = [&]() {
        if (first) {
            word.quad = ToQuad(*first, *last);
            word.charCount = static_cast<uint32_t>(out->chars.size()) - word.firstChar;
            out->words.push_back(std::move(word));
            word = PageWord();
        }
        first = last = nullptr;
    };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const RawGlyph& g = glyphs[i];
        if (g.extra) {
            if (!first || IsBlank(g.ucs))
                continue;
        } else if (IsBlank(g.ucs)) {
            close();
            continue;
        } else if (first && !Continues(*last, g, limits[i])) {
            close();
        }
        if (!first) {
            first = &g;
            word.firstChar = static_cast<uint32_t>(out->chars.size());
        }
        if (!g.extra)
            last = &g;
        // Every Windows ANSI code page keeps ASCII as it is; the Latin
        // ligatures, which none of them holds, are spelt out.
        if (g.ucs < 0x80)
            word.text += static_cast<char>(g.ucs);
        else if (const char* letters = LigatureLetters(g.ucs))
            word.text += letters;
        else
            word.text += orvane::win32::UnicodeCharToAnsi(g.ucs);
        out->chars.push_back(WordChar{g.style, static_cast<uint32_t>(word.text.size())});
    }
    close();
}

}  // namespace

struct WordsPass {
    WordsPass(PageWords* out) : collector(out, GlyphBuffer()) {}
    Collector collector;
    TextDevice* dev = nullptr;
};

WordsPass* StartWordsPass(PageWords* out) {
    if (!out)
        return nullptr;
    try {
        *out = PageWords();
        std::vector<RawGlyph>& glyphs = GlyphBuffer();
        glyphs.clear();
        if (glyphs.capacity() > kKeptGlyphs)
            std::vector<RawGlyph>().swap(glyphs);
        glyphs.reserve(4096);
        return new WordsPass(out);
    } catch (...) {
        return nullptr;
    }
}

fz_device* WordsPassDevice(fz_context* ctx, WordsPass* pass) {
    if (pass->dev)
        return &pass->dev->base;
    TextDevice* dev = fz_new_derived_device(ctx, TextDevice);
    dev->collector = &pass->collector;
    dev->base.fill_text = FillText;
    dev->base.stroke_text = StrokeText;
    dev->base.clip_text = ClipText;
    dev->base.clip_stroke_text = ClipStrokeText;
    dev->base.ignore_text = IgnoreText;
    pass->dev = dev;
    return &dev->base;
}

bool FinishWordsPass(fz_context* ctx, WordsPass* pass) {
    if (!pass)
        return false;
    Collector& collector = pass->collector;
    fz_try(ctx) {
        fz_drop_device(ctx, pass->dev ? &pass->dev->base : nullptr);
        fz_drop_text(ctx, collector.lastText);
        for (fz_font* font : collector.keptFonts)
            fz_drop_font(ctx, font);
    }
    fz_catch(ctx) {}
    collector.lastText = nullptr;
    collector.keptFonts.clear();
    PageWords* out = collector.out;
    bool whole = !collector.oom;
    try {
        out->words.reserve(collector.glyphs.size() / 4);
        out->chars.reserve(collector.glyphs.size());
        GroupWords(collector.glyphs, out);
    } catch (...) {
        // Out of memory while grouping: keep the words made so far.
        whole = false;
    }
    delete pass;
    return whole;
}

bool ExtractPageWords(fz_context* ctx, fz_page* page, PageWords* out, bool* whole) {
    if (whole)
        *whole = false;
    if (!ctx || !page || !out)
        return false;
    WordsPass* pass = StartWordsPass(out);
    if (!pass)
        return false;
    bool ran = false, broke = false;
    fz_var(ran);
    fz_var(broke);
    fz_try(ctx) {
        // Run the page straight into PDF user space (y up).
        const fz_matrix toUser = PageToUser(ctx, page);
        fz_device* dev = WordsPassDevice(ctx, pass);
        ran = true;
        fz_run_page(ctx, page, dev, toUser, nullptr);
        fz_close_device(ctx, dev);
    }
    fz_catch(ctx) {
        // A broken page keeps the words found before the break.
        fz_warn(ctx, "words: %s", fz_caught_message(ctx));
        broke = true;
    }
    const bool collected = FinishWordsPass(ctx, pass);
    if (whole)
        *whole = ran && !broke && collected;
    return ran;
}

fz_matrix PageToUser(fz_context* ctx, fz_page* page) {
    fz_matrix toUser = fz_identity;
    if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page)) {
        fz_rect mediabox;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, pdfPage, &mediabox, &pageCtm);
        toUser = fz_invert_matrix(pageCtm);
    }
    return toUser;
}

}  // namespace orvane::host
