#include "FactoryBank.h"

namespace corvane::presets
{

namespace
{
// Chain 1 as a plain delay: no pitch-shifted signal.
#define PLAIN_CHAIN_1 { "Pitch_Shifter_1_Mix", 0.0f }
// Chain 2 switched on at unity gain.
#define CHAIN_2_ON { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", 0.0f }
#define CHAIN_3_ON { "Chain_Bypass_2", 0.0f }, { "Gainer_3_Gain", 0.0f }
} // namespace

const std::vector<FactoryFolder>& factoryFolders()
{
    static const std::vector<FactoryFolder> folders {
        { "", "The top level", "The preset a new instance starts with." },
        { "Echoes", "Echoes", "Plain, tape-like, ping-pong and tempo-synced delays." },
        { "Pitch", "Pitch", "Octaves, fifths, detuning and harmonies from the pitch shifters." },
        { "Filters_and_Sweeps", "Filters and Sweeps", "The shared filter, moved by LFOs or held as a tone shaper." },
        { "Modulation", "Modulation", "Chorus-like, vibrato, flanging, tremolo and wobble: short delays and gains moved by the LFOs." },
        { "Rhythmic", "Rhythmic", "Patterns locked to the tempo across the three chains." },
        { "Spaces_and_Textures", "Spaces and Textures", "Shimmer, washes and smears: long feedback through the pitch shifters and delays." },
        { "Creative", "Creative", "Glitches, random steps, ring tones and macro morphs." },
        { "MIDI", "MIDI", "For live switching by program change (program 0 is the first): in order, they make a song's progression from a clean verse to a big outro." },
    };
    return folders;
}

const std::vector<FactoryPreset>& factoryBank()
{
    static const std::vector<FactoryPreset> bank {
    //== top level ============================================================
    { "", "Simple_Delay_BPF", "The start-up preset: a band-passed echo at 375 ms that sits behind a part without crowding it.",
      { "more echo", "opens the band upward, brighter repeats", "wetter" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 375.0f }, { "Delay_1_Feed", 30.0f }, { "Delay_1_Mix", 45.0f },
        { "Filter_Mode", 2.0f }, { "Filter_Cut", 1800.0f }, { "Filter_Res", 25.0f }, { "Dry_Wet", 50.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 60.0f }, { "Matrix_Macro_2_to_Filter_Cut", 40.0f }, { "Matrix_Macro_3_to_Dry_Wet", 45.0f } } },

    //== Echoes ===============================================================
    { "Echoes", "Dotted_Quarter_Echo", "The classic dotted-quarter echo for guitar lines and vocals, slightly softened.",
      { "more echo", "brighter repeats", "turns the dotted quarter into a straight quarter" }, true, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 6.0f }, { "Delay_1_Feed", 40.0f },
        { "Delay_1_Mix", 30.0f }, { "Filter_Cut", 6000.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 50.0f }, { "Matrix_Macro_2_to_Filter_Cut", 50.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 12.0f } } },
    { "Echoes", "Ping_Pong_Eighths", "Eighth-note echoes bouncing between left and right, unfiltered.",
      { "more echo", "halves the echo to sixteenths", "blends an octave-up ghost into the sound" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 9.0f }, { "Delay_1_Feed", 40.0f },
        { "Delay_1_Mix", 35.0f }, { "Delay_1_PingPong", 1.0f }, { "Chain_To_Filter_1", 0.0f }, { "Pitch_Shifter_1_Pitch", 12.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 45.0f }, { "Matrix_Macro_2_to_Delay_1_Time", 25.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Mix", 40.0f } } },
    { "Echoes", "Tape_Wobble", "A 250 ms echo whose time sways like a worn tape machine's.",
      { "speeds the wobble up to flutter", "more echo", "stretches the echo like slowing tape (moving it bends the repeats)" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 250.0f }, { "Delay_1_Feed", 30.0f }, { "Delay_1_Mix", 50.0f },
        { "LFO_1_Rate", 0.8f }, { "Matrix_LFO_1_to_Delay_1_Time", 12.0f }, { "Filter_Cut", 5000.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 40.0f }, { "Matrix_Macro_2_to_Delay_1_Mix", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 30.0f } } },
    { "Echoes", "Slapback_Room", "Rockabilly and vocal slapback: one short repeat, with a second reflection further right.",
      { "thicker slap", "moves the slap out to a doubling distance", "brings up the second reflection" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 95.0f }, { "Delay_1_Feed", 10.0f }, { "Delay_1_Mix", 40.0f }, { "Panner_1_Pan", 40.0f },
        { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", -10.0f }, { "Pitch_Shifter_2_Mix", 0.0f },
        { "Delay_2_Time", 150.0f }, { "Delay_2_Mix", 100.0f }, { "Panner_2_Pan", 80.0f }, { "Filter_Cut", 7000.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 50.0f }, { "Matrix_Macro_2_to_Delay_1_Time", 20.0f },
        { "Matrix_Macro_3_to_Gainer_2_Gain", 100.0f } } },
    { "Echoes", "Dub_Echo", "A long, dark echo send with a slowly swaying band-pass, for dub throws on snares and vocals.",
      { "throws more echo into the mix", "opens the echoes' band", "stretches the echo time (moving it bends the repeats)" }, true, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 430.0f }, { "Delay_1_Feed", 68.0f }, { "Delay_1_Mix", 100.0f },
        { "Filter_Mode", 2.0f }, { "Filter_Cut", 900.0f }, { "Filter_Res", 40.0f }, { "Dry_Wet", 45.0f },
        { "LFO_2_Rate", 0.3f }, { "Matrix_LFO_2_to_Filter_Cut", 30.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 50.0f }, { "Matrix_Macro_2_to_Filter_Cut", 45.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 25.0f } } },
    { "Echoes", "Dotted_Eighth_Ping_Pong", "Dotted-eighth repeats bouncing across the stereo field under a clean dry signal, for arpeggiated guitar.",
      { "more echo", "brighter repeats", "turns the dotted eighths into straight eighths" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 8.0f }, { "Delay_1_Feed", 50.0f },
        { "Delay_1_Mix", 100.0f }, { "Delay_1_PingPong", 1.0f }, { "Filter_Cut", 5000.0f }, { "Filter_Res", 10.0f },
        { "Dry_Wet", 40.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 45.0f }, { "Matrix_Macro_2_to_Filter_Cut", 50.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 12.0f } } },
    { "Echoes", "Stereo_Wide_Echo", "Two echoes of different lengths, one hard left and one hard right, to widen a mono source.",
      { "more echo", "brighter repeats", "longer echoes on both sides" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 310.0f }, { "Delay_1_Feed", 30.0f }, { "Delay_1_Mix", 100.0f }, { "Panner_1_Pan", 0.0f },
        CHAIN_2_ON, { "Pitch_Shifter_2_Mix", 0.0f }, { "Delay_2_Time", 465.0f }, { "Delay_2_Feed", 30.0f },
        { "Delay_2_Mix", 100.0f }, { "Panner_2_Pan", 100.0f }, { "Filter_Cut", 6000.0f }, { "Dry_Wet", 35.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 50.0f }, { "Matrix_Macro_2_to_Filter_Cut", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 30.0f }, { "Matrix_Macro_3_to_Delay_2_Time", 30.0f } } },

    //== Pitch ================================================================
    { "Pitch", "Subharmonic", "An octave below, blended in and darkened, to thicken a bass line or a thin synth.",
      { "more of the lower octave", "brighter", "raises the lower voice from an octave to a fifth below" }, true, {
        { "Pitch_Shifter_1_Pitch", -12.0f }, { "Pitch_Shifter_1_Mix", 60.0f }, { "Pitch_Shifter_1_Size", 120.0f },
        { "Filter_Cut", 2000.0f }, { "Filter_Res", 20.0f },
        { "Matrix_Macro_1_to_Pitch_Shifter_1_Mix", 40.0f }, { "Matrix_Macro_2_to_Filter_Cut", 40.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Pitch", 14.0f } } },
    { "Pitch", "Detune_Spread", "A semitone up on the left and down on the right, slightly delayed: a wide double for vocals and leads.",
      { "more of the detuned voices", "more of their short delays", "moves the doubles further away in time" }, false, {
        { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", 0.0f },
        { "Pitch_Shifter_1_Pitch", 1.0f }, { "Pitch_Shifter_1_Mix", 35.0f }, { "Panner_1_Pan", 15.0f },
        { "Pitch_Shifter_2_Pitch", -1.0f }, { "Pitch_Shifter_2_Mix", 35.0f }, { "Panner_2_Pan", 85.0f },
        { "Delay_1_Time", 23.0f }, { "Delay_1_Mix", 25.0f }, { "Delay_2_Time", 31.0f }, { "Delay_2_Mix", 25.0f },
        { "Chain_To_Filter_1", 0.0f }, { "Chain_To_Filter_2", 0.0f }, { "Global_Gain", -3.0f },
        { "Matrix_Macro_1_to_Pitch_Shifter_1_Mix", 30.0f }, { "Matrix_Macro_1_to_Pitch_Shifter_2_Mix", 30.0f },
        { "Matrix_Macro_2_to_Delay_1_Mix", 40.0f }, { "Matrix_Macro_2_to_Delay_2_Mix", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 10.0f }, { "Matrix_Macro_3_to_Delay_2_Time", 10.0f } } },
    { "Pitch", "Octave_Up_Down", "An octave up on the left and an octave down on the right around the dry sound, for huge leads and organ-like pads.",
      { "more octaves against the dry sound", "brings the upper octave forward", "brings the lower octave forward" }, true, {
        { "Pitch_Shifter_1_Pitch", 12.0f }, { "Pitch_Shifter_1_Size", 60.0f }, { "Gainer_1_Gain", -6.0f }, { "Panner_1_Pan", 25.0f },
        { "Chain_Bypass_1", 0.0f }, { "Pitch_Shifter_2_Pitch", -12.0f }, { "Pitch_Shifter_2_Size", 90.0f }, { "Panner_2_Pan", 75.0f },
        { "Filter_Cut", 9000.0f }, { "Dry_Wet", 45.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 50.0f }, { "Matrix_Macro_2_to_Gainer_1_Gain", 100.0f },
        { "Matrix_Macro_3_to_Gainer_2_Gain", 100.0f } } },
    { "Pitch", "Power_Fifth", "A fifth above blended with the dry sound: instant power chords from single notes.",
      { "more of the fifth, up to the fifth alone", "bends the fifth up to an octave", "adds a short echo" }, false, {
        { "Pitch_Shifter_1_Pitch", 7.0f }, { "Pitch_Shifter_1_Mix", 50.0f }, { "Pitch_Shifter_1_Size", 50.0f },
        { "Delay_1_Time", 180.0f }, { "Filter_Cut", 8000.0f },
        { "Matrix_Macro_1_to_Pitch_Shifter_1_Mix", 50.0f }, { "Matrix_Macro_2_to_Pitch_Shifter_1_Pitch", 29.5f },
        { "Matrix_Macro_3_to_Delay_1_Mix", 35.0f } } },
    { "Pitch", "Major_Harmony", "A major third and a fifth above, either side of the dry sound: a triad from one voice.",
      { "more harmony against the dry sound", "echoes on the harmony voices", "turns the third into a fourth (suspended)" }, false, {
        { "Pitch_Shifter_1_Pitch", 4.0f }, { "Gainer_1_Gain", -3.0f }, { "Panner_1_Pan", 30.0f }, { "Delay_1_Time", 240.0f },
        { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", -3.0f }, { "Pitch_Shifter_2_Pitch", 7.0f }, { "Panner_2_Pan", 70.0f },
        { "Delay_2_Time", 360.0f }, { "Filter_Cut", 9000.0f }, { "Dry_Wet", 50.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 40.0f }, { "Matrix_Macro_2_to_Delay_1_Mix", 40.0f }, { "Matrix_Macro_2_to_Delay_2_Mix", 40.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Pitch", 5.0f } } },
    { "Pitch", "Minor_Harmony", "A minor third above and a fourth below, with quarter-note echoes: a darker harmony for leads.",
      { "more harmony against the dry sound", "more echo", "turns the minor third into a major third" }, false, {
        PLAIN_CHAIN_1, { "Pitch_Shifter_1_Pitch", 3.0f }, { "Pitch_Shifter_1_Mix", 100.0f }, { "Panner_1_Pan", 20.0f },
        { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 7.0f }, { "Delay_1_Feed", 30.0f }, { "Delay_1_Mix", 30.0f },
        { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", -3.0f }, { "Pitch_Shifter_2_Pitch", -5.0f }, { "Panner_2_Pan", 80.0f },
        { "Filter_Cut", 6000.0f }, { "Dry_Wet", 50.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 40.0f }, { "Matrix_Macro_2_to_Delay_1_Mix", 40.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Pitch", 5.0f } } },
    { "Pitch", "Octave_Up_Sparkle", "Two octaves up, high-passed and kept low: a glassy sparkle above pads and clean guitar.",
      { "more sparkle", "thinner, higher sparkle", "sparkling echoes" }, false, {
        { "Pitch_Shifter_1_Pitch", 24.0f }, { "Pitch_Shifter_1_Size", 40.0f }, { "Delay_1_Time", 200.0f }, { "Delay_1_Feed", 40.0f },
        { "Filter_Mode", 1.0f }, { "Filter_Cut", 1500.0f }, { "Dry_Wet", 30.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 40.0f }, { "Matrix_Macro_2_to_Filter_Cut", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Mix", 50.0f } } },

    //== Filters and Sweeps ===================================================
    { "Filters_and_Sweeps", "LFO_Filter_Sweep", "A slow resonant low-pass sweep with a light echo, for pads and drones.",
      { "faster sweep", "more resonance", "more echo" }, true, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 250.0f }, { "Delay_1_Mix", 25.0f }, { "Delay_1_Feed", 30.0f },
        { "Filter_Cut", 500.0f }, { "Filter_Res", 65.0f }, { "LFO_1_Rate", 0.25f },
        { "Matrix_LFO_1_to_Filter_Cut", 80.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 30.0f }, { "Matrix_Macro_2_to_Filter_Res", 35.0f },
        { "Matrix_Macro_3_to_Delay_1_Mix", 40.0f } } },
    { "Filters_and_Sweeps", "Auto_Wah", "A band-pass wah that rocks back and forth on its own, for funk guitar and clavinet.",
      { "faster wah", "more quack (resonance)", "raises the wah's range" }, false, {
        PLAIN_CHAIN_1, { "Filter_Mode", 2.0f }, { "Filter_Cut", 350.0f }, { "Filter_Res", 60.0f },
        { "LFO_1_Wave", 4.0f }, { "LFO_1_Rate", 2.2f }, { "Matrix_LFO_1_to_Filter_Cut", 50.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 30.0f }, { "Matrix_Macro_2_to_Filter_Res", 40.0f },
        { "Matrix_Macro_3_to_Filter_Cut", 25.0f } } },
    { "Filters_and_Sweeps", "Slow_Sweep_Rise", "A low-pass that opens over four bars and snaps shut: a build-up under a loop.",
      { "opens every bar instead of every four", "more resonance", "adds an echo" }, true, {
        PLAIN_CHAIN_1, { "Filter_Cut", 200.0f }, { "Filter_Res", 30.0f }, { "Delay_1_Time", 375.0f }, { "Delay_1_Feed", 40.0f },
        { "LFO_1_Wave", 2.0f }, { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 1.0f }, { "Matrix_LFO_1_to_Filter_Cut", 90.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 12.5f }, { "Matrix_Macro_2_to_Filter_Res", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Mix", 40.0f } } },
    { "Filters_and_Sweeps", "Telephone_Band", "A narrow band in the middle of the spectrum over a little of the dry sound: a radio or a phone playing in the room.",
      { "moves the band up, from radio to intercom", "narrower, honkier band", "a short slap, as if calling from a hall" }, false, {
        PLAIN_CHAIN_1, { "Filter_Mode", 2.0f }, { "Filter_Cut", 1400.0f }, { "Filter_Res", 35.0f }, { "Delay_1_Time", 90.0f },
        { "Dry_Wet", 50.0f },
        { "Matrix_Macro_1_to_Filter_Cut", 35.0f }, { "Matrix_Macro_2_to_Filter_Res", 50.0f },
        { "Matrix_Macro_3_to_Delay_1_Mix", 40.0f } } },
    { "Filters_and_Sweeps", "High_Pass_Riser", "A resonant high-pass with a quarter-note echo, ready for the riser before a drop.",
      { "the riser: sweeps the high-pass up", "sharper resonant edge", "more echo" }, false, {
        PLAIN_CHAIN_1, { "Filter_Mode", 1.0f }, { "Filter_Cut", 250.0f }, { "Filter_Res", 40.0f },
        { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 7.0f }, { "Delay_1_Feed", 35.0f }, { "Delay_1_Mix", 25.0f },
        { "Matrix_Macro_1_to_Filter_Cut", 70.0f }, { "Matrix_Macro_2_to_Filter_Res", 50.0f },
        { "Matrix_Macro_3_to_Delay_1_Mix", 45.0f } } },
    { "Filters_and_Sweeps", "Sample_And_Hold_Filter", "A resonant low-pass jumping to a new random cutoff every sixteenth note.",
      { "faster steps (thirty-seconds)", "more resonance", "at full, glides between the steps" }, false, {
        PLAIN_CHAIN_1, { "Filter_Cut", 400.0f }, { "Filter_Res", 55.0f },
        { "LFO_1_Wave", 5.0f }, { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 11.0f }, { "Matrix_LFO_1_to_Filter_Cut", 60.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 33.4f }, { "Matrix_Macro_2_to_Filter_Res", 40.0f },
        { "Matrix_Macro_3_to_LFO_1_Wave", 100.0f } } },

    //== Modulation ===========================================================
    { "Modulation", "Notch_Phaser", "A notch swept slowly through the low mids: a phaser-like swirl for keys and guitar.",
      { "faster sweep", "deeper notch (more resonance)", "stronger effect (wetter)" }, false, {
        PLAIN_CHAIN_1, { "Filter_Mode", 3.0f }, { "Filter_Cut", 300.0f }, { "Filter_Res", 50.0f },
        { "LFO_2_Wave", 4.0f }, { "LFO_2_Rate", 0.3f }, { "Matrix_LFO_2_to_Filter_Cut", 60.0f }, { "Dry_Wet", 70.0f },
        { "Matrix_Macro_1_to_LFO_2_Rate", 30.0f }, { "Matrix_Macro_2_to_Filter_Res", 40.0f },
        { "Matrix_Macro_3_to_Dry_Wet", 100.0f } } },
    { "Modulation", "Chorus_Ensemble", "Two short delays drifting at different rates, left and right: a lush chorus for clean guitar and keys.",
      { "faster shimmer", "deeper chorus (wetter)", "longer doubling delay" }, true, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 14.0f }, { "Delay_1_Mix", 100.0f }, { "Panner_1_Pan", 20.0f },
        CHAIN_2_ON, { "Pitch_Shifter_2_Mix", 0.0f }, { "Delay_2_Time", 19.0f }, { "Delay_2_Mix", 100.0f }, { "Panner_2_Pan", 80.0f },
        { "LFO_1_Rate", 0.6f }, { "Matrix_LFO_1_to_Delay_1_Time", 7.0f },
        { "LFO_2_Wave", 4.0f }, { "LFO_2_Rate", 0.45f }, { "Matrix_LFO_2_to_Delay_2_Time", 7.0f },
        { "Chain_To_Filter_1", 0.0f }, { "Chain_To_Filter_2", 0.0f }, { "Dry_Wet", 50.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 25.0f }, { "Matrix_Macro_1_to_LFO_2_Rate", 25.0f },
        { "Matrix_Macro_2_to_Dry_Wet", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 8.0f }, { "Matrix_Macro_3_to_Delay_2_Time", 8.0f } } },
    { "Modulation", "Vibrato", "A gentle pitch vibrato from a moving short delay, for organ, electric piano and voice.",
      { "faster vibrato", "pure vibrato, no dry sound", "blends in an octave up that wobbles along" }, false, {
        PLAIN_CHAIN_1, { "Pitch_Shifter_1_Pitch", 12.0f }, { "Delay_1_Time", 6.0f }, { "Delay_1_Mix", 100.0f },
        { "LFO_1_Rate", 5.5f }, { "Matrix_LFO_1_to_Delay_1_Time", 3.5f }, { "Chain_To_Filter_1", 0.0f }, { "Dry_Wet", 80.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 40.0f }, { "Matrix_Macro_2_to_Dry_Wet", 100.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Mix", 40.0f } } },
    { "Modulation", "Jet_Flanger", "A resonant flanger sweeping slowly through a very short feedback delay: the jet-plane swoosh.",
      { "faster sweep", "deeper, more metallic", "moves the sweep lower" }, true, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 2.0f }, { "Delay_1_Feed", 70.0f }, { "Delay_1_Mix", 50.0f },
        { "LFO_1_Wave", 4.0f }, { "LFO_1_Rate", 0.15f }, { "Matrix_LFO_1_to_Delay_1_Time", 9.0f }, { "Chain_To_Filter_1", 0.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 30.0f }, { "Matrix_Macro_2_to_Delay_1_Mix", 30.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 8.0f } } },
    { "Modulation", "Tremolo_Pan", "An amp-style tremolo with a slow auto-pan, for surf guitar and electric piano.",
      { "faster tremolo", "shallower tremolo", "faster auto-pan" }, false, {
        PLAIN_CHAIN_1, { "Gainer_1_Gain", -20.0f }, { "LFO_1_Rate", 5.0f }, { "Matrix_LFO_1_to_Gainer_1_Gain", 100.0f },
        { "Panner_1_Pan", 0.0f }, { "LFO_2_Wave", 4.0f }, { "LFO_2_Rate", 0.5f }, { "Matrix_LFO_2_to_Panner_1_Pan", 100.0f },
        { "Chain_To_Filter_1", 0.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 30.0f }, { "Matrix_Macro_2_to_Gainer_1_Gain", 60.0f },
        { "Matrix_Macro_3_to_LFO_2_Rate", 40.0f } } },
    { "Modulation", "Filter_Wobble", "A resonant low-pass wobbling in eighth notes: the synth-bass wobble on any source.",
      { "wobbles in sixteenths", "more resonance", "square wobble (hard steps)" }, false, {
        PLAIN_CHAIN_1, { "Filter_Cut", 150.0f }, { "Filter_Res", 70.0f },
        { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 9.0f }, { "Matrix_LFO_1_to_Filter_Cut", 60.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 25.0f }, { "Matrix_Macro_2_to_Filter_Res", 40.0f },
        { "Matrix_Macro_3_to_LFO_1_Wave", 17.0f } } },

    //== Rhythmic =============================================================
    { "Rhythmic", "Rhythmic_Sixteenths", "High-passed sixteenth-note ping-pong under the dry sound that turns a held chord into a pulse.",
      { "more echo", "thinner repeats", "stutters in thirty-seconds" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 11.0f }, { "Delay_1_Feed", 50.0f },
        { "Delay_1_Mix", 100.0f }, { "Delay_1_PingPong", 1.0f }, { "Filter_Mode", 1.0f }, { "Filter_Cut", 400.0f },
        { "Dry_Wet", 35.0f }, { "Matrix_Macro_1_to_Dry_Wet", 40.0f }, { "Matrix_Macro_2_to_Filter_Cut", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 33.4f } } },
    { "Rhythmic", "Polyrhythm_Chains", "Eighths on the left, dotted eighths on the right and an octave-up dotted quarter in the middle: three chains weaving a pattern.",
      { "more echo", "brings up the octave-up echo", "brighter repeats" }, true, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 9.0f }, { "Delay_1_Feed", 40.0f },
        { "Delay_1_Mix", 100.0f }, { "Panner_1_Pan", 10.0f },
        CHAIN_2_ON, { "Pitch_Shifter_2_Mix", 0.0f }, { "Delay_2_Sync", 1.0f }, { "Delay_2_Synced_Time", 8.0f },
        { "Delay_2_Feed", 40.0f }, { "Delay_2_Mix", 100.0f }, { "Panner_2_Pan", 90.0f },
        { "Chain_Bypass_2", 0.0f }, { "Gainer_3_Gain", -8.0f }, { "Pitch_Shifter_3_Pitch", 12.0f },
        { "Delay_3_Sync", 1.0f }, { "Delay_3_Synced_Time", 6.0f }, { "Delay_3_Feed", 35.0f }, { "Delay_3_Mix", 100.0f },
        { "Filter_Cut", 7000.0f }, { "Dry_Wet", 45.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 45.0f }, { "Matrix_Macro_2_to_Gainer_3_Gain", 100.0f },
        { "Matrix_Macro_3_to_Filter_Cut", 40.0f } } },
    { "Rhythmic", "Trance_Gate", "A sixteenth-note gate chopping a held sound into a rhythm.",
      { "faster gate (thirty-seconds)", "softer gate: the closed steps let some through", "dotted-eighth ping-pong echoes, gated too" }, true, {
        PLAIN_CHAIN_1, { "Gainer_1_Gain", -70.0f }, { "LFO_1_Wave", 1.0f }, { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 11.0f },
        { "Matrix_LFO_1_to_Gainer_1_Gain", 100.0f }, { "Chain_To_Filter_1", 0.0f },
        { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 8.0f }, { "Delay_1_Feed", 40.0f }, { "Delay_1_PingPong", 1.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 33.4f }, { "Matrix_Macro_2_to_Gainer_1_Gain", 50.0f },
        { "Matrix_Macro_3_to_Delay_1_Mix", 40.0f } } },
    { "Rhythmic", "Stutter_Repeat", "A buzzing thirty-second-note repeat that bursts in every half bar: a glitchy stutter for drums and vocals.",
      { "tighter stutter (sixty-fourths)", "brighter", "bursts twice as often" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 13.0f }, { "Delay_1_Feed", 60.0f },
        { "Delay_1_Mix", 20.0f }, { "Filter_Cut", 5000.0f },
        { "LFO_1_Wave", 1.0f }, { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 3.0f }, { "Matrix_LFO_1_to_Delay_1_Mix", 35.0f },
        { "Matrix_Macro_1_to_Delay_1_Time", 50.0f }, { "Matrix_Macro_2_to_Filter_Cut", 50.0f },
        { "Matrix_Macro_3_to_LFO_1_Rate", 14.3f } } },
    { "Rhythmic", "Octave_Pulse", "An octave-up copy switched on and off in eighth notes over the dry sound: an arpeggiator feel from held notes.",
      { "pulses in sixteenths", "pulses an octave and a fifth up", "echoes the pulses" }, false, {
        PLAIN_CHAIN_1, { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", -70.0f }, { "Pitch_Shifter_2_Pitch", 12.0f },
        { "Panner_2_Pan", 70.0f }, { "Delay_2_Sync", 1.0f }, { "Delay_2_Synced_Time", 6.0f }, { "Delay_2_Feed", 40.0f },
        { "LFO_1_Wave", 1.0f }, { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 9.0f }, { "Matrix_LFO_1_to_Gainer_2_Gain", 100.0f },
        { "Filter_Cut", 9000.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 25.0f }, { "Matrix_Macro_2_to_Pitch_Shifter_2_Pitch", 58.4f },
        { "Matrix_Macro_3_to_Delay_2_Mix", 40.0f } } },
    { "Rhythmic", "Half_Time_Bounce", "Quarter-note ping-pong over a dark half-note echo an octave down: half-time weight under a groove.",
      { "more echo", "heavier octave-down echo", "brighter octave-down echo" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 7.0f }, { "Delay_1_PingPong", 1.0f },
        { "Delay_1_Feed", 35.0f }, { "Delay_1_Mix", 40.0f }, { "Chain_To_Filter_1", 0.0f },
        { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", -5.0f }, { "Pitch_Shifter_2_Pitch", -12.0f }, { "Pitch_Shifter_2_Size", 100.0f },
        { "Delay_2_Sync", 1.0f }, { "Delay_2_Synced_Time", 5.0f }, { "Delay_2_Feed", 20.0f }, { "Delay_2_Mix", 100.0f },
        { "Filter_Cut", 3000.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 40.0f }, { "Matrix_Macro_2_to_Gainer_2_Gain", 100.0f },
        { "Matrix_Macro_3_to_Filter_Cut", 40.0f } } },

    //== Spaces and Textures ==================================================
    { "Spaces_and_Textures", "Octave_Shimmer", "An octave-up shimmer fed back into a 320 ms echo: an airy halo for pads and slow melodies.",
      { "wetter", "more echo", "longer echo" }, false, {
        { "Pitch_Shifter_1_Pitch", 12.0f }, { "Pitch_Shifter_1_Size", 80.0f }, { "Pitch_Shifter_1_Feedback", 55.0f },
        { "Delay_1_Time", 320.0f }, { "Delay_1_Feed", 40.0f }, { "Delay_1_Mix", 50.0f },
        { "Filter_Cut", 9000.0f }, { "Dry_Wet", 45.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 45.0f }, { "Matrix_Macro_2_to_Delay_1_Mix", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 25.0f } } },
    { "Spaces_and_Textures", "Shimmer_Cathedral", "A rising octave shimmer over two long echoes: a vast, bright space for ambient guitar.",
      { "bigger, wetter space", "brighter, airier", "shimmers on the fifth above the octave" }, true, {
        { "Pitch_Shifter_1_Pitch", 12.0f }, { "Pitch_Shifter_1_Size", 120.0f }, { "Pitch_Shifter_1_Feedback", 65.0f },
        { "Delay_1_Time", 480.0f }, { "Delay_1_Feed", 50.0f }, { "Delay_1_Mix", 70.0f }, { "Panner_1_Pan", 30.0f },
        CHAIN_2_ON, { "Pitch_Shifter_2_Mix", 0.0f }, { "Delay_2_Time", 730.0f }, { "Delay_2_Feed", 55.0f },
        { "Delay_2_Mix", 100.0f }, { "Panner_2_Pan", 70.0f },
        { "Filter_Cut", 6000.0f }, { "Dry_Wet", 45.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 50.0f }, { "Matrix_Macro_2_to_Filter_Cut", 45.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Pitch", 58.4f } } },
    { "Spaces_and_Textures", "Ambient_Wash", "Three long, dark echoes spread left, centre and right, slowly breathing: a wash that turns notes into a bed.",
      { "deeper wash (wetter)", "brighter", "longer echoes" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 570.0f }, { "Delay_1_Feed", 55.0f }, { "Delay_1_Mix", 100.0f }, { "Panner_1_Pan", 15.0f },
        { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", -3.0f }, { "Pitch_Shifter_2_Mix", 0.0f },
        { "Delay_2_Time", 830.0f }, { "Delay_2_Feed", 55.0f }, { "Delay_2_Mix", 100.0f },
        { "Chain_Bypass_2", 0.0f }, { "Gainer_3_Gain", -3.0f }, { "Pitch_Shifter_3_Mix", 0.0f },
        { "Delay_3_Time", 990.0f }, { "Delay_3_Feed", 55.0f }, { "Delay_3_Mix", 100.0f }, { "Panner_3_Pan", 85.0f },
        { "Filter_Cut", 2500.0f }, { "LFO_1_Wave", 6.0f }, { "LFO_1_Rate", 0.2f }, { "Matrix_LFO_1_to_Filter_Cut", 25.0f },
        { "Dry_Wet", 45.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 50.0f }, { "Matrix_Macro_2_to_Filter_Cut", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 15.0f }, { "Matrix_Macro_3_to_Delay_2_Time", 15.0f } } },
    { "Spaces_and_Textures", "Grain_Smear", "Wide pitch-shifter windows fed back an octave down and up: notes dissolve into smeared, reverse-like swells.",
      { "more smear (wetter)", "brighter", "smears a fourth down instead of an octave" }, true, {
        { "Pitch_Shifter_1_Pitch", -12.0f }, { "Pitch_Shifter_1_Size", 200.0f }, { "Pitch_Shifter_1_Feedback", 50.0f },
        { "Delay_1_Time", 250.0f }, { "Delay_1_Feed", 50.0f }, { "Delay_1_Mix", 60.0f }, { "Panner_1_Pan", 35.0f },
        { "Chain_Bypass_1", 0.0f }, { "Pitch_Shifter_2_Pitch", 12.0f }, { "Pitch_Shifter_2_Size", 200.0f },
        { "Pitch_Shifter_2_Feedback", 40.0f }, { "Delay_2_Time", 380.0f }, { "Delay_2_Mix", 100.0f }, { "Panner_2_Pan", 65.0f },
        { "Filter_Cut", 4000.0f }, { "Dry_Wet", 50.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 50.0f }, { "Matrix_Macro_2_to_Filter_Cut", 40.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Pitch", 19.5f } } },
    { "Spaces_and_Textures", "Frozen_Fifths", "A fifth fed back on itself into a long echo: stacked fifths that hang in the air.",
      { "wetter", "brighter", "stacks octaves instead of fifths" }, false, {
        { "Pitch_Shifter_1_Pitch", 7.0f }, { "Pitch_Shifter_1_Size", 150.0f }, { "Pitch_Shifter_1_Feedback", 45.0f },
        { "Delay_1_Time", 600.0f }, { "Delay_1_Feed", 45.0f }, { "Delay_1_Mix", 80.0f },
        { "Filter_Cut", 5000.0f }, { "Dry_Wet", 40.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 50.0f }, { "Matrix_Macro_2_to_Filter_Cut", 40.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Pitch", 29.5f } } },
    { "Spaces_and_Textures", "Sub_Drone", "An octave down fed back into a long, dark echo: a low drone under sparse material.",
      { "deeper drone (wetter)", "opens the drone", "drones a fifth below instead of an octave" }, false, {
        { "Pitch_Shifter_1_Pitch", -12.0f }, { "Pitch_Shifter_1_Size", 180.0f }, { "Pitch_Shifter_1_Feedback", 60.0f },
        { "Delay_1_Time", 900.0f }, { "Delay_1_Feed", 50.0f }, { "Delay_1_Mix", 70.0f },
        { "Filter_Cut", 900.0f }, { "Filter_Res", 20.0f }, { "LFO_1_Rate", 0.07f }, { "Matrix_LFO_1_to_Filter_Cut", 20.0f },
        { "Dry_Wet", 45.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 45.0f }, { "Matrix_Macro_2_to_Filter_Cut", 35.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Pitch", 14.0f } } },

    //== Creative =============================================================
    { "Creative", "Random_Glitch", "Random pitch jumps every sixteenth through a short synced echo: controlled chaos for breaks and fills.",
      { "faster jumps (thirty-seconds)", "more echo", "shorter echo (thirty-seconds)" }, true, {
        { "Pitch_Shifter_1_Mix", 70.0f }, { "LFO_1_Wave", 5.0f }, { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 11.0f },
        { "Matrix_LFO_1_to_Pitch_Shifter_1_Pitch", 40.0f }, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 11.0f },
        { "Delay_1_Feed", 35.0f }, { "Delay_1_Mix", 30.0f }, { "Chain_To_Filter_1", 0.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 33.4f }, { "Matrix_Macro_2_to_Delay_1_Mix", 40.0f },
        { "Matrix_Macro_3_to_Delay_1_Time", 33.4f } } },
    { "Creative", "Macro_Morph", "One knob from a bright, dry sound to a dark, echoing one with a smeared layer.",
      { "the morph: darker, more echo, more smear", "more resonance", "stretches the echo" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 420.0f }, { "Delay_1_Feed", 45.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 60.0f }, { "Matrix_Macro_1_to_Pitch_Shifter_1_Mix", 40.0f },
        { "Matrix_Macro_1_to_Filter_Cut", -50.0f }, { "Matrix_Macro_2_to_Filter_Res", 80.0f },
        { "Filter_Cut", 1200.0f }, { "Matrix_Macro_3_to_Delay_1_Time", 30.0f } } },
    { "Creative", "Serial_Chains", "All three chains in series: an octave down, a half-second echo, then a fifth up on top.",
      { "more of the fifth", "more echo", "more of the octave down" }, false, {
        { "Chain_Bypass_1", 0.0f }, { "Chain_Bypass_2", 0.0f }, { "Chain2_Serial_Mode", 1.0f }, { "Chain3_Serial_Mode", 1.0f },
        { "Gainer_2_Gain", 0.0f }, { "Gainer_3_Gain", 0.0f },
        { "Pitch_Shifter_1_Pitch", -12.0f }, { "Pitch_Shifter_1_Mix", 50.0f },
        { "Pitch_Shifter_2_Mix", 0.0f }, { "Delay_2_Time", 500.0f }, { "Delay_2_Feed", 40.0f }, { "Delay_2_Mix", 40.0f },
        { "Pitch_Shifter_3_Pitch", 7.0f }, { "Pitch_Shifter_3_Mix", 40.0f }, { "Filter_Cut", 7000.0f },
        { "Matrix_Macro_1_to_Pitch_Shifter_3_Mix", 40.0f }, { "Matrix_Macro_2_to_Delay_2_Mix", 40.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Mix", 40.0f } } },
    { "Creative", "Pitch_Dice", "Each eighth note thrown to a random semitone up to an octave above, with an echo: a melody generator.",
      { "rolls in sixteenths", "more of the random voice", "at full, glides from note to note" }, false, {
        { "Pitch_Shifter_1_Mix", 100.0f }, { "LFO_1_Wave", 5.0f }, { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 9.0f },
        { "Matrix_LFO_1_to_Pitch_Shifter_1_Pitch", 50.0f }, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 9.0f },
        { "Delay_1_Feed", 30.0f }, { "Delay_1_Mix", 35.0f }, { "Filter_Cut", 8000.0f }, { "Dry_Wet", 60.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 25.0f }, { "Matrix_Macro_2_to_Dry_Wet", 40.0f },
        { "Matrix_Macro_3_to_LFO_1_Wave", 100.0f } } },
    { "Creative", "Ring_Tone", "The signal's level swung at 180 Hz: metallic, bell-like sidebands as from a ring modulator.",
      { "higher, more metallic", "more ring against the dry sound", "harsher square-wave ring" }, true, {
        PLAIN_CHAIN_1, { "Gainer_1_Gain", -70.0f }, { "LFO_1_High_Rate_Enable", 1.0f }, { "LFO_1_High_Rate", 180.0f },
        { "Matrix_LFO_1_to_Gainer_1_Gain", 100.0f }, { "Chain_To_Filter_1", 0.0f }, { "Dry_Wet", 70.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 30.0f }, { "Matrix_Macro_2_to_Dry_Wet", 100.0f },
        { "Matrix_Macro_3_to_LFO_1_Wave", 17.0f } } },
    { "Creative", "Wave_Morph", "A resonant low-pass and the stereo position moved by one LFO whose shape a macro morphs.",
      { "morphs the LFO's shape: sine, square, saws, triangle, random", "faster", "more resonance" }, false, {
        PLAIN_CHAIN_1, { "Filter_Cut", 600.0f }, { "Filter_Res", 50.0f }, { "Panner_1_Pan", 25.0f },
        { "Delay_1_Time", 300.0f }, { "Delay_1_Feed", 40.0f }, { "Delay_1_Mix", 30.0f },
        { "LFO_1_Rate", 0.5f }, { "Matrix_LFO_1_to_Filter_Cut", 50.0f }, { "Matrix_LFO_1_to_Panner_1_Pan", 50.0f },
        { "Matrix_Macro_1_to_LFO_1_Wave", 100.0f }, { "Matrix_Macro_2_to_LFO_1_Rate", 35.0f },
        { "Matrix_Macro_3_to_Filter_Res", 40.0f } } },

    //== MIDI: a song's progression, one program change per section ===========
    { "MIDI", "01_Clean_Slapback", "Verse: a short, clean slapback that keeps the part dry and close.",
      { "more slap", "longer slap", "adds a soft fifth above" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 110.0f }, { "Delay_1_Mix", 30.0f }, { "Chain_To_Filter_1", 0.0f },
        { "Pitch_Shifter_1_Pitch", 7.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 40.0f }, { "Matrix_Macro_2_to_Delay_1_Time", 20.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Mix", 30.0f } } },
    { "MIDI", "02_Ping_Pong_Quarters", "Pre-chorus: quarter-note ping-pong that widens the part and lifts the energy.",
      { "more echo", "eighth-note echoes", "adds an octave-down ghost" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 7.0f }, { "Delay_1_Feed", 40.0f },
        { "Delay_1_Mix", 35.0f }, { "Delay_1_PingPong", 1.0f }, { "Chain_To_Filter_1", 0.0f }, { "Pitch_Shifter_1_Pitch", -12.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 40.0f }, { "Matrix_Macro_2_to_Delay_1_Time", 20.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Mix", 35.0f } } },
    { "MIDI", "03_Shimmer_Wash", "Chorus: an octave shimmer in a long echo for the big, open section.",
      { "wetter", "longer echo", "more echo" }, false, {
        { "Pitch_Shifter_1_Pitch", 12.0f }, { "Pitch_Shifter_1_Feedback", 60.0f }, { "Pitch_Shifter_1_Size", 100.0f },
        { "Delay_1_Time", 600.0f }, { "Delay_1_Feed", 55.0f }, { "Delay_1_Mix", 55.0f }, { "Dry_Wet", 50.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 50.0f }, { "Matrix_Macro_2_to_Delay_1_Time", 20.0f },
        { "Matrix_Macro_3_to_Delay_1_Mix", 40.0f } } },
    { "MIDI", "04_Filter_Sweep", "Bridge: a resonant low-pass sweeping every two seconds, for a change of colour.",
      { "faster sweep", "more resonance", "raises the sweep" }, false, {
        PLAIN_CHAIN_1, { "Filter_Cut", 700.0f }, { "Filter_Res", 60.0f }, { "LFO_1_Rate", 0.5f },
        { "Matrix_LFO_1_to_Filter_Cut", 75.0f },
        { "Matrix_Macro_1_to_LFO_1_Rate", 30.0f }, { "Matrix_Macro_2_to_Filter_Res", 30.0f },
        { "Matrix_Macro_3_to_Filter_Cut", 30.0f } } },
    { "MIDI", "05_Harmony_Lead", "Solo: a fifth above and a quiet octave with dotted-eighth ping-pong, so a single line sings.",
      { "more echo", "brings the octave forward", "harmony a sixth up instead of a fifth" }, false, {
        { "Pitch_Shifter_1_Pitch", 7.0f }, { "Pitch_Shifter_1_Mix", 40.0f }, { "Delay_1_Sync", 1.0f },
        { "Delay_1_Synced_Time", 8.0f }, { "Delay_1_Feed", 40.0f }, { "Delay_1_Mix", 35.0f }, { "Delay_1_PingPong", 1.0f },
        { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", -14.0f }, { "Pitch_Shifter_2_Pitch", 12.0f },
        { "Filter_Cut", 8000.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 40.0f }, { "Matrix_Macro_2_to_Gainer_2_Gain", 100.0f },
        { "Matrix_Macro_3_to_Pitch_Shifter_1_Pitch", 11.8f } } },
    { "MIDI", "06_Half_Time_Breakdown", "Breakdown: dark dotted-quarter echoes under a filter that breathes over two bars.",
      { "opens the filter for the build-up", "more echo", "more resonance" }, false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 6.0f }, { "Delay_1_Feed", 50.0f },
        { "Delay_1_Mix", 50.0f }, { "Filter_Cut", 900.0f }, { "Filter_Res", 40.0f },
        { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 2.0f }, { "Matrix_LFO_1_to_Filter_Cut", 40.0f },
        { "Matrix_Macro_1_to_Filter_Cut", 45.0f }, { "Matrix_Macro_2_to_Delay_1_Mix", 40.0f },
        { "Matrix_Macro_3_to_Filter_Res", 40.0f } } },
    { "MIDI", "07_Big_Outro", "Outro: octave shimmer, quarter-note ping-pong and half-note echoes all at once, for the last chorus.",
      { "wetter", "bigger half-note echoes", "brighter" }, false, {
        { "Pitch_Shifter_1_Pitch", 12.0f }, { "Pitch_Shifter_1_Size", 100.0f }, { "Pitch_Shifter_1_Feedback", 35.0f },
        { "Pitch_Shifter_1_Mix", 40.0f }, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 7.0f },
        { "Delay_1_PingPong", 1.0f }, { "Delay_1_Feed", 40.0f }, { "Delay_1_Mix", 45.0f },
        { "Chain_Bypass_1", 0.0f }, { "Pitch_Shifter_2_Mix", 0.0f }, { "Delay_2_Sync", 1.0f }, { "Delay_2_Synced_Time", 5.0f },
        { "Delay_2_Feed", 35.0f }, { "Delay_2_Mix", 100.0f },
        { "Filter_Cut", 7000.0f }, { "Dry_Wet", 60.0f },
        { "Matrix_Macro_1_to_Dry_Wet", 30.0f }, { "Matrix_Macro_2_to_Gainer_2_Gain", 100.0f },
        { "Matrix_Macro_3_to_Filter_Cut", 40.0f } } },
    };
    return bank;
}

#undef PLAIN_CHAIN_1
#undef CHAIN_2_ON
#undef CHAIN_3_ON

} // namespace corvane::presets
