// The main menu: Go opens the player set-up screen, Help shows the help and credits boxes, Exit leaves.
#include "screens/UMenu.h"

#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "rules/Numbers.h"
#include "screens/Layout.h"
#include "screens/UUser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

namespace screens {

namespace {

QString blanks(int count)
{
    return QString(count, u' ');
}

// The blue panel under the three buttons: a raised outer bevel and a lowered inner one, each 1 pixel.
class BevelPanel : public QWidget {
public:
    explicit BevelPanel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor light(255, 255, 255);
        const QColor shadow(128, 128, 128);
        const int w = width();
        const int h = height();
        painter.fillRect(rect(), QColor(0, 0, 255));
        auto bevel = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
            const int l = inset, t = inset, r = w - 1 - inset, b = h - 1 - inset;
            painter.setPen(topLeft);
            painter.drawLine(l, t, r - 1, t);
            painter.drawLine(l, t, l, b - 1);
            painter.setPen(bottomRight);
            painter.drawLine(l, b, r, b);
            painter.drawLine(r, t, r, b);
        };
        bevel(0, light, shadow);  // outer, raised
        bevel(1, shadow, light);  // inner, lowered
    }
};

// A picture stretched to fill the control, pixel for pixel as a plain stretch gives it: no smoothing,
// which would cost the menu's first paint more than all the rest of it.
class StretchedPicture : public QLabel {
public:
    explicit StretchedPicture(QWidget* parent) : QLabel(parent) { setScaledContents(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPixmap shown = pixmap();
        if (shown.isNull())
            return;
        QPainter painter(this);
        painter.drawPixmap(contentsRect(), shown);
    }
};

// The speed buttons' look: the classic raised face with a two-pixel bevel, sunken while held down.
QStyle* speedButtonStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(QCoreApplication::instance());
    }
    return style;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QIcon& icon, const QSize& iconSize,
                         const QString& hint)
{
    auto* button = new QToolButton(parent);
    if (QStyle* style = speedButtonStyle())
        button->setStyle(style);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(layout::kMenu.rect<QRect>(name));
    button->setIcon(icon);
    button->setIconSize(iconSize);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);  // the menu is worked with the mouse
    button->setAutoRaise(false);          // a raised face that looks pressed while held down
    return button;
}

}  // namespace

QString helpText()
{
    return blanks(15) + TFrmMenu::tr("Choice Horse. Ratio can help you to decide.") + blanks(38) +
           TFrmMenu::tr("Ratio 1-10 mean you bet 1 if you win you receipt 10") + blanks(28) +
           TFrmMenu::tr("How you win?") + blanks(85) +
           TFrmMenu::tr("You will WIN when your money more than 100000.");
}

// Laid out like the help text, with a run of blanks before each piece. Each piece and the blanks after it
// fill kCreditsLine characters, more than the box holds on a screen up to 2560 pixels wide, so the box
// breaks the text only between pieces and each piece starts a line of its own.
QString creditsText()
{
    constexpr int kCreditsLine = 440;
    const auto line = [](const QString& piece) { return piece + blanks(kCreditsLine - int(piece.size())); };
    return line(blanks(15) + TFrmMenu::tr("Gallopix, a horse race for one to four players, by Mr. Wendle.")) +
           line(TFrmMenu::tr("Saddled up in May 2024.")) +
           line(TFrmMenu::tr("Tips and race reports to mr.wendle@gallopix.example")) +
           TFrmMenu::tr("Good luck at the races, and have fun!");
}

struct TFrmMenu::Controls {
    QWidget* Panel1 = nullptr;
    QToolButton* BTGo = nullptr;
    QToolButton* BtAbout = nullptr;
    QToolButton* BtClose = nullptr;
    QLabel* Image1 = nullptr;  // the title
};

