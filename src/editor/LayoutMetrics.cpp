#include "editor/LayoutMetrics.h"

namespace Corvane
{

LayoutMetrics::LayoutMetrics()
{
    fullBounds = { 0, 0, baseWidth, baseHeight };
    headerBounds = fullBounds.withHeight (headerHeight);
    footerBounds = fullBounds.withTrimmedTop (baseHeight - footerHeight);

    footerLogoBounds = { 30, 615, 780, 25 };
    headerLogoBounds = { (baseWidth - 200) / 2, 8, 200, 19 };

    macroArea = { 210, 600, 420, 45 };
    macroWidth = macroArea.getWidth() / 3;
    firstMacroBounds = { macroArea.getX(), 601, macroWidth, 43 };

    modScaleArea = { 0, footerBounds.getY(), 210, footerHeight };
    modScaleBounds = { modScaleArea.getX() + (modScaleArea.getWidth() - macroWidth) / 2, 601, macroWidth, 43 };

    rowHeight = (baseHeight - headerHeight - footerHeight) / 5;

    for (int i = 0; i < (int) chainAreas.size(); ++i)
        chainAreas[(size_t) i] = { 0, headerHeight + rowHeight * i, baseWidth, rowHeight };

    const auto middleRowY = headerHeight + rowHeight * 3;
    thirdWidth = baseWidth / 3;
    outputArea = { 0, middleRowY, thirdWidth, rowHeight };
    presetBarArea = { thirdWidth, middleRowY, thirdWidth, 28 };
    scopeArea = { thirdWidth, middleRowY + 28, thirdWidth, rowHeight - 28 };
    randomizerArea = { thirdWidth * 2, middleRowY, thirdWidth, rowHeight };

    quarterWidth = baseWidth / 4;
    for (int k = 0; k < (int) lfoAreas.size(); ++k)
        lfoAreas[(size_t) k] = { quarterWidth * k, middleRowY + rowHeight, quarterWidth, rowHeight };

    matrixArea = fullBounds.withTrimmedTop (headerHeight);

    chainColumnWidth = baseWidth / 10;
    outputColumnWidth = thirdWidth / 4;
    lfoColumnWidth = quarterWidth / 3;
    randomizerColumnWidth = thirdWidth / 3;

    chainButtonBounds = { 816, 43, 12, 12 };
}

} // namespace Corvane
