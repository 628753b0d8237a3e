// The betting screen: four player boxes with odds, picks, stakes and money; Go runs a race, Back ends the game.
#include "screens/Ubet.h"

#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/GroupBox.h"
#include "platform/Guard.h"
#include "platform/KeyPress.h"
#include "platform/Translations.h"
#include "rules/Numbers.h"
#include "rules/Odds.h"
#include "screens/Layout.h"
#include "screens/Urun.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>

namespace screens {

namespace {

constexpr int kBoxes = rules::kPlayers;
const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

QString number(std::int32_t value)
{
    return QString::fromStdString(rules::intToStr(value));
}

QRect placeOf(const QWidget* control)
{
    return layout::kBet.rect<QRect>(control->objectName().toStdString());
}

// A label sizes itself to its caption; its top-left corner and height stay where the layout put them.
void setCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->resize(label->sizeHint().width(), label->height());
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(placeOf(label));  // setCaption makes it as wide as its caption
    setCaption(label, text);
    return label;
}

// The text colour of a box and of everything in it, the same whether the box is enabled or not.
void setFontColour(QGroupBox* box, const QColor& colour)
{
    QPalette palette = box->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colour);  // every colour group, so a disabled box keeps it
    box->setPalette(palette);
}

// An absent player's box is disabled, so it takes no input, yet it is drawn like any other: its disabled
// colours are its active ones, so its radio circles and stake field keep their ground and only the text
// colour tells it apart.
void drawAsEnabled(QWidget* box)
{
    QPalette palette = box->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        if (r != QPalette::NoRole)
            palette.setBrush(QPalette::Disabled, r, palette.brush(QPalette::Active, r));
    }
    box->setPalette(palette);
}

