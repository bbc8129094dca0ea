// Page graphics of the HTML export: the black rules made of a page's straight
// line segments. The walk itself is CPdfPage::CollectGraphics.
#pragma once

#include "engine_base.h"
#include "host_types.h"

// The most one page may cost the HTML export: the content elements walked and
// the rules made. Real pages stay far below both: a dense table or a detailed
// technical drawing has some thousands of line segments and some tens of
// thousands of elements. Beyond these a page is a content bomb (one operator
// repeated a million times, from a few kilobytes of compressed stream) whose
// HTML no browser could lay out anyway; the page is finished with what came
// before and an alert says so.
constexpr int kMaxPageElements = 100000;
constexpr int kMaxPageRules = 100000;

// The DIV of a rule between two device points, `widthPixels` thick: horizontal
// when both points have the same y, otherwise vertical at the smaller x and as
// tall as the vertical extent (a sloped segment too).
CString BuildRuleHtml(AVDevCoord x1, AVDevCoord y1, AVDevCoord x2, AVDevCoord y2, int widthPixels);

// A line width in points (ASFixed) as whole pixels at 4/3 pixel per point,
// truncated toward zero; never 0.
int RuleWidthPixels(ASFixed lineWidth);
