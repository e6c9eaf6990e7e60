#include "render/CommandLine.h"

#include "common/AudioFiles.h"
#include "common/PluginBundle.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace corvane::render
{

namespace
{
    // The whole text must be a finite number: "250ms" or "" are mistakes.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto utf8 = text.trim().toStdString();

        if (utf8.empty())
            return std::nullopt;

        char* end = nullptr;
        const auto value = std::strtod (utf8.c_str(), &end);

        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    /** "TIME:cc:CONTROLLER:VALUE" or "TIME:program:NUMBER", with an optional
        ":ch=N" (1 to 16) at the end; times in seconds from the input's start. */
    juce::String parseMidiEvent (const juce::String& text, MidiEvent& event)
    {
        juce::StringArray fields;
        fields.addTokens (text, ":", {});

        int channel = 1;
        if (fields.size() > 0 && fields[fields.size() - 1].startsWith ("ch="))
        {
            const auto number = parseNumber (fields[fields.size() - 1].substring (3));
            if (! number.has_value() || *number < 1 || *number > 16 || *number != std::floor (*number))
                return "--midi channel must be ch=1 to ch=16, got " + text.quoted();
            channel = (int) *number;
            fields.remove (fields.size() - 1);
        }

        const auto time = parseNumber (fields[0]);
        const auto kind = fields[1];
        auto byteAt = [&fields] (int index) -> int
        {
            const auto number = parseNumber (fields[index]);
            return number.has_value() && *number >= 0 && *number <= 127 && *number == std::floor (*number) ? (int) *number : -1;
        };

        if (time.has_value() && *time >= 0.0 && kind == "cc" && fields.size() == 4 && byteAt (2) >= 0 && byteAt (3) >= 0)
        {
            event = { *time, juce::MidiMessage::controllerEvent (channel, byteAt (2), byteAt (3)) };
            return {};
        }

        if (time.has_value() && *time >= 0.0 && kind == "program" && fields.size() == 3 && byteAt (2) >= 0)
        {
            event = { *time, juce::MidiMessage::programChange (channel, byteAt (2)) };
            return {};
        }

        return "--midi needs TIME:cc:CONTROLLER:VALUE or TIME:program:NUMBER (numbers 0 to 127, "
               "time in seconds from the start of the input), got " + text.quoted();
    }

    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::String numberIn (const juce::String& option, const juce::String& text, double low, double high,
                           double& result)
    {
        const auto value = parseNumber (text);

        if (! value.has_value() || *value < low || *value > high)
            return option + " needs a number from " + juce::String (juce::roundToInt (low)) + " to " + juce::String (juce::roundToInt (high))
                 + ", got " + text.quoted();

        result = *value;
        return {};
    }
}

juce::String argumentText (const char* bytes, std::size_t numBytes)
{
    if (numBytes == 0 || numBytes > (std::size_t) std::numeric_limits<int>::max())
        return {};

    if (juce::CharPointer_UTF8::isValidString (bytes, (int) numBytes))
        return juce::String::fromUTF8 (bytes, (int) numBytes);

    // Each byte its own character, as in Latin-1: the text stays readable in
    // messages. (JUCE's own fallback would take a leading FF FE for UTF-16.)
    std::vector<juce::juce_wchar> characters (numBytes + 1, 0);
    for (std::size_t i = 0; i < numBytes; ++i)
        characters[i] = (juce::juce_wchar) (unsigned char) bytes[i];
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

ParsedCommandLine parseCommandLine (const juce::StringArray& arguments)
{
    ParsedCommandLine parsed;
    auto& options = parsed.options;
    options.plugin = hosting::defaultPluginBundle();
    options.output = resolve ("corvane-render.wav");

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto option = arguments[i];
        juce::String value;
        bool hasValue = false;

        // Both "--tail 3" and "--tail=3".
        if (option.startsWith ("--") && option.containsChar ('='))
        {
            value = option.fromFirstOccurrenceOf ("=", false, false);
            option = option.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        if (option == "--help" || option == "-h")
        {
            options.showHelp = true;
            continue;
        }

        if (option == "--quiet" || option == "-q")
        {
            options.quiet = true;
            continue;
        }

        if (option == "--list-presets")
        {
            options.listPresets = true;
            continue;
        }

        static const juce::StringArray optionsWithValue { "--plugin", "--input", "--output", "--set",
                                                          "--rate", "--block", "--tail", "--settle",
                                                          "--preset", "--state", "--save-state", "--midi",
                                                          "--plot" };

        if (! optionsWithValue.contains (option))
        {
            parsed.error = "unknown option " + option.quoted();
            return parsed;
        }

        if (! hasValue)
        {
            if (i + 1 >= arguments.size())
            {
                parsed.error = option + " needs a value";
                return parsed;
            }

            value = arguments[++i];
        }

        juce::String error;

        if (option == "--plugin")
            options.plugin = resolve (value);
        else if (option == "--input")
            options.input = resolve (value);
        else if (option == "--output")
            options.output = resolve (value);
        else if (option == "--set")
        {
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto number = parseNumber (value.fromFirstOccurrenceOf ("=", false, false));

            if (! value.containsChar ('=') || id.isEmpty() || ! number.has_value())
                error = "--set needs ID=VALUE with a number in the parameter's own units (e.g. Delay_1_Time=250), got "
                      + value.quoted();
            else
                options.settings.push_back ({ id, *number });
        }
        else if (option == "--preset")
            options.preset = value;
        else if (option == "--plot")
            options.plot = resolve (value);
        else if (option == "--state")
            options.state = resolve (value);
        else if (option == "--save-state")
            options.saveState = resolve (value);
        else if (option == "--midi")
        {
            MidiEvent event;
            error = parseMidiEvent (value, event);
            if (error.isEmpty())
                options.midi.push_back (event);
        }
        else if (option == "--rate")
        {
            double rate = 0.0;
            error = numberIn (option, value, hosting::lowestSampleRate, hosting::highestSampleRate, rate);
            options.sampleRate = rate;
        }
        else if (option == "--block")
        {
            double block = 0.0;
            error = numberIn (option, value, 1.0, 16384.0, block);

            if (error.isEmpty() && block != std::floor (block))
                error = "--block needs a whole number of samples, got " + value.quoted();

            options.blockSize = static_cast<int> (block);
        }
        else if (option == "--tail")
            error = numberIn (option, value, 0.0, 3600.0, options.tailSeconds);
        else if (option == "--settle")
            error = numberIn (option, value, 0.0, 60.0, options.settleSeconds);

        if (error.isNotEmpty())
        {
            parsed.error = error;
            return parsed;
        }
    }

    return parsed;
}

juce::String usageText()
{
    return juce::String (R"(Usage: corvane-render [options]

Renders audio through the Corvane plug-in, loaded the way a host loads it, and
writes the result as a 24-bit stereo WAV file.

Options:
  --plugin PATH      the plug-in bundle to load, VST3 (Corvane.vst3) or LV2
                     (Corvane.lv2); the format follows from the bundle
                     (default: the installed copy, ~/.vst3/Corvane.vst3, or
                     /usr/lib/vst3/Corvane.vst3 after a system-wide install)
  --input IN.wav     the audio to process: any WAV file; a mono file is played
                     on both sides, of a file with more channels the first two
                     are used. Without --input a built-in demo signal is used:
                     4 s of plucked strings, a chord, a noise burst and silence,
                     the same on every run.
  --output OUT.wav   where to write the result (default: corvane-render.wav in
                     the current folder; an existing file is replaced). The file
                     appears only once it is complete.
  --set ID=VALUE     sets a parameter before rendering, in its own units as the
                     plug-in shows them (ms, dB, %, index), e.g.
                     --set Delay_1_Time=250 --set Filter_Mode=2
                     --set Gainer_1_Gain=-6. May be repeated; applied in order.
                     Unknown IDs and values outside the parameter's range are
                     refused before anything is rendered.
  --state FILE       restores a state saved with --save-state (parameters, MIDI
                     map and preset name) before anything else.
  --preset PRESET    loads a preset before the --set values: a preset file
                     (.cvp), or the name of an installed preset, e.g.
                     --preset Ping_Pong_Eighths or --preset MIDI/04_Filter_Sweep
                     (see --list-presets). The MIDI map and preset name stay as
                     they are.
  --save-state FILE  saves the plug-in's state after rendering, as a host
                     stores it in a session.
  --midi EVENT       sends a MIDI event during the render, timed in seconds from
                     the start of the input:
                       TIME:cc:CONTROLLER:VALUE   a control change
                       TIME:program:NUMBER        a program change
                     optionally followed by :ch=N (channel 1 to 16, default 1),
                     e.g. --midi 1.5:cc:74:64. May be repeated. The LV2 bundle
                     receives every event as MIDI; a program change N loads
                     preset N of the presets' "MIDI" folder (see
                     --list-presets). Through VST3 control changes arrive as
                     controller parameters, and program changes cannot be
                     carried: they are reported and not sent.
  --rate HZ          sample rate for the demo signal (default 48000). A file is
                     rendered at its own rate: no resampling is done, so a
                     --rate that differs from the file's is refused.
  --block N          samples per processing block, 1 to 16384 (default 512);
                     the last block of the render may be shorter.
  --tail SECONDS     silence added after the input so the effect's tails are
                     kept (default 2).
  --settle SECONDS   silence processed and thrown away before the input, so the
                     plug-in's smoothing has reached the --set values when the
                     input starts (default 0.5; 0 to start right away).
  --plot FILE.png    draws a picture of the render: the input and output
                     waveforms over a shared time axis and a spectrogram of
                     each (log frequency, levels in dBFS).
  --quiet            prints errors and warnings only. Otherwise a render of
                     more than 5 s of audio shows a progress bar on standard
                     error when that is a terminal.
  --list-presets     lists the installed presets (those in the user's presets
                     folder, factory ones included) with the program numbers
                     of the "MIDI" folder, and exits.
  --help             shows this text.

Output length = input length + tail (rounded to whole samples). The tool prints
peak and RMS levels (dBFS) of the input and the output and the real-time factor:
seconds of audio rendered per second spent in the plug-in's processBlock.

Exit status: 0 on success, 1 when the plug-in, the input, a preset, a --set or
an output fails (nothing is written), 2 for a malformed command line.
)");
}

} // namespace corvane::render
