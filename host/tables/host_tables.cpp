// The host function tables: one procedure array per table, filled by each part
// of the host when the tables are built. Plug-ins find them by name and version.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"

namespace orvane::host {
namespace {

struct Table {
    std::string name;
    std::vector<void*> procs;
    HostFunctionTable hft{};
    bool withheld = false;
};

std::vector<std::unique_ptr<Table>>& Tables() {
    static std::vector<std::unique_ptr<Table>> tables;
    return tables;
}

Table* Lookup(const std::string& name) {
    for (auto& table : Tables())
        if (table->name == name) return table.get();
    return nullptr;
}

struct TableShape {
    const char* name;
    unsigned count;
};
const TableShape kShapes[] = {
    {"Core", CoreNUMSELECTORS},
    {HFT_NAME_ACROSUPPORT, AcroSupportNUMSELECTORS},
    {HFT_NAME_COS, CosNUMSELECTORS},
    {HFT_NAME_PDMODEL, PDModelNUMSELECTORS},
    {HFT_NAME_PDFEDITWRITE, PDFEditWriteNUMSELECTORS},
    {HFT_NAME_PDFEDITREAD, PDFEditReadNUMSELECTORS},
    {HFT_NAME_PDSYSFONT, PDSysFontNUMSELECTORS},
    {HFT_NAME_PAGEPDECONTENT, PagePDEContentNUMSELECTORS},
    {HFT_NAME_ACROVIEW, AcroViewNUMSELECTORS},
    {HFT_NAME_PDSWRITE, PDSWriteNUMSELECTORS},
    {HFT_NAME_PDSREAD, PDSReadNUMSELECTORS},
    {HFT_NAME_WIN, WinNUMSELECTORS},
};

}  // namespace

void SetHostProc(const char* tableName, unsigned selector, void* proc) {
    Table* table = tableName ? Lookup(tableName) : nullptr;
    if (!table || selector >= table->procs.size()) {
        // A host part registering outside the tables is a build mistake; say so
        // at once rather than leave a trap for the plug-in to find.
        std::fprintf(stderr, "orvane: internal error: no selector %u in host table %s\n",
                     selector, tableName ? tableName : "(null)");
        std::abort();
    }
    table->procs[selector] = proc;
}

void BuildTables(const std::vector<std::string>& withheld) {
    ClearTables();
    for (const TableShape& shape : kShapes) {
        auto table = std::make_unique<Table>();
        table->name = shape.name;
        table->procs.assign(shape.count, nullptr);
        table->withheld =
            std::find(withheld.begin(), withheld.end(), shape.name) != withheld.end();
        Tables().push_back(std::move(table));
    }
    RegisterCoreProcs();
    RegisterMemoryProcs();
    RegisterFileProcs();
    RegisterAppProcs();
    RegisterViewProcs();
    RegisterDocumentProcs();
    RegisterWordFinderProcs();
    RegisterPageContentProcs();
    RegisterDrawProcs();
    RegisterBookmarkProcs();
    // The arrays are complete now; the records point into them from here on.
    for (auto& table : Tables()) {
        table->hft.name = table->name.c_str();
        table->hft.version = HFT_VERSION;
        table->hft.count = static_cast<ASUns32>(table->procs.size());
        table->hft.procs = table->procs.data();
    }
}

void ClearTables() { Tables().clear(); }

HFT CoreTable() {
    Table* table = Lookup("Core");
    return table ? &table->hft : nullptr;
}

HFT HostTable(const std::string& name) {
    Table* table = Lookup(name);
    return table ? &table->hft : nullptr;
}

HFT FindTable(const std::string& name, ASUns32 version) {
    Table* table = Lookup(name);
    if (!table || table->withheld) return nullptr;
    // A table serves every version up to its own.
    if (version > table->hft.version) return nullptr;
    return &table->hft;
}

ASFixed ToFixed(double value) {
    double scaled = std::nearbyint(value * 65536.0);
    if (!(scaled == scaled)) return 0;   // NaN
    if (scaled > 2147483647.0) return INT32_MAX;
    if (scaled < -2147483648.0) return INT32_MIN;
    return static_cast<ASFixed>(scaled);
}

double FromFixed(ASFixed value) { return value / 65536.0; }

ASInt16 ClampToInt16(double value) {
    double rounded = std::nearbyint(value);
    if (!(rounded == rounded)) return 0;
    if (rounded > 32767.0) return 32767;
    if (rounded < -32768.0) return -32768;
    return static_cast<ASInt16>(rounded);
}

}  // namespace orvane::host
