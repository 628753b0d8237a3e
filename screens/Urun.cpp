// The race screen: its layout, Go, Pause and Back, the race tick, and the close that settles the race.
#include "screens/Urun.h"

#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "platform/RaceTimer.h"
#include "platform/Sound.h"
#include "rules/Odds.h"
#include "rules/Race.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace screens {

namespace {

const QColor kMaroon(128, 0, 0);
const QColor kLime(0, 255, 0);
const QColor kBlack(0, 0, 0);

constexpr int kTimerInterval = 800;  // milliseconds between two ticks of a running race

// A horse far past the track is parked here on screen (its position runs on): Qt's geometry must
// stay well inside the int range, and the track clips it from sight anyway.
constexpr std::int32_t kFarestShownLeft = 1 << 20;

// Panel1: the maroon track with a raised outer bevel. Its children are clipped to it, so a horse
// that runs on past the post disappears at the right edge.
class TrackPanel : public QWidget {
public:
    explicit TrackPanel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, kMaroon);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
};

// A lowered bevel line along the top (lane lines) or the left edge (the start line): a shadow line
// with a highlight line just below it, or just right of it.
class BevelLine : public QWidget {
public:
    enum class Edge { Top, Left };
    BevelLine(Edge edge, QWidget* parent) : QWidget(parent), m_edge(edge)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Only the two lines belong to the bevel: horses passing through the rest of its box
        // repaint the track, not the bevel.
        setMask(m_edge == Edge::Top ? QRegion(0, 0, width(), 2) : QRegion(0, 0, 2, height()));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor highlight = palette().color(QPalette::Light);
        if (m_edge == Edge::Top) {
            p.fillRect(0, 0, width(), 1, shadow);
            p.fillRect(0, 1, width(), 1, highlight);
        } else {
            p.fillRect(0, 0, 1, height(), shadow);
            p.fillRect(1, 0, 1, height(), highlight);
        }
    }

private:
    Edge m_edge;
};

// Image1..Image5: the horse picture stretched to the control. Its position is the horse's position
// in the race, a 32-bit value kept exactly even when the horse has left the track far behind.
class HorseImage : public QWidget {
public:
    HorseImage(int number, const QPixmap& picture, const QRect& geometry, QWidget* parent)
        : QWidget(parent), m_number(number)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers the whole control
        setGeometry(geometry);
        m_left = geometry.x();
        m_picture = picture.scaled(geometry.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    int number() const { return m_number; }
    std::int32_t left() const { return m_left; }
    void setLeft(std::int32_t left)
    {
        m_left = left;
        move(std::clamp(left, -kFarestShownLeft, kFarestShownLeft), y());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, m_picture);
    }

private:
    int m_number;  // 1..5
    QPixmap m_picture;
    std::int32_t m_left = 0;
};

// What a screen reader reads for a horse on the track: a picture named "Horse 1" .. "Horse 5", described
// by how far it still has to run to the post. Both are read from the horse when asked; a race tick sends
// no event for them (a reader speaks changes only of the focused control): the race is heard through
// the progress the tick says aloud.
class HorseAccessible : public QAccessibleWidget {
public:
    explicit HorseAccessible(HorseImage* horse) : QAccessibleWidget(horse, QAccessible::Graphic) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* horse = static_cast<const HorseImage*>(widget());
        if (kind == QAccessible::Name)
            return QStringLiteral("Horse %1").arg(horse->number());
        if (kind == QAccessible::Description) {
            const std::int64_t rightEdge =
                std::int64_t{horse->left()} + rules::kHorseWidths[static_cast<std::size_t>(horse->number() - 1)];
            const std::int64_t toGo = rules::kFinishLine - rightEdge;
            if (toGo > 0)
                return QStringLiteral("%1 to the post").arg(toGo);
            return toGo == 0 ? QStringLiteral("at the post") : QStringLiteral("past the post");
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* horseAccessible(const QString&, QObject* object)
{
    if (auto* horse = dynamic_cast<HorseImage*>(object))
        return new HorseAccessible(horse);
    return nullptr;
}

// Shape1: the finish post, a solid black bar; made after the horses, so they run under it.
class FinishPost : public QWidget {
public:
    explicit FinishPost(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBlack); }
};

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
    setFixedSize(427, 321);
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
    panel->setGeometry(8, 8, 411, 273);
    panel->setFont(platform::screenFont(11));
    QPalette track = panel->palette();
    track.setColor(QPalette::Window, kMaroon);
    track.setColor(QPalette::WindowText, kLime);
    panel->setPalette(track);
    m_ui->Panel1 = panel;
    buildLanes(panel);
    buildHorses(panel);
}

