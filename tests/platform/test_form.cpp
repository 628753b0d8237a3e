// Screens: modal showing in a nested loop, one close event per close before hiding, Enter and the
// default button, and windows freed when their showing returns.
#include "fakes/RecordingDialogs.h"
#include "platform/Form.h"
#include "platform/Guard.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <stdexcept>

namespace {

// A screen that records its events.
class Screen : public platform::Form {
public:
    Screen()
    {
        resize(200, 100);
        button = new QPushButton("&Back", this);
        button->move(10, 10);
        edit = new QLineEdit(this);
        edit->move(10, 50);
    }
    ~Screen() override { ++destroyed; }

    QPushButton* button;
    QLineEdit* edit;
    QStringList log;
    std::function<void()> onShow, onClose;
    bool visibleInClose = false;
    static int destroyed;

protected:
    void FormShow() override
    {
        log << "show";
        if (onShow)
            onShow();
    }
    void FormClose() override
    {
        log << "close";
        visibleInClose = isVisible();
        if (onClose)
            onClose();
    }
    void FormResize() override { log << "resize"; }
};

int Screen::destroyed = 0;

int count(const QStringList& log, const QString& entry)
{
    return static_cast<int>(log.count(entry));
}

}  // namespace

class FormTest : public QObject {
    Q_OBJECT

    void closeWays(int how);  // 0 Close, 1 the window system's close command, 2 the program's end

private slots:
    void init() { Screen::destroyed = 0; }
    void everyWayOfClosingRunsTheCloseEventOnce_data();
    void everyWayOfClosingRunsTheCloseEventOnce();
    void closeFromAHandlerLetsTheHandlerFinish();
    void modalShowingInsideFormShowWorks();
    void errorInFormShowIsReportedAndTheWindowStillShows();
    void enterAndEscape_data();
    void enterAndEscape();
    void createShowFreeFreesAlsoOnError();
    void anOwnedScreenStaysOverItsOpener_data();
    void anOwnedScreenStaysOverItsOpener();
    // Last: once the application's loop has been quit, Qt starts no further event loop in this process.
    void programEndRunsTheCloseEventOnce() { closeWays(2); }
};

// Rule: a Close call, the window system's close command and the end of the program each run the close
// event exactly once, while the window is still visible; a close asked for during it is ignored; the
// modal showing then returns with the window hidden, modal above the others while it lasted.
void FormTest::everyWayOfClosingRunsTheCloseEventOnce_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Close") << 0;
    QTest::newRow("window system") << 1;
}

void FormTest::everyWayOfClosingRunsTheCloseEventOnce()
{
    QFETCH(int, how);
    closeWays(how);
}

void FormTest::closeWays(int how)
{
    Screen screen;
    screen.onClose = [&] { screen.Close(); };  // asked again while closing: ignored
    bool modal = false;
    screen.onShow = [&] {
        QTimer::singleShot(0, &screen, [&] {
            modal = QApplication::activeModalWidget() == &screen && screen.isShowingModal();
            if (how == 0)
                screen.Close();
            else if (how == 1)
                screen.windowHandle()->close();
            else
                QCoreApplication::quit();
        });
    };
    if (how == 2) {  // the program's own loop is running, as it is in the game
        QTimer::singleShot(0, &screen, [&] { screen.ShowModal(); });
        QCoreApplication::exec();
    } else {
        screen.ShowModal();
    }
    QVERIFY(modal);
    QCOMPARE(screen.log, (QStringList{"resize", "show", "close"}));
    QVERIFY(screen.visibleInClose);
    QVERIFY(!screen.isVisible());
    QVERIFY(!screen.isShowingModal());
    QCoreApplication::processEvents();  // nothing left over closes it again
    QCOMPARE(count(screen.log, "close"), 1);
}

// Rule: Close in a click handler runs the close event at once, the rest of the handler still runs,
// and the showing returns after it; the window is centred on the screen.
void FormTest::closeFromAHandlerLetsTheHandlerFinish()
{
    Screen screen;
    QPoint centre;
    platform::on(screen.button, &QPushButton::clicked, &screen, [&] {
        centre = screen.frameGeometry().center();
        screen.Close();
        screen.log << "after Close";
    });
    QTimer::singleShot(0, [&] { QTest::mouseClick(screen.button, Qt::LeftButton); });
    screen.ShowModal();
    QCOMPARE(screen.log, (QStringList{"resize", "show", "close", "after Close"}));
    QVERIFY((centre - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength() <= 2);
}

// Rule: FormShow runs before the window is on the screen, and a whole modal showing may run inside it.
void FormTest::modalShowingInsideFormShowWorks()
{
    Screen outer, inner;
    bool outerExposed = true;
    outer.onShow = [&] {
        outerExposed = outer.windowHandle() && outer.windowHandle()->isExposed();
        QTimer::singleShot(0, &inner, [&] { inner.Close(); });
        inner.ShowModal();
        outer.log << "inner returned";
        QTimer::singleShot(0, &outer, [&] { outer.Close(); });
    };
    outer.ShowModal();
    QVERIFY(!outerExposed);
    QCOMPARE(inner.log, (QStringList{"resize", "show", "close"}));
    QCOMPARE(outer.log.mid(0, 2), (QStringList{"resize", "show"}));
    QVERIFY(outer.log.indexOf("inner returned") < outer.log.indexOf("close"));
    QCOMPARE(count(outer.log, "close"), 1);
}

// Rule: an error in FormShow is reported and the window is shown all the same.
void FormTest::errorInFormShowIsReportedAndTheWindowStillShows()
{
    fakes::RecordingDialogs boxes;
    Screen screen;
    screen.onShow = [] { throw std::runtime_error("show failed"); };
    bool visible = false;
    QTimer::singleShot(0, [&] {
        visible = screen.isVisible();
        screen.Close();
    });
    screen.ShowModal();
    QVERIFY(visible);
    QCOMPARE(boxes.errors, QStringList{"show failed"});
}

// Rule: Enter clicks the focused push button, else (the focus on a field or a radio button) the default
// button while it is visible and enabled; Escape closes nothing.
void FormTest::enterAndEscape_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("defaultState");  // 0 none, 1 usable, 2 hidden, 3 disabled
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("clicked");
    QTest::newRow("default button") << QStringLiteral("edit") << 1 << int(Qt::Key_Return) << QStringList{"go"};
    QTest::newRow("keypad Enter") << QStringLiteral("edit") << 1 << int(Qt::Key_Enter) << QStringList{"go"};
    QTest::newRow("focused button wins") << QStringLiteral("button") << 1 << int(Qt::Key_Return) << QStringList{"back"};
    QTest::newRow("hidden default") << QStringLiteral("edit") << 2 << int(Qt::Key_Return) << QStringList{};
    QTest::newRow("disabled default") << QStringLiteral("edit") << 3 << int(Qt::Key_Return) << QStringList{};
    QTest::newRow("no default") << QStringLiteral("edit") << 0 << int(Qt::Key_Return) << QStringList{};
    QTest::newRow("radio button focused") << QStringLiteral("radio") << 1 << int(Qt::Key_Return) << QStringList{"go"};
    QTest::newRow("Escape") << QStringLiteral("edit") << 1 << int(Qt::Key_Escape) << QStringList{};
}

