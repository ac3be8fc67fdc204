// SPDX-License-Identifier: GPL-3.0-or-later
// Sound starts in a recording, by normalised cross-correlation with the sound's head.
#include "Onsets.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

// Averages each frame's channels into one mono sample, so a stereo frame of 0.2 and 0.4 becomes
// 0.3; fails if the file cannot be opened or read.
bool LoadSamples(const std::string& file, TSamples& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return false;
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    if (read < 0 || info.channels <= 0) return false;
    out.rate = info.samplerate;
    out.mono.assign(static_cast<size_t>(read), 0.0f);
    for (sf_count_t i = 0; i < read; ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += interleaved[static_cast<size_t>(i * info.channels + c)];
        out.mono[static_cast<size_t>(i)] = sum / static_cast<float>(info.channels);
    }
    return true;
}

// Slides the sound's first n frames over the recording and scores each offset by normalised
// correlation. It returns, in order, the offsets that reach minCorrelation, keeping only the best
// one within each gap.
std::vector<long> FindStarts(const std::vector<float>& recording, const std::vector<float>& sound, int headFrames,
                             double minCorrelation, long minGapFrames) {
    std::vector<long> starts;
    // headFrames is clamped to 1..sound.size(); an empty sound or a recording shorter than the
    // head yields no starts.
    const size_t n = std::min(static_cast<size_t>(std::max(headFrames, 1)), sound.size());
    if (n == 0 || recording.size() < n) return starts;
    double headEnergy = 0;
    for (size_t j = 0; j < n; ++j) headEnergy += static_cast<double>(sound[j]) * sound[j];
    if (headEnergy <= 0) return starts;

    // Energy of the recording's window at i, kept as a running sum.
    const size_t last = recording.size() - n;
    double windowEnergy = 0;
    for (size_t j = 0; j < n; ++j) windowEnergy += static_cast<double>(recording[j]) * recording[j];
    // The quietest window that can count: a thousandth of the head's level, so dithering silence
    // never matches.
    const double floor = headEnergy * 1e-6;
    long pending = -1, emitted = -1;
    double pendingScore = 0;
    for (size_t i = 0;; ++i) {
        double score = 0;
        if (windowEnergy > floor) {
            double dot = 0;
            for (size_t j = 0; j < n; ++j) dot += static_cast<double>(recording[i + j]) * sound[j];
            score = dot / std::sqrt(windowEnergy * headEnergy);
        }
        const long at = static_cast<long>(i);
        // A candidate becomes final once more than minGapFrames frames have passed: with a gap of
        // 100, a candidate at 500 is emitted at i = 601.
        if (pending >= 0 && at - pending > minGapFrames) {
            starts.push_back(pending);
            emitted = pending;
            pending = -1;
        }
        const bool free = emitted < 0 || at - emitted > minGapFrames;
        // Within the gap, a higher score moves the candidate later instead of adding a start.
        if (score >= minCorrelation && free && (pending < 0 || score > pendingScore)) {
            pending = at;
            pendingScore = score;
        }
        // Stops before the update, which would read recording[last + n], past the end.
        if (i == last) break;
        windowEnergy += static_cast<double>(recording[i + n]) * recording[i + n] -
                        static_cast<double>(recording[i]) * recording[i];
        // Running subtraction can drift below zero by rounding.
        if (windowEnergy < 0) windowEnergy = 0;
    }
    if (pending >= 0) starts.push_back(pending);
    return starts;
}
