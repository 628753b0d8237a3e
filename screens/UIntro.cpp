// The start screen: its show event runs the game through the main menu; then it thanks the players.
#include "screens/UIntro.h"

#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "screens/Layout.h"
#include "screens/UMenu.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

namespace screens {

struct TFrmIntro::Controls {
    QPushButton* Button1 = nullptr;  // Go: runs the game
    QPushButton* Button2 = nullptr;  // Close
    QLabel* Label1 = nullptr;        // "THANK YOU !!!"
    QLabel* Label2 = nullptr;        // the author's name
    QToolButton* SpeedButton1 = nullptr;
    QWidget* Shape1 = nullptr;
};

TFrmIntro::TFrmIntro(Session& session) : m_session(session), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("FrmIntro"));
    setWindowTitle(tr("Thank"));
    // A dialog frame: title bar with the caption and a close box, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(layout::kIntro.width, layout::kIntro.height);
    setFont(platform::screenFont(11));
    setGroundColour(QColor(128, 0, 0));

    buildButtons();
    buildLabels();
    buildPicture();
    // The push buttons are windows of their own above the graphic controls.
    m_ui->Button1->raise();
    m_ui->Button2->raise();
    setTabOrder(m_ui->Button2, m_ui->Button1);
    connectSignals();
    nameForReaders();
}

TFrmIntro::~TFrmIntro() = default;

void TFrmIntro::buildButtons()
{
    m_ui->Button1 = new QPushButton(tr("Go"), this);
    m_ui->Button1->setObjectName(QStringLiteral("Button1"));
    m_ui->Button1->setGeometry(layout::kIntro.rect<QRect>("Button1"));
    m_ui->Button2 = new QPushButton(tr("&Close"), this);
    m_ui->Button2->setObjectName(QStringLiteral("Button2"));
    m_ui->Button2->setGeometry(layout::kIntro.rect<QRect>("Button2"));
}

void TFrmIntro::buildLabels()
{
    auto* thanks = new QLabel(tr("THANK YOU !!!"), this);
    thanks->setObjectName(QStringLiteral("Label1"));
    thanks->setFont(platform::screenFont(13, true));
    QPalette blue = thanks->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    thanks->setPalette(blue);
    thanks->setGeometry(layout::kIntro.rect<QRect>("Label1"));
    m_ui->Label1 = thanks;

    auto* author = new QLabel(QStringLiteral("Mr. Wendle"), this);
    author->setObjectName(QStringLiteral("Label2"));
    QPalette text = author->palette();
    text.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    author->setPalette(text);
    author->setGeometry(layout::kIntro.rect<QRect>("Label2"));
    m_ui->Label2 = author;
}

void TFrmIntro::buildPicture()
{
    // A flat picture button that does nothing when clicked; the horse stands on the maroon.
    auto* horse = new QToolButton(this);
    horse->setObjectName(QStringLiteral("SpeedButton1"));
    horse->setGeometry(layout::kIntro.rect<QRect>("SpeedButton1"));
    horse->setAutoRaise(true);
    horse->setFocusPolicy(Qt::NoFocus);
    horse->setIcon(QIcon(assets::transparentByBottomLeft(assets::picture(QStringLiteral("horse_blue")))));
    horse->setIconSize(QSize(48, 42));
    m_ui->SpeedButton1 = horse;

    // A white rectangle drawn in AND mode leaves what lies beneath unchanged: it paints nothing.
    m_ui->Shape1 = new QWidget(this);
    m_ui->Shape1->setObjectName(QStringLiteral("Shape1"));
    m_ui->Shape1->setGeometry(layout::kIntro.rect<QRect>("Shape1"));
    m_ui->Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    platform::hideFromReaders(m_ui->Shape1);
}

void TFrmIntro::connectSignals()
{
    platform::on(m_ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    platform::on(m_ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TFrmIntro::nameForReaders()
{
    new platform::ScreenReaderNames(this, [this] {
        m_ui->SpeedButton1->setAccessibleName(tr("Running horse"));
        setAccessibleName(tr("Gallopix, thank you"));
    });
}

void TFrmIntro::FormShow()
{
    m_ui->Button1->click();  // exactly what a mouse click does: runs Button1Click
    // The labels fit their captions. They are measured only now: measuring loads the font database,
    // and the menu comes up first without waiting on it.
    m_ui->Label1->adjustSize();
    m_ui->Label2->adjustSize();
    m_ui->Label2->resize(m_ui->Label2->width(), 14);
    centreOnScreen();
    m_ui->Button2->setFocus();
}

void TFrmIntro::Button1Click()
{
    m_ui->Button1->hide();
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
