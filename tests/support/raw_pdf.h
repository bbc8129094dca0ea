// PDFs written byte by byte, object by object, with their cross-reference
// table: for the documents MuPDF's writer will not make (page trees whose
// /Count lies, offsets that point wrong, very large flat trees).
#pragma once

#include <map>
#include <string>

#include "pdf_fixture.h"   // WriteBytes, for the bytes a RawPdf gives

namespace fixture {

struct RawPdf {
    // Object number to its body, the text between "N 0 obj" and "endobj".
    // Object 1 is the catalog.
    std::map<int, std::string> objects;
    // Cross-reference offsets moved by this many bytes: the table points
    // into the middle of the object, as in a damaged file.
    std::map<int, int> misplaced;
    // Bytes written after the objects, before the table (a second definition
    // of an object, say, which a repair takes for the object).
    std::string tail;

    std::string Bytes() const;
};

// The body of a stream object holding `data`.
std::string StreamBody(const std::string& data);

}  // namespace fixture
