// The player set-up screen: the count chooses which name fields can be edited; Go opens the betting screen.
#include "screens/UUser.h"

#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Fonts.h"
#include "platform/GroupBox.h"
#include "platform/Guard.h"
#include "screens/Layout.h"
#include "screens/Ubet.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <limits>

namespace screens {

namespace {

// Lets the player pick a count of one to four, edit that many names and open the betting screen
// with them. The constructor builds the widgets first, then wires them, because the later steps
// use the pointers kept in Controls. A click on a count goes through itemClicked to
// RadioGroup1Click, which updates the name fields, stores the count in the shared session and
// enables Go. BtGoClick then hands all four names and that count to TFrmBet.
const QColor kSilver(192, 192, 192);
const QColor kGreyText(128, 128, 128);  // a disabled field's text, readable on silver

// A name field's ground in every colour group, so a disabled field shows it too.
void setGround(QLineEdit* edit, const QColor& colour)
{
    // Starting from the field's own palette keeps the roles not set here. Base is set without a
    // group and so covers all of them, while the grey text applies only to the disabled state.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Disabled, QPalette::Text, kGreyText);
    edit->setPalette(palette);
}

QString defaultName(int player)
{
    return TFrmUser::tr("NoName%1").arg(player);
}

}  // namespace

struct TFrmUser::Controls {
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* items[4] = {};  // "1 Player" .. "4 Player"
    QLabel* labels[4] = {};       // Label1 .. Label4
    QLineEdit* edits[4] = {};     // Edit1 .. Edit4: the names of players 1 .. 4
    QPushButton* BtGo = nullptr;
    QPushButton* BTClose = nullptr;
};

TFrmUser::TFrmUser(Session& session) : m_session(session), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("FrmUser"));
    setWindowTitle(QStringLiteral("Gallopix"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(layout::kUser.width, layout::kUser.height);
    setFont(platform::screenFont(11));
    setGroundColour(buttonFace());

    // The three build steps must come first: orderTabs, connectSignals and nameForReaders use the
    // widgets they create, and those pointers are null until then.
    buildCountGroup();
    buildNameFields();
    buildButtons();
    orderTabs();
    connectSignals();
    nameForReaders();
}

// Defaulted here, where Controls is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TFrmUser::~TFrmUser() = default;

void TFrmUser::buildCountGroup()
{
    m_ui->RadioGroup1 = new platform::GroupBox(tr("Number Player"), this);
    m_ui->RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_ui->RadioGroup1->setGeometry(layout::kUser.rect<QRect>("RadioGroup1"));
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(tr("%n Player", nullptr, i + 1), m_ui->RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i + 1));
        item->setGeometry(layout::kUser.rect<QRect>(item->objectName().toStdString()));
        m_ui->items[i] = item;
    }
}

void TFrmUser::buildNameFields()
{
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(tr("Player %1").arg(i + 1), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        const layout::Control& place = layout::kUser[label->objectName().toStdString()];
        label->move(place.left, place.top);
        // The layout supplies only the position and height; the width comes from the caption, so a
        // longer translation still fits.
        label->adjustSize();
        label->resize(label->width(), place.height);
        m_ui->labels[i] = label;
    }

    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(defaultName(i + 1), this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setGeometry(layout::kUser.rect<QRect>(edit->objectName().toStdString()));
        edit->setMaxLength(std::numeric_limits<int>::max());  // a name may be as long as a player likes
        edit->setEnabled(false);
        setGround(edit, kSilver);
        m_ui->edits[i] = edit;
    }
}

void TFrmUser::buildButtons()
{
    Controls& ui = *m_ui;
    ui.BtGo = addButton(QStringLiteral("BtGo"), tr("Go"), layout::kUser.rect<QRect>("BtGo"),
                        assets::glyphPair(QStringLiteral("glyph_right")));
    ui.BtGo->setLayoutDirection(Qt::RightToLeft);  // the glyph right of the caption
    // Stays off until RadioGroup1Click has stored a count, matching the initial item index of -1.
    ui.BtGo->setEnabled(false);
    setDefaultButton(ui.BtGo);

    ui.BTClose = addButton(QStringLiteral("BTClose"), tr("Back"), layout::kUser.rect<QRect>("BTClose"),
                           assets::glyphPair(QStringLiteral("glyph_left")));
}

void TFrmUser::orderTabs()
{
    const Controls& ui = *m_ui;
    const std::array<QWidget*, 10> order = {ui.items[0], ui.items[1], ui.items[2], ui.items[3], ui.edits[0],
                                            ui.edits[1], ui.edits[2], ui.edits[3], ui.BtGo,     ui.BTClose};
    // Each call links one neighbouring pair, so ten widgets take nine calls; the bound i + 1 keeps
    // order[i + 1] inside the array.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TFrmUser::connectSignals()
{
    // clicked fires once, for the button pressed; toggled would also fire for the button that
    // loses its check.
    for (int i = 0; i < 4; ++i)
        platform::on(m_ui->items[i], &QRadioButton::clicked, this, [this, i] { itemClicked(i); });
    platform::on(m_ui->BtGo, &QPushButton::clicked, this, [this] { BtGoClick(); });
    platform::on(m_ui->BTClose, &QPushButton::clicked, this, [this] { BTCloseClick(); });
}

void TFrmUser::nameForReaders()
{
    // Each name field is read as the player it names, as its label shows.
    new platform::ScreenReaderNames(this, [this] {
        for (int i = 0; i < 4; ++i)
            m_ui->edits[i]->setAccessibleName(m_ui->labels[i]->text());
        setAccessibleName(tr("Gallopix player set-up"));
    });
}

void TFrmUser::itemClicked(int index)
{
    // A click on the item already chosen changes nothing and runs no handler.
    if (index == m_itemIndex)
        return;
    // Must be stored before the handler runs, since RadioGroup1Click takes the count from
    // m_itemIndex and not from an argument.
    m_itemIndex = index;
    RadioGroup1Click();
}

// Works from the zero-based index: with "2 Players" chosen k is 1, so Edit1 and Edit2 open, Edit3
// and Edit4 turn silver and return to NoName3 and NoName4, and playerCount becomes 2.
void TFrmUser::RadioGroup1Click()
{
    const int k = m_itemIndex;
    // The handler is public and can run before any choice, when k is -1; nothing changes then.
    if (k < 0 || k > 3)
        return;
    for (int i = 0; i < 4; ++i)
        m_ui->edits[i]->setEnabled(i <= k);
    // Read from the application, because setGround has already overwritten the field's own Base
    // colour in every group.
    const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
    for (int i = 0; i < 4; ++i)
        setGround(m_ui->edits[i], i <= k ? window : kSilver);
    // Only fields beyond the count are reset, so names typed in the open ones survive; going from
    // four players to two and back loses names 3 and 4.
    for (int i = k + 1; i < 4; ++i)
        m_ui->edits[i]->setText(defaultName(i + 1));
    m_session.state.playerCount = k + 1;
    m_ui->BtGo->setEnabled(true);
}

void TFrmUser::BtGoClick()
{
    platform::createShowFree(
        this, m_session.FrmBet, [this] { return new TFrmBet(m_session); },
        [this](TFrmBet& bet) {
            QLineEdit* const* names = m_ui->edits;
            // All four names go across, defaults included for absent players; the count decides
            // which boxes are enabled there.
            bet.ShowForPlayers(names[0]->text(), names[1]->text(), names[2]->text(), names[3]->text(),
                               m_session.state.playerCount);
        });
}

void TFrmUser::BTCloseClick()
{
    Close();
}

}  // namespace screens