void TFrmRun::buildLanes(QWidget* track)
{
    // The lane lines, in the layout's order, then the start line.
    const int laneLines[] = {64, 154, 109, 199, 18, 246};
    for (int i = 0; i < 6; ++i) {
        auto* line = new BevelLine(BevelLine::Edge::Top, track);
        line->setObjectName(QStringLiteral("Bevel%1").arg(i + 1));
        line->setGeometry(3, laneLines[i], 381, 9);
    }
    auto* startLine = new BevelLine(BevelLine::Edge::Left, track);
    startLine->setObjectName(QStringLiteral("Bevel7"));
    startLine->setGeometry(3, 18, 14, 230);

    const int labelTops[] = {33, 81, 129, 169, 217};
    for (int h = 0; h < rules::kHorses; ++h) {
        auto* label = new QLabel(QStringLiteral("Horse %1").arg(h + 1), track);
        label->setObjectName(QStringLiteral("Label%1").arg(h + 1));
        label->setFont(platform::screenFont(13, true));
        label->move(164, labelTops[h]);
        label->adjustSize();
    }
}

void TFrmRun::buildHorses(QWidget* track)
{
    const QPixmap horse = assets::picture(QStringLiteral("horse_track"));
    const int imageTops[] = {25, 71, 116, 160, 207};
    for (int h = 0; h < rules::kHorses; ++h) {
        const QRect place(rules::kStartPosition, imageTops[h], rules::kHorseWidths[static_cast<std::size_t>(h)], 33);
        auto* image = new HorseImage(h + 1, horse, place, track);
        image->setObjectName(QStringLiteral("Image%1").arg(h + 1));
        m_ui->images[static_cast<std::size_t>(h)] = image;
    }

    auto* post = new FinishPost(track);
    post->setObjectName(QStringLiteral("Shape1"));
    post->setGeometry(rules::kFinishLine, 2, 9, 271);
}

void TFrmRun::buildButtons()
{
    Controls& ui = *m_ui;
    const auto button = [this](const QString& name, const QString& caption, const QString& glyph, const QRect& place) {
        QPushButton* made = addButton(name, caption, place, assets::glyphPair(glyph));
        made->setFont(platform::screenFont(11));
        return made;
    };
    ui.BTRun = button(QStringLiteral("BTRun"), QStringLiteral("&Go"), QStringLiteral("glyph_right"), QRect(176, 284, 75, 25));
    ui.Btpush = button(QStringLiteral("Btpush"), QStringLiteral("&Pause"), QStringLiteral("glyph_stop"), QRect(176, 284, 75, 25));
    ui.Btpush->hide();
    ui.BTClose = button(QStringLiteral("BTClose"), QStringLiteral("&Back"), QStringLiteral("glyph_left"), QRect(176, 285, 75, 25));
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
    new platform::ScreenReaderNames(this, [this] { setAccessibleName(QStringLiteral("Gallopix race")); });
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
    const std::int64_t toGo = std::int64_t{rules::kFinishLine} - front;
    const QString where = toGo > 0    ? QStringLiteral("%1 to go").arg(toGo)
                          : toGo == 0 ? QStringLiteral("at the post")
                                      : QStringLiteral("past the post");
    m_ui->notice->say((leaders.size() == 1 ? QStringLiteral("Horse %1 leads, ") : QStringLiteral("Horses %1 lead, "))
                          .arg(leaders.join(QStringLiteral(" and "))) +
                      where);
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
        m_ui->Btpush->setText(QStringLiteral("Un Pause"));
    } else {
        m_ui->Timer1->setEnabled(true);
        m_ui->Btpush->setText(QStringLiteral("Pause"));
    }
    m_ui->notice->say(m_ui->Timer1->isEnabled() ? QStringLiteral("Race on. Pause") : QStringLiteral("Race paused. Un Pause"));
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
    platform::ShowMessage(QString::fromStdString(rules::winMessage(winner)), this);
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
