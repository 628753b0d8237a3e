// A sound device for tests: records what was opened, played and closed, in order, and can refuse files.
#pragma once

#include "platform/Sound.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace fakes {

class RecordingSound : public platform::SoundDevice {
public:
    // "open move.wav", "play", "close" ... in the order they happened.
    QStringList events;
    // File names whose open fails with EMCIDeviceError("<name>: cannot open").
    QSet<QString> failing;

    void open(const QString& fileName) override;
    void play() override;
    void close() override;

    // The names of the cues that were played, in order ("move.wav", "victory.wav", ...).
    QStringList played() const;
    void clear() { events.clear(); m_open.clear(); }

private:
    QString m_open;
};

}  // namespace fakes
