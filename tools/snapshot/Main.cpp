// Writes PNG pictures of the editor's widgets in their states and of the
// whole editor at several scales, for a person to look at. Nothing here is
// compared automatically; the tests check the pixels that matter.
//
//   corvane-snapshot [output-folder [preset-file]]
//
// The folder defaults to ./snapshots; the editor is shown with the preset
// file loaded (default: the start-up preset).

#include "editor/CorvaneAudioProcessorEditor.h"
#include "editor/look/MacroLook.h"
#include "editor/look/Palette.h"
#include "editor/look/VMBipolarLook.h"
#include "editor/widgets/LogoComponent.h"
#include "editor/widgets/OscilloscopeComponent.h"
#include "editor/widgets/ParameterGraphicalDisplay.h"
#include "editor/widgets/ParameterLinkDecoration.h"
#include "editor/widgets/SectionLabels.h"
#include "editor/widgets/VelmPanel.h"
#include "editor/widgets/WidgetFactory.h"

#include <BinaryData.h>

#include <cmath>
#include <iostream>

namespace
{

// Writes the pictures into one folder and keeps the tally. A failed picture is reported and
// remembered but does not stop the others; main() turns the failed flag into the exit code at the
// end.
class Snapshots
{
public:
    explicit Snapshots (juce::File folder) : output (std::move (folder)) { output.createDirectory(); }

    /** Writes the component as it paints itself, with its children, at `scale`. */
    void write (juce::Component& component, const juce::String& name, float scale = 2.0f)
    {
        // The scale multiplies the pixels, not the layout: a 50 by 50 widget at the default 2.0
        // gives a 100 by 100 picture.
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
        const auto file = output.getChildFile (name + ".png");
        // FileOutputStream appends to a file that exists, so an old picture has to go first or the
        // new one would land behind it.
        file.deleteFile();

        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            failed = true;
            return;
        }
        ++written;
    }

    /** Puts the component on a backdrop the colour of a panel, so transparent
        widgets show as they do in the editor. */
    void writeOnPanel (juce::Component& component, const juce::String& name)
    {
        // Leaves a margin of 4 on each side: a 50 wide widget sits on a 58 wide backdrop.
        juce::Component backdrop;
        backdrop.setSize (component.getWidth() + 8, component.getHeight() + 8);
        velm::VelmPanel panel;
        panel.setBounds (backdrop.getLocalBounds());
        // Added before the component, so it is painted behind it.
        backdrop.addAndMakeVisible (panel);
        backdrop.addAndMakeVisible (component);
        component.setTopLeftPosition (4, 4);
        write (backdrop, name);
        // The component belongs to the caller and outlives this backdrop, so it is taken off
        // again. Its position stays at 4, 4.
        backdrop.removeChildComponent (&component);
    }

    juce::File output;
    int written = 0;
    bool failed = false;
};

