// The start screen: its show event runs the game through the main menu; then it thanks the players.
#include "screens/UIntro.h"

#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "screens/UMenu.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

namespace screens {

TFrmIntro::TFrmIntro(Session& session) : m_session(session)
{
    setObjectName(QStringLiteral("FrmIntro"));
    setWindowTitle(QStringLiteral("Thank"));
    // A dialog frame: title bar with the caption and a close box, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(272, 128);
    setFont(platform::screenFont(11));
    setGroundColour(QColor(128, 0, 0));

    Button1 = new QPushButton(QStringLiteral("Go"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Close"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    Label1 = new QLabel(QStringLiteral("THANK YOU !!!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(platform::screenFont(13, true));
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);
    Label1->setGeometry(104, 42, 104, 16);

    Label2 = new QLabel(QStringLiteral("Mr. Wendle"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QPalette text = Label2->palette();
    text.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    Label2->setPalette(text);
    Label2->setGeometry(200, 64, 56, 14);

    // A flat picture button that does nothing when clicked; the horse stands on the maroon.
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(16, 24, 73, 57);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setIcon(QIcon(assets::transparentByBottomLeft(assets::picture(QStringLiteral("horse_blue")))));
    SpeedButton1->setIconSize(QSize(48, 42));

    // A white rectangle drawn in AND mode leaves what lies beneath unchanged: it paints nothing.
    Shape1 = new QWidget(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(8, 16, 89, 73);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The push buttons are windows of their own above the graphic controls.
    Button1->setGeometry(25, 88, 75, 25);
    Button2->setGeometry(103, 88, 75, 25);
    Button1->raise();
    Button2->raise();
    setTabOrder(Button2, Button1);

    platform::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    platform::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    new platform::ScreenReaderNames(this, [this] {
        SpeedButton1->setAccessibleName(QStringLiteral("Running horse"));
        setAccessibleName(QStringLiteral("Gallopix, thank you"));
    });
}

TFrmIntro::~TFrmIntro() = default;

void TFrmIntro::FormShow()
{
    Button1->click();  // exactly what a mouse click does: runs Button1Click
    // The labels fit their captions. They are measured only now: measuring loads the font database,
    // and the menu comes up first without waiting on it.
    Label1->adjustSize();
    Label2->adjustSize();
    Label2->resize(Label2->width(), 14);
    centreOnScreen();
    Button2->setFocus();
}

void TFrmIntro::Button1Click()
{
    Button1->hide();
    // The menu has no owner: this screen opens it before it is itself on the screen, and shows only
    // after the menu has closed.
    platform::createShowFree(
        nullptr, m_session.FrmMenu, [this] { return new TFrmMenu(m_session); }, [](TFrmMenu& menu) { menu.ShowModal(); });
}

void TFrmIntro::Button2Click()
{
    Close();
}

void TFrmIntro::FormClose()
{
    // The main window: closing it, by Close or by the close box, ends the message loop and the program.
    // With no loop running (the window shown on its own) there is nothing to end.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

int RunProgram(Session& session)
{
    TFrmIntro intro(session);
    session.FrmIntro = &intro;
    intro.show();  // the game runs here, before the thank-you screen is first on the screen
    const int status = QApplication::exec();
    session.FrmIntro = nullptr;
    return status;
}

}  // namespace screens
