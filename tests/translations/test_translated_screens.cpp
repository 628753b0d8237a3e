// The screens in every language. Under the pseudo-language en_XA (every text longer, accented, between
// brackets) a walk through every state of every screen finds no text a player sees or a reader reads that
// escaped the translation. Under French, German and Spanish every text fits its control in every state;
// under en_XA (and English on Windows) the places that overflow are reported and held against the known
// margins below, so a new overflow or a place that has room again shows. English is measured too, against
// figures known by hand. On Windows the test runs on Qt's windows platform, whose fonts the game has there;
// in a browser on the page's own platform, with the face and the languages fetched from beside its page.
#include "fit.h"
#include "walk.h"

#include "TestPictures.h"
#include "platform/Accessible.h"
#include "platform/Fonts.h"
#include "platform/Title.h"
#include "platform/Translations.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QtTest>

#ifdef Q_OS_WASM
#include "platform/WebPage.h"
#endif

#include <algorithm>
#include <cstdio>

namespace {

// The file of a language: the shipped ones beside the program in the build folder, the pseudo-language in
// the tests' own folder. GALLOPIX_TEST_QM_<LANGUAGE> (GALLOPIX_TEST_QM_DE, GALLOPIX_TEST_QM_EN_XA) names
// another file, to try a translation that is not built in.
QString translationFile(const QString& language)
{
    const QByteArray variable = "GALLOPIX_TEST_QM_" + language.toUpper().toLatin1();
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
#ifdef Q_OS_WASM
    // In a browser, where initTestCase brought it from beside the test's page, with Qt's own words.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations/gallopix_%1.qm").arg(language));
#endif
    if (language == QLatin1String("en_XA"))
        return QStringLiteral(GALLOPIX_PSEUDO_QM);
    return QStringLiteral(GALLOPIX_QM_DIR "/gallopix_%1.qm").arg(language);
}

// A text the game shows or gives a reader, and where.
struct Seen {
    QString state;
    QString where;  // window/control/what: "FrmBet/Label1/text"
    QString text;
};

// Texts that may stand outside the brackets: they are not the game's to translate. A text is removed only
// where "where" begins as given (empty: anywhere).
struct Allowed {
    QString text;
    QString where;
    const char* why;
};

QList<Allowed> allowList()
{
    return {
        {QStringLiteral("Gallopix"), {}, "the game's name: the screens' window titles and the title picture's name"},
        {QStringLiteral("Mr. Wendle"), QStringLiteral("FrmIntro/Label2/"), "the author's name on the thank-you screen"},
        {platform::applicationTitle(), QStringLiteral("messageBox/messageBox/"),
         "the program's name, the message box's caption (\"Gallopix\" in the game)"},
        {platform::applicationTitle(), QStringLiteral("errorBox/errorBox/"), "the program's name, the error box's caption"},
        {walk::kBrokenCue, {}, "a cue's file name, in the error that names it"},
        {QStringLiteral("OK"), QStringLiteral("errorBox/QPushButton/"),
         "Qt's own standard button, which Qt's translation (qtbase_<language>.qm) serves; Qt has none for en_XA"},
    };
}

// What lies outside every pair of brackets.
QString outsideBrackets(const QString& text)
{
    QString outside;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'[')
            ++depth;
        else if (c == u']' && depth > 0)
            --depth;
        else if (depth == 0)
            outside += c;
    }
    return outside;
}

// Every text of a window a player sees or a reader reads: its title, each visible control's caption, text,
// tooltip, accessible name and description, the window's own reading included.
void gather(const QString& state, QWidget* window, QList<Seen>& seen)
{
    // Every screen names its controls for a reader afresh, from what it shows now.
    QAccessible::setActive(true);
    const auto add = [&](const QWidget* control, const char* what, const QString& text) {
        if (!text.isEmpty())
            seen << Seen{state, QStringLiteral("%1/%2/%3").arg(fit::nameOf(window), fit::nameOf(control),
                                                               QLatin1String(what)), text};
    };
    add(window, "window title", window->windowTitle());
    QList<QWidget*> controls{window};
    controls += window->findChildren<QWidget*>();
    for (QWidget* control : std::as_const(controls)) {
        if (!control->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(control))
            add(control, "text", label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            add(control, "text", button->text());
        else if (auto* box = qobject_cast<QGroupBox*>(control))
            add(control, "title", box->title());
        else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            add(control, "text", field->text());
            add(control, "placeholder", field->placeholderText());
        }
        add(control, "tooltip", control->toolTip());
        add(control, "what's this", control->whatsThis());
        if (QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(control)) {
            add(control, "accessible name", reading->text(QAccessible::Name));
            add(control, "accessible description", reading->text(QAccessible::Description));
        }
    }
}

