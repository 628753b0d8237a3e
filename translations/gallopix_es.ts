<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>Dialogs</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>Guard</name>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
</context>
<context>
    <name>Page</name>
    <message>
        <source>Gallopix has ended; reload the page to play again.</source>
        <translation>Gallopix ha terminado; recargue la página para volver a jugar.</translation>
    </message>
</context>
<context>
    <name>RaceTrack</name>
    <message>
        <source>Horse %1</source>
        <translation>Caballo %1</translation>
    </message>
    <message>
        <source>%1 to the post</source>
        <translation>a %1 de la meta</translation>
    </message>
    <message>
        <source>at the post</source>
        <translation>en la meta</translation>
    </message>
    <message>
        <source>past the post</source>
        <translation>pasada la meta</translation>
    </message>
</context>
<context>
    <name>Sound</name>
    <message>
        <source>Unknown error code</source>
        <translation>Código de error desconocido</translation>
    </message>
    <message>
        <source>Cannot open the sound &quot;%1&quot;: %2</source>
        <translation>No se puede abrir el sonido «%1»: %2</translation>
    </message>
    <message>
        <source>it is a folder, not a sound file.</source>
        <translation>es una carpeta, no un archivo de sonido.</translation>
    </message>
    <message>
        <source>it is not a plain file (a pipe or a device), not a sound file.</source>
        <translation>no es un archivo normal (es una tubería o un dispositivo), ni un archivo de sonido.</translation>
    </message>
    <message>
        <source>it is not a WAV sound file.</source>
        <translation>no es un archivo de sonido WAV.</translation>
    </message>
    <message>
        <source>its sound format is not supported.</source>
        <translation>su formato de sonido no es compatible.</translation>
    </message>
    <message>
        <source>the file is cut short: it holds less sound than its header says.</source>
        <translation>el archivo está cortado: contiene menos sonido del que indica su cabecera.</translation>
    </message>
    <message>
        <source>the sound is too long.</source>
        <translation>el sonido es demasiado largo.</translation>
    </message>
    <message>
        <source>the file is cut short: %1 of %2 frames.</source>
        <translation>el archivo está cortado: %1 de %2 tramas.</translation>
    </message>
    <message>
        <source>gallopix: no sound (%1); the game goes on silently</source>
        <translation>gallopix: sin sonido (%1); el juego sigue en silencio</translation>
    </message>
</context>
<context>
    <name>rules</name>
    <message>
        <source>%1   More Money to use</source>
        <translation>%1   No hay dinero suficiente para esta apuesta</translation>
    </message>
    <message>
        <source>%1   Stake cannot be negative</source>
        <translation>%1   La apuesta no puede ser negativa</translation>
    </message>
    <message>
        <source>   Horse%1 WIN   </source>
        <translation>   ¡Gana el caballo %1!   </translation>
    </message>
    <message>
        <source>%1 WIN!!!  Try Again OR Close</source>
        <translation>¡¡¡%1 GANA!!!  Vuelve a jugar o cierra</translation>
    </message>
    <message>
        <source>%1!  You loss Money Close To Try Again</source>
        <translation>¡%1!  Te has quedado sin dinero. Cierra para volver a empezar</translation>
    </message>
</context>
<context>
    <name>screens::TFrmBet</name>
    <message>
        <source>Go</source>
        <translation>Jugar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Bet :</source>
        <translation>Apu.</translation>
    </message>
    <message>
        <source>Available :</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>Horse%1</source>
        <translation>Caballo%1</translation>
    </message>
    <message>
        <source>Horse%1, 1 - %2</source>
        <translation>Caballo %1, 1 - %2</translation>
    </message>
    <message>
        <source>%1&apos;s bet</source>
        <translation>Apuesta de %1</translation>
    </message>
    <message>
        <source>%1&apos;s money, %2</source>
        <translation>Dinero de %1, %2</translation>
    </message>
    <message>
        <source>%1 has %2</source>
        <translation>%1 tiene %2</translation>
    </message>
    <message>
        <source>Gallopix betting</source>
        <translation>Gallopix: apuestas</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>%1 did not bet, has %2. </source>
        <translation>%1 no ha apostado y tiene %2. </translation>
    </message>
    <message>
        <source>%1 won %2, has %3. </source>
        <translation>%1 ha ganado %2 y tiene %3. </translation>
    </message>
    <message>
        <source>%1 lost %2, has %3. </source>
        <translation>%1 ha perdido %2 y tiene %3. </translation>
    </message>
    <message>
        <source>New odds are up.</source>
        <translation>Ya están las nuevas cuotas.</translation>
    </message>
</context>
<context>
    <name>screens::TFrmIntro</name>
    <message>
        <source>Thank</source>
        <translation>Gracias</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Jugar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>THANK YOU !!!</source>
        <translation>¡¡¡GRACIAS!!!</translation>
    </message>
    <message>
        <source>Running horse</source>
        <translation>Caballo al galope</translation>
    </message>
    <message>
        <source>Gallopix, thank you</source>
        <translation>Gallopix, gracias</translation>
    </message>
