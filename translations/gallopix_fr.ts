<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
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
        <translation>Erreur inconnue</translation>
    </message>
</context>
<context>
    <name>Page</name>
    <message>
        <source>Gallopix has ended; reload the page to play again.</source>
        <translation>Gallopix est terminé ; rechargez la page pour rejouer.</translation>
    </message>
</context>
<context>
    <name>RaceTrack</name>
    <message>
        <source>Horse %1</source>
        <translation>Cheval %1</translation>
    </message>
    <message>
        <source>%1 to the post</source>
        <translation>à %1 du poteau</translation>
    </message>
    <message>
        <source>at the post</source>
        <translation>au poteau</translation>
    </message>
    <message>
        <source>past the post</source>
        <translation>poteau franchi</translation>
    </message>
</context>
<context>
    <name>Sound</name>
    <message>
        <source>Unknown error code</source>
        <translation>Code d&apos;erreur inconnu</translation>
    </message>
    <message>
        <source>Cannot open the sound &quot;%1&quot;: %2</source>
        <translation>Impossible d&apos;ouvrir le son «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>it is a folder, not a sound file.</source>
        <translation>c&apos;est un dossier, pas un fichier son.</translation>
    </message>
    <message>
        <source>it is not a plain file (a pipe or a device), not a sound file.</source>
        <translation>ce n&apos;est pas un fichier ordinaire (c&apos;est un tube ou un périphérique), ni un fichier son.</translation>
    </message>
    <message>
        <source>it is not a WAV sound file.</source>
        <translation>ce n&apos;est pas un fichier son WAV.</translation>
    </message>
    <message>
        <source>its sound format is not supported.</source>
        <translation>son format audio n&apos;est pas pris en charge.</translation>
    </message>
    <message>
        <source>the file is cut short: it holds less sound than its header says.</source>
        <translation>le fichier est tronqué&#xa0;: il contient moins de son que ne l&apos;annonce son en-tête.</translation>
    </message>
    <message>
        <source>the sound is too long.</source>
        <translation>le son est trop long.</translation>
    </message>
    <message>
        <source>the file is cut short: %1 of %2 frames.</source>
        <translation>le fichier est tronqué&#xa0;: %1 trames sur %2.</translation>
    </message>
    <message>
        <source>gallopix: no sound (%1); the game goes on silently</source>
        <translation>gallopix: pas de son (%1) ; le jeu continue en silence</translation>
    </message>
</context>
<context>
    <name>rules</name>
    <message>
        <source>%1   More Money to use</source>
        <translation>%1   Pas assez d&apos;argent pour cette mise</translation>
    </message>
    <message>
        <source>%1   Stake cannot be negative</source>
        <translation>%1   La mise ne peut pas être négative</translation>
    </message>
    <message>
        <source>   Horse%1 WIN   </source>
        <translation>   Le cheval %1 GAGNE   </translation>
    </message>
    <message>
        <source>%1 WIN!!!  Try Again OR Close</source>
        <translation>%1 GAGNE&#xa0;!!!  Rejouez ou fermez</translation>
    </message>
    <message>
        <source>%1!  You loss Money Close To Try Again</source>
        <translation>%1&#xa0;!  Vous n&apos;avez plus d&apos;argent. Fermez pour recommencer</translation>
    </message>
</context>
<context>
    <name>screens::TFrmBet</name>
    <message>
        <source>Go</source>
        <translation>Jouer</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Bet :</source>
        <translation>Mise</translation>
    </message>
    <message>
        <source>Available :</source>
        <translation>Solde</translation>
    </message>
    <message>
        <source>Horse%1</source>
        <translation>Cheval%1</translation>
    </message>
    <message>
        <source>Horse%1, 1 - %2</source>
        <translation>Cheval %1, 1 - %2</translation>
    </message>
    <message>
        <source>%1&apos;s bet</source>
        <translation>Mise de %1</translation>
    </message>
    <message>
        <source>%1&apos;s money, %2</source>
        <translation>Argent de %1, %2</translation>
    </message>
    <message>
        <source>%1 has %2</source>
        <translation>%1 a %2</translation>
    </message>
    <message>
        <source>Gallopix betting</source>
        <translation>Gallopix, les paris</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>%1 did not bet, has %2. </source>
        <translation>%1 n&apos;a pas parié et a %2. </translation>
    </message>
    <message>
        <source>%1 won %2, has %3. </source>
        <translation>%1 a gagné %2 et a %3. </translation>
    </message>
    <message>
        <source>%1 lost %2, has %3. </source>
        <translation>%1 a perdu %2 et a %3. </translation>
    </message>
    <message>
        <source>New odds are up.</source>
        <translation>Nouvelles cotes affichées.</translation>
    </message>