#if defined(_WIN32)
// The style Qt gives the game's windows there: "windowsvista" on Windows 10, "windows11" on Windows 11, which
// keeps three pixels less of a radio button for its caption.
QString windowsStyle()
{
    return QApplication::style()->name();
}

int radioButtonRoom()
{
    return windowsStyle() == QLatin1String("windows11") ? 43 : 46;
}
#endif

// The places a language is known to overflow, as "screen / controls / text (along size > room)": the known
// margins of the layouts. en_XA, 40% longer than English, overflows where a longer language would not fit.
// On Windows the texts are measured with DirectWrite, which rounds each letter's advance to whole pixels, and
// the windows styles keep six pixels less of a push button for its caption than Fusion does, so the race's
// pause button is a pixel short even for English there. A change here is a change of the layouts' room, of
// the measure or of the pseudo-language: look at the printed report before changing the list.
QStringList knownMargins(const QString& language)
{
#if defined(_WIN32)
    if (language == QLatin1String("en"))
        return {QStringLiteral("race / Btpush / Un Pause (width 48 > 47)")};
    if (language == QLatin1String("en_XA")) {
        QStringList margins = {
            QStringLiteral("set-up / Label1 / [Pláýér 1ñéçí] (width 67 > 48)"),
            QStringLiteral("set-up / Label2 / [Pláýér 2ñéçí] (width 67 > 48)"),
            QStringLiteral("set-up / Label3 / [Pláýér 3ñéçí] (width 67 > 48)"),
            QStringLiteral("set-up / Label4 / [Pláýér 4ñéçí] (width 67 > 48)"),
            QStringLiteral("betting / Label1 Label3 Label5 Label7 / [Bét :ñé] (width 40 > 25)"),
            QStringLiteral("betting / Label2 Label4 Label6 Label8 / [Áváíláblé :ñéçíö] (width 83 > 56)"),
            QStringLiteral("race / Btpush / [Páüséñéç] (width 55 > 47)"),
            QStringLiteral("race / Btpush / [Üñ Páüséñéçí] (width 75 > 47)"),
            QStringLiteral("race / Btpush / [Páüséñé] (width 49 > 47)"),
        };
        for (int horse = 1; horse <= 5; ++horse)
            margins << QStringLiteral("betting / RadioButton%1 RadioButton%2 RadioButton%3 RadioButton%4 / [Hörsé%5ñéç] "
                                      "(width 60 > %6)")
                           .arg(horse).arg(horse + 5).arg(horse + 10).arg(horse + 15).arg(horse).arg(radioButtonRoom());
        return margins;
    }
#else
    if (language == QLatin1String("en_XA"))
        return {
            QStringLiteral("set-up / Label1 / [Pláýér 1ñéçí] (width 68 > 48)"),
            QStringLiteral("set-up / Label2 / [Pláýér 2ñéçí] (width 68 > 48)"),
            QStringLiteral("set-up / Label3 / [Pláýér 3ñéçí] (width 68 > 48)"),
            QStringLiteral("set-up / Label4 / [Pláýér 4ñéçí] (width 68 > 48)"),
            QStringLiteral("betting / Label1 Label3 Label5 Label7 / [Bét :ñé] (width 41 > 25)"),
            QStringLiteral("betting / Label2 Label4 Label6 Label8 / [Áváíláblé :ñéçíö] (width 85 > 56)"),
            QStringLiteral("betting / RadioButton1 RadioButton6 RadioButton11 RadioButton16 / [Hörsé1ñéç] (width 60 > 45)"),
            QStringLiteral("betting / RadioButton2 RadioButton7 RadioButton12 RadioButton17 / [Hörsé2ñéç] (width 60 > 45)"),
            QStringLiteral("betting / RadioButton3 RadioButton8 RadioButton13 RadioButton18 / [Hörsé3ñéç] (width 60 > 45)"),
            QStringLiteral("betting / RadioButton4 RadioButton9 RadioButton14 RadioButton19 / [Hörsé4ñéç] (width 60 > 45)"),
            QStringLiteral("betting / RadioButton5 RadioButton10 RadioButton15 RadioButton20 / [Hörsé5ñéç] (width 60 > 45)"),
            QStringLiteral("race / Btpush / [Páüséñéç] (width 55 > 53)"),
            QStringLiteral("race / Btpush / [Üñ Páüséñéçí] (width 76 > 53)"),
        };
#endif
    return {};  // the shipped languages fit everywhere
}

