// Starting and stopping the host as a whole.
#include "host_internal.h"

namespace orvane::host {

void ForgetExtensions();

namespace {
HostConfig g_config;
bool g_running = false;
}  // namespace

const HostConfig& Config() { return g_config; }
bool HostRunning() { return g_running; }

void StartHost(const HostConfig& config) {
    // A start while running stops the old run first, so plug-ins still get unloaded.
    if (g_running) StopHost();
    g_config = config;
    ResetCore();
    ResetMemory();
    ResetFiles();
    BuildTables(config.withheldTables);
    ResetApp(config);
    g_running = true;
}

void StopHost() {
    if (!g_running) return;
    // Plug-ins go first: their unload procedures run while documents, application state and host
    // tables still exist.
    UnloadPlugIns();
    CloseAllDocuments();
    ClearApp();
    // Needs UnloadPlugIns before it, because loaded plug-ins point at these extension records.
    ForgetExtensions();
    ResetFiles();
    ResetMemory();
    ClearTables();
    g_running = false;
}

}  // namespace orvane::host
