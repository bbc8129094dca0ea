// The plug-in's dialog templates and initialisation data, as data: each table
// below is laid out once, when the module loads, by the Win32 stand-in's template
// writer (DLGTEMPLATEEX for "Export Pages", DLGTEMPLATE for "DG_COUNTER" and the
// About box; RT_DLGINIT records for the format list) and registered as resources
// of this module.
#include <cstdint>
#include <string>
#include <vector>

#include "resource.h"
#include "resource_layout.h"
#include "windows.h"
#include "win32_dialog_template.h"
#include "win32_resource_registry.h"

namespace {

using resources::ThisModule;

struct ControlSpec {
    int id;
    const char* className;
    const char* text;
    short x, y, cx, cy;
    DWORD style;     // WS_CHILD | WS_VISIBLE are added, as resource compilers do
    DWORD exStyle;
};

struct DialogSpec {
    bool extended;
    const char* caption;   // null: none
    DWORD style;
    short cx, cy;
    WORD pointSize;
    const char* face;
    std::vector<ControlSpec> controls;
};

const DialogSpec kExportPages = {
    true, "Export Pages",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT,
    212, 135, 9, "MS Sans Serif",
    {
        {IDOK, "Button", "OK", 155, 45, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {IDCANCEL, "Button", "Cancel", 155, 65, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
        {IDC_EXPORT_RANGE_GROUP, "Button", "Page Range", 5, 10, 140, 70, BS_GROUPBOX, 0},
        {IDC_EXPORT_RANGE_ALL, "Button", "All", 18, 24, 46, 9, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0},
        {IDC_EXPORT_RANGE_CURRENT, "Button", "Current Page", 18, 35, 72, 12, BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
        {IDC_EXPORT_RANGE_FROM_TO, "Button", "Page Range", 18, 51, 51, 8, BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
        {IDC_EXPORT_FROM_LABEL, "Static", "From", 24, 67, 20, 9, SS_LEFT | WS_GROUP, 0},
        {IDC_EXPORT_FROM, "Edit", "", 45, 65, 34, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_RIGHT},
        {IDC_EXPORT_TO_LABEL, "Static", "To", 86, 67, 10, 10, SS_LEFT | WS_GROUP, 0},
        {IDC_EXPORT_TO, "Edit", "", 97, 65, 37, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_RIGHT},
        {IDC_EXPORT_OPTION_GROUP, "Button", "Option", 5, 85, 200, 45, BS_GROUPBOX | WS_GROUP, 0},
        {IDC_EXPORT_COMPRESS, "Button", "Compress blank line", 15, 115, 92, 10, BS_AUTOCHECKBOX | WS_TABSTOP, 0},
        {IDC_EXPORT_FORMAT_LABEL, "Static", "Text Export", 15, 95, 45, 10, SS_LEFT | WS_GROUP, 0},
        {IDC_EXPORT_FORMAT, "ComboBox", "", 70, 95, 95, 59, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0},
    },
};

const DialogSpec kCounter = {
    false, nullptr,
    WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT,
    220, 55, 8, "MS Sans Serif",
    {
        {-1, "Button", "Orvane State:", 4, 6, 215, 41, BS_GROUPBOX | WS_GROUP, 0},
        {IDC_COUNTER_PROGRESS, PROGRESS_CLASSA, "Progress1", 7, 31, 208, 12, WS_BORDER, 0},
        {IDC_COUNTER_CAPTION, "Static", "Static", 7, 18, 173, 10, SS_LEFT, 0},
    },
};

const DialogSpec kAbout = {
    false, ORVANE_ABOUT_CAPTION,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    183, 101, 8, "MS Sans Serif",
    {
        {IDOK, "Button", "OK", 44, 80, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {IDC_ABOUT_PRODUCT, "Static", ORVANE_PRODUCT_LABEL, 64, 7, 80, 15, SS_LEFT | WS_GROUP, 0},
        {IDC_ABOUT_EDITION, "Static", ORVANE_EDITION, 61, 34, 60, 10, SS_LEFT, 0},
        // No SS_NOTIFY: the dialog itself gets the mouse over the link.
        {IDC_ABOUT_LINK, "Static", ORVANE_WEB_ADDRESS, 40, 60, 115, 12, SS_LEFT | WS_GROUP, 0},
    },
};

// The strings the class library adds to combo 1015 when "Export Pages" opens.
const char* const kFormatNames[] = {"Plain Text", "HTML", "BMP", "PNG"};

// The table as the stand-in's template writer takes it: controls get WS_CHILD |
// WS_VISIBLE, an extended dialog gets a normal-weight font of the default
// character set, as resource compilers write them.
std::vector<BYTE> LayOut(const DialogSpec& d) {
    win32::DialogTemplate t;
    t.extended = d.extended;
    t.style = d.style;
    t.cx = d.cx;
    t.cy = d.cy;
    t.title = d.caption ? d.caption : "";
    t.hasFont = true;
    t.pointSize = d.pointSize;
    t.weight = d.extended ? FW_NORMAL : 0;
    t.charset = d.extended ? DEFAULT_CHARSET : 0;
    t.faceName = d.face;
    for (const ControlSpec& c : d.controls)
        t.items.push_back(win32::ChildItem(c.className, c.text, c.id, c.style, c.x, c.y, c.cx, c.cy,
                                           c.exStyle));
    return win32::WriteDialogTemplate(t);
}

std::vector<BYTE> FormatListInit() {
    resources::Bytes out;
    for (const char* name : kFormatNames) {
        const std::string text = name;
        out.Word(IDC_EXPORT_FORMAT);
        out.Word(0x0403);   // CB_ADDSTRING, in the numbering resource compilers use
        out.Dword(static_cast<DWORD>(text.size() + 1));
        out.data.insert(out.data.end(), text.begin(), text.end());
        out.data.push_back(0);
    }
    out.Word(0);
    return out.data;
}

// Lives as long as the module: registers the resources when it loads and takes
// them back when it unloads.
struct Registrar {
    HMODULE module = ThisModule();
    std::vector<BYTE> exportPages = LayOut(kExportPages);
    std::vector<BYTE> exportPagesInit = FormatListInit();
    std::vector<BYTE> counter = LayOut(kCounter);
    std::vector<BYTE> about = LayOut(kAbout);

    Registrar() {
        win32::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCE(IDD_EXPORT_PAGES), exportPages.data(),
                                static_cast<DWORD>(exportPages.size()));
        win32::RegisterResource(module, RT_DLGINIT, MAKEINTRESOURCE(IDD_EXPORT_PAGES), exportPagesInit.data(),
                                static_cast<DWORD>(exportPagesInit.size()));
        win32::RegisterResource(module, RT_DIALOG, IDD_COUNTER, counter.data(), static_cast<DWORD>(counter.size()));
        win32::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCE(IDD_ABOUT), about.data(),
                                static_cast<DWORD>(about.size()));
    }
    ~Registrar() { win32::UnregisterModuleResources(module); }
};

Registrar g_registrar;

}  // namespace