// An "&" in a group box title marks an access key; doubled, the name shows as typed.
QString asTitle(QString name)
{
    return name.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Unchecks a radio button without a click; an auto-exclusive button refuses to be unchecked otherwise.
void uncheck(QRadioButton* button)
{
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

// Per box: its caption before the players are named, and its money label's before the money shows.
struct BoxCaptions {
    const char* caption;
    const char* moneyPlaceholder;
};
constexpr std::array<BoxCaptions, kBoxes> kBoxCaptions = {{
    {"BoxBet1", "Lamoney1"},
    {"GroupBox1", "Label29"},
    {"GroupBox1", "Label29"},
    {"GroupBox1", "Label29"},
}};

std::size_t boxIndex(int box)
{
    return static_cast<std::size_t>(box - 1);
}

// The index of horse (1..5) in box (1..4) in the arrays that hold five controls a box, box by box.
std::size_t rowIndex(int box, int horse)
{
    return static_cast<std::size_t>((box - 1) * rules::kHorses + horse - 1);
}

}  // namespace

struct TFrmBet::Controls {
    QPushButton* BtGo = nullptr;
    QPushButton* BTClose = nullptr;
    std::array<QGroupBox*, kBoxes> BoxBet{};                         // BoxBet1..BoxBet4
    std::array<QRadioButton*, kBoxes * rules::kHorses> RadioButton{};  // RadioButton1..20, box by box
    std::array<QLineEdit*, kBoxes> Edit{};                            // Edit1..Edit4
    std::array<QLabel*, kBoxes> betLabel{};                           // Label1, Label3, Label5, Label7
    std::array<QLabel*, kBoxes> availableLabel{};                     // Label2, Label4, Label6, Label8
    std::array<QLabel*, kBoxes * rules::kHorses> ratioLabel{};        // Label9..Label28, box by box
    std::array<QLabel*, kBoxes> moneyLabel{};                         // Lamoney1, LaMoney2, LaMoney3, Lamoney4
    std::array<QLabel*, kBoxes * rules::kHorses> oddsPrefix{};        // the "1 - " labels, box by box
    QObject* keyFilter = nullptr;                                      // Edit1KeyPress for the four stake fields
    platform::ScreenReaderNames* readerNames = nullptr;                // what a screen reader reads in the boxes
    platform::SpokenNotice* notice = nullptr;                          // the race's results, said aloud
};

TFrmBet::TFrmBet(Session& session) : m_session(session), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("FrmBet"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Gallopix"));
    setWindowIcon(assets::programIcon());
    setFixedSize(layout::kBet.width, layout::kBet.height);
    setFont(platform::screenFont(11));
    setGroundColour(kSilver);

    buildButtons();
    m_ui->keyFilter = new platform::KeyPressFilter(&TFrmBet::Edit1KeyPress, this);
    for (int b = 1; b <= kBoxes; ++b)
        buildBox(b);
    connectSignals();
    nameForReaders();
}

TFrmBet::~TFrmBet() = default;

void TFrmBet::buildButtons()
{
    Controls& ui = *m_ui;
    ui.BtGo = addButton(QStringLiteral("BtGo"), tr("Go"), layout::kBet.rect<QRect>("BtGo"),
                        assets::glyphPair(QStringLiteral("glyph_right")));
    ui.BtGo->setLayoutDirection(Qt::RightToLeft);  // the arrow stands right of the caption
    setDefaultButton(ui.BtGo);

    ui.BTClose = addButton(QStringLiteral("BTClose"), tr("Back"), layout::kBet.rect<QRect>("BTClose"),
                           assets::glyphPair(QStringLiteral("glyph_left")));
}

void TFrmBet::buildBox(int b)
{
    const auto i = boxIndex(b);
    auto* box = new platform::GroupBox(this);
    box->setObjectName(QStringLiteral("BoxBet%1").arg(b));
    box->setGeometry(placeOf(box));
    m_names[i] = QString::fromLatin1(kBoxCaptions[i].caption);
    box->setTitle(m_names[i]);
    drawAsEnabled(box);
    m_ui->BoxBet[i] = box;

    buildBoxLabels(b);
    buildPicks(b);

    auto* stake = new QLineEdit(QStringLiteral("0"), box);
    stake->setObjectName(QStringLiteral("Edit%1").arg(b));
    stake->setGeometry(placeOf(stake));
    stake->installEventFilter(m_ui->keyFilter);
    m_ui->Edit[i] = stake;
}

void TFrmBet::buildBoxLabels(int b)
{
    Controls& ui = *m_ui;
    const auto i = boxIndex(b);
    const layout::BetBox& numbers = layout::kBetBoxes[i];
    QGroupBox* box = ui.BoxBet[i];
    const auto label = [](int number) { return QStringLiteral("Label%1").arg(number); };
    ui.betLabel[i] = makeLabel(box, label(numbers.betLabel), tr("Bet :"));
    ui.availableLabel[i] = makeLabel(box, label(numbers.availableLabel), tr("Available :"));
    for (int h = 1; h <= rules::kHorses; ++h)
        ui.ratioLabel[rowIndex(b, h)] = makeLabel(box, label(numbers.firstRatio + h - 1), QStringLiteral("Label9"));
    ui.moneyLabel[i] =
        makeLabel(box, QString::fromLatin1(numbers.money), QString::fromLatin1(kBoxCaptions[i].moneyPlaceholder));
    for (int h = 1; h <= rules::kHorses; ++h)
        ui.oddsPrefix[rowIndex(b, h)] = makeLabel(box, label(numbers.firstPrefix + h - 1), QStringLiteral("1 - "));
}

void TFrmBet::buildPicks(int b)
{
    for (int h = 1; h <= rules::kHorses; ++h) {
        auto* horse = new QRadioButton(tr("Horse%1").arg(h), m_ui->BoxBet[boxIndex(b)]);
        horse->setObjectName(QStringLiteral("RadioButton%1").arg(rowIndex(b, h) + 1));
        horse->setGeometry(placeOf(horse));
        m_ui->RadioButton[rowIndex(b, h)] = horse;
    }
}

void TFrmBet::connectSignals()
{
    Controls& ui = *m_ui;
    for (int k = 1; k <= kBoxes * rules::kHorses; ++k)
        platform::on(ui.RadioButton[static_cast<std::size_t>(k - 1)], &QRadioButton::clicked, this,
                     [this, k] { RadioButtonClick(k); });
    for (int b = 1; b <= kBoxes; ++b)
        platform::on(ui.Edit[boxIndex(b)], &QLineEdit::textChanged, this, [this, b] { EditChange(b); });
    platform::on(ui.BtGo, &QPushButton::clicked, this, [this] { BtGoClick(); });
    platform::on(ui.BTClose, &QPushButton::clicked, this, [this] { BTCloseClick(); });
}

void TFrmBet::nameForReaders()
{
    m_ui->readerNames = new platform::ScreenReaderNames(this, [this] { nameControls(); });
    m_ui->notice = new platform::SpokenNotice(this);
}

// A screen reader reads each box as its player's name, each horse with its odds as the row shows them,
// the stake field as the player's bet and the money label as the player's money.
void TFrmBet::nameControls()
{
    Controls& ui = *m_ui;
    const rules::GameState& state = m_session.state;
    constexpr auto horses = static_cast<std::size_t>(rules::kHorses);
    for (std::size_t i = 0; i < ui.BoxBet.size(); ++i) {
        const QString& name = m_names[i];
        ui.BoxBet[i]->setAccessibleName(name);
        for (std::size_t h = 0; h < horses; ++h)
            ui.RadioButton[i * horses + h]->setAccessibleName(
                tr("Horse%1, 1 - %2").arg(h + 1).arg(number(state.ratio[h])));
        ui.Edit[i]->setAccessibleName(tr("%1's bet").arg(name));
        ui.moneyLabel[i]->setAccessibleName(tr("%1's money, %2").arg(name, number(state.money[i])));
        // Whichever control of a box has the focus, the player's money is read with it.
        const QString money = tr("%1 has %2").arg(name, number(state.money[i]));
        for (std::size_t h = 0; h < horses; ++h)
            ui.RadioButton[i * horses + h]->setAccessibleDescription(money);
        ui.Edit[i]->setAccessibleDescription(money);
    }
    setAccessibleName(tr("Gallopix betting"));
}

void TFrmBet::ShowForPlayers(const QString& name1, const QString& name2, const QString& name3,
                             const QString& name4, int count)
{
    Controls& ui = *m_ui;
    const std::array<QString, kBoxes> names = {name1, name2, name3, name4};
    for (std::size_t i = 0; i < names.size(); ++i) {
        m_names[i] = names[i];
        ui.BoxBet[i]->setTitle(asTitle(names[i]));
    }
    if (count >= 1 && count <= kBoxes) {
        for (int b = 1; b <= kBoxes; ++b)
            ui.BoxBet[static_cast<std::size_t>(b - 1)]->setEnabled(b <= count);
        for (int b = 1; b <= kBoxes; ++b)
            setFontColour(ui.BoxBet[static_cast<std::size_t>(b - 1)], b <= count ? kRed : kBlack);
    }
    ui.readerNames->refresh();
    ShowModal();
}

std::int32_t TFrmBet::TextToBet(const QString& text)
{
    return rules::TextToBet(text.toStdString());
}

QString TFrmBet::aboutPlayer(const char* message, int player) const
{
    return platform::translatedRule(message).arg(playerName(player));
}

QString TFrmBet::playerName(int player) const
{
    if (player < 1 || player > kBoxes)
        return {};
    return m_names[static_cast<std::size_t>(player - 1)];
}

void TFrmBet::Edit1KeyPress(QChar& key)
{
    const char16_t c = key.unicode();
    // A letter becomes a line feed, which a one-line field never inserts: letters are dropped this way.
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        key = QLatin1Char('\n');
}

void TFrmBet::FormShow()
{
    rules::StartGame(m_session.state, m_session.clock);
    showRatios();
    showMoney();
}

void TFrmBet::showRatios()
{
    for (int h = 1; h <= rules::kHorses; ++h)
        for (int b = 1; b <= kBoxes; ++b)
            setCaption(m_ui->ratioLabel[rowIndex(b, h)], number(m_session.state.ratio[static_cast<std::size_t>(h - 1)]));
    m_ui->readerNames->refresh();
}

void TFrmBet::showMoney()
{
    for (std::size_t i = 0; i < m_ui->moneyLabel.size(); ++i)
        setCaption(m_ui->moneyLabel[i], number(m_session.state.money[i]));
    m_ui->readerNames->refresh();
}

void TFrmBet::RadioButtonClick(int number)
{
    if (number < 1 || number > kBoxes * rules::kHorses)
        return;
    rules::PickHorse(m_session.state, (number - 1) / rules::kHorses + 1, (number - 1) % rules::kHorses + 1);
}

void TFrmBet::EditChange(int number)
{
    if (number < 1 || number > kBoxes)
        return;
    if (m_session.state.money[static_cast<std::size_t>(number - 1)] == 0)
        platform::ShowMessage(aboutPlayer(rules::kOutOfMoneyMessage, number), this);
}

void TFrmBet::BtGoClick()
{
    rules::PerPlayer stakes{};
    for (std::size_t i = 0; i < stakes.size(); ++i)
        stakes[i] = TextToBet(m_ui->Edit[i]->text());

    const rules::StakeCheck check = rules::CheckStakes(m_session.state, stakes);
    if (check.player != 0) {
        platform::ShowMessage(aboutPlayer(check.message(), check.player), this);
        platform::Abort();
    }

    const auto handicaps = rules::ComputeHandicaps(m_session.state);
    platform::createShowFree(
        this, m_session.FrmRun, [this] { return new TFrmRun(m_session); },
        [&](TFrmRun& race) {
            connect(&race, &TFrmRun::settled, this,
                    [this](const rules::Settlement& result) { platform::guarded([&] { ShowSettlement(result); }); });
            race.setPlayerNames(m_names);
            race.ShowRace(handicaps, stakes, m_session.state.choice, m_session.state.choiceRatio);
        });
}

void TFrmBet::BTCloseClick()
{
    Close();
}

void TFrmBet::ShowSettlement(const rules::Settlement& result)
{
    Controls& ui = *m_ui;
    ui.BTClose->setText(tr("Close"));
    showRatios();
    if (result.gameWinner >= 1 && result.gameWinner <= kBoxes)
        platform::ShowMessage(aboutPlayer(rules::kGameWinMessage, result.gameWinner), this);
    showMoney();
    for (QRadioButton* horse : ui.RadioButton)
        uncheck(horse);
    for (QLineEdit* stake : ui.Edit)
        stake->setText(QStringLiteral("0"));
    speakResults();
}

void TFrmBet::speakResults()
{
    // Each player's result and new money, as the boxes now show it, then the new odds.
    const rules::GameState& state = m_session.state;
    QString said;
    for (int p = 1; p <= std::clamp(state.playerCount, 0, kBoxes); ++p) {
        const auto i = static_cast<std::size_t>(p - 1);
        const QString money = number(state.money[i]);
        if (state.raceChoice[i] == 0)
            said += tr("%1 did not bet, has %2. ").arg(playerName(p), money);
        else if (state.bet[i] >= 0)
            said += tr("%1 won %2, has %3. ").arg(playerName(p), number(state.bet[i]), money);
        else
            said += tr("%1 lost %2, has %3. ").arg(playerName(p), QString::number(-std::int64_t{state.bet[i]}), money);
    }
    m_ui->notice->say(said + tr("New odds are up."));
}

}  // namespace screens
