// Guarded handlers: an error ends its handler and shows the standard error box, the silent stop shows
// nothing, the program goes on, and deferred reports wait for their handler to finish.
#include "fakes/RecordingDialogs.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Guard.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

// A stake that is not a number, as the rules report it.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws from its event handler, outside any guarded handler: only the application's safety net is left.
class Thrower : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("thrown from an event");
        return QObject::event(e);
    }
};

}  // namespace

class GuardTest : public QObject {
    Q_OBJECT

private slots:
    void handlerErrorEndsItsHandlerAndIsReported_data();
    void handlerErrorEndsItsHandlerAndIsReported();
    void timerHandlerErrorIsReportedAndTimerGoesOn();
    void errorEscapingAnEventReachesTheSafetyNet();
    void realErrorBoxHasTitleStopIconAndOneOk();
    void reportAfterHandlerWaitsForTheHandler();
    void reportOutsideHandlersWaitsForTheEventLoop();
};

// Rule: an error ends its click handler at that step and shows its text; the silent stop shows nothing;
// a later click runs again.
void GuardTest::handlerErrorEndsItsHandlerAndIsReported_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("conversion error") << 0 << QStringList{"'x' is not a valid integer value"};
    QTest::newRow("silent stop") << 1 << QStringList{};
    QTest::newRow("not a std::exception") << 2 << QStringList{"Unknown error"};
}

void GuardTest::handlerErrorEndsItsHandlerAndIsReported()
{
    QFETCH(int, kind);
    QFETCH(QStringList, reported);
    fakes::RecordingDialogs boxes;
    QPushButton button;
    QStringList steps;
    platform::on(&button, &QPushButton::clicked, &button, [&] {
        steps << "before";
        if (kind == 0)
            throw ConvertError("'x' is not a valid integer value");
        if (kind == 1)
            platform::Abort();
        throw 42;
    });

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(steps, QStringList{"before"});
    QCOMPARE(boxes.errors, reported);

    button.click();  // the program goes on
    QCOMPARE(steps, (QStringList{"before", "before"}));
    QCOMPARE(boxes.errors.size(), reported.size() * 2);
    QVERIFY(boxes.messages.isEmpty());
}

// Rule: an error in a timer handler is reported, and the timer keeps ticking.
void GuardTest::timerHandlerErrorIsReportedAndTimerGoesOn()
{
    fakes::RecordingDialogs boxes;
    QTimer timer;
    timer.setInterval(5);
    int ticks = 0;
    platform::on(&timer, &QTimer::timeout, &timer, [&] {
        ++ticks;
        throw platform::EMCIDeviceError("tick failed");
    });
    timer.start();
    QTRY_VERIFY(ticks >= 3);
    timer.stop();
    QCOMPARE(boxes.errors.size(), ticks);
    QCOMPARE(boxes.errors.first(), QStringLiteral("tick failed"));
}

// Rule: an exception escaping an event handler that no guard wraps is reported by the application object.
void GuardTest::errorEscapingAnEventReachesTheSafetyNet()
{
    QVERIFY(dynamic_cast<platform::Application*>(QCoreApplication::instance()));
    fakes::RecordingDialogs boxes;
    Thrower thrower;
    QEvent sent(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &sent);
    QCOMPARE(boxes.errors, QStringList{"thrown from an event"});

    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(boxes.errors.size(), 2);
}

// Rule: the real standard error box shows the text as plain text, the application title, a stop icon and one OK.
void GuardTest::realErrorBoxHasTitleStopIconAndOneOk()
{
    QString text, title;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        title = box->windowTitle();
        format = box->textFormat();
        icon = box->icon();
        buttons = box->buttons().size();
        box->button(QMessageBox::Ok)->click();
    });
    platform::guarded([] { throw std::runtime_error("<b>Ann</b> & co"); });
    QCOMPARE(text, QStringLiteral("<b>Ann</b> & co"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(title, QStringLiteral("platform_test_guard"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
}

// Rule: a report deferred inside a handler shows from the event loop once the handlers have returned to
// it, in the order the handlers finished, after a handler's own error if any.
void GuardTest::reportAfterHandlerWaitsForTheHandler()
{
    fakes::RecordingDialogs boxes;
    QStringList log;
    boxes.whileOpen = [&](const QString& text) { log << "box: " + text; };
    platform::guarded([&] {
        platform::reportAfterHandler("outer cue");
        platform::guarded([&] {
            platform::reportAfterHandler("inner cue");
            log << "inner done";
        });
        log << "outer goes on";
        platform::Abort();
    });
    log << "back in the event loop";
    QCoreApplication::processEvents();
    QCOMPARE(log, (QStringList{"inner done", "outer goes on", "back in the event loop", "box: inner cue", "box: outer cue"}));

    log.clear();
    platform::guarded([&] {
        platform::reportAfterHandler("cue");
        throw std::runtime_error("handler failed");
    });
    QCOMPARE(log, (QStringList{"box: handler failed"}));
    QCoreApplication::processEvents();
    QCOMPARE(log, (QStringList{"box: handler failed", "box: cue"}));
}

// Rule: with no handler running, a deferred report waits for the event loop's next turn.
void GuardTest::reportOutsideHandlersWaitsForTheEventLoop()
{
    fakes::RecordingDialogs boxes;
    platform::reportAfterHandler("later");
    QVERIFY(boxes.errors.isEmpty());
    QTRY_COMPARE(boxes.errors, QStringList{"later"});
}

int main(int argc, char** argv)
{
    platform::Application app(argv[0]);
    GuardTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_guard.moc"
