// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding where a known sound starts in a recording of the sound server's output.
#include <string>
#include <vector>

struct TSamples {
    int rate = 0;
    std::vector<float> mono;   // channels averaged, -1..1
};

// Reads a sound file (any format libsndfile knows); false if it cannot be read.
bool LoadSamples(const std::string& file, TSamples& out);

// Frames of the recording at which `sound` starts. Each candidate is compared with the sound's first
// `headFrames` frames by normalised cross-correlation, so a start is found whatever its loudness, also
// when it cuts off another sound; silence and other sounds do not match. Starts closer than
// `minGapFrames` to a stronger one are the same start. Both must have the same rate.
std::vector<long> FindStarts(const std::vector<float>& recording, const std::vector<float>& sound, int headFrames,
                             double minCorrelation = 0.9, long minGapFrames = 0);
