// The real message boxes: a plain text box of our own and the standard error box.
#include "platform/Dialogs.h"

#include "platform/Accessible.h"
#include "platform/Form.h"
#include "platform/Title.h"

#include <QApplication>
#include <QDialog>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>

namespace platform {

namespace {

int usableScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 768;
}

int halfScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() / 2 : 512;
}

// The window a box belongs to when its opener is not named: the screen that takes the input now.
QWidget* currentScreen()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// A box's frame: the caption and a close box, no minimise, maximise or help box, a fixed size.
Qt::WindowFlags boxFrame()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

// Centred once its layout has its final size, just before it goes on the screen.
class CentredDialog : public QDialog {
public:
    explicit CentredDialog(QWidget* opener) : QDialog(opener ? opener->window() : nullptr) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        centreOnPrimaryScreen(*this);
    }
};

class QtDialogs : public Dialogs {
public:
    void message(const QString& text) override { messageOver(text, nullptr); }

    void messageOver(const QString& text, QWidget* opener) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            return;
        }
        CentredDialog box(opener);
        box.setObjectName(QStringLiteral("messageBox"));
        box.setWindowTitle(applicationTitle());
        box.setWindowFlags(boxFrame());
        box.setModal(true);

        auto* label = new QLabel(&box);
        label->setObjectName(QStringLiteral("text"));
        label->setTextFormat(Qt::PlainText);  // names such as "<b>Ann</b>" or "A & B" show as typed
        label->setWordWrap(false);            // wrapped below, at blanks only
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        const QFontMetrics metrics(label->font());
        label->setText(wrapAtBlanks(text, halfScreenWidth(),
                                    [&metrics](const QString& line) { return metrics.horizontalAdvance(line); }));

        auto* ok = new QPushButton(QCoreApplication::translate("Dialogs", "OK"), &box);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(&box);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // A text taller than most of the screen (a name thousands of characters long) scrolls, so the box
        // and its OK button stay on the screen.
        const int tallest = usableScreenHeight() * 3 / 4;
        if (label->sizeHint().height() > tallest) {
            auto* scroll = new QScrollArea(&box);
            scroll->setObjectName(QStringLiteral("textScroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            scroll->setWidget(label);
            scroll->setFixedSize(label->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width(), tallest);
            layout->addWidget(scroll);
        } else {
            layout->addWidget(label);
        }
        layout->addLayout(buttons);

        // A screen reader reads the box by its whole text, once: as the dialog's name, the label's text line for
        // line, which also keeps it from reading the label that shows the same text a second time.
        if (screenReaderListening())
            box.setAccessibleName(label->text());

        ok->setFocus();
        box.exec();
    }

    void errorBox(const QString& text) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            return;
        }
        // An error may come from any handler: the box belongs to the screen the player is working in.
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, currentScreen());
        box.setObjectName(QStringLiteral("errorBox"));
        box.setWindowFlags(boxFrame());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
};

QtDialogs g_qtDialogs;
Dialogs* g_installed = nullptr;

}  // namespace

Dialogs& dialogs()
{
    return g_installed ? *g_installed : static_cast<Dialogs&>(g_qtDialogs);
}

void installDialogs(Dialogs* boxes)
{
    g_installed = boxes;
}

void ShowMessage(const QString& text)
{
    dialogs().message(text);
}

void ShowMessage(const QString& text, QWidget* opener)
{
    dialogs().messageOver(text, opener);
}

QString wrapAtBlanks(const QString& text, int maxWidth, const std::function<int(const QString&)>& width)
{
    QStringList lines;
    QString line;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto fits = [&](const QString& candidate) { return width(candidate) <= maxWidth; };
    auto endLine = [&] {
        lines << line;
        line.clear();
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            endLine();
            ++i;
        } else if (c == u' ') {
            qsizetype end = i;
            while (end < n && text.at(end) == u' ')
                ++end;
            for (; i < end; ++i) {
                if (!fits(line + u' '))
                    break;
                line += u' ';
            }
            if (i < end) {  // the run overflows: the line ends here and the rest of the run goes
                endLine();
                i = end;
            }
        } else {
            qsizetype end = i;
            while (end < n && text.at(end) != u' ' && text.at(end) != u'\n')
                ++end;
            QString word = text.mid(i, end - i);
            i = end;
            if (!line.isEmpty() && !fits(line + word))
                endLine();
            // A word wider than a line is cut, at least one character a line.
            while (!fits(line + word)) {
                qsizetype take = 1;
                while (take < word.size() && fits(word.left(take + 1)))
                    ++take;
                if (take < word.size() && word.at(take - 1).isHighSurrogate())
                    ++take;  // never split a surrogate pair
                line = word.left(take);
                word.remove(0, take);
                endLine();
                if (word.isEmpty())
                    break;
            }
            line += word;
        }
    }
    if (!line.isEmpty() || lines.isEmpty() || text.endsWith(u'\n'))
        lines << line;
    return lines.join(u'\n');
}

}  // namespace platform