</context>
<context>
    <name>screens::TFrmMenu</name>
    <message>
        <source>Choice Horse. Ratio can help you to decide.</source>
        <translation>Elige un caballo. La cuota te ayuda a decidir.</translation>
    </message>
    <message>
        <source>Ratio 1-10 mean you bet 1 if you win you receipt 10</source>
        <translation>Cuota 1-10: si apuestas 1 y ganas, recibes 10</translation>
    </message>
    <message>
        <source>How you win?</source>
        <translation>¿Cómo se gana?</translation>
    </message>
    <message>
        <source>You will WIN when your money more than 100000.</source>
        <translation>GANAS cuando tu dinero supera 100000.</translation>
    </message>
    <message>
        <source>Gallopix, a horse race for one to four players, by Mr. Wendle.</source>
        <translation>Gallopix, una carrera de caballos de uno a cuatro jugadores, de Mr. Wendle.</translation>
    </message>
    <message>
        <source>Saddled up in May 2024.</source>
        <translation>Ensillado en mayo de 2024.</translation>
    </message>
    <message>
        <source>Tips and race reports to mr.wendle@gallopix.example</source>
        <translation>Consejos y crónicas de carreras a mr.wendle@gallopix.example</translation>
    </message>
    <message>
        <source>Good luck at the races, and have fun!</source>
        <translation>¡Suerte en las carreras y diviértete!</translation>
    </message>
    <message>
        <source>Go! To Gallopix</source>
        <translation>¡Vamos! A jugar a Gallopix</translation>
    </message>
    <message>
        <source>Help,About</source>
        <translation>Ayuda, Acerca de</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Gallopix main menu. Enter: play. F1: help. Control Q: exit.</source>
        <translation>Menú principal de Gallopix. Intro: jugar. F1: ayuda. Control Q: salir.</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menú</translation>
    </message>
</context>
<context>
    <name>screens::TFrmRun</name>
    <message>
        <source>Horse %1</source>
        <translation>Caballo %1</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Empezar</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausa</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Atrás</translation>
    </message>
    <message>
        <source>%1 to go</source>
        <translation>faltan %1</translation>
    </message>
    <message>
        <source>at the post</source>
        <translation>en la meta</translation>
    </message>
    <message>
        <source>past the post</source>
        <translation>pasada la meta</translation>
    </message>
    <message>
        <source>Horse %1 leads, %2</source>
        <translation>Caballo %1 en cabeza, %2</translation>
    </message>
    <message>
        <source>Horses %1 lead, %2</source>
        <translation>Caballos %1 en cabeza, %2</translation>
    </message>
    <message>
        <source>Un Pause</source>
        <translation>Seguir</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Race on. Pause</source>
        <translation>Carrera en marcha. Pausa</translation>
    </message>
    <message>
        <source>Race paused. Un Pause</source>
        <translation>Carrera en pausa. Seguir</translation>
    </message>
    <message>
        <source>first</source>
        <translation>primero</translation>
    </message>
    <message>
        <source>second</source>
        <translation>segundo</translation>
    </message>
    <message>
        <source>third</source>
        <translation>tercero</translation>
    </message>
    <message>
        <source>fourth</source>
        <translation>cuarto</translation>
    </message>
    <message>
        <source>fifth</source>
        <translation>quinto</translation>
    </message>
    <message>
        <source>Race track</source>
        <translation>Pista</translation>
    </message>
    <message>
        <source>Gallopix race. 1 to 4: where a player&apos;s horse is.</source>
        <translation>Gallopix: carrera. 1 a 4: por dónde va el caballo de un jugador.</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Jugador %1</translation>
    </message>
    <message>
        <source>%1 did not bet</source>
        <translation>%1 no ha apostado</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, %4</source>
        <translation>%1, caballo %2: %3, %4</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, won %4</source>
        <translation>%1, caballo %2: %3, ha ganado %4</translation>
    </message>
    <message>
        <source>%1, Horse %2: %3, lost %4</source>
        <translation>%1, caballo %2: %3, ha perdido %4</translation>
    </message>
</context>
<context>
    <name>screens::TFrmUser</name>
    <message>
        <source>NoName%1</source>
        <translation>SinNombre%1</translation>
    </message>
    <message>
        <source>Number Player</source>
        <translation>Número de jugadores</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Jug. %1</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Jugar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Gallopix player set-up</source>
        <translation>Gallopix: jugadores</translation>
    </message>
    <message numerus="yes">
        <source>%n Player</source>
        <translation>
            <numerusform>%n jugador</numerusform>
            <numerusform>%n jugadores</numerusform>
        </translation>
    </message>
</context>
</TS>
