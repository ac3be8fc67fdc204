// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaPlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <vector>

// A cue is heard when the sound server takes it, and the server takes sound in the order it was
// handed over. So the player keeps nothing queued while it is quiet: a cue is written whole the
// moment it is played, behind at most what is left of the cue before it, and the server is asked
// for a small buffer so that it takes the cue at once. (An output fed from a source that always has
// more to give is filled in big blocks instead, and a cue then waits for the next block: a third of a
// second at the cues' rate.) Between cues nothing runs; the output is stopped after a quiet second.

namespace {
qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

EMCIDeviceError::EMCIDeviceError(TCause cause, const QString& fileName, const QString& detail)
    : std::runtime_error((fileName.isEmpty() ? detail : fileName + QStringLiteral(": ") + detail).toStdString()),
      Cause(cause),
      FileName(fileName) {}

void TCueTimeline::Load(qint64 lengthBytes, qint64 bytesPerSecond) {
    length_ = lengthBytes;
    bytesPerSecond_ = bytesPerSecond;
    from_ = 0;
    startedMs_ = 0;
    playing_ = false;
}

qint64 TCueTimeline::Position(qint64 nowMs) const {
    if (!playing_) return from_;
    if (bytesPerSecond_ <= 0) return length_;
    return std::min(length_, from_ + std::max<qint64>(0, nowMs - startedMs_) * bytesPerSecond_ / 1000);
}

qint64 TCueTimeline::Play(qint64 nowMs) {
    if (length_ <= 0 || Playing(nowMs)) return -1;
    qint64 from = Position(nowMs);
    if (from >= length_) from = 0;
    from_ = from;
    startedMs_ = nowMs;
    playing_ = true;
    return from;
}

qint64 TCueTimeline::EndMs() const {
    if (!playing_ || bytesPerSecond_ <= 0) return startedMs_;
    return startedMs_ + ((length_ - from_) * 1000 + bytesPerSecond_ - 1) / bytesPerSecond_;
}

TMediaPlayer::TOutput TMediaPlayer::Output = TMediaPlayer::TOutput::Device;

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer() {
    Close();
    StopOutput();
}

void TMediaPlayer::Close() {
    // A sound still playing stops: what the server still holds of it is dropped with the stream.
    // Once it has played out the output stays, and the next cue needs no new stream.
    if (stream_ && NowMs() < queuedUntilMs_ + BufferMs) StopOutput();
    timeline_.Clear();
    pcm_.clear();
    nullPosition_ = 0;
    open_ = false;
}

namespace {
[[noreturn]] void Fail(EMCIDeviceError::TCause cause, const QString& fileName, const QString& reason) {
    throw EMCIDeviceError(cause, fileName, reason);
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
    using C = EMCIDeviceError::TCause;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(FileName).constData(), SFM_READ, &info);
    if (!file) Fail(QFileInfo::exists(FileName) ? C::BadFile : C::MissingFile, FileName, QString::fromUtf8(sf_strerror(nullptr)));
    if (info.frames <= 0 || info.channels <= 0 || info.channels > 8 || info.samplerate <= 0) {
        sf_close(file);
        Fail(C::BadFile, FileName, TMediaPlayer::tr("ファイルに音が入っていません"));
    }
    std::vector<short> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
    const QString error = QString::fromUtf8(sf_strerror(file));
    sf_close(file);
    if (read <= 0) Fail(C::BadFile, FileName, error.isEmpty() ? TMediaPlayer::tr("音を読み出せません") : error);
    pcm_ = QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(read * info.channels * static_cast<sf_count_t>(sizeof(short))));
    format_ = QAudioFormat();
    format_.setSampleRate(info.samplerate);
    format_.setChannelCount(info.channels);
    format_.setSampleFormat(QAudioFormat::Int16);
}

void TMediaPlayer::OpenDevice() {
    using C = EMCIDeviceError::TCause;
    if (Output == TOutput::Absent) Fail(C::NoOutput, FileName, TMediaPlayer::tr("音の出力装置がありません"));
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) Fail(C::NoOutput, FileName, TMediaPlayer::tr("音の出力装置がありません"));
    if (!device.isFormatSupported(format_)) Fail(C::BadFile, FileName, TMediaPlayer::tr("この形式は出力装置で鳴らせません"));
    // The sink stays from sound to sound while the format stays the same.
    if (!sink_ || sink_->format() != format_) {
        StopOutput();
        sink_ = std::make_unique<QAudioSink>(device, format_);
    }
}

