// The race screen: its layout, Go, Pause and Back, the race tick, and the close that settles the race.
#include "screens/Urun.h"

#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "platform/RaceTimer.h"
#include "platform/Sound.h"
#include "platform/Translations.h"
#include "rules/Numbers.h"
#include "rules/Odds.h"
#include "rules/Race.h"
#include "screens/Layout.h"
#include "screens/RaceTrack.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace screens {

namespace {

const QColor kLime(0, 255, 0);

constexpr int kTimerInterval = 800;  // milliseconds between two ticks of a running race

// How far a horse's front is from the post, as the reader says it.
QString distanceToPost(std::int32_t front)
{
    const std::int64_t toGo = std::int64_t{rules::kFinishLine} - front;
    return toGo > 0    ? TFrmRun::tr("%1 to go").arg(toGo)
           : toGo == 0 ? TFrmRun::tr("at the post")
                       : TFrmRun::tr("past the post");
}

// A horse's place, 1 to 5, said as a word; horses level share a place.
QString placeWord(int place)
{
    switch (place) {
    case 1: return TFrmRun::tr("first");
    case 2: return TFrmRun::tr("second");
    case 3: return TFrmRun::tr("third");
    case 4: return TFrmRun::tr("fourth");
    default: return TFrmRun::tr("fifth");
    }
}

rules::PerHorse startPositions()
{
    rules::PerHorse positions;
    positions.fill(rules::kStartPosition);
    return positions;
}

}  // namespace

struct TFrmRun::Controls {
    explicit Controls(platform::SoundDevice& sound) : MediaPlayer1(sound) {}

    QWidget* Panel1 = nullptr;
    std::array<HorseImage*, rules::kHorses> images{};  // Image1..Image5
    QPushButton* BTRun = nullptr;
    QPushButton* Btpush = nullptr;
    QPushButton* BTClose = nullptr;
    platform::MediaPlayer MediaPlayer1;  // never visible: it only plays the cues
    platform::RaceTimer* Timer1 = nullptr;
    platform::SpokenNotice* notice = nullptr;  // the race's progress and Pause, said aloud
};

TFrmRun::TFrmRun(Session& session)
    : m_session(session), m_ui(std::make_unique<Controls>(session.sound)), m_positions(startPositions())
{
    // Once for the program: a screen reader reads the horses by name and distance to the post.
    [[maybe_unused]] static const bool horsesReadable = (QAccessible::installFactory(horseAccessible), true);
    setObjectName(QStringLiteral("FrmRun"));
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Gallopix"));
    setWindowIcon(assets::programIcon());
    setFixedSize(layout::kRun.width, layout::kRun.height);
    setFont(platform::screenFont(11));
    setGroundColour(buttonFace());

    buildTrack();
    buildButtons();
    m_ui->Timer1 = new platform::RaceTimer(kTimerInterval, this);
    m_ui->Timer1->setObjectName(QStringLiteral("Timer1"));
    connectSignals();
    nameForReaders();
}

TFrmRun::~TFrmRun() = default;

void TFrmRun::buildTrack()
{
    auto* panel = new TrackPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(layout::kRun.rect<QRect>("Panel1"));
    panel->setFont(platform::screenFont(11));
    QPalette track = panel->palette();
    track.setColor(QPalette::Window, kTrackGround);
    track.setColor(QPalette::WindowText, kLime);
    panel->setPalette(track);
    m_ui->Panel1 = panel;
    platform::readAsGroup(panel);  // the horses' track: named for readers with the screen's other names
    buildLanes(panel);
    buildHorses(panel);
}

void TFrmRun::buildLanes(QWidget* track)
{
    // The lane lines, in the layout's order, then the start line.
    for (int i = 1; i <= 7; ++i) {
        auto* line = new BevelLine(i < 7 ? BevelLine::Edge::Top : BevelLine::Edge::Left, track);
        line->setObjectName(QStringLiteral("Bevel%1").arg(i));
        line->setGeometry(layout::kRun.rect<QRect>(line->objectName().toStdString()));
        platform::hideFromReaders(line);
    }

    for (int h = 1; h <= rules::kHorses; ++h) {
        auto* label = new QLabel(tr("Horse %1").arg(h), track);
        label->setObjectName(QStringLiteral("Label%1").arg(h));
        label->setFont(platform::screenFont(13, true));
        const layout::Control& place = layout::kRun[label->objectName().toStdString()];
        label->move(place.left, place.top);
        label->adjustSize();
    }
}

