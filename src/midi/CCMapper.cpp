#include "midi/CCMapper.h"

namespace velm
{

CCMapper::CCMapper (juce::AudioProcessorValueTreeState& t) : tree (t) {}
CCMapper::~CCMapper() = default;

void CCMapper::processMidi (const juce::MidiBuffer&) noexcept {}
void CCMapper::applyControllerValue (int, int) noexcept {}
void CCMapper::assignLastCC (const juce::String&) {}
void CCMapper::clearMapping (const juce::String&) {}
void CCMapper::clearAll() {}
bool CCMapper::loadMap (const juce::XmlElement&) { return false; }
std::unique_ptr<juce::XmlElement> CCMapper::createMapXml() const { return mapTree.createXml(); }

} // namespace velm
