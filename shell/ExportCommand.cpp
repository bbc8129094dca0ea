// The export command and its file-name helpers.
#include "ExportCommand.h"

#include <afxdlgs.h>

#include <cstring>
#include <new>

#include "ExportDlg.h"
#include "PageWriters.h"
#include "PdfOutputFile.h"
#include "Progress.h"
#include "host_calls.h"
#include "PlugInMain.h"

FILE* g_textFile = nullptr;

namespace {

struct SaveSettings {
    const char* extension;      // for the default name
    const char* defaultExt;     // the save dialog's
    const char* filter;         // one entry: the pattern is its own description
};

// By ExportFormat.
const SaveSettings kSaveSettings[] = {
    {".TXT", "txt", "*.txt|*.txt||"},
    {".HTML", "html", "*.HTML|*.HTML||"},
    {".BMP", "bmp", "*.bmp|*.bmp||"},
    {".PNG", "png", "*.PNG|*.PNG||"},
};

const char kCopyProtected[] =
    "This Document have copy protection or set password,You need to remove the security protection!";

// A chosen name that does not fit the name buffer whole is refused: cutting it
// would write under a name the user never gave, over whatever file has it.
const char kNameTooLong[] = "The file name %s is too long: a file name may have at most 99 characters.";

// A page writer that ran out of memory ends the run; the pages before it stay.
const char kOutOfMemory[] = "Not enough memory to convert page %d. The export stopped.";

// Hide read-only, prompt before overwriting.
constexpr DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
static_assert(kSaveFlags == 6, "the save dialog's flags");

// The length of the longest start of `text` that has at most `limit` bytes and
// does not end between the two bytes of a double-byte character.
size_t CutLength(const char* text, size_t limit) {
    size_t at = 0;
    while (text[at]) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[at])) && text[at + 1] ? 2 : 1;
        if (at + step > limit) break;
        at += step;
    }
    return at;
}