</context>
<context>
    <name>screens::TFrmIntro</name>
    <message>
        <source>Thank</source>
        <translation>Merci</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Jouer</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>THANK YOU !!!</source>
        <translation>MERCI&#xa0;!!!</translation>
    </message>
    <message>
        <source>Running horse</source>
        <translation>Cheval au galop</translation>
    </message>
    <message>
        <source>Gallopix, thank you</source>
        <translation>Gallopix, merci</translation>
    </message>
</context>
<context>
    <name>screens::TFrmMenu</name>
    <message>
        <source>Choice Horse. Ratio can help you to decide.</source>
        <translation>Choisissez un cheval. La cote peut vous aider à décider.</translation>
    </message>
    <message>
        <source>Ratio 1-10 mean you bet 1 if you win you receipt 10</source>
        <translation>Cote 1-10&#xa0;: pour 1 misé, vous recevez 10 si vous gagnez</translation>
    </message>
    <message>
        <source>How you win?</source>
        <translation>Comment gagner&#xa0;?</translation>
    </message>
    <message>
        <source>You will WIN when your money more than 100000.</source>
        <translation>Vous GAGNEZ quand votre argent dépasse 100000.</translation>
    </message>
    <message>
        <source>Gallopix, a horse race for one to four players, by Mr. Wendle.</source>
        <translation>Gallopix, une course de chevaux pour un à quatre joueurs, par Mr. Wendle.</translation>
    </message>
    <message>
        <source>Saddled up in May 2024.</source>
        <translation>Sellé en mai 2024.</translation>
    </message>
    <message>
        <source>Tips and race reports to mr.wendle@gallopix.example</source>
        <translation>Conseils et récits de courses à mr.wendle@gallopix.example</translation>
    </message>
    <message>
        <source>Good luck at the races, and have fun!</source>
        <translation>Bonne chance aux courses, et amusez-vous bien&#xa0;!</translation>
    </message>
    <message>
        <source>Go! To Gallopix</source>
        <translation>En piste&#xa0;! Jouer à Gallopix</translation>
    </message>
    <message>
        <source>Help,About</source>
        <translation>Aide, À propos</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Gallopix main menu. Enter: play. F1: help. Control Q: exit.</source>
        <translation>Menu principal de Gallopix. Entrée&#xa0;: jouer. F1&#xa0;: aide. Contrôle Q&#xa0;: quitter.</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>screens::TFrmRun</name>
    <message>
        <source>Horse %1</source>
        <translation>Cheval %1</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Départ</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Retour</translation>
    </message>
    <message>
        <source>%1 to go</source>
        <translation>encore %1</translation>
    </message>
    <message>
        <source>at the post</source>
        <translation>au poteau</translation>
    </message>
    <message>
        <source>past the post</source>
        <translation>poteau franchi</translation>
    </message>
    <message>
        <source>Horse %1 leads, %2</source>
        <translation>Cheval %1 en tête, %2</translation>
    </message>
    <message>
        <source>Horses %1 lead, %2</source>
        <translation>Chevaux %1 en tête, %2</translation>
    </message>
    <message>
        <source>Un Pause</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Race on. Pause</source>
        <translation>Course en marche. Pause</translation>
    </message>
    <message>
        <source>Race paused. Un Pause</source>
        <translation>Course en pause. Continuer</translation>
    </message>
    <message>
        <source>first</source>
        <translation>premier</translation>
    </message>
    <message>
        <source>second</source>
        <translation>deuxième</translation>
    </message>
    <message>
        <source>third</source>
        <translation>troisième</translation>
    </message>
    <message>
        <source>fourth</source>
        <translation>quatrième</translation>
    </message>
    <message>
        <source>fifth</source>
        <translation>cinquième</translation>
    </message>
    <message>
        <source>Race track</source>
        <translation>Piste</translation>
    </message>
    <message>
        <source>Gallopix race. 1 to 4: where a player&apos;s horse is.</source>
        <translation>Gallopix, la course. 1 à 4&#xa0;: où en est le cheval d&apos;un joueur.</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Joueur %1</translation>
    </message>
    <message>
        <source>%1 did not bet</source>
        <translation>%1 n&apos;a pas parié</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, %4</source>
        <translation>%1, cheval %2&#xa0;: %3, %4</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, won %4</source>
        <translation>%1, cheval %2&#xa0;: %3, %4 gagnés</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, lost %4</source>
        <translation>%1, cheval %2&#xa0;: %3, %4 perdus</translation>
    </message>
</context>
<context>
    <name>screens::TFrmUser</name>
    <message>
        <source>NoName%1</source>
        <translation>SansNom%1</translation>
    </message>
    <message>
        <source>Number Player</source>
        <translation>Nombre de joueurs</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Joueur %1</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Jouer</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Gallopix player set-up</source>
        <translation>Gallopix, choix des joueurs</translation>
    </message>
    <message numerus="yes">
        <source>%n Player</source>
        <translation>
            <numerusform>%n joueur</numerusform>
            <numerusform>%n joueurs</numerusform>
        </translation>
    </message>
</context>
</TS>
