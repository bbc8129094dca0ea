// Page graphics of the HTML export: the black rules made of a page's straight
// line segments. The walk itself is CPdfPage::CollectGraphics.
#pragma once

#include "engine_base.h"
#include "host_types.h"

// The DIV of a rule between two device points, `widthPixels` thick: horizontal
// when both points have the same y, otherwise vertical at the smaller x and as
// tall as the vertical extent (a sloped segment too).
CString BuildRuleHtml(AVDevCoord x1, AVDevCoord y1, AVDevCoord x2, AVDevCoord y2, int widthPixels);

// A line width in points (ASFixed) as whole pixels at 4/3 pixel per point,
// truncated toward zero; never 0.
int RuleWidthPixels(ASFixed lineWidth);
