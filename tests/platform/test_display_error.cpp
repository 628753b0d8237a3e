// The line said when no display opens names what is missing, read from what Qt 6.4 really says.
#include "platform/DisplayError.h"

#include <QtTest>

namespace {

// Checks displayFailureLine against a table of failed starts. Each row gives three environment
// values, the lines Qt printed and the one line expected; Qt Test runs namesWhatIsMissing once per
// row, which packs the row into a DisplayAttempt and compares the whole result. The environment
// and Qt's messages are passed in as strings, so a row does not depend on the variables of the
// machine running it.
const std::string kAvailableAll = "Available platform plugins are: wayland-egl, minimal, linuxfb, offscreen, xcb, "
                                  "eglfs, vnc, vkkhrdisplay, minimalegl, wayland.";
// Differs from the list above only by lacking wayland-egl and wayland.
const std::string kAvailableNoWayland = "Available platform plugins are: minimal, linuxfb, offscreen, xcb, eglfs, "
                                        "vnc, vkkhrdisplay, minimalegl.";
const std::string kFailed = "This application failed to start because no Qt platform plugin could be initialized. "
                            "Reinstalling the application may fix this problem.";

}  // namespace

class DisplayErrorTest : public QObject {
    Q_OBJECT

private slots:
    // Rule: each way the display fails to open gets a line naming its cause; Qt's advice to reinstall
    // is never repeated.
    void namesWhatIsMissing_data()
    {
        // The values streamed into each row follow this column order, and QFETCH finds a column by
        // the same name and type.
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("qtSaid");
        QTest::addColumn<QString>("expected");

        // Qt also reports xcb failing here, but with DISPLAY empty the line must blame the absent
        // Wayland plugin.
        QTest::newRow("Wayland session, no Wayland plugin")
            << "" << "wayland-0" << ""
            << QStringList{"Could not find the Qt platform plugin \"wayland\" in \"\"", "could not connect to display ",
                           "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
                           QString::fromStdString(kFailed), QString::fromStdString(kAvailableNoWayland)}
            << "gallopix: cannot open the Wayland display: Qt's Wayland platform plugin is not installed "
               "(Debian package qt6-wayland)";
        // Here the wayland plugin was found but could not connect, so the compositor is named
        // instead of a package to install.
        QTest::newRow("Wayland named, no compositor there, no X display")
            << "" << "nothing" << ""
            << QStringList{"Failed to create wl_display (No such file or directory)",
                           "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found.",
                           "could not connect to display ",
                           "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
                           QString::fromStdString(kFailed), QString::fromStdString(kAvailableAll)}
            << "gallopix: cannot open a display: no Wayland compositor answers at WAYLAND_DISPLAY \"nothing\" and "
               "DISPLAY is unset; start it from a desktop session";
        QTest::newRow("X display with no server")
            << ":1999" << "" << ""
            << QStringList{"could not connect to display :1999",
                           "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
                           QString::fromStdString(kFailed), QString::fromStdString(kAvailableAll)}
            << "gallopix: cannot open a display: no X server answers at DISPLAY \":1999\"; start it from a desktop "
               "session";
        QTest::newRow("a platform chosen by hand that does not exist")
            << "" << "" << "nosuch"
            << QStringList{"Could not find the Qt platform plugin \"nosuch\" in \"\"", QString::fromStdString(kFailed),
                           QString::fromStdString(kAvailableAll)}
            << "gallopix: cannot open a display: Qt has no platform plugin \"nosuch\" (QT_QPA_PLATFORM)";
        // The same wording as main prints when displayAvailable() is false, so a change to one
        // belongs in both.
        QTest::newRow("nothing named at all")
            << "" << "" << "" << QStringList{}
            << "gallopix: no display found (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session";
    }

    void namesWhatIsMissing()
    {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        QFETCH(QStringList, qtSaid);
        QFETCH(QString, expected);
        // The fields are filled by position, in the order startupMessages uses; the first three
        // are all strings, so a swap would still compile.
        platform::DisplayAttempt attempt{display.toStdString(), wayland.toStdString(), platform.toStdString(), {}};
        for (const QString& line : qtSaid)
            attempt.qtSaid.push_back(line.toStdString());
        QCOMPARE(QString::fromStdString(platform::displayFailureLine(attempt)), expected);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after it, or the program
// does not link.
QTEST_MAIN(DisplayErrorTest)
#include "test_display_error.moc"
