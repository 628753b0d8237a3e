// The page the game runs in, in a browser: the game's files fetched from beside the page, and the page's
// last word when the game ends.
#pragma once

#include <QString>

namespace platform::web {

// Fetches the file of that name from the page's own folder on the server into the same name in the
// program's file system, and waits for it. Returns an empty text, or why it could not (the server's answer).
QString fetchBesidePage(const QString& name, const QString& into);

// What the game reads at start: its font, and its translations (the game's and Qt's own) in the player's
// languages. A file the server does not have is left out, as a missing file is on the desktop.
void bringStartFiles();

// Keeps the page's windows in the desktop's order: the newest modal box stands over every other window and
// takes the keys, however the windows under it were shown or raised meanwhile.
void keepNewestModalOnTop();

// Replaces the game's picture on the page with one line: the game has ended, in the player's language.
void showEnded();

}  // namespace platform::web