// Copies at most `limit` bytes of `text` into `buffer`, which then ends in NUL.
void CopyCut(char* buffer, const char* text, size_t limit) {
    size_t n = CutLength(text, limit);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// Only the letters a to z change; the second byte of a double-byte character is
// part of that character and keeps its value.
void UpperCaseAscii(char* text) {
    for (char* p = text; *p; ++p) {
        if (IsDBCSLeadByte(static_cast<BYTE>(*p))) {
            if (!p[1]) break;
            ++p;
            continue;
        }
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
}

void Progress(ASCallback proc) { reinterpret_cast<ProgressBeginEndProc>(proc)(nullptr); }
void ProgressSet(ASCallback proc, ASInt32 value) {
    reinterpret_cast<ProgressSetProc>(proc)(value, nullptr);
}
ASInt32 ProgressGet(ASCallback proc) { return reinterpret_cast<ProgressGetProc>(proc)(nullptr); }

// The document's path as a Windows path, or an empty text when the host gives
// none or the path does not fit the name buffer whole: a path cut short names
// a file in another folder (or a folder itself), so no name is offered then.
void DefaultName(PDDoc doc, char* name) {
    name[0] = '\0';
    ASPathName path = ASFileAcquirePathName(PDDocGetFile(doc));
    ASFileSys fileSys = ASGetDefaultFileSys();
    const char* text = path ? ASFileSysDIPathFromPath(fileSys, path, nullptr) : nullptr;
    if (text) {
        // Room for the one character the rewriting adds to a text without its
        // leading '/'.
        size_t limit = text[0] == '/' ? kExportNameBufferSize - 1 : kExportNameBufferSize - 2;
        if (std::strlen(text) <= limit) CopyCut(name, text, limit);
    }
    if (path) ASFileSysReleasePath(fileSys, path);
    HostPathToWindowsPath(name);
}

// Whether `name` with its extension replaced by `extension` fits the name
// buffer without shortening the name.
bool FitsWithExtension(const char* name, const char* extension) {
    const char* dot = std::strrchr(name, '.');
    size_t stem = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    return stem + std::strlen(extension) <= kExportNameBufferSize - 1;
}

// The name offered in the save dialog: the document's path with the form's
// extension, or nothing when there is no path or it would not fit whole (an
// extension alone would be a made-up name).
void OfferedName(const char* extension, char* name) {
    if (name[0] && FitsWithExtension(name, extension))
        ReplaceExtension(extension, name);
    else
        name[0] = '\0';
}

// Runs one page writer. A memory exception from it (the class library's or
// the C++ runtime's) must not run on through the host: it ends the page loop.
template <typename Writer>
bool WithMemory(Writer write) {
    try {
        write();
        return true;
    } catch (CMemoryException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return false;
}

void Alert(const char* message) { AVAlert(1, message, "OK", nullptr, nullptr, 0); }

// Both page loops return the 0-based index of the page whose writer ran out of
// memory, or -1 when every page was converted.
int ExportText(AVDoc window, PDDoc doc, int first, int last, const char* name) {
    g_textFile = std::fopen(name, "wb+");
    if (!g_textFile) {
        char message[64 + kExportNameBufferSize];
        std::snprintf(message, sizeof message, "Couldn't create text file %s.", name);
        Alert(message);
        return -1;
    }
    int stoppedAt = -1;
    for (int p = first; p < last && stoppedAt < 0; ++p) {
        ProgressSet(g_progressMonitor.setCurrValue, p + 1);
        if (!WithMemory([&] { ExportTextPage(window, doc, p, name); })) stoppedAt = p;
        // A full disk fails every later page as well.
        if (std::ferror(g_textFile)) break;
    }
    // Also after a page that ran out of memory: the pages before it reach the file.
    const bool written = CloseOutputFile(g_textFile, name);
    g_textFile = nullptr;
    if (!written) {
        char message[64 + kExportNameBufferSize];
        std::snprintf(message, sizeof message, "Couldn't write text file %s.", name);
        Alert(message);
    }
    return stoppedAt;
}

int ExportPages(AVDoc window, PDDoc doc, int first, int last, int format, char* name) {
    // The base name: the chosen name without its extension, upper-cased.
    ReplaceExtension(".", name);
    size_t length = std::strlen(name);
    if (length > 0) name[length - 1] = '\0';
    for (int p = first; p < last; ++p) {
        ProgressSet(g_progressMonitor.setCurrValue, p + 1);
        bool converted = WithMemory([&] {
            if (format == EXPORT_FORMAT_HTML)
                ExportHtmlPage(window, doc, p, name);
            else
                ExportImagePage(window, doc, p, name,
                                format == EXPORT_FORMAT_BMP ? PAGE_IMAGE_BMP : PAGE_IMAGE_PNG);
        });
        if (!converted) return p;
    }
    return -1;
}

}  // namespace

void HostPathToWindowsPath(char* text) {
    if (!text || !*text) return;
    if (text[0] == '/') std::memmove(text, text + 1, std::strlen(text));
    char* slash = std::strchr(text, '/');
    if (!slash) return;
    std::memmove(slash + 2, slash + 1, std::strlen(slash + 1) + 1);
    slash[0] = ':';
    slash[1] = '\\';
    for (char* p = slash + 2; *p; ++p)
        if (*p == '/') *p = '\\';
}

char* BuildExtensionPath(const char* extension, char* name, char* output) {
    char* dot = std::strrchr(name, '.');
    if (dot) *dot = '\0';
    size_t extensionLength = std::strlen(extension);
    if (extensionLength > kExportNameBufferSize - 1) extensionLength = kExportNameBufferSize - 1;
    size_t room = kExportNameBufferSize - 1 - extensionLength;
    CopyCut(output, name, room);
    size_t length = std::strlen(output);
    std::memcpy(output + length, extension, extensionLength);
    output[length + extensionLength] = '\0';
    return output;
}

void ReplaceExtension(const char* extension, char* name) {
    if (!name) return;
    char output[kExportNameBufferSize];
    BuildExtensionPath(extension, name, output);
    std::memcpy(name, output, std::strlen(output) + 1);
    UpperCaseAscii(name);
}

void ExportCommand(void* /*clientData*/) {
    AVDoc window = AVAppGetActiveDoc();
    if (!window) return;
    AVPageView view = AVDocGetPageView(window);
    PDDoc doc = AVDocGetPDDoc(window);

    if (!(PDDocGetPermissions(doc) & pdPermCopy)) {
        AVAlertNote(kCopyProtected);
        return;
    }
    // Every page writer measures in this view's device space; the view stays so.
    AVDocSetViewMode(window, PDUseNone);
    AVPageViewZoomTo(view, AVZoomFitWidth, 0);

    char name[kExportNameBufferSize];
    DefaultName(doc, name);
    int pageCount = PDDocGetNumPages(doc);
    int currentPage = AVPageViewGetPageNum(view);

    ExportDlg options(nullptr);
    options.m_nFrom = 1;
    options.m_nTo = pageCount;
    options.m_nRange = PAGE_RANGE_ALL;
    options.m_bCompress = 1;
    options.m_nFormat = EXPORT_FORMAT_TEXT;
    options.m_nPageCount = pageCount;
    if (options.DoModal() != IDOK) return;
    AVPageViewDrawNow(view);

    int first, last;
    switch (options.m_nRange) {
    case PAGE_RANGE_ALL:
        first = 0;
        last = pageCount;
        break;
    case PAGE_RANGE_FROM_TO:
        first = options.m_nFrom - 1;
        last = options.m_nTo;
        break;
    default:
        first = currentPage;
        last = currentPage + 1;
        break;
    }
    // With no entry of the combo chosen the form is its first, text.
    int format = options.m_nFormat;
    if (format < EXPORT_FORMAT_TEXT || format > EXPORT_FORMAT_PNG) format = EXPORT_FORMAT_TEXT;
    const SaveSettings& settings = kSaveSettings[format];
    OfferedName(settings.extension, name);

    CFileDialog save(FALSE, settings.defaultExt, name, kSaveFlags, settings.filter, nullptr);
    if (save.DoModal() != IDOK) return;
    CString chosen = save.GetFileName();
    if (static_cast<size_t>(chosen.GetLength()) > kExportNameBufferSize - 1) {
        char message[128 + MAX_PATH];
        std::snprintf(message, sizeof message, kNameTooLong, chosen.GetString());
        Alert(message);
        return;
    }
    std::memcpy(name, static_cast<const char*>(chosen), static_cast<size_t>(chosen.GetLength()) + 1);
    AVPageViewDrawNow(view);

    Progress(g_progressMonitor.beginOperation);
    ProgressSet(g_progressMonitor.setDuration, last - first);
    ProgressSet(g_progressMonitor.setCurrValue, 0);
    ProgressGet(g_progressMonitor.getCurrValue);

    int stoppedAt = format == EXPORT_FORMAT_TEXT ? ExportText(window, doc, first, last, name)
                                                 : ExportPages(window, doc, first, last, format, name);

    Progress(g_progressMonitor.endOperation);
    if (stoppedAt >= 0) {
        char message[128];
        std::snprintf(message, sizeof message, kOutOfMemory, stoppedAt + 1);
        Alert(message);   // the run did not end well: no closing "OK"
        return;
    }
    AVAlertNote("OK");
}
