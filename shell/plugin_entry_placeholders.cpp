// Stand-ins for the page-model steps that are not in the tree yet, overridden
// at link time by the real definitions as they land.
#include "PdfPage.h"
#include "PdfRegions.h"

// Until the picture images are written, the regions are only merged: the HTML
// page then sees the same regions it will see with their images.
__attribute__((weak)) void CPdfPage::WriteRegionImages(AVPageView /*view*/, PDPage /*page*/,
                                                       const char* /*baseName*/,
                                                       int /*pageIndex*/) {
    MergeRegions(m_regions);
}
