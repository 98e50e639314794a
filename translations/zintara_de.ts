<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutForm</name>
    <message>
        <source>About - Zintara</source>
        <translation>Über - Zintara</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Copy a selected icon file name to the clipboard. From the clipboard the file name can be pasted into any application that requires an icon file name.</source>
        <translation>Den Namen einer gewählten Symboldatei in die Zwischenablage kopieren. Von dort lässt er sich in jedes Programm einfügen, das einen Symboldateinamen verlangt.</translation>
    </message>
    <message>
        <source>View entire directories of ICO files.</source>
        <translation>Ganze Verzeichnisse voller ICO-Dateien ansehen.</translation>
    </message>
    <message>
        <source>This program is designed to be an aid to those who work with icons (software developers, software installers, etc.) by providing a way to ....</source>
        <translation>Dieses Programm soll allen helfen, die mit Symbolen arbeiten (Softwareentwicklern, Installationserstellern usw.), indem es eine Möglichkeit bietet, ....</translation>
    </message>
</context>
<context>
    <name>BadFileListForm</name>
    <message>
        <source>Bad File List</source>
        <translation>Liste fehlerhafter Dateien</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Bad files</source>
        <translation>Fehlerhafte Dateien</translation>
    </message>
    <message>
        <source>Errors were encountered while trying to display these ICO files!!</source>
        <translation>Beim Anzeigen dieser ICO-Dateien sind Fehler aufgetreten!</translation>
    </message>
</context>
<context>
    <name>DirList</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>Directories</name>
    <message>
        <source>Drive cannot be read: %1</source>
        <translation>Laufwerk kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Directory not found: %1</source>
        <translation>Verzeichnis nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Directory cannot be opened: %1</source>
        <translation>Verzeichnis kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Directory not answering: %1</source>
        <translation>Verzeichnis antwortet nicht: %1</translation>
    </message>
    <message>
        <source>File name too long: %1</source>
        <translation>Dateiname zu lang: %1</translation>
    </message>
</context>
<context>
    <name>DriveList</name>
    <message>
        <source>Device unavailable: %1</source>
        <translation>Gerät nicht verfügbar: %1</translation>
    </message>
</context>
<context>
    <name>Drives</name>
    <message>
        <source>drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>root</source>
        <translation>Wurzel</translation>
    </message>
    <message>
        <source>%1, not answering</source>
        <translation>%1, antwortet nicht</translation>
    </message>
</context>
<context>
    <name>Grid</name>
    <message>
        <source>cannot be shown: %1</source>
        <translation>kann nicht angezeigt werden: %1</translation>
    </message>
    <message>
        <source>icon %1 of %2</source>
        <translation>Symbol %1 von %2</translation>
    </message>
    <message>
        <source>icon %1</source>
        <translation>Symbol %1</translation>
    </message>
    <message>
        <source>icons %1 to %2</source>
        <translation>Symbole %1 bis %2</translation>
    </message>
    <message>
        <source>page %1 of %2, %3 of %4</source>
        <translation>Seite %1 von %2, %3 von %4</translation>
    </message>
