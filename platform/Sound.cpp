// Sound cues: MediaPlayer and playCue run a cue's four steps over the device, a cue that cannot be opened is
// reported once, and so is a lost sound device.
#include "platform/Sound.h"

#include "platform/Errors.h"
#include "platform/Guard.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QSet>

#include <mutex>

namespace platform {

namespace {

std::mutex g_reportLock;
bool g_silent = false;  // the sound is gone, and that has been told

QSet<QString>& reportedCues()
{
    static QSet<QString> names;
    return names;
}

}  // namespace

void cannotOpen(const QString& fileName, const QString& why)
{
    const QString reason = why.trimmed().isEmpty() ? QCoreApplication::translate("Sound", "Unknown error code") : why;
    throw EMCIDeviceError(
        QCoreApplication::translate("Sound", "Cannot open the sound \"%1\": %2").arg(fileName, reason).toStdString());
}

void reportSoundLost(const char* why)
{
    const std::lock_guard lock(g_reportLock);
    if (g_silent)
        return;
    g_silent = true;
    const QString line = QCoreApplication::translate("Sound", "gallopix: no sound (%1); the game goes on silently")
                             .arg(QString::fromLocal8Bit(why));
    tellLine(line);
}

void reportSoundBack()
{
    const std::lock_guard lock(g_reportLock);
    g_silent = false;
}

MediaPlayer::~MediaPlayer()
{
    Close();
}

void MediaPlayer::Close()
{
    if (!m_open)
        return;
    m_device.close();
    m_open = false;
}

void MediaPlayer::Open()
{
    Close();
    m_device.open(m_fileName);
    m_open = true;
}

void MediaPlayer::Play()
{
    if (m_open)
        m_device.play();
}

void playCue(MediaPlayer& player, const QString& name)
{
    player.Close();
    player.setFileName(name);
    try {
        player.Open();
    } catch (const EMCIDeviceError& error) {
        // The handler goes on as if the cue had sounded; the file is tried afresh next time.
        if (!reportedCues().contains(name)) {
            reportedCues().insert(name);
            reportAfterHandler(QString::fromStdString(error.what()));
        }
        return;
    }
    player.Play();
}

void resetCueReports()
{
    reportedCues().clear();
}

}  // namespace platform
