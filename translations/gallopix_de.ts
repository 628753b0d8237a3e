<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Dialogs</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Guard</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>Page</name>
    <message>
        <source>Gallopix has ended; reload the page to play again.</source>
        <translation>Gallopix ist beendet; laden Sie die Seite neu, um wieder zu spielen.</translation>
    </message>
</context>
<context>
    <name>RaceTrack</name>
    <message>
        <source>Horse %1</source>
        <translation>Pferd %1</translation>
    </message>
    <message>
        <source>%1 to the post</source>
        <translation>%1 bis zum Ziel</translation>
    </message>
    <message>
        <source>at the post</source>
        <translation>am Ziel</translation>
    </message>
    <message>
        <source>past the post</source>
        <translation>hinter dem Ziel</translation>
    </message>
</context>
<context>
    <name>Sound</name>
    <message>
        <source>Unknown error code</source>
        <translation>Unbekannter Fehlercode</translation>
    </message>
    <message>
        <source>Cannot open the sound &quot;%1&quot;: %2</source>
        <translation>Der Ton „%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>it is a folder, not a sound file.</source>
        <translation>es ist ein Ordner, keine Audiodatei.</translation>
    </message>
    <message>
        <source>it is not a plain file (a pipe or a device), not a sound file.</source>
        <translation>es ist keine normale Datei (sondern eine Pipe oder ein Gerät), keine Audiodatei.</translation>
    </message>
    <message>
        <source>it is not a WAV sound file.</source>
        <translation>es ist keine WAV-Audiodatei.</translation>
    </message>
    <message>
        <source>its sound format is not supported.</source>
        <translation>ihr Audioformat wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>the file is cut short: it holds less sound than its header says.</source>
        <translation>die Datei ist abgeschnitten: sie enthält weniger Ton, als ihr Dateikopf angibt.</translation>
    </message>
    <message>
        <source>the sound is too long.</source>
        <translation>der Ton ist zu lang.</translation>
    </message>
    <message>
        <source>the file is cut short: %1 of %2 frames.</source>
        <translation>die Datei ist abgeschnitten: %1 von %2 Frames.</translation>
    </message>
    <message>
        <source>gallopix: no sound (%1); the game goes on silently</source>
        <translation>gallopix: kein Ton (%1); das Spiel läuft stumm weiter</translation>
    </message>
</context>
<context>
    <name>rules</name>
    <message>
        <source>%1   More Money to use</source>
        <translation>%1   Nicht genug Geld für diesen Einsatz</translation>
    </message>
    <message>
        <source>%1   Stake cannot be negative</source>
        <translation>%1   Der Einsatz darf nicht negativ sein</translation>
    </message>
    <message>
        <source>   Horse%1 WIN   </source>
        <translation>   Pferd %1 GEWINNT   </translation>
    </message>
    <message>
        <source>%1 WIN!!!  Try Again OR Close</source>
        <translation>%1 GEWINNT!!!  Nochmal spielen oder beenden</translation>
    </message>
    <message>
        <source>%1!  You loss Money Close To Try Again</source>
        <translation>%1!  Kein Geld mehr. Beenden, um neu anzufangen</translation>
    </message>
</context>
<context>
    <name>screens::TFrmBet</name>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Bet :</source>
        <translation>Satz</translation>
    </message>
    <message>
        <source>Available :</source>
        <translation>Guthaben</translation>
    </message>
    <message>
        <source>Horse%1</source>
        <translation>Pferd %1</translation>
    </message>
    <message>
        <source>Horse%1, 1 - %2</source>
        <translation>Pferd %1, 1 - %2</translation>
    </message>
    <message>
        <source>%1&apos;s bet</source>
        <translation>Einsatz von %1</translation>
    </message>
    <message>
        <source>%1&apos;s money, %2</source>
        <translation>Geld von %1, %2</translation>
    </message>
    <message>
        <source>%1 has %2</source>
        <translation>%1 hat %2</translation>
    </message>
    <message>
        <source>Gallopix betting</source>
        <translation>Gallopix-Wetten</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>%1 did not bet, has %2. </source>
        <translation>%1 hat nicht gewettet und hat %2. </translation>
    </message>
    <message>
        <source>%1 won %2, has %3. </source>
        <translation>%1 hat %2 gewonnen und hat %3. </translation>
    </message>
    <message>
        <source>%1 lost %2, has %3. </source>
        <translation>%1 hat %2 verloren und hat %3. </translation>
    </message>
    <message>
        <source>New odds are up.</source>
        <translation>Die neuen Quoten stehen fest.</translation>
    </message>
