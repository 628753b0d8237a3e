// The modal loops of the game's shape, in a browser: a window whose show event runs a dialog's exec(); a
// button there that runs a message box's exec() from a click; an 800 ms timer ticking throughout; a message
// box run from a timer's slot; keys typed after a box has closed. Each step is written to the console, with
// where to click, for modal_probe.py, which gives the page its real clicks and keys and reads the steps.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void step(const QString& text)
{
    std::printf("probe: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// The centre of a widget, in the page's coordinates.
QString at(const QWidget* widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y());
}

class Probe : public QWidget {
public:
    Probe()
    {
        connect(&m_tick, &QTimer::timeout, this, [this] { step(QStringLiteral("tick %1").arg(++m_ticks)); });
        m_tick.start(800);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (m_shown)
            return;
        m_shown = true;
        QDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Dialog"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* box = new QPushButton(QStringLiteral("Box"), &dialog);
        auto* field = new QLineEdit(&dialog);
        auto* done = new QPushButton(QStringLiteral("Done"), &dialog);
        layout->addWidget(box);
        layout->addWidget(field);
        layout->addWidget(done);
        dialog.resize(240, 160);
        dialog.move(100, 100);
        connect(box, &QPushButton::clicked, &dialog, [&] {
            step(QStringLiteral("box opening"));
            QMessageBox message(QMessageBox::Information, QStringLiteral("Box"), QStringLiteral("From a click"),
                                QMessageBox::Ok, &dialog);
            QTimer::singleShot(0, &message, [&] { step(QStringLiteral("box shown, ticks %1").arg(m_ticks)); });
            message.exec();
            step(QStringLiteral("box closed, ticks %1").arg(m_ticks));
            field->setFocus();
            // A box from a timer's slot, as the race's win box comes.
            QTimer::singleShot(1000, &dialog, [&] {
                QMessageBox late(QMessageBox::Information, QStringLiteral("Late"), QStringLiteral("From a timer"),
                                 QMessageBox::Ok, &dialog);
                QTimer::singleShot(0, &late, [] { step(QStringLiteral("timer box shown")); });
                late.exec();
                step(QStringLiteral("timer box closed"));
                field->setFocus();
            });
        });
        connect(field, &QLineEdit::textChanged, &dialog, [](const QString& text) { step(QStringLiteral("typed ") + text); });
        connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);
        QTimer::singleShot(0, &dialog, [&] {
            step(QStringLiteral("dialog shown, box at ") + at(box) + QStringLiteral(", done at ") + at(done));
        });
        dialog.exec();
        step(QStringLiteral("dialog closed, ticks %1").arg(m_ticks));
    }

private:
    QTimer m_tick;
    int m_ticks = 0;
    bool m_shown = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Probe probe;
    probe.show();
    step(QStringLiteral("window back"));
    return app.exec();
}