</context>
<context>
    <name>HelpFile</name>
    <message>
        <source>a link &quot;[[&quot; is not closed with &quot;]]&quot;</source>
        <translation>ein Verweis „[[“ wird nicht mit „]]“ geschlossen</translation>
    </message>
    <message>
        <source>a link names no valid topic id: &quot;[[%1]]&quot;</source>
        <translation>ein Verweis nennt keine gültige Themenkennung: „[[%1]]“</translation>
    </message>
    <message>
        <source>a link has an empty text: &quot;[[%1]]&quot;</source>
        <translation>ein Verweis hat einen leeren Text: „[[%1]]“</translation>
    </message>
    <message>
        <source>a bold part &quot;**&quot; is not closed</source>
        <translation>ein fetter Abschnitt „**“ wird nicht geschlossen</translation>
    </message>
    <message>
        <source>unknown directive &quot;#%1&quot; (a comment needs a space after &quot;#&quot;)</source>
        <translation>unbekannte Anweisung „#%1“ (ein Kommentar braucht ein Leerzeichen nach „#“)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a context number (0 to 2147483647, or - for none)</source>
        <translation>„%1“ ist keine Kontextnummer (0 bis 2147483647 oder - für keine)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a topic id (letters, digits, _ - .)</source>
        <translation>„%1“ ist keine Themenkennung (Buchstaben, Ziffern, _ - .)</translation>
    </message>
    <message>
        <source>the topic &quot;%1&quot; has no title</source>
        <translation>das Thema „%1“ hat keinen Titel</translation>
    </message>
    <message>
        <source>the topic id &quot;%1&quot; is used twice</source>
        <translation>die Themenkennung „%1“ kommt zweimal vor</translation>
    </message>
    <message>
        <source>the context number %1 is used twice</source>
        <translation>die Kontextnummer %1 kommt zweimal vor</translation>
    </message>
    <message>
        <source>a second #contents topic</source>
        <translation>ein zweites #contents-Thema</translation>
    </message>
    <message>
        <source>a control character (code %1)</source>
        <translation>ein Steuerzeichen (Code %1)</translation>
    </message>
    <message>
        <source>text before the first #topic line</source>
        <translation>Text vor der ersten #topic-Zeile</translation>
    </message>
    <message>
        <source>the file holds no topic</source>
        <translation>die Datei enthält kein Thema</translation>
    </message>
    <message>
        <source>the topic &quot;%1&quot; links to &quot;%2&quot;, which does not exist</source>
        <translation>das Thema „%1“ verweist auf „%2“, das es nicht gibt</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>die Datei ist größer als %1 Bytes</translation>
    </message>
    <message>
        <source>the file is not UTF-8 text</source>
        <translation>die Datei ist kein UTF-8-Text</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>es ist ein Verzeichnis</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
