// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An invisible player for one short sound at a time. Opening reads and decodes the whole file at once
// and opens the sound device; a failure raises EMCIDeviceError with the sound system's text. Playing
// starts the sound from its position and returns at once; a sound that has played to its end starts
// again from the beginning.
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QAudioSink;
class QTimer;
class TCueStream;

class EMCIDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMediaPlayer : public QObject {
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

    // Where sounds go: the system's default sound device, or nowhere (sounds are decoded and their
    // position runs to the end at once). Tests and benchmarks choose nowhere.
    enum class TOutput { Device, Null };
    static TOutput Output;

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
    void StopWhenQuiet();
    QByteArray pcm_;
    QAudioFormat format_;
    std::unique_ptr<TCueStream> stream_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QTimer> quiet_;
    qint64 nullPosition_ = 0;
    bool open_ = false;
};