void TMediaPlayer::Open() {
    Close();
    if (OnTrace) OnTrace("open", FileName);
    Decode();
    if (Output != TOutput::Null) {
        try {
            OpenDevice();
        } catch (...) {
            pcm_.clear();
            throw;
        }
    }
    timeline_.Load(pcm_.size(), format_.bytesForDuration(1000000));
    open_ = true;
}

qint64 TMediaPlayer::Position() const {
    if (Output == TOutput::Null) return nullPosition_;
    return open_ ? timeline_.Position(NowMs()) : 0;
}

bool TMediaPlayer::Playing() const { return open_ && Output != TOutput::Null && timeline_.Playing(NowMs()); }

bool TMediaPlayer::StartOutput() {
    // A sink that stopped, by us or because the server went away, has dropped its stream.
    if (stream_ && sink_->state() != QAudio::StoppedState) return true;
    stream_ = nullptr;
    pending_.clear();
    queuedUntilMs_ = 0;
    sink_->setBufferSize(format_.bytesForDuration(BufferMs * 1000));
    QIODevice* stream = sink_->start();
    if (!stream || sink_->state() == QAudio::StoppedState) {
        sink_->stop();
        return false;
    }
    stream_ = stream;
    return true;
}

void TMediaPlayer::StopOutput() {
    if (feed_) feed_->stop();
    if (quiet_) quiet_->stop();
    pending_.clear();
    queuedUntilMs_ = 0;
    stream_ = nullptr;
    if (sink_) sink_->stop();
}

void TMediaPlayer::Feed() {
    if (!stream_ || sink_->state() == QAudio::StoppedState) {
        stream_ = nullptr;
        pending_.clear();
    }
    while (!pending_.isEmpty()) {
        const qint64 written = stream_->write(pending_);
        if (written <= 0) break;
        pending_.remove(0, written);
    }
    // The server takes what it has room for; the rest follows in small steps while the cue plays.
    if (pending_.isEmpty()) {
        if (feed_) feed_->stop();
        return;
    }
    if (!feed_) {
        feed_ = std::make_unique<QTimer>();
        feed_->setTimerType(Qt::PreciseTimer);
        feed_->setInterval(BufferMs / 4);
        QObject::connect(feed_.get(), &QTimer::timeout, this, [this] { Feed(); });
    }
    if (!feed_->isActive()) feed_->start();
}

void TMediaPlayer::StopWhenQuiet() {
    if (!quiet_) {
        quiet_ = std::make_unique<QTimer>();
        quiet_->setSingleShot(true);
        QObject::connect(quiet_.get(), &QTimer::timeout, this, [this] {
            if (!pending_.isEmpty() || NowMs() < queuedUntilMs_) {
                StopWhenQuiet();
                return;
            }
            StopOutput();
        });
    }
    quiet_->start(static_cast<int>(std::max<qint64>(0, queuedUntilMs_ - NowMs()) + 1000));
}

void TMediaPlayer::Play() {
    if (OnTrace) OnTrace("play", FileName);
    if (!open_) {
        throw EMCIDeviceError(EMCIDeviceError::TCause::NotOpen, QString(),
                              TMediaPlayer::tr("開いている音がありません。出力装置がまだ開かれていません。"));
    }
    if (Output == TOutput::Null) {
        nullPosition_ = Length();
        return;
    }
    // A call while the sound plays has no audible effect.
    const qint64 now = NowMs();
    const qint64 from = timeline_.Play(now);
    if (from < 0) return;
    // A failure to start playing is not reported: the game goes on, this cue unheard.
    if (!StartOutput()) return;
    // A stream that has run dry starts again where the server's clock stands, and the server drops
    // whatever of the new sound falls before that: a millisecond or two, the very attack of a click.
    // A short lead of silence is dropped instead.
    QByteArray cue;
    if (now >= queuedUntilMs_) cue = QByteArray(static_cast<qsizetype>(format_.bytesForDuration(LeadInMs * 1000)), '\0');
    cue.append(pcm_.mid(from));
    // The server starts such a stream only once it holds a buffer's worth again, so a shorter sound
    // is made up to that with silence.
    const qint64 least = format_.bytesForDuration(BufferMs * 1000);
    if (cue.size() < least) cue.append(QByteArray(static_cast<qsizetype>(least - cue.size()), '\0'));
    pending_.append(cue);
    queuedUntilMs_ = std::max(queuedUntilMs_, now) + format_.durationForBytes(static_cast<qint32>(cue.size())) / 1000;
    Feed();
    StopWhenQuiet();
}
