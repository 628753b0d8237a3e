// The race timer: enabling starts a fresh interval, disabling stops the ticks at once, setting the
// present value does nothing.
#include "platform/Guard.h"
#include "platform/RaceTimer.h"

#include <QtTest>

#include <chrono>
#include <thread>

class RaceTimerTest : public QObject {
    Q_OBJECT

private slots:
    void enablingStartsAFreshIntervalOnlyOnAChange();
    void disablingStopsTicksAtOnce();
    void zeroIntervalNeverTicks();
};

// Rule: true starts a fresh interval, true again keeps the running one, a new interval restarts the
// count only while enabled.
void RaceTimerTest::enablingStartsAFreshIntervalOnlyOnAChange()
{
    platform::RaceTimer timer(1000);
    QVERIFY(!timer.isEnabled());
    QCOMPARE(timer.remainingTime(), -1);

    timer.setEnabled(true);
    QVERIFY(timer.isEnabled());
    QVERIFY(timer.remainingTime() > 950);
    QTest::qWait(60);
    timer.setEnabled(true);  // the present value: the interval runs on
    QVERIFY2(timer.remainingTime() <= 945, qPrintable(QString::number(timer.remainingTime())));

    timer.setEnabled(false);
    timer.setEnabled(true);  // a fresh interval
    QVERIFY(timer.remainingTime() > 950);

    QTest::qWait(60);
    timer.setInterval(500);
    QCOMPARE(timer.interval(), 500);
    QVERIFY(timer.remainingTime() > 450);

    timer.setEnabled(false);
    timer.setInterval(800);
    QVERIFY(!timer.isEnabled());
    QCOMPARE(timer.remainingTime(), -1);
}

// Rule: once disabled no tick comes, not even one already due, and enabled again the ticks resume.
void RaceTimerTest::disablingStopsTicksAtOnce()
{
    platform::RaceTimer timer(10);
    int ticks = 0;
    platform::on(&timer, &platform::RaceTimer::timeout, &timer, [&] {
        ++ticks;
        if (ticks == 3)
            timer.setEnabled(false);  // from its own handler, as Pause and the finish do
    });
    timer.setEnabled(true);
    QTRY_COMPARE(ticks, 3);
    QTest::qWait(50);
    QCOMPARE(ticks, 3);

    timer.setEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a tick is due but not delivered
    timer.setEnabled(false);
    QTest::qWait(50);
    QCOMPARE(ticks, 3);

    timer.setEnabled(true);
    QTRY_VERIFY(ticks > 3);
}

// Rule: an interval of 0 never ticks, enabled or not.
void RaceTimerTest::zeroIntervalNeverTicks()
{
    platform::RaceTimer timer(0);
    int ticks = 0;
    QObject::connect(&timer, &platform::RaceTimer::timeout, [&] { ++ticks; });
    timer.setEnabled(true);
    QTest::qWait(30);
    QCOMPARE(ticks, 0);
    QVERIFY(timer.isEnabled());
}

QTEST_GUILESS_MAIN(RaceTimerTest)
#include "test_race_timer.moc"
