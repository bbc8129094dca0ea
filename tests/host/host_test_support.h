// Shared set-up of the host tests: a fresh host per test, its warnings and
// alerts collected, fixture PDFs written into the test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host.h"
#include "host_procs.h"
#include "host_selectors.h"
#include "pdf_fixture.h"

class HostTest : public ::testing::Test {
protected:
    // Started in the constructor, so derived fixtures can take table procedures
    // in their member initialisers.
    HostTest() { Start(orvane::host::HostConfig{}); }
    void TearDown() override {
        orvane::host::StopHost();
        orvane::host::SetWarningSink(nullptr);
        orvane::host::SetAlertSink(nullptr);
    }

    void Start(const orvane::host::HostConfig& config) {
        orvane::host::StartHost(config);
        warnings.clear();
        orvane::host::SetWarningSink([this](const std::string& w) { warnings.push_back(w); });
        orvane::host::SetAlertSink([](const orvane::host::AlertRecord&) {});
    }

    std::string Dir() {
        if (dir.empty()) dir = fixture::TempDir("host");
        return dir;
    }

    std::string Write(const fixture::Pdf& pdf, const std::string& name = "doc.pdf") {
        std::string path = Dir() + "/" + name;
        fixture::WritePdf(pdf, path);
        return path;
    }

    std::string WritePages(std::vector<fixture::Page> pages, const std::string& name = "doc.pdf") {
        fixture::Pdf pdf;
        pdf.pages = std::move(pages);
        return Write(pdf, name);
    }

    AVDoc Open(const std::string& path, int currentPage = 0, const std::string& password = "") {
        orvane::host::OpenResult r = orvane::host::OpenDocument(path, password, currentPage);
        EXPECT_NE(r.doc, nullptr) << r.error;
        return r.doc;
    }

    std::vector<std::string> warnings;
    std::string dir;
};

// The host's procedure at `selector` of table `name`, as a plug-in would see it.
template <typename Proc>
Proc TableProc(const char* name, unsigned selector) {
    HFT table = orvane::host::HostTable(name);
    if (!table || selector >= table->count || !table->procs[selector]) {
        ADD_FAILURE() << "no procedure " << selector << " in " << name;
        return nullptr;
    }
    return reinterpret_cast<Proc>(table->procs[selector]);
}
