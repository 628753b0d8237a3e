// Cues through Windows' multimedia command interface: Open opens the file of the current folder on the
// device its extension names and waits until it is open, Play starts it and returns at once, Close stops
// it and waits.
#include "platform/Sound.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <mmsystem.h>

#include <string>

namespace platform {

namespace {

// The system's own description of a command's failure; empty where it has none.
QString systemText(MCIERROR error)
{
    wchar_t text[256] = {};
    if (!mciGetErrorStringW(error, text, static_cast<UINT>(std::size(text))))
        return {};
    return QString::fromWCharArray(text).trimmed();
}

// Errors of the file itself rather than of a missing output: reported whatever the device.
bool isFileError(MCIERROR error)
{
    switch (error) {
    case MCIERR_FILE_NOT_FOUND:
    case MCIERR_INVALID_FILE:
    case MCIERR_FILE_READ:
    case MCIERR_UNSUPPORTED_FUNCTION:
    case MCIERR_EXTENSION_NOT_FOUND:
    case MCIERR_UNRECOGNIZED_KEYWORD:
        return true;
    default:
        return false;
    }
}

class MciSound final : public SoundDevice {
public:
    MciSound() = default;
    MciSound(const MciSound&) = delete;
    MciSound& operator=(const MciSound&) = delete;
    ~MciSound() override { close(); }

    void open(const QString& fileName) override
    {
        close();
        const bool outputs = waveOutGetNumDevs() > 0;
        if (outputs)
            reportSoundBack();
        else
            reportSoundLost("no sound output device");
        // The whole path: given a bare name, the system would search beside the program and in its own folders
        // before the current folder, and open a cue that is not there.
        const QString path = QDir::current().absoluteFilePath(fileName);
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        MCI_OPEN_PARMSW parameters{};
        parameters.lpstrElementName = name.c_str();
        const MCIERROR error = mciSendCommandW(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT,
                                               reinterpret_cast<DWORD_PTR>(&parameters));
        if (error == 0) {
            m_device = parameters.wDeviceID;
            return;
        }
        // Without any output the cues play silently, as long as the file itself is sound.
        if (!outputs && !isFileError(error) && QFileInfo(path).isFile())
            return;
        cannotOpen(fileName, systemText(error));
    }

    void play() override
    {
        if (m_device == 0)
            return;
        MCI_PLAY_PARMS parameters{};
        parameters.dwFrom = 0;
        // No wait and no notice: the command returns as soon as the sound has started.
        mciSendCommandW(m_device, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&parameters));
    }

    void close() override
    {
        if (m_device == 0)
            return;
        MCI_GENERIC_PARMS parameters{};
        // A close that fails leaves the cue open, to be closed again by the next one.
        if (mciSendCommandW(m_device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parameters)) == 0)
            m_device = 0;
    }

private:
    MCIDEVICEID m_device = 0;  // the open cue, or 0
};

}  // namespace

std::unique_ptr<SoundDevice> makeSystemSoundDevice()
{
    return std::make_unique<MciSound>();
}

}  // namespace platform
