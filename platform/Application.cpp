// The application object: Qt sees the program's name alone, the title is set once, escaped errors are reported.
#include "platform/Application.h"

#include "platform/Guard.h"
#include "platform/Title.h"

#include <QPixmapCache>

#ifdef Q_OS_WASM
#include "platform/WebPage.h"

#include <QAccessible>
#endif

#include <cstdio>

namespace platform {

namespace {

// The arguments Qt is given: the program's name and nothing else. QApplication keeps references to
// both for its whole life, so they live as long as the program.
int g_argumentCount = 1;
char g_programName[256] = "gallopix";
char* g_arguments[] = {g_programName, nullptr};

int& programNameOnly(const char* programName)
{
    if (programName && *programName)
        std::snprintf(g_programName, sizeof g_programName, "%s", programName);
    return g_argumentCount;
}

}  // namespace

Application::Application(const char* programName) : QApplication(programNameOnly(programName), g_arguments)
{
    setApplicationTitle();
    // The style keeps drawn pieces of controls under keys that include each window's palette, and every
    // new race or betting screen has palettes of its own: a small cache keeps what the open screens
    // reuse without collecting pieces of screens long gone.
    QPixmapCache::setCacheLimit(kPixmapCacheKiB);
#ifdef Q_OS_WASM
    // In a browser the game's font and translations are fetched from beside the page before they are read,
    // and when the last window closes the page says that the game has ended.
    web::bringStartFiles();
    connect(this, &QGuiApplication::lastWindowClosed, this, [] { web::showEnded(); });
    // The page's accessible tree is built from the application's root object, which Qt sets only when its
    // own loop starts; the game's screens run their own loops from main, so the root is set here.
    QAccessible::setRootObject(this);
    web::keepNewestModalOnTop();
#endif
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEscapedError(std::current_exception());
        return false;
    }
}

}  // namespace platform
