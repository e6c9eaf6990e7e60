#pragma once

#include "support/TestProcessor.h"

#include "modulation/ModulationMatrix.h"

namespace corvane::test
{

/** A parameter tree and a matrix whose sources are created, registered and
    added in the order the plug-in uses: parameters, tempo, targets, source. */
struct ModulationRig
{
    TestProcessor processor;
    velm::HostTempoInfo tempo;
    velm::ModulationMatrix matrix { processor.tree, tempo, false };

    template <typename Source>
    Source& addSource (const juce::String& sourceName)
    {
        auto source = std::make_unique<Source> (sourceName);
        source->createParameters (processor.tree);
        source->setHostTempo (&tempo);
        source->registerTargets (matrix, source->getModulatableParameterIDs());
        return static_cast<Source&> (matrix.addSource (std::move (source)));
    }

    /** Creates the matrix parameters once every source and target exists. */
    void finish()
    {
        matrix.createParameters();
        matrix.keepSourceValuesCurrent (true); // the tests read the sources' values directly
    }

    void set (const juce::String& id, float realValue) { setParameter (processor.tree, id, realValue); }

    float get (const juce::String& id) const { return processor.tree.getRawParameterValue (id)->load(); }

    /** Sets the routing amount (percent) from a source to a target. */
    void route (const juce::String& source, const juce::String& target, float percent)
    {
        set ("Matrix_" + source + "_to_" + target, percent);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) const
    {
        auto* p = processor.tree.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }
};

} // namespace corvane::test