struct Found {
    QString state;
    fit::Measure measure;
};

// One place that overflows: the same text at the same size and room, in the controls that show it (the
// four boxes of the betting screen show the same captions), from the first state it shows in.
struct Overflow {
    QString state;
    QStringList controls;
    fit::Measure measure;

    QString key() const
    {
        return QStringLiteral("%1 / %2 / %3 (%4 %5 > %6)")
            .arg(measure.screen, controls.join(u' '), measure.text, measure.along)
            .arg(measure.size)
            .arg(measure.room);
    }
};

QList<Overflow> overflows(const QList<Found>& all)
{
    QList<Overflow> over;
    for (const Found& found : all) {
        const fit::Measure& m = found.measure;
        if (m.fits())
            continue;
        const auto same = std::find_if(over.begin(), over.end(), [&](const Overflow& o) {
            return o.measure.screen == m.screen && o.measure.text == m.text && o.measure.along == m.along &&
                   o.measure.size == m.size && o.measure.room == m.room;
        });
        if (same == over.end())
            over << Overflow{found.state, {m.control}, m};
        else if (!same->controls.contains(m.control))
            same->controls << m.control;
    }
    return over;
}

QString table(const QString& language, const QList<Overflow>& over)
{
    const auto row = [](const QString& state, const QString& screen, const QString& controls, const QString& text,
                        const QString& along, const QString& size, const QString& room) {
        return QStringLiteral("  %1 | %2 | %3 | %4 | %5 | %6 | %7\n")
            .arg(state, -22).arg(screen, -9).arg(controls, -28).arg(text, -22).arg(along, -6).arg(size, 4).arg(room, 4);
    };
    QString out = QStringLiteral("%1: %2 place(s) overflow\n").arg(language).arg(over.size());
    if (over.isEmpty())
        return out;
    out += row(QStringLiteral("first seen"), QStringLiteral("screen"), QStringLiteral("controls"),
               QStringLiteral("text"), QStringLiteral("along"), QStringLiteral("size"), QStringLiteral("room"));
    for (const Overflow& o : over)
        out += row(o.state, o.measure.screen, o.controls.join(u' '), QStringLiteral("\"%1\"").arg(o.measure.text),
                   o.measure.along, QString::number(o.measure.size), QString::number(o.measure.room));
    return out;
}

// The places with the least room to spare, each text once: where a language comes closest to overflowing.
QString tightest(const QList<Found>& all, int count)
{
    QList<fit::Measure> places;
    for (const Found& f : all) {
        const fit::Measure& m = f.measure;
        if (m.along != QLatin1String("width") || !m.fits())
            continue;
        const bool seen = std::any_of(places.begin(), places.end(), [&](const fit::Measure& p) {
            return p.screen == m.screen && p.text == m.text && p.room == m.room;
        });
        if (!seen)
            places << m;
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const fit::Measure& a, const fit::Measure& b) { return a.room - a.size < b.room - b.size; });
    QStringList lines;
    for (const fit::Measure& m : places.mid(0, count))
        lines << QStringLiteral("%1 %2 \"%3\" %4 of %5").arg(m.screen, m.control, m.text).arg(m.size).arg(m.room);
    return lines.join(QStringLiteral("; "));
}

// Writes a report to standard output in UTF-8, whatever the system's code page, so every accent shows.
void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// The pictures of a run in a style other than the system's own are told apart by its name.
QString pictureStyle()
{
    return qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE") ? u'_' + qEnvironmentVariable("QT_STYLE_OVERRIDE") : QString();
}

QString slug(QString state)
{
    return state.replace(QLatin1String(", "), QLatin1String("_")).replace(QLatin1Char(' '), QLatin1Char('_'));
}

}  // namespace

class TranslatedScreensTest : public QObject {
    Q_OBJECT