</context>
<context>
    <name>IconReader</name>
    <message>
        <source>bitmap header is truncated</source>
        <translation>der Bitmap-Kopf ist abgeschnitten</translation>
    </message>
    <message>
        <source>unsupported bit depth %1</source>
        <translation>nicht unterstützte Farbtiefe %1</translation>
    </message>
    <message>
        <source>BITFIELDS make no sense for a %1-bit frame</source>
        <translation>BITFIELDS ergeben für ein %1-Bit-Bild keinen Sinn</translation>
    </message>
    <message>
        <source>compressed bitmaps are not supported</source>
        <translation>komprimierte Bitmaps werden nicht unterstützt</translation>
    </message>
    <message>
        <source>%1 colours make no sense for a %2-bit frame</source>
        <translation>%1 Farben ergeben für ein %2-Bit-Bild keinen Sinn</translation>
    </message>
    <message>
        <source>bitmap is truncated: its BITFIELDS masks are missing</source>
        <translation>die Bitmap ist abgeschnitten: ihre BITFIELDS-Masken fehlen</translation>
    </message>
    <message>
        <source>bitmap is truncated: needs %1 bytes, has %2</source>
        <translation>die Bitmap ist abgeschnitten: braucht %1 Bytes, hat %2</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>kein Speicher mehr frei</translation>
    </message>
    <message>
        <source>dimensions %1 x %2 make no sense</source>
        <translation>die Abmessungen %1 x %2 ergeben keinen Sinn</translation>
    </message>
    <message>
        <source>%1 x %2 pixels is too large for an icon (at most %3)</source>
        <translation>%1 x %2 Pixel sind zu groß für ein Symbol (höchstens %3)</translation>
    </message>
    <message>
        <source>%1 image: %2</source>
        <translation>%1-Bild: %2</translation>
    </message>
    <message>
        <source>frame %1: %2</source>
        <translation>Bild %1: %2</translation>
    </message>
    <message>
        <source>PNG frame is truncated</source>
        <translation>das PNG-Bild ist abgeschnitten</translation>
    </message>
    <message>
        <source>PNG frame has no image header</source>
        <translation>das PNG-Bild hat keinen Bildkopf</translation>
    </message>
    <message>
        <source>its size %1 x %2 disagrees with the directory&apos;s %3 x %4</source>
        <translation>seine Größe %1 x %2 weicht von %3 x %4 im Verzeichnis ab</translation>
    </message>
    <message>
        <source>old-style bitmap headers are not supported</source>
        <translation>Bitmap-Köpfe im alten Format werden nicht unterstützt</translation>
    </message>
    <message>
        <source>unknown bitmap header</source>
        <translation>unbekannter Bitmap-Kopf</translation>
    </message>
    <message>
        <source>neither a bitmap nor a PNG image</source>
        <translation>weder eine Bitmap noch ein PNG-Bild</translation>
    </message>
    <message>
        <source>bitmap height %1 makes no sense for an icon</source>
        <translation>die Bitmap-Höhe %1 ergibt für ein Symbol keinen Sinn</translation>
    </message>
    <message>
        <source>truncated: %1 bytes is too short for an icon</source>
        <translation>abgeschnitten: %1 Bytes sind zu kurz für ein Symbol</translation>
    </message>
    <message>
        <source>not an icon file</source>
        <translation>keine Symboldatei</translation>
    </message>
    <message>
        <source>%1 bytes is too large for an icon</source>
        <translation>%1 Bytes sind zu groß für ein Symbol</translation>
    </message>
    <message>
        <source>not an icon file (type %1)</source>
        <translation>keine Symboldatei (Typ %1)</translation>
    </message>
    <message>
        <source>the icon has no frames</source>
        <translation>das Symbol enthält keine Bilder</translation>
    </message>
    <message>
        <source>absurd frame count %1</source>
        <translation>unsinnige Bildanzahl %1</translation>
    </message>
    <message>
        <source>truncated: a directory of %1 frames needs %2 bytes, the file has %3</source>
        <translation>abgeschnitten: ein Verzeichnis von %1 Bildern braucht %2 Bytes, die Datei hat %3</translation>
    </message>
    <message>
        <source>has no data</source>
        <translation>enthält keine Daten</translation>
    </message>
    <message>
        <source>%1 bytes is too large for an icon frame</source>
        <translation>%1 Bytes sind zu groß für ein Symbolbild</translation>
    </message>
    <message>
        <source>overlaps the icon directory</source>
        <translation>überlappt das Symbolverzeichnis</translation>
    </message>
    <message>
        <source>lies outside the file (%1 bytes at %2, the file has %3)</source>
        <translation>liegt außerhalb der Datei (%1 Bytes bei %2, die Datei hat %3)</translation>
    </message>
    <message>
        <source>PNG frame is damaged: a chunk of %1 bytes runs past its end</source>
        <translation>das PNG-Bild ist beschädigt: ein Block von %1 Bytes reicht über sein Ende hinaus</translation>
    </message>
    <message>
        <source>PNG frame does not decode</source>
        <translation>das PNG-Bild lässt sich nicht dekodieren</translation>
    </message>
    <message>
        <source>PNG frame decodes to %1 x %2, not its header&apos;s %3 x %4</source>
        <translation>das PNG-Bild ergibt %1 x %2 statt der %3 x %4 seines Kopfes</translation>
    </message>
    <message>
        <source>invalid cell size %1 at device pixel ratio %2</source>
        <translation>ungültige Zellengröße %1 bei Pixelverhältnis %2</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>not a regular file: a directory</source>
        <translation>keine reguläre Datei: ein Verzeichnis</translation>
    </message>
    <message>
        <source>not a regular file: a FIFO</source>
        <translation>keine reguläre Datei: ein FIFO</translation>
    </message>
    <message>
        <source>not a regular file: a device</source>
        <translation>keine reguläre Datei: ein Gerät</translation>
    </message>
    <message>
        <source>not a regular file: a socket</source>
        <translation>keine reguläre Datei: ein Socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>cannot open the file: %1</source>
        <translation>die Datei kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>kein Dateiname</translation>
    </message>
    <message>
        <source>the file name is not valid</source>
        <translation>der Dateiname ist ungültig</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>keine Daten</translation>
    </message>
    <message>
        <source>%1-bit</source>
        <translation>%1 Bit</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>(unlesbar)</translation>
    </message>
    <message>
        <source>not an icon: a GIF image</source>
        <translation>kein Symbol: ein GIF-Bild</translation>
    </message>
    <message>
        <source>not an icon: a JPEG image</source>
        <translation>kein Symbol: ein JPEG-Bild</translation>
    </message>
    <message>
        <source>not an icon: a WebP image</source>
        <translation>kein Symbol: ein WebP-Bild</translation>
    </message>
    <message>
        <source>not an icon: an animated cursor</source>
        <translation>kein Symbol: ein animierter Mauszeiger</translation>
    </message>
    <message>
        <source>not an icon: a PDF document</source>
        <translation>kein Symbol: ein PDF-Dokument</translation>
    </message>
    <message>
        <source>not an icon: gzip-compressed data</source>
        <translation>kein Symbol: gzip-komprimierte Daten</translation>
    </message>
    <message>
        <source>not an icon: a ZIP archive</source>
        <translation>kein Symbol: ein ZIP-Archiv</translation>
    </message>
    <message>
        <source>not an icon: a program</source>
        <translation>kein Symbol: ein Programm</translation>
    </message>
    <message>
        <source>not an icon: looks like text</source>
        <translation>kein Symbol: sieht nach Text aus</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>die Datei kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>the file became shorter while it was read</source>
        <translation>die Datei wurde beim Lesen kürzer</translation>
    </message>
    <message>
        <source>read outside the data</source>
        <translation>Lesen außerhalb der Daten</translation>
    </message>
    <message>
        <source>read outside the file</source>
        <translation>Lesen außerhalb der Datei</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>ist leer</translation>
    </message>
    <message>
        <source>lies outside a %1-bit pixel</source>
        <translation>liegt außerhalb eines %1-Bit-Pixels</translation>
    </message>
    <message>
        <source>is not one run of bits</source>
        <translation>ist keine zusammenhängende Bitfolge</translation>
    </message>
    <message>
        <source>BITFIELDS masks %1 of a %2-bit frame: %3</source>
        <translation>BITFIELDS-Masken %1 eines %2-Bit-Bildes: %3</translation>
    </message>
    <message>
        <source>the %1 mask %2</source>
        <translation>die Maske %1 %2</translation>
    </message>
    <message>
        <source>the %1 and %2 masks overlap</source>
        <translation>die Masken %1 und %2 überlappen sich</translation>
    </message>
    <message>
        <source>invalid picture size %1</source>
        <translation>ungültige Bildgröße %1</translation>
    </message>
    <message>
        <source>(shown)</source>
        <translation>(angezeigt)</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>This file name is not valid UTF-8 text, so it cannot be put on the clipboard as text. The clipboard is unchanged.</source>
        <translation>Dieser Dateiname ist kein gültiger UTF-8-Text und kann deshalb nicht als Text in die Zwischenablage gelegt werden. Die Zwischenablage bleibt unverändert.</translation>
    </message>
    <message>
        <source>Copy %1 to clipboard?</source>
        <translation>%1 in die Zwischenablage kopieren?</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Icon pages</source>
        <translation>Symbolseiten</translation>
    </message>
    <message>
        <source>Selected file</source>
        <translation>Gewählte Datei</translation>
    </message>
    <message>
        <source>No .ICO files</source>
        <translation>Keine .ICO-Dateien</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>D&amp;rives</source>
        <translation>&amp;Laufwerke</translation>
    </message>
    <message>
        <source>&amp;Icons</source>
        <translation>&amp;Symbole</translation>
    </message>
    <message>
        <source>&amp;Directories</source>
        <translation>&amp;Verzeichnisse</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Error on drive %1</source>
        <translation>Fehler auf Laufwerk %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>This file name holds control characters (shown here as \u escapes), which could act instead of showing where it is pasted, so it is not put on the clipboard. The clipboard is unchanged.</source>
        <translation>Dieser Dateiname enthält Steuerzeichen (hier als \u-Folgen gezeigt), die beim Einfügen wirken könnten, statt angezeigt zu werden; deshalb wird er nicht in die Zwischenablage gelegt. Die Zwischenablage bleibt unverändert.</translation>
    </message>
