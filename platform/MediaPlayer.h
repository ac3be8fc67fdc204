// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An invisible player for one short sound at a time. Opening reads and decodes the whole file at once
// and finds the sound device; a failure raises EMCIDeviceError with its cause and the sound system's
// text. Playing hands the whole sound to the sound server at once and returns; a sound that has
// played to its end starts again from the beginning.
#include <QAudioFormat>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QAudioSink;
class QIODevice;
class QTimer;

class EMCIDeviceError : public std::runtime_error {
public:
    enum class TCause {
        MissingFile,   // no file of that name
        BadFile,       // a file, but no sound in it that can be read
        NoOutput,      // no sound output device at all
        NotOpen,       // play without an open sound
    };
    // what() is the technical text: the file name, a colon, the sound system's words.
    EMCIDeviceError(TCause cause, const QString& fileName, const QString& detail);
    TCause Cause;
    QString FileName;
};

// Where an open sound stands at a moment, by the player's rules: an opened sound waits at its
// beginning; playing starts it from where it stands, or from the beginning once it has played to its
// end; while it plays, another play changes nothing. Times are milliseconds of a steady clock.
class TCueTimeline {
public:
    void Load(qint64 lengthBytes, qint64 bytesPerSecond);
    void Clear() { Load(0, 0); }
    // The position the sound starts from, or -1 when it is already playing and nothing starts.
    qint64 Play(qint64 nowMs);
    qint64 Position(qint64 nowMs) const;
    bool Playing(qint64 nowMs) const { return playing_ && Position(nowMs) < length_; }
    // When the sound started last ends, or has ended.
    qint64 EndMs() const;

private:
    qint64 length_ = 0, bytesPerSecond_ = 0;
    qint64 from_ = 0;        // position at the start
    qint64 startedMs_ = 0;
    bool playing_ = false;   // started and not opened anew since
};

class TMediaPlayer : public QObject {
    Q_DECLARE_TR_FUNCTIONS(TMediaPlayer)

public:
    explicit TMediaPlayer(QObject* owner);
    ~TMediaPlayer() override;

    QString FileName;
    bool AutoRewind = true;

    void Open();
    void Play();
    void Close();
    bool IsOpen() const { return open_; }
    qint64 Position() const;   // bytes of sound played
    qint64 Length() const { return pcm_.size(); }
    bool Playing() const;

    // Where sounds go: the system's default sound device; nowhere (sounds are decoded and their
    // position runs to the end at once); or, as on a machine without any sound output, opening fails
    // for want of a device. Tests and benchmarks choose nowhere.
    enum class TOutput { Device, Null, Absent };
    static TOutput Output;

    // How much sound the server is asked to hold for us, in milliseconds. It is what a cue waits for
    // behind sound already handed over, and what the server's own latency is set to at most.
    static constexpr int BufferMs = 20;
    // Silence ahead of a cue that starts a quiet stream (see Play).
    static constexpr int LeadInMs = 4;

    // Every open and play, with the file name, as it is asked for.
    std::function<void(const char* operation, const QString& fileName)> OnTrace;

private:
    void Decode();
    void DecodeFile();
    // The last decoded file, by name, size and modification time: opening it again reads no samples.
    struct TDecoded {
        QString name;
        qint64 size = -1;
        qint64 modified = 0;
        QByteArray pcm;
        QAudioFormat format;
    } decoded_;
    void OpenDevice();
    bool StartOutput();
    void StopOutput();
    void Feed();
    void StopWhenQuiet();
    QByteArray pcm_;
    QAudioFormat format_;
    TCueTimeline timeline_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* stream_ = nullptr;   // the sink's, while it runs
    QByteArray pending_;            // sound the server has not taken yet
    qint64 queuedUntilMs_ = 0;      // when the sound handed over so far has played out
    std::unique_ptr<QTimer> feed_, quiet_;
    qint64 nullPosition_ = 0;
    bool open_ = false;
};