</context>
<context>
    <name>screens::TFrmIntro</name>
    <message>
        <source>Thank</source>
        <translation>Danke</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>THANK YOU !!!</source>
        <translation>DANKE!!!</translation>
    </message>
    <message>
        <source>Running horse</source>
        <translation>Galoppierendes Pferd</translation>
    </message>
    <message>
        <source>Gallopix, thank you</source>
        <translation>Gallopix, danke</translation>
    </message>
</context>
<context>
    <name>screens::TFrmMenu</name>
    <message>
        <source>Choice Horse. Ratio can help you to decide.</source>
        <translation>Pferd wählen. Die Quote hilft bei der Entscheidung.</translation>
    </message>
    <message>
        <source>Ratio 1-10 mean you bet 1 if you win you receipt 10</source>
        <translation>Quote 1-10 heißt: 1 gesetzt, bei Sieg gibt es 10 zurück</translation>
    </message>
    <message>
        <source>How you win?</source>
        <translation>Wie gewinnt man?</translation>
    </message>
    <message>
        <source>You will WIN when your money more than 100000.</source>
        <translation>Wer mehr als 100000 Geld hat, GEWINNT.</translation>
    </message>
    <message>
        <source>Gallopix, a horse race for one to four players, by Mr. Wendle.</source>
        <translation>Gallopix, ein Pferderennen für einen bis vier Spieler, von Mr. Wendle.</translation>
    </message>
    <message>
        <source>Saddled up in May 2024.</source>
        <translation>Gesattelt im Mai 2024.</translation>
    </message>
    <message>
        <source>Tips and race reports to mr.wendle@gallopix.example</source>
        <translation>Tipps und Rennberichte an mr.wendle@gallopix.example</translation>
    </message>
    <message>
        <source>Good luck at the races, and have fun!</source>
        <translation>Viel Glück beim Rennen und viel Spaß!</translation>
    </message>
    <message>
        <source>Go! To Gallopix</source>
        <translation>Los! Auf zu Gallopix</translation>
    </message>
    <message>
        <source>Help,About</source>
        <translation>Hilfe, Über</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Gallopix main menu. Enter: play. F1: help. Control Q: exit.</source>
        <translation>Gallopix-Hauptmenü. Eingabe: spielen. F1: Hilfe. Steuerung Q: beenden.</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
</context>
<context>
    <name>screens::TFrmRun</name>
    <message>
        <source>Horse %1</source>
        <translation>Pferd %1</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Los</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>%1 to go</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>at the post</source>
        <translation>am Ziel</translation>
    </message>
    <message>
        <source>past the post</source>
        <translation>hinter dem Ziel</translation>
    </message>
    <message>
        <source>Horse %1 leads, %2</source>
        <translation>Pferd %1 führt, %2</translation>
    </message>
    <message>
        <source>Horses %1 lead, %2</source>
        <translation>Pferde %1 führen, %2</translation>
    </message>
    <message>
        <source>Un Pause</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Race on. Pause</source>
        <translation>Rennen läuft. Pause</translation>
    </message>
    <message>
        <source>Race paused. Un Pause</source>
        <translation>Rennen angehalten. Weiter</translation>
    </message>
    <message>
        <source>first</source>
        <translation>Erster</translation>
    </message>
    <message>
        <source>second</source>
        <translation>Zweiter</translation>
    </message>
    <message>
        <source>third</source>
        <translation>Dritter</translation>
    </message>
    <message>
        <source>fourth</source>
        <translation>Vierter</translation>
    </message>
    <message>
        <source>fifth</source>
        <translation>Fünfter</translation>
    </message>
    <message>
        <source>Race track</source>
        <translation>Rennbahn</translation>
    </message>
    <message>
        <source>Gallopix race. 1 to 4: where a player&apos;s horse is.</source>
        <translation>Gallopix-Rennen. 1 bis 4: wo das Pferd eines Spielers steht.</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Spieler %1</translation>
    </message>
    <message>
        <source>%1 did not bet</source>
        <translation>%1 hat nicht gewettet</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, %4</source>
        <translation>%1, Pferd %2: %3, %4</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, won %4</source>
        <translation>%1, Pferd %2: %3, %4 gewonnen</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, lost %4</source>
        <translation>%1, Pferd %2: %3, %4 verloren</translation>
    </message>
</context>
<context>
    <name>screens::TFrmUser</name>
    <message>
        <source>NoName%1</source>
        <translation>Namenlos%1</translation>
    </message>
    <message>
        <source>Number Player</source>
        <translation>Anzahl der Spieler</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Spieler %1</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Gallopix player set-up</source>
        <translation>Gallopix: Spieler einrichten</translation>
    </message>
    <message numerus="yes">
        <source>%n Player</source>
        <translation>
            <numerusform>%n Spieler</numerusform>
            <numerusform>%n Spieler</numerusform>
        </translation>
    </message>
</context>
</TS>
