// The word styles of a page by their rule text, so that a word finds its style
// in constant time however many styles the page has (a page of words each in
// its own colour has as many styles as words).
#pragma once

#include <string>
#include <unordered_map>

#include "PdfList.h"

class StyleIndex {
public:
    // The index in `styles` (wordstyle*) of the first style whose rule is
    // `rule`, or -1. Styles appended to the list since the last call are
    // indexed first, so the index never disagrees with the list.
    int Find(CPdfList* styles, const char* rule);

private:
    std::unordered_map<std::string, int> m_byRule;
    int m_indexed = 0;   // styles[0 .. m_indexed) are in m_byRule
};
