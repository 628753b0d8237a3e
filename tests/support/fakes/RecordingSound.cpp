// The recording sound device.
#include "fakes/RecordingSound.h"

#include "platform/Errors.h"

namespace fakes {

void RecordingSound::open(const QString& fileName)
{
    events << QStringLiteral("open ") + fileName;
    // The event is already in the list by now, so a refused open still shows there, while m_open
    // keeps its earlier name.
    if (failing.contains(fileName))
        throw platform::EMCIDeviceError((fileName + QStringLiteral(": cannot open")).toStdString());
    m_open = fileName;
}

void RecordingSound::play()
{
    events << QStringLiteral("play");
}

void RecordingSound::close()
{
    events << QStringLiteral("close");
    m_open.clear();
}

// Replays the event list: each play takes the name of the latest "open " before it, or an empty
// one if there was none.
QStringList RecordingSound::played() const
{
    QStringList names;
    QString lastOpened;
    for (const QString& e : events) {
        if (e.startsWith(QStringLiteral("open ")))
            lastOpened = e.mid(5);
        else if (e == QStringLiteral("play"))
            names << lastOpened;
    }
    return names;
}

}  // namespace fakes
