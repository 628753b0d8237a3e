// The player set-up screen: the count chooses which name fields can be edited; Go opens the betting screen.
#include "screens/UUser.h"

#include "assets/Pictures.h"
#include "platform/Accessible.h"
#include "platform/Fonts.h"
#include "platform/GroupBox.h"
#include "platform/Guard.h"
#include "screens/Ubet.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

namespace screens {

namespace {

const QColor kSilver(192, 192, 192);
const QColor kGreyText(128, 128, 128);  // a disabled field's text, readable on silver

// A name field's ground in every colour group, so a disabled field shows it too.
void setGround(QLineEdit* edit, const QColor& colour)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Disabled, QPalette::Text, kGreyText);
    edit->setPalette(palette);
}

QString defaultName(int player)
{
    return QStringLiteral("NoName%1").arg(player);
}

}  // namespace

TFrmUser::TFrmUser(Session& session) : m_session(session)
{
    setObjectName(QStringLiteral("FrmUser"));
    setWindowTitle(QStringLiteral("Gallopix"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(231, 217);
    setFont(platform::screenFont(11));
    setGroundColour(buttonFace());

    RadioGroup1 = new platform::GroupBox(QStringLiteral("Number Player"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(14, 8, 203, 57);
    // Two columns filled column by column: 1 and 2 on the left, 3 and 4 on the right.
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(QStringLiteral("%1 Player").arg(i + 1), RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i + 1));
        item->setGeometry(8 + (i / 2) * 96, 16 + (i % 2) * 18, 90, 17);
        m_items[i] = item;
        platform::on(item, &QRadioButton::clicked, this, [this, i] { itemClicked(i); });
    }

    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QStringLiteral("Player %1").arg(i + 1), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->move(31, 72 + 24 * i);
        label->adjustSize();
        label->resize(label->width(), 14);
        m_labels[i] = label;
    }

    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(defaultName(i + 1), this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setGeometry(79, 72 + 24 * i, 121, 22);
        edit->setMaxLength(std::numeric_limits<int>::max());  // a name may be as long as a player likes
        edit->setEnabled(false);
        setGround(edit, kSilver);
        m_edits[i] = edit;
    }

    BtGo = new QPushButton(QStringLiteral("Go"), this);
    BtGo->setObjectName(QStringLiteral("BtGo"));
    BtGo->setGeometry(40, 184, 75, 25);
    BtGo->setIcon(assets::glyphPair(QStringLiteral("glyph_right")));
    BtGo->setIconSize(QSize(16, 16));
    BtGo->setLayoutDirection(Qt::RightToLeft);  // the glyph right of the caption
    BtGo->setEnabled(false);
    setDefaultButton(BtGo);
    platform::on(BtGo, &QPushButton::clicked, this, [this] { BtGoClick(); });

    BTClose = new QPushButton(QStringLiteral("Back"), this);
    BTClose->setObjectName(QStringLiteral("BTClose"));
    BTClose->setGeometry(120, 184, 75, 25);
    BTClose->setIcon(assets::glyphPair(QStringLiteral("glyph_left")));
    BTClose->setIconSize(QSize(16, 16));
    platform::on(BTClose, &QPushButton::clicked, this, [this] { BTCloseClick(); });

    setTabOrder(m_items[0], m_items[1]);
    setTabOrder(m_items[1], m_items[2]);
    setTabOrder(m_items[2], m_items[3]);
    setTabOrder(m_items[3], m_edits[0]);
    setTabOrder(m_edits[0], m_edits[1]);
    setTabOrder(m_edits[1], m_edits[2]);
    setTabOrder(m_edits[2], m_edits[3]);
    setTabOrder(m_edits[3], BtGo);
    setTabOrder(BtGo, BTClose);

    // Each name field is read as the player it names, as its label shows.
    new platform::ScreenReaderNames(this, [this] {
        for (int i = 0; i < 4; ++i)
            m_edits[i]->setAccessibleName(m_labels[i]->text());
        setAccessibleName(QStringLiteral("Gallopix player set-up"));
    });
}

TFrmUser::~TFrmUser() = default;

void TFrmUser::itemClicked(int index)
{
    // A click on the item already chosen changes nothing and runs no handler.
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    RadioGroup1Click();
}

void TFrmUser::RadioGroup1Click()
{
    const int k = m_itemIndex;
    if (k < 0 || k > 3)
        return;
    for (int i = 0; i < 4; ++i)
        m_edits[i]->setEnabled(i <= k);
    const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
    for (int i = 0; i < 4; ++i)
        setGround(m_edits[i], i <= k ? window : kSilver);
    for (int i = k + 1; i < 4; ++i)
        m_edits[i]->setText(defaultName(i + 1));
    m_session.state.playerCount = k + 1;
    BtGo->setEnabled(true);
}

void TFrmUser::BtGoClick()
{
    platform::createShowFree(
        this, m_session.FrmBet, [this] { return new TFrmBet(m_session); },
        [this](TFrmBet& bet) {
            bet.ShowForPlayers(m_edits[0]->text(), m_edits[1]->text(), m_edits[2]->text(), m_edits[3]->text(),
                               m_session.state.playerCount);
        });
}

void TFrmUser::BTCloseClick()
{
    Close();
}

}  // namespace screens