void TFrmRun::buildHorses(QWidget* track)
{
    const QPixmap horse = assets::picture(QStringLiteral("horse_track"));
    for (int h = 1; h <= rules::kHorses; ++h) {
        const QString name = QStringLiteral("Image%1").arg(h);
        auto* image = new HorseImage(h, horse, layout::kRun.rect<QRect>(name.toStdString()), track);
        image->setObjectName(name);
        m_ui->images[static_cast<std::size_t>(h - 1)] = image;
    }

    auto* post = new FinishPost(track);
    post->setObjectName(QStringLiteral("Shape1"));
    post->setGeometry(layout::kRun.rect<QRect>("Shape1"));
    platform::hideFromReaders(post);  // the horses' distances say where the post is
}

void TFrmRun::buildButtons()
{
    Controls& ui = *m_ui;
    const auto button = [this](const char* name, const QString& caption, const QString& glyph) {
        QPushButton* made =
            addButton(QString::fromLatin1(name), caption, layout::kRun.rect<QRect>(name), assets::glyphPair(glyph));
        made->setFont(platform::screenFont(11));
        return made;
    };
    ui.BTRun = button("BTRun", tr("&Go"), QStringLiteral("glyph_right"));
    ui.Btpush = button("Btpush", tr("&Pause"), QStringLiteral("glyph_stop"));
    ui.Btpush->hide();
    ui.BTClose = button("BTClose", tr("&Back"), QStringLiteral("glyph_left"));
    setTabOrder(ui.Btpush, ui.BTRun);
    setTabOrder(ui.BTRun, ui.BTClose);
    setDefaultButton(ui.BTRun);
}

void TFrmRun::connectSignals()
{
    platform::on(m_ui->BTRun, &QPushButton::clicked, this, [this] { BTRunClick(); });
    platform::on(m_ui->Btpush, &QPushButton::clicked, this, [this] { BtpushClick(); });
    platform::on(m_ui->BTClose, &QPushButton::clicked, this, [this] { BtCloseClick(); });
    platform::on(m_ui->Timer1, &platform::RaceTimer::timeout, this, [this] { Timer1Timer(); });
}

void TFrmRun::nameForReaders()
{
    m_ui->notice = new platform::SpokenNotice(this);
    new platform::ScreenReaderNames(this, [this] {
        m_ui->Panel1->setAccessibleName(tr("Race track"));
        // The screen's name tells a listener the keys that work it beyond its buttons.
        setAccessibleName(tr("Gallopix race. 1 to 4: where a player's horse is."));
    });
    for (int p = 1; p <= rules::kPlayers; ++p)
        m_names[static_cast<std::size_t>(p - 1)] = tr("Player %1").arg(p);
}

void TFrmRun::setPlayerNames(const std::array<QString, rules::kPlayers>& names)
{
    m_names = names;
}

void TFrmRun::ShowRace(const std::array<std::string, rules::kHorses>& handicapTexts, const rules::PerPlayer& stakes,
                       const rules::PerPlayer& choices, const rules::PerPlayer& choiceRatios)
{
    rules::GameState& state = m_session.state;
    state.handicap = rules::readHandicaps(handicapTexts);
    state.bet = stakes;
    state.raceChoice = choices;
    state.raceRatio = choiceRatios;
    ShowModal();
}

void TFrmRun::hideLeavingFocus(QWidget* button)
{
    // The buttons share one place: a hidden button must not hand the keyboard focus to the one that
    // appears there, or a second Enter would pause the race, or close it, without the player choosing.
    if (focusWidget() == button)
        setFocus();
    button->hide();
}

void TFrmRun::focusForListener(QWidget* button)
{
    // A listener hears the control that has the focus and works it with one key; a player who sees the
    // screen keeps the focus where it was, and the screen exactly as it looks.
    if (platform::screenReaderListening() && button->isVisible())
        button->setFocus();
}

void TFrmRun::speakProgress(const rules::Tick& tick)
{
    // Every second tick, from the first: the leader and its distance to the post, short enough to be said
    // whole before the next one. The tick that finishes the race says nothing: the win box says the winner.
    const bool quiet = std::exchange(m_quietTick, !m_quietTick);
    if (quiet || !platform::screenReaderListening())
        return;
    if (tick.winner != 0)
        return;
    const rules::PerHorse edges = rules::rightEdges(tick.positions);
    const std::int32_t front = *std::max_element(edges.begin(), edges.end());
    QStringList leaders;
    for (std::size_t h = 0; h < edges.size(); ++h)
        if (edges[h] == front)
            leaders << QString::number(h + 1);
    // %1: the leader's number, or the leaders' as a list ("1 and 4"); %2: how far they are from the post.
    const QString said = leaders.size() == 1 ? tr("Horse %1 leads, %2") : tr("Horses %1 lead, %2");
    m_ui->notice->say(said.arg(platform::spokenList(leaders), distanceToPost(front)));
}

