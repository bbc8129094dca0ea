// The host procedures of the "PagePDEContent" and "PDFEditRead" tables: a
// page's editable content as handles over the elements of content_reader.h.
// RegisterPageContentProcs puts them into the tables; tests may call them
// directly.
//
// Ownership: a page's content is made by its first acquire and lives until as
// many releases have followed; every element handle of it dies with it. A
// handle the host did not hand out, or one of a released content, is refused:
// getters then answer 0, null, false or an empty box, and fill nothing else.
#pragma once

#include "host_types.h"

namespace orvane::host {

PDEContent AcquirePDEContent(PDPage page, ASExtension owner);
// The acquires of the page's content still outstanding afterwards; -1 when it
// had none.
ASInt32 ReleasePDEContent(PDPage page, ASExtension owner);

ASInt32 ContentGetNumElems(PDEContent content);
PDEElement ContentGetElem(PDEContent content, ASInt32 index);
// 0 for a content, -1 for a handle the host does not know.
ASInt32 ObjectGetType(PDEObject object);
void ElementGetBBox(PDEElement element, ASFixedRect* box);
void ElementGetGState(PDEElement element, PDEGraphicState* state, ASUns32 stateSize);
// The whole data's size in bytes, whether or not `data` is given; with `data`,
// copies at most `size` bytes of it.
ASUns32 PathGetData(PDEPath path, ASInt32* data, ASUns32 size);
// Run 0 of a text element is all of its glyphs; other runs do not exist.
ASBool TextRunTestRect(PDEText text, ASUns32 flags, ASInt32 runIndex, ASFixedRect rect);

// For the page records' owner, when it frees a record: drops a content still
// acquired through it, whose handles are refused from then on.
void ForgetPageContent(PDPage page);

}  // namespace orvane::host
