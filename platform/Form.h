// A screen of the game: a top-level window that can be shown modally and runs its close event once per close.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <memory>

class QEventLoop;
class QIcon;
class QPushButton;

namespace platform {

// Moves a top-level window, frame included, to the middle of the primary screen's free area.
void centreOnPrimaryScreen(QWidget& window);

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Shows the window application-modal (other windows take no input), centred on the screen
    // unless it is maximised, and returns when it has closed.
    void ShowModal();

    // Closes the window: the close event runs first, then the window is hidden (and a modal showing ends).
    void Close();

    // The button that Enter presses when the focus is on no push button (only while it is visible and enabled).
    void setDefaultButton(QAbstractButton* button) { m_defaultButton = button; }
    QAbstractButton* defaultButton() const { return m_defaultButton; }

    bool isShowingModal() const { return m_loop != nullptr; }

    // A push button on this window, named for tests and readers, at its place, with a 16x16 picture
    // beside its caption (the screens' Go, Back and Pause).
    QPushButton* addButton(const QString& name, const QString& caption, const QRect& geometry, const QIcon& icon);

    // Fills the window's ground with a colour (the screens' maroon, black, silver or button face).
    void setGroundColour(const QColor& colour);
    // The system's button-face colour, the ground of several screens.
    QColor buttonFace() const;

    // Moves the window to the middle of the primary screen's free area.
    void centreOnScreen();

    // Gives the window the window that opens it as its owner, before it is first shown: the desktop keeps
    // it above its owner (a click on the owner leaves it on top and with the keyboard) and, where the game
    // cannot place its own windows, places it over its owner. The frame keeps the buttons it had.
    // A null opener leaves the window on its own.
    void setOpener(QWidget* opener);

protected:
    // The screen's events, run guarded. FormShow runs before the window is on the screen.
    virtual void FormShow() {}
    virtual void FormClose() {}
    virtual void FormResize() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QAbstractButton> m_defaultButton;
    QEventLoop* m_loop = nullptr;  // the nested loop of a modal showing
    bool m_closing = false;        // inside the close event: a second close request is ignored
    bool m_centreOnShow = false;   // a modal showing centres the window once FormShow has run
};

// Creates a window through create, owned by opener (see Form::setOpener), points ref at it, runs show
// (which shows it modally) and frees it when show returns, also when show ends by an error. ref is then
// cleared, so no reference outlives its window.
template <class Window, class Create, class Show>
void createShowFree(QWidget* opener, Window*& ref, Create&& create, Show&& show)
{
    struct Release {
        Window*& ref;
        ~Release() { ref = nullptr; }
    };
    std::unique_ptr<Window> window(create());
    window->setOpener(opener);
    ref = window.get();
    Release release{ref};
    show(*window);
}

}  // namespace platform
