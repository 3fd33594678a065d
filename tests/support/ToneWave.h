/*
 * Builds a short tone as the bytes of a WAV file, a 44-byte RIFF header followed by the samples,
 * and can write those bytes to a path.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>

namespace kivo::testsupport {

// A mono 16-bit WAV file of a quiet tone: every Linux sound stack plays it.
inline QByteArray wavTone(int milliseconds)
{
    constexpr int kRate = 8000;
    // At 8000 samples a second, 250 ms gives 2000 samples, or 4000 bytes of data.
    const int samples = kRate * milliseconds / 1000;
    QByteArray pcm;
    for (int i = 0; i < samples; ++i) {
        char bytes[2];
        // An amplitude of 4000 stays well below the 16-bit limit of 32767, and a step of 0.2
        // radians per sample is about 255 Hz at this rate.
        qToLittleEndian(qint16(4000 * std::sin(i * 0.2)), bytes);
        pcm.append(bytes, 2);
    }
    QByteArray wav("RIFF");
    const auto u32 = [&wav](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    const auto u16 = [&wav](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data header, then the samples.
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    return wav + pcm;
}

inline bool writeWavTone(const QString& path, int milliseconds)
{
    const QByteArray wav = wavTone(milliseconds);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

} // namespace kivo::testsupport