    // Installs a language's translation (none for English); screens made afterwards speak it.
    static bool speak(const QString& language)
    {
        platform::removeTranslations();
        if (language == QLatin1String("en"))
            return true;
        return platform::installTranslation(*QCoreApplication::instance(), translationFile(language), language);
    }

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WASM
        // The page brings the face and the languages as the game's site does: fetched from beside the page
        // into the program's folder before they are read.
        platform::web::bringStartFiles();
        const QDir program(QCoreApplication::applicationDirPath());
        for (const char* language : {"fr", "de", "es", "en_XA"})
            for (const char* file : {"translations/gallopix_%1.qm", "translations/qtbase_%1.qm"}) {
                const QString name = QString::fromLatin1(file).arg(QLatin1String(language));
                const QString problem = platform::web::fetchBesidePage(name, program.filePath(name));
                // Qt has no words of its own for the pseudo-language.
                if (!(name.startsWith(QLatin1String("translations/qtbase_en_XA"))))
                    QVERIFY2(problem.isEmpty(), qPrintable(name + QStringLiteral(": ") + problem));
            }
#endif
        platform::installScreenFonts();
        // The room of every place was set for this face: other faces measure other widths.
        QCOMPARE(QFontInfo(platform::screenFont(11)).family(), QStringLiteral("Liberation Sans"));
#if defined(_WIN32)
        // Measured by the font engine the game has there (DirectWrite), not the offscreen platform's FreeType.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
        QVERIFY2(QStringList({QStringLiteral("windowsvista"), QStringLiteral("windows11")}).contains(windowsStyle()),
                 qPrintable(windowsStyle()));
        qInfo("measured in the style %s", qPrintable(windowsStyle()));
#endif
    }
    void cleanup()
    {
        platform::watchSpokenNotices(nullptr);
        platform::removeTranslations();
        QAccessible::setActive(false);
    }

    void pseudoWalkFindsNoEscapedText();
    void fit_data();
    void fit();
};

// Under en_XA every text of every state is inside brackets, but for names, numbers and the allow-list.
void TranslatedScreensTest::pseudoWalkFindsNoEscapedText()
{
    QVERIFY2(speak(QStringLiteral("en_XA")), qPrintable(translationFile(QStringLiteral("en_XA"))));
    QList<Seen> seen;
    QStringList spoken;  // what the screens give a listening reader to say: progress, pause, results
    platform::watchSpokenNotices([&](const QString& text) { spoken << text; });
    walk::Walk walk([&](const QString& state, QWidget* window) { gather(state, window, seen); });
    walk.run();
    platform::watchSpokenNotices(nullptr);
    // The race's progress, its pause and resumption, and the results after it, at the least.
    QVERIFY2(spoken.size() >= 4, qPrintable(spoken.join(QStringLiteral("\n"))));
    for (const QString& text : std::as_const(spoken))
        seen << Seen{QStringLiteral("spoken"), QStringLiteral("(spoken notice)"), text};

    // The walk went everywhere: each state, each kind of box (three refused or empty purses, the race's and
    // the game's winner, help and credits; the cue that cannot be opened), each box also for real.
    QStringList expected = walk::allStates();
    for (int i = 0; i < 7; ++i)
        expected << QStringLiteral("message box");
    expected << QStringLiteral("error box");
    QCOMPARE(walk.visited, expected);
    QCOMPARE(walk.messages.size(), 7);
    QCOMPARE(walk.errors.size(), 1);
    for (const QString& text : std::as_const(walk.messages))
        seen << Seen{QStringLiteral("message box"), QStringLiteral("(box text)"), text};
    for (const QString& text : std::as_const(walk.errors))
        seen << Seen{QStringLiteral("error box"), QStringLiteral("(box text)"), text};

    const QList<Allowed> allowed = allowList();
    QStringList escaped;
    QStringList used;
    for (const Seen& s : std::as_const(seen)) {
        QString rest = outsideBrackets(s.text);
        for (const QString& name : walk::kNames)
            rest.remove(name);
        for (const Allowed& a : allowed)
            if (s.where.startsWith(a.where) && rest.contains(a.text)) {
                rest.remove(a.text);
                const QString entry = QStringLiteral("\"%1\": %2").arg(a.text, QLatin1String(a.why));
                if (!used.contains(entry))
                    used << entry;
            }
        // Each text once where it shows, with the first state it shows in.
        const QString place = QStringLiteral("%1 | \"%2\"").arg(s.where, s.text);
        if (std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isLetter(); }) &&
            std::none_of(escaped.begin(), escaped.end(), [&](const QString& e) { return e.endsWith(place); }))
            escaped << s.state + QStringLiteral(" | ") + place;
    }
    qInfo("%lld texts read in %lld states; allowed outside brackets:\n  %s", qlonglong(seen.size()),
          qlonglong(walk.visited.size()), qPrintable(used.join(QStringLiteral("\n  "))));
    QVERIFY2(seen.size() > 300, "the walk reads the screens' texts");
    if (!escaped.isEmpty())
        print(QStringLiteral("texts that escape the translation (state | window/control/what | text):\n  ") +
              escaped.join(QStringLiteral("\n  ")) + u'\n');
    QVERIFY2(escaped.isEmpty(), qPrintable(QStringLiteral("%1 text(s) escape the translation").arg(escaped.size())));
}

