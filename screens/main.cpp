// Gallopix: starts the game's start screen as the main window and runs until it is closed.
#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "platform/Sound.h"
#include "platform/Title.h"
#include "rules/Clock.h"
#include "screens/Session.h"
#include "screens/UIntro.h"

#include <QIcon>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// True when Qt can be expected to find a screen: a display server, or a platform chosen by hand.
bool displayAvailable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

// While the application starts, a fatal Qt message (no display can be opened) ends the program
// with one clear line and a failure status instead of an abort and a core dump.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "gallopix: cannot open a display; start it from a desktop session\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "gallopix: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session\n");
        return 1;
    }

    platform::noPrivateSessionBus();
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    platform::Application app(argc > 0 ? argv[0] : nullptr);  // no command-line options, Qt's included
    qInstallMessageHandler(previous);

    platform::setApplicationTitle();
    platform::installScreenFonts();
    QApplication::setWindowIcon(QIcon(assets::picture(QStringLiteral("icon"))));

    const auto sound = platform::makeSystemSoundDevice();
    screens::Session session(*sound, rules::systemClock);
    return screens::RunProgram(session);
}
