// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaPlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>
#include <QTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <sndfile.h>

#include <cstring>
#include <vector>

// What the sound device reads: the open sound from its position, then silence. The device never runs
// dry while it plays, so a sound shorter than the device's start-up buffer is still heard at once; the
// device is stopped after a quiet second.
class TCueStream : public QIODevice {
public:
    // A newly opened sound stands at its beginning and waits for Start.
    void SetSound(const QByteArray* pcm) {
        pcm_ = pcm;
        pos_ = 0;
        playing_ = false;
    }
    void Start() {
        if (!pcm_) return;
        if (pos_ >= pcm_->size()) pos_ = 0;
        playing_ = pos_ < pcm_->size();
    }
    qint64 SoundPos() const { return pos_; }
    bool SoundPlaying() const { return playing_; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return (1 << 20) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 copied = 0;
        if (playing_ && pcm_) {
            copied = std::min(maxSize, pcm_->size() - pos_);
            std::memcpy(data, pcm_->constData() + pos_, static_cast<size_t>(copied));
            pos_ += copied;
            if (pos_ >= pcm_->size()) playing_ = false;
        }
        std::memset(data + copied, 0, static_cast<size_t>(maxSize - copied));
        return maxSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray* pcm_ = nullptr;
    qint64 pos_ = 0;
    bool playing_ = false;
};

TMediaPlayer::TOutput TMediaPlayer::Output = TMediaPlayer::TOutput::Device;

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer() {
    Close();
    if (sink_) sink_->stop();
}

void TMediaPlayer::Close() {
    // The device keeps running on silence; it stops once it has been quiet for a while.
    if (stream_) stream_->SetSound(nullptr);
    pcm_.clear();
    nullPosition_ = 0;
    open_ = false;
}

void TMediaPlayer::StopWhenQuiet() {
    if (!quiet_) {
        quiet_ = std::make_unique<QTimer>();
        quiet_->setSingleShot(true);
        QObject::connect(quiet_.get(), &QTimer::timeout, this, [this] {
            if (Playing()) {
                StopWhenQuiet();
                return;
            }
            if (sink_) sink_->stop();
        });
    }
    quiet_->start(1000 + static_cast<int>(format_.durationForBytes(static_cast<qint32>(pcm_.size())) / 1000));
}

namespace {
[[noreturn]] void Fail(const QString& fileName, const QString& reason) {
    throw EMCIDeviceError((fileName + QStringLiteral(": ") + reason).toStdString());
}
}  // namespace

void TMediaPlayer::Decode() {
    const QFileInfo file(FileName);
    if (file.exists() && file.isFile() && decoded_.name == FileName && decoded_.size == file.size() &&
        decoded_.modified == file.lastModified().toMSecsSinceEpoch() && file.isReadable()) {
        pcm_ = decoded_.pcm;
        format_ = decoded_.format;
        return;
    }
    decoded_ = TDecoded{};
    DecodeFile();
    decoded_ = TDecoded{FileName, file.size(), file.lastModified().toMSecsSinceEpoch(), pcm_, format_};
}

void TMediaPlayer::DecodeFile() {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(FileName).constData(), SFM_READ, &info);
    if (!file) Fail(FileName, QString::fromUtf8(sf_strerror(nullptr)));
    if (info.frames <= 0 || info.channels <= 0 || info.channels > 8 || info.samplerate <= 0) {
        sf_close(file);
        Fail(FileName, QStringLiteral("the file holds no sound"));
    }
    std::vector<short> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
    const QString error = QString::fromUtf8(sf_strerror(file));
    sf_close(file);
    if (read <= 0) Fail(FileName, error.isEmpty() ? QStringLiteral("the sound cannot be read") : error);
    pcm_ = QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(read * info.channels * static_cast<sf_count_t>(sizeof(short))));
    format_ = QAudioFormat();
    format_.setSampleRate(info.samplerate);
    format_.setChannelCount(info.channels);
    format_.setSampleFormat(QAudioFormat::Int16);
}

void TMediaPlayer::OpenDevice() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) Fail(FileName, QStringLiteral("no sound output device is available"));
    if (!device.isFormatSupported(format_)) Fail(FileName, QStringLiteral("the sound device cannot play this format"));
    // The device stays open from sound to sound while the format stays the same.
    if (!sink_ || sink_->format() != format_) {
        if (sink_) sink_->stop();
        sink_ = std::make_unique<QAudioSink>(device, format_);
        stream_ = std::make_unique<TCueStream>();
        stream_->open(QIODevice::ReadOnly);
    }
}

void TMediaPlayer::Open() {
    Close();
    if (OnTrace) OnTrace("open", FileName);
    Decode();
    if (Output == TOutput::Device) {
        try {
            OpenDevice();
        } catch (...) {
            pcm_.clear();
            throw;
        }
        stream_->SetSound(&pcm_);
    }
    open_ = true;
}

qint64 TMediaPlayer::Position() const {
    if (Output == TOutput::Null) return nullPosition_;
    return open_ && stream_ ? stream_->SoundPos() : 0;
}

bool TMediaPlayer::Playing() const {
    return open_ && stream_ && stream_->SoundPlaying();
}

void TMediaPlayer::Play() {
    if (OnTrace) OnTrace("play", FileName);
    if (!open_) throw EMCIDeviceError("No sound is open: the sound device has not been opened.");
    if (Output == TOutput::Null) {
        nullPosition_ = Length();
        return;
    }
    // A call while the sound plays has no audible effect.
    if (Playing()) return;
    stream_->Start();
    if (sink_->state() != QAudio::ActiveState && sink_->state() != QAudio::IdleState) sink_->start(stream_.get());
    StopWhenQuiet();
}