void TranslatedScreensTest::fit_data()
{
    QTest::addColumn<QString>("language");
    for (const char* language : {"en", "fr", "de", "es", "en_XA"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Every text of every state against its room; pictures of the betting and race screens for looking at.
void TranslatedScreensTest::fit()
{
    QFETCH(QString, language);
    QVERIFY2(speak(language), qPrintable(translationFile(language)));
    QList<Found> all;
    const QStringList pictured = {QStringLiteral("betting, 4 players"), QStringLiteral("betting, after a race"),
                                  QStringLiteral("race, paused"), QStringLiteral("race, won")};
    walk::Walk walk([&](const QString& state, QWidget* window) {
        for (const fit::Measure& m : fit::Measurer(window).measures())
            all << Found{state, m};
        if (pictured.contains(state))
            QVERIFY(window->grab().save(testPicturePath(QStringLiteral("%1_%2%3").arg(slug(state), language, pictureStyle()))));
    });
    walk.run();
    QCOMPARE(walk.visited.size(), walk::allStates().size() + 8);
    QVERIFY2(all.size() > 500, "the walk measures the screens' texts");

    const QList<Overflow> over = overflows(all);
    const QString report = table(language, over);
    print(report);
    qInfo("%s: tightest: %s", qPrintable(language), qPrintable(tightest(all, 8)));

    if (language == QLatin1String("en")) {
        // The measure finds the tightest places as measured by hand (the advance rounded, as QFontMetrics
        // gives it), and the whole pixels the text takes where the advance has a fraction.
        struct Known {
            const char* screen;
            const char* control;
            const char* text;
            int advance, size, room;
        };
#if defined(_WIN32)
        // DirectWrite rounds each letter's advance to whole pixels (the sum of the font's advances at 11
        // pixels, each rounded), so a text takes its advance exactly; the windows style's room is its own.
        const Known known[] = {{"betting", "Label1", "Bet :", 22, 22, 25},
                               {"betting", "Label2", "Available :", 49, 49, 56},
                               {"race", "Btpush", "Un Pause", 48, 48, 47},
                               {"set-up", "Label4", "Player 4", 40, 40, 48},
                               {"betting", "RadioButton5", "Horse5", 36, 36, radioButtonRoom()}};
#else
        const Known known[] = {{"betting", "Label1", "Bet :", 23, 23, 25},
                               {"betting", "Label2", "Available :", 50, 51, 56},
                               {"race", "Btpush", "Un Pause", 48, 49, 53},
                               {"set-up", "Label4", "Player 4", 40, 41, 48},
                               {"betting", "RadioButton5", "Horse5", 35, 36, 45}};
#endif
        for (const Known& k : known) {
            const auto at = std::find_if(all.begin(), all.end(), [&](const Found& f) {
                return f.measure.screen == QLatin1String(k.screen) && f.measure.control == QLatin1String(k.control) &&
                       f.measure.text == QLatin1String(k.text) && f.measure.along == QLatin1String("width");
            });
            QVERIFY2(at != all.end(), k.text);
            QCOMPARE(QFontMetrics(platform::screenFont(11)).horizontalAdvance(QLatin1String(k.text)), k.advance);
            QCOMPARE(at->measure.size, k.size);
            QCOMPARE(at->measure.room, k.room);
        }
    }
    QStringList keys;
    for (const Overflow& o : over)
        keys << o.key();
    const QStringList known = knownMargins(language);
    QStringList added, gone;
    for (const QString& k : std::as_const(keys))
        if (!known.contains(k))
            added << k;
    for (const QString& k : known)
        if (!keys.contains(k))
            gone << k;
    if (!added.isEmpty() || !gone.isEmpty())
        print(QStringLiteral("%1 margins changed.\nnew overflows:\n  %2\nplaces with room again:\n  %3\n")
                  .arg(language, added.join(QStringLiteral("\n  ")), gone.join(QStringLiteral("\n  "))));
    QVERIFY2(added.isEmpty() && gone.isEmpty(), qPrintable(QStringLiteral("%1 new overflow(s), %2 place(s) with room again")
                                                               .arg(added.size()).arg(gone.size())));
}

QTEST_MAIN(TranslatedScreensTest)
#include "test_translated_screens.moc"
