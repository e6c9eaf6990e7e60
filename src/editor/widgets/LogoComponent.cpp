#include "editor/widgets/LogoComponent.h"

namespace velm
{

LogoComponent::~LogoComponent() = default;

void LogoComponent::paint (juce::Graphics& g)
{
    if (picture == nullptr)
        return;

    const auto horizontal = alignment == alignLeft    ? juce::RectanglePlacement::xLeft
                            : alignment == alignRight ? juce::RectanglePlacement::xRight
                                                      : juce::RectanglePlacement::xMid;
    picture->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement (horizontal | juce::RectanglePlacement::yMid), opacity);
}

} // namespace velm
