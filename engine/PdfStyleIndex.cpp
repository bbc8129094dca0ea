/*
 * Maps rule text to list position, reading each list entry once across calls.
 */
#include "PdfStyleIndex.h"

#include "PdfPageItems.h"

int StyleIndex::Find(CPdfList* styles, const char* rule) {
    for (; m_indexed < styles->GetCount(); ++m_indexed) {
        const wordstyle* style = static_cast<wordstyle*>(styles->GetAt(m_indexed));
        // A null entry still uses up its index.
        if (style)
            m_byRule.emplace(static_cast<const char*>(style->m_rule), m_indexed);   // the first one stays
    }
    const auto found = m_byRule.find(rule);
    return found == m_byRule.end() ? -1 : found->second;
}
