/*
 * Lays out the objects in ascending number, noting where each starts, then writes the tail, a
 * table built from those offsets and the trailer.
 */
#include "raw_pdf.h"

#include <cstdio>

namespace fixture {

std::string RawPdf::Bytes() const {
    std::string out = "%PDF-1.4\n";
    std::map<int, size_t> offsets;
    for (const auto& [number, body] : objects) {
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    out += tail;
    // Highest number plus one, as the table also covers object 0. Objects 1, 2 and 5 give 6, with
    // 3 and 4 written as free.
    const int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    char entry[32];
    for (int number = 1; number < size; ++number) {
        auto found = offsets.find(number);
        auto moved = misplaced.find(number);
        if (found == offsets.end())
            std::snprintf(entry, sizeof entry, "%010d 00000 f \n", 0);
        else
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                          static_cast<long long>(found->second) +
                              (moved == misplaced.end() ? 0 : moved->second));
        // Each entry must be exactly 20 bytes, hence the space before the newline.
        out += entry;
    }
    out += "trailer << /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string StreamBody(const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace fixture
