#include "MediaPlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <sndfile.h>
#include <vector>

TMediaPlayer::TOutput TMediaPlayer::Output = TMediaPlayer::TOutput::Device;

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer() { Close(); }

void TMediaPlayer::Close() {
    if (sink_) sink_->stop();
    if (buffer_) buffer_->close();
    buffer_.reset();
    pcm_.clear();
    nullPosition_ = 0;
    open_ = false;
}

namespace {
[[noreturn]] void Fail(const QString& fileName, const QString& reason) {
    throw EMCIDeviceError((fileName + QStringLiteral(": ") + reason).toStdString());
}
}  // namespace

void TMediaPlayer::Decode() {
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
        sink_.reset();
        sink_ = std::make_unique<QAudioSink>(device, format_);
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
        buffer_ = std::make_unique<QBuffer>(&pcm_);
        buffer_->open(QIODevice::ReadOnly);
    }
    open_ = true;
}

qint64 TMediaPlayer::Position() const {
    if (Output == TOutput::Null) return nullPosition_;
    return buffer_ ? buffer_->pos() : 0;
}

bool TMediaPlayer::Playing() const {
    return sink_ && buffer_ && sink_->state() == QAudio::ActiveState;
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
    if (AutoRewind && buffer_->atEnd()) buffer_->seek(0);
    sink_->start(buffer_.get());
}