TFrmMenu::TFrmMenu(Session& session) : m_session(session), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("FrmMenu"));
    setWindowTitle(QStringLiteral("Gallopix"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFont(platform::screenFont(11));
    setGroundColour(Qt::black);

    buildPanel();
    connectSignals();
    buildTitle();
    buildKeys();
    nameForReaders();
    fillScreen();
}

TFrmMenu::~TFrmMenu() = default;

void TFrmMenu::buildPanel()
{
    Controls& ui = *m_ui;
    ui.Panel1 = new BevelPanel(this);
    ui.Panel1->setObjectName(QStringLiteral("Panel1"));
    ui.Panel1->setGeometry(layout::kMenu.rect<QRect>("Panel1"));
    platform::readAsGroup(ui.Panel1);

    ui.BTGo = speedButton(ui.Panel1, "BTGo", QIcon(assets::transparentByBottomLeft(assets::picture(QStringLiteral("horse_blue")))),
                          QSize(48, 42), tr("Go! To Gallopix"));
    ui.BtAbout = speedButton(ui.Panel1, "BtAbout", assets::glyphPair(QStringLiteral("glyph_man")), QSize(16, 16),
                             tr("Help,About"));
    ui.BtClose = speedButton(ui.Panel1, "BtClose", assets::glyphPair(QStringLiteral("glyph_door")), QSize(16, 16),
                             tr("Exit"));
}

void TFrmMenu::connectSignals()
{
    platform::on(m_ui->BTGo, &QToolButton::clicked, this, [this] { BTGoClick(); });
    platform::on(m_ui->BtAbout, &QToolButton::clicked, this, [this] { BtAboutClick(); });
    platform::on(m_ui->BtClose, &QToolButton::clicked, this, [this] { BtCloseClick(); });
}

void TFrmMenu::buildTitle()
{
    m_ui->Image1 = new StretchedPicture(this);
    m_ui->Image1->setObjectName(QStringLiteral("Image1"));
    m_ui->Image1->setGeometry(layout::kMenu.rect<QRect>("Image1"));
    m_ui->Image1->setPixmap(assets::picture(QStringLiteral("title")));  // stretched to fill the control
    m_ui->Panel1->raise();  // the panel is a window of its own above the picture
}

void TFrmMenu::buildKeys()
{
    // The keyboard works the menu through shortcuts of the window: the buttons still take no focus.
    m_ui->BTGo->setShortcut(QKeySequence(Qt::Key_Return));
    m_ui->BtAbout->setShortcut(QKeySequence(Qt::Key_F1));
    m_ui->BtClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    auto* keypadEnter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    connect(keypadEnter, &QShortcut::activated, m_ui->BTGo, &QToolButton::animateClick);
}

void TFrmMenu::nameForReaders()
{
    // The menu's buttons take no focus, so the menu itself holds the keyboard focus: whenever the player
    // comes back to it, from a box or another window, a screen reader follows the focus onto the menu and
    // says its name, once. Without it, Orca 48 may take the menu for the window it already reads once a
    // box above it closes, and say nothing of it.
    setFocusPolicy(Qt::StrongFocus);
    new platform::ScreenReaderNames(this, [this] {
        Controls& ui = *m_ui;
        ui.BTGo->setAccessibleName(ui.BTGo->toolTip());
        ui.BtAbout->setAccessibleName(ui.BtAbout->toolTip());
        ui.BtClose->setAccessibleName(ui.BtClose->toolTip());
        ui.Image1->setAccessibleName(QStringLiteral("Gallopix"));
        ui.Panel1->setAccessibleName(tr("Menu"));  // the group of the three buttons
        // The menu takes no focus, so its name tells a listener where they are and which keys work it.
        setAccessibleName(tr("Gallopix main menu. Enter: play. F1: help. Control Q: exit."));
    });
}

void TFrmMenu::fillScreen()
{
    // The window manager is asked to fill the screen, and without one the geometry does it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowState(Qt::WindowFullScreen);
}

void TFrmMenu::FormResize()
{
    const QWidget* window = m_session.FrmMenu ? static_cast<QWidget*>(m_session.FrmMenu) : this;
    const int w = window->frameGeometry().width();
    const int h = window->frameGeometry().height();
    // The panel's place is the half size rounded as the game writes numbers (halves away from zero, so
    // an odd width puts it one pixel right of plain division), read back from that text on purpose.
    const double x = w / 2.0 - 95;
    const double y = h / 2.0 - 80;
    const std::string xText = rules::formatZero(x);
    const std::string yText = rules::formatZero(y);
    m_ui->Panel1->move(rules::strToInt(xText), m_ui->Panel1->y());
    m_ui->Panel1->move(m_ui->Panel1->x(), rules::strToInt(yText));
    m_ui->Image1->resize(w - 2, m_ui->Image1->height());
    m_ui->Image1->move(1, m_ui->Image1->y());
    m_ui->Image1->move(m_ui->Image1->x(), 10);
}

void TFrmMenu::FormClose()
{
    // Closing only hides the menu; the start screen frees it.
}

void TFrmMenu::BTGoClick()
{
    platform::createShowFree(
        this, m_session.FrmUser, [this] { return new TFrmUser(m_session); }, [](TFrmUser& user) { user.ShowModal(); });
}

void TFrmMenu::BtAboutClick()
{
    platform::ShowMessage(helpText(), this);
    platform::ShowMessage(creditsText(), this);
}

void TFrmMenu::BtCloseClick()
{
    Close();
}

}  // namespace screens
