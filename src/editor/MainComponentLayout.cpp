#include "editor/MainComponent.h"

namespace Corvane
{

// Everything is placed in base units from the precomputed metrics; the editor
// scales the whole surface, so nothing here depends on the window size.
void MainComponent::resized()
{
    using Rect = juce::Rectangle<int>;
    const auto& m = layout;

    // Header: two square buttons centred in its height, the logo between them.
    headerPanel->setBounds (m.headerBounds);
    const auto inset = (m.headerHeight - m.buttonHeight) / 2;
    const auto side = m.headerHeight - 2 * inset;
    configButton->setBounds (5, inset, side, side);
    matrixButton->setBounds (m.baseWidth - 5 - side, inset, side, side);
    productLogo->setBounds (m.headerLogoBounds);

    // Chain rows: ten columns of 84; knobs centred in their column under a label.
    const int knobColumns[] = { 0, 1, 2, 3, 5, 6, 7, 8, 9 };
    const juce::OwnedArray<velm::VelmKnob>* knobLists[] = { &pitchKnobs, &sizeKnobs, &pitchFeedbackKnobs, &pitchMixKnobs,
                                                            &delayTimeKnobs, &delayFeedKnobs, &delayMixKnobs, &levelKnobs, &panKnobs };
    const auto knobTop = m.controlsTop + m.smallLabelHeight;
    const auto knobAreaHeight = m.rowHeight - m.labelHeight - m.controlsTop - m.smallLabelHeight; // 50

    for (int i = 0; i < 3; ++i)
    {
        const auto area = m.chainAreas[(size_t) i];
        const auto y0 = area.getY();
        const auto panel = area.withTrimmedTop (m.panelGap);
        const auto column = [&] (int c) { return m.chainColumnWidth * c; };
        const auto centredX = [&] (int c, int width) { return column (c) + (m.chainColumnWidth - width) / 2; };

        chainPanels[i]->setBounds (panel);
        const Rect header (panel.getX() + m.panelGap, panel.getY(), m.headerLabelWidth, m.headerLabelHeight);
        chainHeaders[i]->setBounds (header);
        chainMenuButtons[i]->setBounds (header);

        for (int k = 0; k < 9; ++k)
        {
            const auto c = knobColumns[k];
            chainColumnLabels[(size_t) k][i]->setBounds (column (c), y0 + m.controlsTop, m.chainColumnWidth, m.smallLabelHeight);
            (*knobLists[k])[i]->setBounds (centredX (c, m.knobSize), y0 + knobTop, m.knobSize, knobAreaHeight);
        }

        // The delay's toggles and synced-time box sit centred in the 62 units below the labels.
        const auto belowLabels = m.rowHeight - m.labelHeight - m.controlsTop; // 62
        const auto toggleY = y0 + m.controlsTop + (belowLabels - m.buttonHeight) / 2;
        delaySyncedTimeBoxes[i]->setBounds (centredX (5, m.comboWidth), toggleY, m.comboWidth, m.comboHeight);
        delaySyncButtons[i]->setBounds (centredX (4, m.buttonWidth), toggleY, m.buttonWidth, m.buttonHeight);
        delayWideButtons[i]->setBounds (centredX (4, m.buttonWidth), toggleY - m.buttonHeight - 2, m.buttonWidth, m.buttonHeight);

        // From the middle of the delay's toggles to the middle of its time control, halfway down.
        chainLinks[i]->setBounds (column (4) + m.chainColumnWidth / 2, y0 + m.controlsTop + belowLabels / 2 - 1, m.chainColumnWidth, 2);

        const auto titleY = y0 + m.rowHeight - m.labelHeight;
        chainSectionTitles[0][i]->setBounds (column (0) + 5, titleY, 4 * m.chainColumnWidth - 10, m.labelHeight);
        chainSectionTitles[1][i]->setBounds (column (4) + 5, titleY, 4 * m.chainColumnWidth - 10, m.labelHeight);
        chainSectionTitles[2][i]->setBounds (column (8) + 5, titleY, 2 * m.chainColumnWidth - 10, m.labelHeight);

        const auto bypass = m.chainButtonBounds.translated (0, m.rowHeight * i);
        bypassButtons[i]->setBounds (bypass);
        filterSendButtons[i]->setBounds (bypass.translated (-(bypass.getWidth() + 20), 0));
        if (auto* serial = i == 1 ? chain2SerialModeButton.get() : i == 2 ? chain3SerialModeButton.get() : nullptr)
            serial->setBounds (bypass.translated (-(2 * bypass.getWidth() + 40), 0));
    }

    // OUTPUT: a 278-wide panel, four columns of 70.
    {
        const auto area = m.outputArea;
        const auto panel = Rect (area.getX(), area.getY() + m.panelGap, area.getWidth() - m.panelGap, area.getHeight() - m.panelGap);
        const auto column = [&] (int c) { return area.getX() + m.outputColumnWidth * c; };
        const auto labelY = area.getY() + m.controlsTop;
        const auto knobY = labelY + m.smallLabelHeight;
        const auto centred = (m.outputColumnWidth - m.knobSize) / 2;

        outputPanel->setBounds (panel);
        outputHeader->setBounds (panel.getX() + m.panelGap, panel.getY(), m.headerLabelWidth, m.headerLabelHeight);

        const Rect gainArea (panel.getX() + (panel.getWidth() / 3) * 2, panel.getY(), 0, m.headerLabelHeight);
        gainValueLabel->setBounds (gainArea.withRight (panel.getRight() - 4));
        gainSlider->setBounds (gainValueLabel->getBounds());

        filterModeDisplay->setBounds (column (0) + centred, knobY - 6, m.knobSize, m.knobSize);
        filterModeSlider->setBounds (column (0), knobY, m.outputColumnWidth, m.rowHeight - m.labelHeight - m.controlsTop - m.smallLabelHeight - m.bottomMargin);

        cutLabel->setBounds (column (1), labelY, m.outputColumnWidth, m.smallLabelHeight);
        cutoffKnob->setBounds (column (1) + centred, knobY, m.knobSize, m.knobSize);
        resLabel->setBounds (column (2), labelY, m.outputColumnWidth, m.smallLabelHeight);
        resonanceKnob->setBounds (column (2) + centred, knobY, m.knobSize, m.knobSize);
        dryWetLabel->setBounds (column (3), labelY, m.outputColumnWidth, m.smallLabelHeight);
        dryWetKnob->setBounds (column (3) + centred, knobY, m.knobSize, m.knobSize);

        filterTitle->setBounds (area.getX() + 5, area.getBottom() - m.labelHeight, 200, m.labelHeight);
    }

    // Preset bar over the scope in the middle third.
    {
        const auto bar = m.presetBarArea;
        presetPanel->setBounds (bar.getX(), bar.getY() + m.panelGap, bar.getWidth() - m.panelGap, bar.getHeight() - m.panelGap);
        const auto inner = Rect (bar.getX() + 4, bar.getY() + m.panelGap, bar.getWidth() - 8, bar.getHeight() - 4);
        presetNameLabel->setBounds (inner);

        // The name's click area ends where the last third, with the three small buttons, begins;
        // so does its text, so that a long name is shortened instead of running behind the buttons.
        const auto lastThird = bar.getX() + (bar.getWidth() / 3) * 2;
        presetListButton->setBounds (inner.withRight (lastThird + 1));
        const auto nameBorder = presetNameLabel->getBorderSize();
        presetNameLabel->setBorderSize ({ nameBorder.getTop(), nameBorder.getLeft(), nameBorder.getBottom(), inner.getRight() - lastThird });
        const auto buttonY = bar.getY() + m.panelGap + (bar.getHeight() - m.panelGap - 20) / 2;
        previousPresetButton->setBounds (lastThird + 5, buttonY, 20, 20);
        nextPresetButton->setBounds (lastThird + 5 + 29, buttonY, 20, 20);
        savePresetButton->setBounds (lastThird + 5 + 58, buttonY, 20, 20);

        const auto scopeArea = m.scopeArea;
        scope->setBounds (scopeArea.getX(), scopeArea.getY() + m.panelGap, scopeArea.getWidth() - m.panelGap, scopeArea.getHeight() - m.panelGap);
        scopeLogo->setBounds (scope->getBounds().reduced (10));
    }

    // RANDOMIZER: two buttons each side of the amount knob, joined by elbows.
    {
        const auto area = m.randomizerArea;
        const auto panel = area.withTrimmedTop (m.panelGap);
        randomizerPanel->setBounds (panel);
        randomizerHeader->setBounds (panel.getX() + m.panelGap, panel.getY(), m.headerLabelWidth, m.headerLabelHeight);

        const auto column = [&] (int c) { return area.getX() + m.randomizerColumnWidth * c; };
        const auto left = column (0) + (m.randomizerColumnWidth - m.buttonWidth) / 2;
        const auto right = column (2) + (m.randomizerColumnWidth - m.buttonWidth) / 2;
        const auto topY = area.getY() + 35, bottomY = area.getY() + 66;

        randomizeLfoButton->setBounds (left, topY, m.buttonWidth, m.buttonHeight);
        randomizeMatrixButton->setBounds (left, bottomY, m.buttonWidth, m.buttonHeight);
        randomizeFxButton->setBounds (right, topY, m.buttonWidth, m.buttonHeight);
        randomizeAllButton->setBounds (right, bottomY, m.buttonWidth, m.buttonHeight);
        randomAmountKnob->setBounds (column (1), area.getY() + 42, m.randomizerColumnWidth, 38);

        const auto linkX = column (0) + m.randomizerColumnWidth / 2;
        const auto linkY = topY + m.buttonHeight / 2;
        randomizerLinks[0]->setBounds (linkX, linkY, m.randomizerColumnWidth, 16);
        randomizerLinks[1]->setBounds (linkX, linkY + 16, m.randomizerColumnWidth, 15);
        randomizerLinks[2]->setBounds (linkX + m.randomizerColumnWidth, linkY, m.randomizerColumnWidth, 16);
        randomizerLinks[3]->setBounds (linkX + m.randomizerColumnWidth, linkY + 16, m.randomizerColumnWidth, 15);
    }

    // LFOs: a rate column, the toggles, and the wave display under its selector.
    for (int k = 0; k < 4; ++k)
    {
        const auto area = m.lfoAreas[(size_t) k];
        const auto x0 = area.getX();
        const auto isLast = k == 3;
        const auto panel = Rect (x0, area.getY() + m.panelGap, area.getWidth() - (isLast ? 0 : m.panelGap), area.getHeight() - m.panelGap);
        const auto labelY = area.getY() + m.controlsTop;
        const auto knobY = labelY + m.smallLabelHeight;
        const auto centred = (m.lfoColumnWidth - m.knobSize) / 2;

        lfoPanels[k]->setBounds (panel);
        lfoHeaders[k]->setBounds (panel.getX() + m.panelGap, panel.getY(), m.headerLabelWidth, m.headerLabelHeight);
        lfoRateLabels[k]->setBounds (x0, labelY, m.lfoColumnWidth, m.smallLabelHeight);
        lfoRateKnobs[k]->setBounds (x0 + centred, knobY, m.knobSize, m.knobSize);
        lfoHighRateKnobs[k]->setBounds (x0 + centred, knobY, m.knobSize, m.knobSize);
        lfoSyncedRateBoxes[k]->setBounds (x0 + (m.lfoColumnWidth - m.comboWidth) / 2, knobY + 9, m.comboWidth, m.comboHeight);
        lfoSyncButtons[k]->setBounds (x0 + m.lfoColumnWidth + 10, knobY + 9, m.buttonWidth, m.buttonHeight);
        lfoHighRateButtons[k]->setBounds (x0 + m.lfoColumnWidth + 10, knobY + 33, m.buttonWidth, m.buttonHeight);
        lfoLinks[k]->setBounds (x0 + m.lfoColumnWidth / 2, knobY + 18, m.lfoColumnWidth, 2);
        lfoWaveSliders[k]->setBounds (x0 + 2 * m.lfoColumnWidth, knobY, m.lfoColumnWidth,
                                      m.rowHeight - m.labelHeight - m.controlsTop - m.smallLabelHeight - m.bottomMargin);
        lfoDisplays[k]->setBounds (x0 + 2 * m.lfoColumnWidth + centred, knobY - 6, m.knobSize, m.knobSize);
        lfoDisplays[k]->setComponentEffect (dropShadow.get());
    }

    // Footer: MOD SCALE at the left, the three macros in the middle, the wordmark behind.
    footerPanel->setBounds (m.footerBounds.withTrimmedTop (m.panelGap));
    makerWordmark->setBounds (m.footerLogoBounds);
    modScaleKnob->setBounds (m.modScaleBounds);
    modScaleTitle->setBounds (m.modScaleBounds.getX() + 5, m.footerBounds.getBottom() - m.labelHeight, m.macroWidth - 10, m.labelHeight);
    for (int k = 0; k < 3; ++k)
    {
        const auto bounds = m.firstMacroBounds.translated (m.macroWidth * k, 0);
        macroKnobs[k]->setBounds (bounds);
        macroLabels[k]->setBounds (bounds);
    }
    macrosTitle->setBounds (m.macroArea.getX() + 5, m.footerBounds.getBottom() - m.labelHeight, m.macroArea.getWidth() - 10, m.labelHeight);

    // Overlays
    presetSelector->setBounds (2 * m.thirdWidth, m.headerHeight + 2, m.thirdWidth, m.baseHeight - m.headerHeight - 2);
    modMatrix->setBounds (m.matrixArea);
}

} // namespace Corvane
