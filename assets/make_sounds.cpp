// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's sound effects as WAV files (16-bit PCM, mono, 22050 Hz) into the
// directory given as the first argument. Every sound is built by adding sine partials
// shaped by smooth envelopes, then scaled so that its loudest sample sits at -3 dBFS.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.7079; // -3 dBFS

struct Partial {
    double ratio;     // frequency relative to the note
    double amplitude; // relative loudness
    double decay;     // extra decay rate in 1/s, so upper partials fade first
};

struct Note {
    double start;    // seconds
    double length;   // seconds until the sound has faded out completely
    double freq;     // Hz at the start
    double endFreq;  // Hz at the end (equal to freq for a steady pitch)
    double gain;
    double attack;   // seconds of the rising edge
    double decay;    // exponential decay rate of the body in 1/s
    double release;  // seconds of the final fade to silence
    double vibrato;  // depth as a fraction of the frequency
};

using Buffer = std::vector<double>;

// Raised-cosine ramp from 0 to 1 as t goes from 0 to span.
double ramp(double t, double span)
{
    if (span <= 0.0 || t >= span)
        return 1.0;
    if (t <= 0.0)
        return 0.0;
    return 0.5 - 0.5 * std::cos(kPi * t / span);
}

void addNote(Buffer& out, const Note& note, const std::vector<Partial>& partials)
{
    const int first = int(std::lround(note.start * kRate));
    const int count = int(std::lround(note.length * kRate));
    if (out.size() < std::size_t(first + count))
        out.resize(std::size_t(first + count), 0.0);
    double phase = 0.0; // phase of the fundamental in cycles, kept continuous through pitch changes
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        const double along = t / note.length;
        double freq = note.freq * std::pow(note.endFreq / note.freq, along);
        freq *= 1.0 + note.vibrato * std::sin(2.0 * kPi * 5.5 * t) * ramp(t, 0.15);
        const double envelope = ramp(t, note.attack) * std::exp(-note.decay * t)
                              * ramp(note.length - t, note.release);
        double sample = 0.0;
        for (const Partial& p : partials)
            sample += p.amplitude * std::exp(-p.decay * t) * std::sin(2.0 * kPi * p.ratio * phase);
        out[std::size_t(first + i)] += note.gain * envelope * sample;
        phase += freq / kRate;
    }
}

void normalise(Buffer& samples)
{
    double peak = 0.0;
    for (double s : samples)
        peak = std::max(peak, std::fabs(s));
    if (peak > 0.0)
        for (double& s : samples)
            s *= kPeak / peak;
}

void put16(std::ofstream& f, std::uint16_t v)
{
    const char bytes[2] = {char(v & 0xff), char(v >> 8)};
    f.write(bytes, 2);
}

void put32(std::ofstream& f, std::uint32_t v)
{
    put16(f, std::uint16_t(v & 0xffff));
    put16(f, std::uint16_t(v >> 16));
}

bool writeWav(const std::string& path, const Buffer& samples)
{
    std::ofstream f(path, std::ios::binary);
    if (!f)
        return false;
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + dataBytes);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    put32(f, 16);         // size of the format block
    put16(f, 1);          // integer PCM
    put16(f, 1);          // mono
    put32(f, kRate);      // samples per second
    put32(f, kRate * 2);  // bytes per second
    put16(f, 2);          // bytes per frame
    put16(f, 16);         // bits per sample
    f.write("data", 4);
    put32(f, dataBytes);
    for (double s : samples) {
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put16(f, std::uint16_t(std::int16_t(v)));
    }
    return bool(f);
}

// A soft wooden tick with a small bell on top, 75 ms.
Buffer placeSound()
{
    Buffer out;
    const std::vector<Partial> bell = {{1.0, 1.0, 0.0}, {2.0, 0.22, 30.0}, {2.76, 0.10, 60.0}};
    addNote(out, {0.0, 0.075, 1318.5, 1318.5, 0.55, 0.003, 38.0, 0.012, 0.0}, bell);
    const std::vector<Partial> body = {{1.0, 1.0, 0.0}, {2.0, 0.3, 40.0}};
    addNote(out, {0.0, 0.050, 659.3, 600.0, 0.45, 0.002, 70.0, 0.010, 0.0}, body);
    return out;
}

// Three falling notes in a minor key, the last one sagging in pitch, about 420 ms.
Buffer lossSound()
{
    Buffer out;
    const std::vector<Partial> reed = {{1.0, 1.0, 0.0}, {2.0, 0.18, 6.0}, {3.0, 0.30, 10.0}, {5.0, 0.10, 16.0}};
    addNote(out, {0.000, 0.140, 392.0, 392.0, 0.8, 0.006, 4.0, 0.030, 0.0}, reed);
    addNote(out, {0.120, 0.140, 311.1, 311.1, 0.8, 0.006, 4.0, 0.030, 0.0}, reed);
    addNote(out, {0.240, 0.180, 261.6, 246.9, 0.9, 0.006, 3.0, 0.070, 0.006}, reed);
    return out;
}

// A quick rising arpeggio that opens into a held major chord, about 1.5 s.
Buffer fanfareSound()
{
    Buffer out;
    const std::vector<Partial> brass = {
        {1.0, 1.0, 0.0}, {2.0, 0.55, 0.6}, {3.0, 0.38, 1.2}, {4.0, 0.22, 2.0}, {5.0, 0.12, 3.0}, {6.0, 0.06, 4.0}};
    const double arpeggio[] = {392.0, 523.3, 659.3, 784.0};
    for (int i = 0; i < 4; ++i)
        addNote(out, {0.095 * i, 0.16, arpeggio[i], arpeggio[i], 0.55, 0.010, 6.0, 0.05, 0.0}, brass);
    const double chord[] = {523.3, 659.3, 784.0, 1046.5};
    const double gains[] = {0.45, 0.35, 0.35, 0.40};
    for (int i = 0; i < 4; ++i)
        addNote(out, {0.38, 1.12, chord[i], chord[i], gains[i], 0.020, 1.6, 0.35, 0.004}, brass);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Item {
        const char* name;
        Buffer samples;
    } items[] = {
        {"set.wav", placeSound()},
        {"lost.wav", lossSound()},
        {"cong.wav", fanfareSound()},
    };
    bool ok = true;
    for (Item& item : items) {
        normalise(item.samples);
        const std::string path = dir + "/" + item.name;
        if (!writeWav(path, item.samples)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