void FormTest::enterAndEscape()
{
    QFETCH(QString, focus);
    QFETCH(int, defaultState);
    QFETCH(int, key);
    QFETCH(QStringList, clicked);
    Screen screen;
    auto* go = new QPushButton("&Go", &screen);
    go->move(100, 10);
    QStringList seen;
    platform::on(go, &QPushButton::clicked, &screen, [&] { seen << "go"; });
    platform::on(screen.button, &QPushButton::clicked, &screen, [&] { seen << "back"; });
    if (defaultState != 0)
        screen.setDefaultButton(go);
    go->setVisible(defaultState != 2);
    go->setEnabled(defaultState != 3);
    auto* radio = new QRadioButton("Horse1", &screen);
    radio->move(100, 60);
    platform::on(radio, &QRadioButton::clicked, &screen, [&] { seen << "radio"; });

    QTimer::singleShot(0, [&] {
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QWidget* focused = focus == "button" ? static_cast<QWidget*>(screen.button)
                           : focus == "radio"  ? static_cast<QWidget*>(radio)
                                               : static_cast<QWidget*>(screen.edit);
        focused->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        screen.log << (screen.isVisible() ? "still open" : "closed");
        screen.Close();
    });
    screen.ShowModal();
    QCOMPARE(seen, clicked);
    QVERIFY(screen.log.contains("still open"));
}

// Rule: a window made with no owner is freed when its showing returns, also when the showing ends by an
// error, and the reference to it is cleared.
void FormTest::createShowFreeFreesAlsoOnError()
{
    Screen* ref = nullptr;
    platform::createShowFree(nullptr, ref, [] { return new Screen; }, [&](Screen& s) {
        QCOMPARE(ref, &s);
        QVERIFY(!s.parent());
        QTimer::singleShot(0, &s, [&s] { s.Close(); });
        s.ShowModal();
    });
    QCOMPARE(Screen::destroyed, 1);
    QCOMPARE(ref, nullptr);

    bool thrown = false;
    try {
        platform::createShowFree(nullptr, ref, [] { return new Screen; },
                                 [](Screen&) { throw std::runtime_error("set-up failed"); });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(Screen::destroyed, 2);
    QCOMPARE(ref, nullptr);
}

// Rule: a screen opened by another is owned by it while it shows (the window system keeps it above its
// opener): a dialog to the window system, framed or frameless as before, with the same frame buttons; it
// is freed with its showing, and the opener lives on.
void FormTest::anOwnedScreenStaysOverItsOpener_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::newRow("framed") << false;
    QTest::newRow("frameless, as the race screen asks for it") << true;
}

void FormTest::anOwnedScreenStaysOverItsOpener()
{
    QFETCH(bool, frameless);
    Screen opener;
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener));
    Screen* ref = nullptr;
    Qt::WindowFlags alone;
    QWindow* ownerSeen = nullptr;
    Qt::WindowFlags ownedFlags;
    platform::createShowFree(&opener, ref, [&] {
        auto* made = new Screen;
        if (frameless)
            made->setWindowFlag(Qt::FramelessWindowHint);
        alone = made->windowFlags();
        return made;
    }, [&](Screen& s) {
        QTimer::singleShot(0, &s, [&] {
            ownerSeen = s.windowHandle() ? s.windowHandle()->transientParent() : nullptr;
            ownedFlags = s.windowFlags();
            s.Close();
        });
        s.ShowModal();
    });
    QCOMPARE(ownerSeen, opener.windowHandle());
    QCOMPARE(ownedFlags & Qt::WindowType_Mask, Qt::Dialog);
    QCOMPARE(bool(ownedFlags & Qt::FramelessWindowHint), frameless);
    const Qt::WindowFlags buttons = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    if (!frameless)
        QCOMPARE(ownedFlags & buttons, alone & buttons);
    QCOMPARE(Screen::destroyed, 1);
    QVERIFY(opener.findChildren<platform::Form*>().isEmpty());
}

QTEST_MAIN(FormTest)
#include "test_form.moc"
