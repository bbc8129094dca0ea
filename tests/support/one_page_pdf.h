// A one-page PDF written as bytes, without MuPDF: for the fuzz targets and
// benches that need a page around content of their own (arbitrary bytes, or a
// stream too large to build through the PDF-writing API), with a correct
// cross-reference table, so that nothing needs repair to find the page.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace fixture {

// A 612 x 792 page whose content stream holds `stream` as it is, with `filter`
// (e.g. "/FlateDecode", or "" for none), and whose resources are `resources`
// (a dictionary's inside, such as "/Font << /F1 5 0 R >>"). `objects` follow as
// objects 5, 6, ... for the resources to refer to.
inline std::string OnePagePdf(const std::string& stream, const std::string& filter, const std::string& resources,
                              const std::vector<std::string>& objects) {
    std::vector<std::string> all = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << " + resources +
            " >> >>",
        "<< " + (filter.empty() ? std::string() : "/Filter " + filter + " ") + "/Length " +
            std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
    };
    all.insert(all.end(), objects.begin(), objects.end());
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < all.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + all[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(all.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(all.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace fixture
