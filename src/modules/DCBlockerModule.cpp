#include "modules/DCBlockerModule.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELM_DC_BLOCKER_SSE2 1
#else
 #define VELM_DC_BLOCKER_SSE2 0
#endif

namespace velm
{

DCBlockerModule::DCBlockerModule (juce::String moduleName, int channels)
    : AudioEffectModule (std::move (moduleName), channels), states ((size_t) channels)
{
}

void DCBlockerModule::prepare (double newSampleRate, int)
{
    updateSampleRate (newSampleRate);
    for (auto& state : states)
        state = { 0.0, 0.0, 1.0 - 126.0 / sampleRate };
}

void DCBlockerModule::resetCompletely()
{
    for (auto& state : states)
        state.previousInput = state.previousOutput = 0.0;
}

void DCBlockerModule::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples)
{
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels);

#if VELM_DC_BLOCKER_SSE2
    if (channels == 2)
    {
        // Both channels in one register, each lane taking ChannelState::process's steps.
        auto& a = states[0];
        auto& b = states[1];
        auto previousInput = _mm_set_pd (b.previousInput, a.previousInput);
        auto previousOutput = _mm_set_pd (b.previousOutput, a.previousOutput);
        const auto coefficient = _mm_set_pd (b.coefficient, a.coefficient);
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto in = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)));
            const auto y = _mm_add_pd (_mm_sub_pd (in, previousInput), _mm_mul_pd (coefficient, previousOutput));
            previousInput = in;
            previousOutput = y;
            const auto out = _mm_cvtpd_ps (y);
            _mm_store_ss (left + i, out);
            _mm_store_ss (right + i, _mm_shuffle_ps (out, out, 1));
        }

        _mm_storel_pd (&a.previousInput, previousInput);
        _mm_storeh_pd (&b.previousInput, previousInput);
        _mm_storel_pd (&a.previousOutput, previousOutput);
        _mm_storeh_pd (&b.previousOutput, previousOutput);
        return;
    }
#endif

    for (int ch = 0; ch < channels; ++ch)
    {
        auto& state = states[(size_t) ch];
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = state.process (samples[i]);
    }
}

} // namespace velm
