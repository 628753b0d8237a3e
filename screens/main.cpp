// Gallopix: starts the game's start screen as the main window and runs until it is closed.
#include "assets/Pictures.h"
#include "platform/Application.h"
#include "platform/DisplayError.h"
#include "platform/Accessible.h"
#include "platform/Fonts.h"
#include "platform/Sound.h"
#include "platform/Translations.h"
#include "rules/Clock.h"
#include "screens/Session.h"
#include "screens/UIntro.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What Qt says while the application starts, held back until it is known whether a display opened.
std::vector<std::string> g_startupSaid;

// While the application starts, a fatal Qt message (no display can be opened) ends the program with
// one clear line naming what is missing and a failure status, instead of Qt's advice, an abort and a
// core dump. Qt's own lines follow it only when its plugin diagnostics were asked for.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    g_startupSaid.push_back(message.toLocal8Bit().toStdString());
    if (type != QtFatalMsg)
        return;
    const platform::DisplayAttempt attempt{environment("DISPLAY"), environment("WAYLAND_DISPLAY"),
                                           environment("QT_QPA_PLATFORM"), g_startupSaid};
    std::fprintf(stderr, "%s\n", platform::displayFailureLine(attempt).c_str());
    if (!environment("QT_DEBUG_PLUGINS").empty())
        for (const std::string& line : g_startupSaid)
            std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    // From a console, the version alone: no window, no display needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Gallopix %s\n", GALLOPIX_VERSION);
        return 0;
    }
    if (!displayAvailable()) {
        std::fprintf(stderr, "gallopix: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session\n");
        return 1;
    }

    platform::noPrivateSessionBus();
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    platform::Application app(argc > 0 ? argv[0] : nullptr);  // sets the title; no other command-line options, Qt's included
    qInstallMessageHandler(previous);
    for (const std::string& line : g_startupSaid)  // the display opened: Qt's start-up notes go out as usual
        std::fprintf(stderr, "%s\n", line.c_str());
    g_startupSaid.clear();

    platform::loadTranslations(app);
    platform::installScreenFonts();
    // How the desktop knows the game: docks and task bars group its windows under the launcher of
    // gallopix.desktop (the package's desktop entry), and show the icon at every size it draws.
    QGuiApplication::setDesktopFileName(QStringLiteral("gallopix"));
    QApplication::setWindowIcon(assets::programIcon());

    const auto sound = platform::makeSystemSoundDevice();
    screens::Session session(*sound, rules::systemClock);
    return screens::RunProgram(session);
}
