#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Corvane
{

/** Every measure of the editor's surface, worked out once for the one base
    size it is laid out at; the window scales the whole surface. */
struct LayoutMetrics
{
    LayoutMetrics();

    using Rect = juce::Rectangle<int>;

    int baseWidth = 840;
    int baseHeight = 660;
    int headerHeight = 35;
    int footerHeight = 65;
    Rect fullBounds;
    Rect headerBounds;
    Rect footerBounds;
    int labelHeight = 20;
    Rect footerLogoBounds;
    Rect headerLogoBounds;
    Rect macroArea;
    int macroWidth = 0;
    Rect firstMacroBounds;
    Rect modScaleArea;
    Rect modScaleBounds;
    int rowHeight = 0;
    int panelGap = 2;
    int headerLabelWidth = 100;
    int headerLabelHeight = 20;
    int controlsTop = 30;
    std::array<Rect, 3> chainAreas;
    int thirdWidth = 0;
    Rect outputArea;
    Rect presetBarArea;
    Rect scopeArea;
    Rect randomizerArea;
    int quarterWidth = 0;
    std::array<Rect, 4> lfoAreas;
    Rect matrixArea;
    int chainColumnWidth = 0;
    int outputColumnWidth = 0;
    int lfoColumnWidth = 0;
    int smallLabelHeight = 12;
    int bottomMargin = 12;
    int comboWidth = 56;
    int comboHeight = 20;
    int buttonWidth = 50;
    int buttonHeight = 20;
    int knobSize = 50;
    int randomizerColumnWidth = 0;
    Rect chainButtonBounds;
};

} // namespace Corvane