// Draws rotary knobs from a table, one per state, then a single linear bar at three values. To add
// a knob state, add a row; the name becomes the file name and must be unique, or a later picture
// replaces an earlier one.
void writeKnobs (Snapshots& shots)
{
    // These pointers keep the shared looks alive for the whole function, since the table below and
    // the widgets hold only plain pointers to them.
    juce::SharedResourcePointer<velm::VMBipolarLook> bipolar;
    juce::SharedResourcePointer<Corvane::MacroLook> macro;
    const auto teal = juce::Colour (0xff1c91ab);

    // One row per picture. A null look leaves the knob with the default look, which main() sets
    // before calling this.
    struct Knob
    {
        const char* name;
        juce::LookAndFeel* look;
        double value;
        bool enabled;
        float arc;
        bool textBox;
    };
    const Knob knobs[] = {
        { "knob-min", nullptr, 0.0, true, 0.0f, false },
        { "knob-mid", nullptr, 0.5, true, 0.0f, false },
        { "knob-max", nullptr, 1.0, true, 0.0f, false },
        { "knob-disabled", nullptr, 0.7, false, 0.0f, false },
        { "knob-modulated", nullptr, 0.3, true, 0.6f, false },
        { "knob-with-text-box", nullptr, 0.42, true, 0.0f, true },
        { "knob-bipolar-left", &bipolar.get(), 0.25, true, 0.0f, false },
        { "knob-bipolar-right", &bipolar.get(), 0.75, true, 0.0f, false },
        { "knob-macro", &macro.get(), 0.6, true, 0.0f, false },
    };

    for (const auto& k : knobs)
    {
        auto knob = k.textBox ? velm::makeKnobWithTextBox (teal) : velm::makeKnob (teal);
        knob->setLookAndFeel (k.look);
        // The extra 12 in height make room for the text box under the knob.
        knob->setSize (50, k.textBox ? 62 : 50);
        knob->setValue (k.value, juce::dontSendNotification);
        knob->setEnabled (k.enabled);
        knob->setArcAmount (k.arc, false);
        shots.writeOnPanel (*knob, k.name);
        // Detaches the look before the knob is destroyed, so no widget still refers to it when the
        // shared look goes.
        knob->setLookAndFeel (nullptr);
    }

    juce::Slider bar (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    bar.setRange (-1.0, 1.0);
    bar.setColour (juce::Slider::thumbColourId, teal);
    bar.setColour (juce::Slider::trackColourId, teal);
    bar.setSize (92, 10);
    // One value on each side of the centre and the centre itself, in a range of -1 to 1. The value
    // is part of the file name, so -0.5 gives "bar-bipolar--0.5".
    for (const auto value : { -0.5, 0.0, 0.8 })
    {
        bar.setValue (value, juce::dontSendNotification);
        bar.setLookAndFeel (&bipolar.get());
        shots.writeOnPanel (bar, "bar-bipolar-" + juce::String (value));
        bar.setLookAndFeel (nullptr);
    }
}

// Covers both toggle states of the text button and the image button, and the combo box as normal,
// disabled and highlighted. Toggle states are set without notification, so only the appearance
// changes.
void writeButtonsAndBoxes (Snapshots& shots)
{
    const auto teal = juce::Colour (0xff1c91ab);
    for (const auto on : { false, true })
    {
        auto button = velm::makeVelmButton ("SYNC", teal);
        button->setSize (50, 20);
        button->setToggleState (on, juce::dontSendNotification);
        shots.writeOnPanel (*button, on ? "button-on" : "button-off");
    }

    struct Box
    {
        const char* name;
        bool enabled, highlighted;
    };
    for (const auto& b : { Box { "combo", true, false }, Box { "combo-disabled", false, false }, Box { "combo-highlighted", true, true } })
    {
        auto box = velm::makeVelmComboBox (velm::tempoDivisionNames());
        box->setSize (56, 20);
        // The index counts from zero, so this picks the tenth tempo division.
        box->setSelectedItemIndex (9, juce::dontSendNotification);
        box->setEnabled (b.enabled);
        box->setHighlighted (b.highlighted);
        shots.writeOnPanel (*box, b.name);
    }

    // The two drawables are kept here and handed over as plain pointers, so they are declared
    // outside the loop to outlive the buttons made in it.
    auto power = juce::Drawable::createFromImageData (BinaryData::ActiveOn_button_svg, (size_t) BinaryData::ActiveOn_button_svgSize);
    auto powerOff = juce::Drawable::createFromImageData (BinaryData::ActiveOff_button_svg, (size_t) BinaryData::ActiveOff_button_svgSize);
    for (const auto on : { false, true })
    {
        auto toggle = velm::makeDrawableButton (power.get(), powerOff.get());
        toggle->setSize (24, 24);
        toggle->setToggleState (on, juce::dontSendNotification);
        shots.writeOnPanel (*toggle, on ? "image-toggle-on" : "image-toggle-off");
    }
}

// Builds one panel with two labels and two link decorations and photographs it twice. The children
// are local objects declared after the panel, so they are destroyed, and thereby removed from it,
// before the panel itself.
void writePanelsAndLabels (Snapshots& shots)
{
    velm::VelmPanel panel;
    panel.setSize (280, 110);
    panel.drawHeaderBand = true;
    velm::PanelHeaderLabel header ("CHAIN 1", juce::Colour (0xff1c91ab));
    header.setBounds (2, 0, 100, 20);
    panel.addAndMakeVisible (header);
    velm::SubSectionLabel caption ("PITCH SHIFTER");
    caption.setBounds (5, 90, 270, 20);
    panel.addAndMakeVisible (caption);
    velm::ParameterLinkDecoration straight (juce::Colour (0xffccb51f), true);
    straight.setBounds (40, 50, 80, 2);
    panel.addAndMakeVisible (straight);
    velm::ParameterLinkDecoration elbow (juce::Colours::limegreen, false);
    elbow.setBounds (150, 40, 93, 16);
    panel.addAndMakeVisible (elbow);
    shots.write (panel, "panel-with-labels-and-links");

    // The same panel is used again with its children still in place, so the two pictures differ
    // only by these two flags.
    panel.dimmed = true;
    panel.drawHeaderBand = false;
    shots.write (panel, "panel-dimmed");
}

// Pictures the small waveform and filter displays, the oscilloscope in each colour index, and the
// logos. All of it is fed fixed values, so no processor is needed.
void writeDisplays (Snapshots& shots)
{
    const auto yellow = juce::Colour (0xffccb51f);
    // One picture for each waveform index from 0 to 6. Only the first is drawn active, and its
    // file name says so.
    for (int wave = 0; wave < 7; ++wave)
    {
        velm::LFODisplay display;
        display.setSize (50, 50);
        display.initialise ((float) wave, yellow);
        display.active = wave == 0;
        shots.writeOnPanel (display, "lfo-display-" + juce::String (wave) + (display.active ? "-active" : ""));
    }

    // The last index, 4, lies outside the known modes on purpose, to show what the display paints
    // for such a value.
    for (int mode = 0; mode < 5; ++mode)
    {
        velm::FilterModeDisplay display;
        display.setSize (50, 50);
        display.initialise ((float) mode, velm::palettePurple);
        shots.writeOnPanel (display, "filter-display-" + juce::String (mode) + (mode == 4 ? "-out-of-range" : ""));
    }

    std::array<float, 256> points {};
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = 0.8f * (float) std::sin ((double) i * 0.11) * (float) std::exp (-(double) i / 300.0);

    for (int colour = 0; colour < 7; ++colour)
    {
        juce::Component backdrop;
        backdrop.setSize (278, 82);
        velm::LogoComponent logo;
        logo.picture = juce::Drawable::createFromImageData (BinaryData::VM_Logo_light_svg, (size_t) BinaryData::VM_Logo_light_svgSize);
        logo.opacity = 0.05f;
        logo.setBounds (10, 10, 258, 62);
        // Added before the scope so that the faint logo lies behind the trace.
        backdrop.addAndMakeVisible (logo);
        velm::OscilloscopeComponent scope (velm::OscilloscopeComponent::colourForIndex (colour));
        scope.setBounds (backdrop.getLocalBounds());
        backdrop.addAndMakeVisible (scope);
        scope.updateTrace (points.data(), (int) points.size());
        // The last colour is also used for the disabled scope. It is switched off after the trace
        // has been set, so the picture shows a scope that had data.
        if (colour == 6)
            scope.setScopeEnabled (false);
        shots.write (backdrop, "scope-" + juce::String (colour) + (colour == 6 ? "-off" : ""));
    }

    struct Logo
    {
        const char* name;
        const char* data;
        int size;
        int width, height;
    };
    for (const auto& l : { Logo { "logo-product", BinaryData::Corvane_Logo_Light_svg, BinaryData::Corvane_Logo_Light_svgSize, 200, 19 },
                           Logo { "logo-wordmark", BinaryData::VM_Typo_Light_svg, BinaryData::VM_Typo_Light_svgSize, 400, 25 },
                           Logo { "logo-mark", BinaryData::VM_Logo_light_svg, BinaryData::VM_Logo_light_svgSize, 100, 100 } })
    {
        velm::LogoComponent logo;
        logo.picture = juce::Drawable::createFromImageData (l.data, (size_t) l.size);
        logo.setSize (l.width, l.height);
        shots.writeOnPanel (logo, l.name);
    }
}

// Pictures the complete editor at three scales, each with the main view, the matrix and the preset
// selector. It drives a real processor, and it needs the message loop because clicks and preset
// loading finish there. Without an existing preset file the processor keeps the preset it started
// with.
void writeEditors (Snapshots& shots, const juce::File& preset)
{
    CorvaneAudioProcessor processor;
    // Kept so that the scale can be put back at the end; the loop below overwrites it.
    const auto storedScale = processor.uiScale;

    if (preset.existsAsFile())
    {
        processor.loadPresetFile (preset);
        processor.currentPresetName = preset.getFileNameWithoutExtension();
        processor.currentPresetFile = preset.getFullPathName();
    }

    // A few blocks of audio, so the modulation arcs and the scope have something to show.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    // 40 blocks of 512 samples are 20480 samples, about 0.43 s at 48000 Hz.
    for (int block = 0; block < 40; ++block)
    {
        // The sine is computed from the running sample position, block * 512 + i, so it continues
        // without a jump between blocks. A step of 0.03 radians is about 229 Hz at this rate. The
        // buffer is refilled each time because processBlock() replaces its contents.
        for (int i = 0; i < 512; ++i)
            for (int channel = 0; channel < 2; ++channel)
                audio.setSample (channel, i, 0.5f * (float) std::sin (0.03 * (block * 512 + i)));
        processor.processBlock (audio, midi);
    }

    for (const auto scale : { 0.5f, 1.0f, 1.5f })
    {
        // Set before the editor is created, and each scale gets a fresh editor, so nothing opened
        // for one scale carries over to the next.
        processor.uiScale = scale;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& surface = dynamic_cast<CorvaneAudioProcessorEditor&> (*editor).getContent();
        surface.timerCallback(); // what the first tick settles: shared places, arcs, name, scope
        const auto suffix = juce::String (scale, 1);
        // Written at scale 1.0 in place of the default 2.0, since the size under test comes from
        // uiScale and should not be enlarged again.
        shots.write (*editor, "editor-" + suffix, 1.0f);

        // Through the button, as a click does, so it shows its lit picture too.
        const auto clickMatrixButton = [&surface]
        {
            // triggerClick() only posts the click. The message loop has to run for a moment before
            // it takes effect, or the picture would show the state before it.
            surface.matrixButton->triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        };
        clickMatrixButton();
        shots.write (*editor, "editor-matrix-" + suffix, 1.0f);
        clickMatrixButton();

        surface.presetSelector->setVisible (true);
        // Presets load while the loop runs. This waits in steps of 20 ms, at most 100 times or
        // about 2 s, and then takes the picture whether or not loading has ended.
        for (int i = 0; i < 100 && surface.presetSelector->getContents().isStillLoading(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // A little longer, so that messages posted when loading ends are handled before the
        // picture is taken.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        shots.write (*editor, "editor-presets-" + suffix, 1.0f);
    }

    // The snapshots must not change the user's window size.
    processor.uiScale = storedScale;
    // The scale is put back in both places that hold it: the processor's field and the stored
    // preference.
    processor.preferences.setProperty ("UI_Scale", (double) storedScale, nullptr);
}

} // namespace

// Sets up JUCE, writes all the pictures and reports how many succeeded. Both arguments are
// optional and are resolved against the current folder; an absolute path is used as it is. The
// exit code is 1 if even one picture could not be written.
int main (int argc, char** argv)
{
    // Must outlive every component and the processor below, as they rely on the message manager it
    // creates.
    juce::ScopedJuceInitialiser_GUI juceGui;

    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots");
    Snapshots shots (folder);
    const auto preset = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) : juce::File();

    {
        // As in an open editor: the shared look is the default, so every font is the editor's.
        juce::SharedResourcePointer<velm::VMLook> look;
        // Has to happen before the first widget is made: those without a look of their own, such
        // as the plain knobs, take this one.
        juce::Desktop::getInstance().setDefaultLookAndFeel (&look.get());
        // Drops typefaces cached earlier, so fonts are looked up again through the new default
        // look.
        juce::Typeface::clearTypefaceCache();

        writeKnobs (shots);
        writeButtonsAndBoxes (shots);
        writePanelsAndLabels (shots);
        writeDisplays (shots);
        writeEditors (shots, preset);
    }

    std::cout << "wrote " << shots.written << " pictures to " << folder.getFullPathName() << "\n";
    return shots.failed ? 1 : 0;
}
