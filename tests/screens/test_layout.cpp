// Each screen's layout table is what the screen shows: every control it lists stands, in its parent, at the
// place the table gives, and the window has the table's size. The real-window tests click by this table.
#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "screens/Layout.h"
#include "screens/Session.h"
#include "screens/UIntro.h"
#include "screens/UMenu.h"
#include "screens/UUser.h"
#include "screens/Ubet.h"
#include "screens/Urun.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

namespace layout = screens::layout;

QString text(const layout::Name& name)
{
    return QString::fromLatin1(name.view().data(), static_cast<qsizetype>(name.view().size()));
}

// What differs between a built screen (not yet shown: the menu's panel and title still stand where they
// start) and its table, one line for each fault. A width or height of 0 in the table is the control's own.
template <std::size_t N>
QStringList faults(const QWidget& window, const layout::Screen<N>& table)
{
    QStringList found;
    if (table.width != 0 && window.size() != QSize(table.width, table.height))
        found << QStringLiteral("the window is %1x%2").arg(window.width()).arg(window.height());
    for (const layout::Control& row : table.controls) {
        const QString name = text(row.name);
        const QList<QWidget*> named = window.findChildren<QWidget*>(name);
        if (named.size() != 1) {
            found << QStringLiteral("%1 controls named %2").arg(named.size()).arg(name);
            continue;
        }
        const QWidget* control = named.front();
        const QString parent = control->parentWidget() == &window ? QString() : control->parentWidget()->objectName();
        const QRect at = control->geometry();
        const QRect want(row.left, row.top, row.width != 0 ? row.width : at.width(),
                         row.height != 0 ? row.height : at.height());
        if (parent != text(row.parent) || at != want)
            found << QStringLiteral("%1 stands in '%2' at %3,%4 %5x%6").arg(name, parent).arg(at.x()).arg(at.y())
                         .arg(at.width()).arg(at.height());
    }
    return found;
}

// Builds a screen and gives what differs from its table.
using Check = std::function<QStringList(screens::Session&)>;

}  // namespace

Q_DECLARE_METATYPE(Check)

class LayoutTest : public QObject {
    Q_OBJECT

    fakes::RecordingSound m_sound;
    fakes::RecordingDialogs m_dialogs;
    screens::Session m_session{m_sound, rules::fixedClock({12, 0, 0, 0})};

    template <class Screen, std::size_t N>
    static Check check(const layout::Screen<N>& table)
    {
        return [&table](screens::Session& session) {
            const auto screen = std::make_unique<Screen>(session);
            return faults(*screen, table);
        };
    }

private slots:
    void screenStandsAsItsTable_data()
    {
        QTest::addColumn<Check>("check");
        QTest::newRow("menu") << check<screens::TFrmMenu>(layout::kMenu);
        QTest::newRow("set-up") << check<screens::TFrmUser>(layout::kUser);
        QTest::newRow("betting") << check<screens::TFrmBet>(layout::kBet);
        QTest::newRow("race") << check<screens::TFrmRun>(layout::kRun);
        QTest::newRow("thank-you") << check<screens::TFrmIntro>(layout::kIntro);
    }
    void screenStandsAsItsTable()
    {
        QFETCH(Check, check);
        const QStringList found = check(m_session);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
