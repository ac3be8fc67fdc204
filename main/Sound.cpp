// SPDX-License-Identifier: GPL-3.0-or-later
// Sound cues. A cue that cannot be opened or played is reported once per run, after the step that
// asked for it has done its own work; the game goes on in silence.
#include "Main.h"

namespace {
void Report(TFormMain& form, const char* what) {
    if (form.SoundFailureReported) return;
    form.SoundFailureReported = true;
    Application->QueueException(QString::fromUtf8(what));
}
}  // namespace

void TFormMain::OpenCue(const QString& name) {
    MediaPlayer->FileName = name;
    try {
        MediaPlayer->Open();
    } catch (const EMCIDeviceError& e) {
        Report(*this, e.what());
    }
}

void TFormMain::PlayCue() {
    try {
        MediaPlayer->Play();
    } catch (const EMCIDeviceError& e) {
        Report(*this, e.what());
    }
}
