#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{

/** One of the maker's or the product's logo pictures, fitted into the
    component and aligned left, right or centred. */
class LogoComponent : public juce::Component
{
public:
    ~LogoComponent() override;
    void paint (juce::Graphics&) override;

    static constexpr int alignLeft = 0;
    static constexpr int alignRight = 1;

    std::unique_ptr<juce::Drawable> picture;
    int alignment = 2; // neither left nor right: centred
    float opacity = 1.0f;
};

} // namespace velm