</context>
<context>
    <name>PageLoad</name>
    <message>
        <source>the file system does not answer</source>
        <translation>das Dateisystem antwortet nicht</translation>
    </message>
</context>
<context>
    <name>hv::HelpWindow</name>
    <message>
        <source>Go to the contents</source>
        <translation>Zum Inhaltsverzeichnis</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Contents (Alt+C, F1)</source>
        <translation>Inhalt (Alt+C, F1)</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Back (Alt+Left)</source>
        <translation>Zurück (Alt+Links)</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Forward (Alt+Right)</source>
        <translation>Vorwärts (Alt+Rechts)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Help topic not found</source>
        <translation>Hilfethema nicht gefunden</translation>
    </message>
    <message>
        <source>The help file %1 has no topic &quot;%2&quot;.</source>
        <translation>Die Hilfedatei %1 hat kein Thema „%2“.</translation>
    </message>
    <message>
        <source>The help file %1 has no topic with the number %2.</source>
        <translation>Die Hilfedatei %1 hat kein Thema mit der Nummer %2.</translation>
    </message>
    <message>
        <source>The help file may be older or newer than the program.</source>
        <translation>Die Hilfedatei ist vielleicht älter oder neuer als das Programm.</translation>
    </message>
    <message>
        <source>No help file</source>
        <translation>Keine Hilfedatei</translation>
    </message>
    <message>
        <source>No help file was named, so there is no help to show.</source>
        <translation>Es wurde keine Hilfedatei genannt, daher gibt es keine Hilfe anzuzeigen.</translation>
    </message>
    <message>
        <source>Help file not found</source>
        <translation>Hilfedatei nicht gefunden</translation>
    </message>
    <message>
        <source>The help file %1 could not be found.</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>It was looked for here: %1</source>
        <translation>Gesucht wurde hier: %1</translation>
    </message>
    <message>
        <source>Help file cannot be read</source>
        <translation>Hilfedatei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The help file %1 could not be read: %2.</source>
        <translation>Die Hilfedatei %1 konnte nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>Check that you may read the file.</source>
        <translation>Prüfen Sie, ob Sie die Datei lesen dürfen.</translation>
    </message>
    <message>
        <source>Help file is damaged</source>
        <translation>Hilfedatei ist beschädigt</translation>
    </message>
    <message>
        <source>The help file %1 is damaged and cannot be shown.</source>
        <translation>Die Hilfedatei %1 ist beschädigt und kann nicht angezeigt werden.</translation>
    </message>
    <message>
        <source>What is wrong: %1.</source>
        <translation>Der Fehler: %1.</translation>
    </message>
    <message>
        <source>Installing the program again puts back a good copy.</source>
        <translation>Eine erneute Installation des Programms stellt eine intakte Kopie wieder her.</translation>
    </message>
    <message>
        <source>Page not found</source>
        <translation>Seite nicht gefunden</translation>
    </message>
    <message>
        <source>This link leads nowhere.</source>
        <translation>Dieser Verweis führt nirgendwohin.</translation>
    </message>
    <message>
        <source>Zintara Help</source>
        <translation>Zintara-Hilfe</translation>
    </message>
    <message>
        <source>The help file belongs in the same directory as the program. Installing the program again puts it back.</source>
        <translation>Die Hilfedatei gehört in dasselbe Verzeichnis wie das Programm. Eine erneute Installation des Programms stellt sie wieder her.</translation>
    </message>
</context>
</TS>
