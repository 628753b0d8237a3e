// Every state of every screen drawn whole, offscreen with the fixed clock, and compared pixel for pixel
// with its reference picture in tests/screens/pictures (or, where a Qt release draws a state otherwise, in
// its folder qt<major>.<minor> there). A picture that differs is left in the build's test-pictures folder
// beside a picture of the difference; GALLOPIX_UPDATE_PICTURES=1 writes the pictures drawn as the new
// references instead (tests/README.md says when that is right).
#include "translations/walk.h"

#include "TestPictures.h"
#include "platform/Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// A state's file name: "betting, after a race" becomes "betting-after-a-race".
QString fileName(QString state)
{
    state = state.toLower();
    for (QChar& c : state)
        if (!c.isLetterOrNumber())
            c = u'-';
    while (state.contains(QStringLiteral("--")))
        state.replace(QStringLiteral("--"), QStringLiteral("-"));
    return state;
}

QImage drawn(QWidget* window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The actual picture's pixels, dimmed, with every pixel that differs from the reference in full red.
QImage difference(const QImage& actual, const QImage& reference, qsizetype& differing)
{
    QImage shown(actual.size().expandedTo(reference.size()), QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        painter.setOpacity(0.3);
        painter.drawImage(0, 0, actual);
    }
    differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const bool inBoth = actual.rect().contains(x, y) && reference.rect().contains(x, y);
            if (!inBoth || actual.pixel(x, y) != reference.pixel(x, y)) {
                shown.setPixel(x, y, qRgb(255, 0, 0));
                ++differing;
            }
        }
    }
    return shown;
}

}  // namespace

class ScreenPicturesTest : public QObject {
    Q_OBJECT

    const QDir m_references{QStringLiteral(GALLOPIX_REFERENCE_PICTURES)};
    // Qt 6.4's pictures are the common ones; a later release keeps here only the states it draws otherwise.
    const QString m_release = QStringLiteral("qt%1.%2").arg(QT_VERSION_MAJOR).arg(QT_VERSION_MINOR);
    const bool m_common = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);
    const bool m_update = qEnvironmentVariableIntValue("GALLOPIX_UPDATE_PICTURES") != 0;
    QStringList m_seen;        // every picture's file name, in the walk's order
    QStringList m_mismatches;  // what differed, one line each

    // Compares (or, updating, writes) the picture of one state.
    void compare(const QString& name, QWidget* window)
    {
        QCoreApplication::processEvents();  // what the last step changed is laid out and painted
        const QImage actual = drawn(window);
        if (m_seen.contains(name)) {
            m_mismatches << name + QStringLiteral(": drawn twice in one walk");
            return;
        }
        m_seen << name;
        const QString commonPath = m_references.filePath(name + QStringLiteral(".png"));
        const QString releasePath = m_references.filePath(m_release + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (m_update) {
            update(name, actual, commonPath, releasePath);
            return;
        }
        const QString referencePath = QFileInfo::exists(releasePath) ? releasePath : commonPath;
        const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
        if (reference.isNull()) {
            m_mismatches << name + QStringLiteral(": no reference picture ") + referencePath;
            actual.save(testPicturePath(name + QStringLiteral("-actual")));
            return;
        }
        qsizetype differing = 0;
        const QImage shown = difference(actual, reference, differing);
        if (differing == 0)
            return;
        const QString actualPath = testPicturePath(name + QStringLiteral("-actual"));
        const QString differencePath = testPicturePath(name + QStringLiteral("-difference"));
        actual.save(actualPath);
        shown.save(differencePath);
        m_mismatches << QStringLiteral("%1: %2 pixels differ (%3x%4 drawn, %5x%6 kept); see %7 and %8")
                            .arg(name)
                            .arg(differing)
                            .arg(actual.width())
                            .arg(actual.height())
                            .arg(reference.width())
                            .arg(reference.height())
                            .arg(actualPath, differencePath);
    }

    // Writes the picture as the common reference (under Qt 6.4), or as this release's own where it
    // differs from the common one (a release's picture that no longer differs is removed).
    void update(const QString& name, const QImage& actual, const QString& commonPath, const QString& releasePath)
    {
        QString path = commonPath;
        if (!m_common) {
            const QImage common = QImage(commonPath).convertToFormat(QImage::Format_RGB32);
            if (common == actual) {
                QFile::remove(releasePath);
                return;
            }
            QDir().mkpath(QFileInfo(releasePath).path());
            path = releasePath;
        }
        if (!actual.save(path))
            m_mismatches << name + QStringLiteral(": cannot write ") + path;
    }

private slots:
    void initTestCase()
    {
#if defined(_WIN32)
        QSKIP("Windows draws the text with its own font engine; the references are the offscreen platform's on Linux");
#endif
        platform::installScreenFonts();
    }

    void everyStateAsItsReference();
};

// Rule: every state of every screen looks exactly as its reference: the walk's states (the menu, the
// thank-you screen, the set-up with no count and each count, betting with each count before a race, the
// race ready, running, paused, resumed and won, betting after it, each box the game shows), and betting
// after a race with one to three players; and every reference kept belongs to a state drawn.
void ScreenPicturesTest::everyStateAsItsReference()
{
    QHash<QString, int> boxes;  // how many boxes of each kind were drawn, to number them
    walk::Walk walk([&](const QString& state, QWidget* window) {
        QString name = fileName(state == QStringLiteral("betting, after a race") ? QStringLiteral("betting, 4 players, after a race") : state);
        if (state.endsWith(QStringLiteral(" box")))
            name += QStringLiteral("-%1").arg(++boxes[state]);
        compare(name, window);
    });
    walk.run();

    for (int count = 1; count <= 3; ++count) {
        bettest::Game game;
        game.play(walk::kNames, count, [&] {
            game.pickAndStake(QList<int>{1, 2, 3}.mid(0, count),
                              QStringList{QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("20")}.mid(0, count));
            QVERIFY(game.runRace().finished);
            compare(QStringLiteral("betting-%1-players-after-a-race").arg(count), game.bet.get());
        });
    }

    QStringList kept = m_references.entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString& file : m_references.entryList({QStringLiteral("qt*")}, QDir::Dirs))
        for (const QString& picture : QDir(m_references.filePath(file)).entryList({QStringLiteral("*.png")}, QDir::Files))
            kept << file + QLatin1Char('/') + picture;
    for (const QString& file : std::as_const(kept)) {
        const QString name = QFileInfo(file).completeBaseName();
        if (m_seen.contains(name))
            continue;
        if (m_update && (m_common || file.startsWith(m_release + QLatin1Char('/'))))
            QFile::remove(m_references.filePath(file));
        else if (!m_update)
            m_mismatches << file + QStringLiteral(": a reference no state draws");
    }
    if (m_update)
        qInfo("%lld references written to %s", static_cast<long long>(m_seen.size()), qPrintable(m_references.path()));
    QVERIFY2(m_mismatches.isEmpty(), qPrintable(QLatin1Char('\n') + m_mismatches.join(QLatin1Char('\n'))));
}

QTEST_MAIN(ScreenPicturesTest)
#include "test_screen_pictures.moc"