void TFrmRun::speakOwnHorse(int player)
{
    const rules::GameState& state = m_session.state;
    if (player < 1 || player > std::clamp(state.playerCount, 0, rules::kPlayers))
        return;  // no one plays with that number
    const auto n = static_cast<std::size_t>(player - 1);
    const QString& name = m_names[n];
    const int horse = state.raceChoice[n];
    if (horse < 1 || horse > rules::kHorses) {
        // %1: the player's name.
        m_ui->notice->say(tr("%1 did not bet").arg(name));
        return;
    }
    const rules::PerHorse edges = rules::rightEdges(m_positions);
    const std::int32_t front = edges[static_cast<std::size_t>(horse - 1)];
    const auto ahead = std::count_if(edges.begin(), edges.end(), [front](std::int32_t e) { return e > front; });
    const QString place = placeWord(static_cast<int>(ahead) + 1);
    if (m_raceWinner == 0) {
        // %1: the player's name; %2: the number of their horse; %3: its place now ("second"); %4: how far it
        // is from the post ("120 to go", "at the post", "past the post").
        m_ui->notice->say(tr("%1, Horse %2: %3, %4").arg(name).arg(horse).arg(place, distanceToPost(front)));
        return;
    }
    // After the win: the horse's finish place and what the stake brings, as the betting screen will pay it.
    const std::int64_t stake = state.bet[n];
    if (horse == m_raceWinner) {
        const std::int32_t won = rules::saturate(stake * state.raceRatio[n]);
        // %1: the player's name; %2: their horse; %3: its finish place ("first"); %4: the money won.
        m_ui->notice->say(tr("%1, Horse %2: %3, won %4").arg(name).arg(horse).arg(place).arg(won));
    } else {
        // %1: the player's name; %2: their horse; %3: its finish place ("third"); %4: the stake lost.
        m_ui->notice->say(tr("%1, Horse %2: %3, lost %4").arg(name).arg(horse).arg(place).arg(stake));
    }
}

void TFrmRun::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && mods == Qt::NoModifier) {
        if (!m_closing)
            platform::guarded([&] { speakOwnHorse(key - Qt::Key_0); });
        event->accept();
        return;
    }
    Form::keyPressEvent(event);
}

void TFrmRun::PlayMove()
{
    platform::playCue(m_ui->MediaPlayer1, QStringLiteral("move.wav"));
}

void TFrmRun::PlayVictory()
{
    platform::playCue(m_ui->MediaPlayer1, QStringLiteral("victory.wav"));
}

void TFrmRun::FormShow()
{
    m_ui->BTRun->show();
    m_ui->BTClose->hide();
    m_ui->Btpush->hide();
}

void TFrmRun::BTRunClick()
{
    if (m_closing)
        return;
    m_ui->Timer1->setEnabled(true);
    m_ui->Btpush->show();
    hideLeavingFocus(m_ui->BTRun);
    focusForListener(m_ui->Btpush);
    platform::playCue(m_ui->MediaPlayer1, QStringLiteral("happy.wav"));
}

void TFrmRun::BtpushClick()
{
    if (m_closing)
        return;
    PlayMove();
    if (m_ui->Timer1->isEnabled()) {
        m_ui->Timer1->setEnabled(false);
        m_ui->Btpush->setText(tr("Un Pause"));
    } else {
        m_ui->Timer1->setEnabled(true);
        m_ui->Btpush->setText(tr("Pause"));
    }
    m_ui->notice->say(m_ui->Timer1->isEnabled() ? tr("Race on. Pause") : tr("Race paused. Un Pause"));
}

void TFrmRun::BtCloseClick()
{
    Close();
}

void TFrmRun::Timer1Timer()
{
    // Only a running race ticks; once the close has begun the horses stand still.
    if (m_closing || !m_ui->Timer1->isEnabled())
        return;

    PlayMove();
    const rules::Tick tick = rules::raceTick(m_session.state, m_positions, m_session.clock);
    m_positions = tick.positions;
    for (std::size_t h = 0; h < m_positions.size(); ++h)
        m_ui->images[h]->setLeft(m_positions[h]);
    speakProgress(tick);

    const int winner = tick.winner;
    if (winner == 0)
        return;

    PlayVictory();
    m_ui->Timer1->setEnabled(false);
    m_raceWinner = winner;  // finished from here on, even if the window closes while the message is up
    platform::ShowMessage(platform::translatedRule(rules::kWinMessage).arg(winner), this);
    m_ui->BTClose->show();
    hideLeavingFocus(m_ui->Btpush);
    focusForListener(m_ui->BTClose);
    m_session.state.winner = winner;
}

void TFrmRun::FormClose()
{
    // The timer goes off before anything else, so no tick runs while the settlement's boxes are up;
    // a race that has not finished is settled with no winner, never with an earlier race's.
    m_closing = true;
    m_ui->Timer1->setEnabled(false);
    const rules::Settlement result = rules::settleRace(m_session.state, m_raceWinner, m_session.clock);
    emit settled(result);
}

}  // namespace screens
