<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutForm</name>
    <message>
        <source>About - Zintara</source>
        <translation>À propos - Zintara</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Copy a selected icon file name to the clipboard. From the clipboard the file name can be pasted into any application that requires an icon file name.</source>
        <translation>Copiez le nom d&apos;un fichier d&apos;icône choisi dans le presse-papiers. De là, il se colle dans toute application qui demande un nom de fichier d&apos;icône.</translation>
    </message>
    <message>
        <source>View entire directories of ICO files.</source>
        <translation>Voir des dossiers entiers de fichiers ICO.</translation>
    </message>
    <message>
        <source>This program is designed to be an aid to those who work with icons (software developers, software installers, etc.) by providing a way to ....</source>
        <translation>Ce programme veut aider ceux qui travaillent avec des icônes (développeurs de logiciels, créateurs d&apos;installateurs, etc.) en offrant un moyen de ....</translation>
    </message>
</context>
<context>
    <name>BadFileListForm</name>
    <message>
        <source>Bad File List</source>
        <translation>Liste des fichiers défectueux</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Bad files</source>
        <translation>Fichiers défectueux</translation>
    </message>
    <message>
        <source>Errors were encountered while trying to display these ICO files!!</source>
        <translation>Des erreurs sont survenues lors de l&apos;affichage de ces fichiers ICO&#xa0;!</translation>
    </message>
</context>
<context>
    <name>DirList</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>Directories</name>
    <message>
        <source>Drive cannot be read: %1</source>
        <translation>Impossible de lire le lecteur&#xa0;: %1</translation>
    </message>
    <message>
        <source>Directory not found: %1</source>
        <translation>Dossier introuvable&#xa0;: %1</translation>
    </message>
    <message>
        <source>Directory cannot be opened: %1</source>
        <translation>Impossible d&apos;ouvrir le dossier&#xa0;: %1</translation>
    </message>
    <message>
        <source>Directory not answering: %1</source>
        <translation>Le dossier ne répond pas&#xa0;: %1</translation>
    </message>
    <message>
        <source>File name too long: %1</source>
        <translation>Nom de fichier trop long&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>DriveList</name>
    <message>
        <source>Device unavailable: %1</source>
        <translation>Périphérique indisponible&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>Drives</name>
    <message>
        <source>drive</source>
        <translation>lecteur</translation>
    </message>
    <message>
        <source>root</source>
        <translation>racine</translation>
    </message>
    <message>
        <source>%1, not answering</source>
        <translation>%1, ne répond pas</translation>
    </message>
</context>
<context>
    <name>Grid</name>
    <message>
        <source>cannot be shown: %1</source>
        <translation>ne peut pas être affichée&#xa0;: %1</translation>
    </message>
    <message>
        <source>icon %1 of %2</source>
        <translation>icône %1 sur %2</translation>
    </message>
    <message>
        <source>icon %1</source>
        <translation>icône %1</translation>
    </message>
    <message>
        <source>icons %1 to %2</source>
        <translation>icônes %1 à %2</translation>
    </message>
    <message>
        <source>page %1 of %2, %3 of %4</source>
        <translation>page %1 sur %2, %3 sur %4</translation>
    </message>
</context>
<context>
    <name>HelpFile</name>
    <message>
        <source>a link &quot;[[&quot; is not closed with &quot;]]&quot;</source>
        <translation>un lien «&#xa0;[[&#xa0;» n&apos;est pas fermé par «&#xa0;]]&#xa0;»</translation>
    </message>
    <message>
        <source>a link names no valid topic id: &quot;[[%1]]&quot;</source>
        <translation>un lien ne nomme aucun identifiant de sujet valide&#xa0;: «&#xa0;[[%1]]&#xa0;»</translation>
    </message>
    <message>
        <source>a link has an empty text: &quot;[[%1]]&quot;</source>
        <translation>un lien a un texte vide&#xa0;: «&#xa0;[[%1]]&#xa0;»</translation>
    </message>
    <message>
        <source>a bold part &quot;**&quot; is not closed</source>
        <translation>une partie en gras «&#xa0;**&#xa0;» n&apos;est pas fermée</translation>
    </message>
    <message>
        <source>unknown directive &quot;#%1&quot; (a comment needs a space after &quot;#&quot;)</source>
        <translation>directive inconnue «&#xa0;#%1&#xa0;» (un commentaire demande une espace après «&#xa0;#&#xa0;»)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a context number (0 to 2147483647, or - for none)</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un numéro de contexte (0 à 2147483647, ou - pour aucun)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a topic id (letters, digits, _ - .)</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un identifiant de sujet (lettres, chiffres, _ - .)</translation>
    </message>
    <message>
        <source>the topic &quot;%1&quot; has no title</source>
        <translation>le sujet «&#xa0;%1&#xa0;» n&apos;a pas de titre</translation>
    </message>
    <message>
        <source>the topic id &quot;%1&quot; is used twice</source>
        <translation>l&apos;identifiant de sujet «&#xa0;%1&#xa0;» est utilisé deux fois</translation>
    </message>
    <message>
        <source>the context number %1 is used twice</source>
        <translation>le numéro de contexte %1 est utilisé deux fois</translation>
    </message>
    <message>
        <source>a second #contents topic</source>
        <translation>un second sujet #contents</translation>
    </message>
    <message>
        <source>a control character (code %1)</source>
        <translation>un caractère de contrôle (code %1)</translation>
    </message>
    <message>
        <source>text before the first #topic line</source>
        <translation>du texte avant la première ligne #topic</translation>
    </message>
    <message>
        <source>the file holds no topic</source>
        <translation>le fichier ne contient aucun sujet</translation>
    </message>
    <message>
        <source>the topic &quot;%1&quot; links to &quot;%2&quot;, which does not exist</source>
        <translation>le sujet «&#xa0;%1&#xa0;» renvoie à «&#xa0;%2&#xa0;», qui n&apos;existe pas</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>le fichier dépasse %1 octets</translation>
    </message>
    <message>
        <source>the file is not UTF-8 text</source>
        <translation>le fichier n&apos;est pas du texte UTF-8</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>c&apos;est un dossier</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>ligne %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>IconReader</name>
    <message>
        <source>bitmap header is truncated</source>
        <translation>l&apos;en-tête bitmap est tronqué</translation>
    </message>
    <message>
        <source>unsupported bit depth %1</source>
        <translation>profondeur de couleur %1 non prise en charge</translation>
    </message>
    <message>
        <source>BITFIELDS make no sense for a %1-bit frame</source>
        <translation>BITFIELDS n&apos;a pas de sens pour une image en %1 bits</translation>
    </message>
    <message>
        <source>compressed bitmaps are not supported</source>
        <translation>les bitmaps compressés ne sont pas pris en charge</translation>
    </message>
    <message>
        <source>%1 colours make no sense for a %2-bit frame</source>
        <translation>%1 couleurs n&apos;ont pas de sens pour une image en %2 bits</translation>
    </message>
    <message>
        <source>bitmap is truncated: its BITFIELDS masks are missing</source>
        <translation>le bitmap est tronqué&#xa0;: ses masques BITFIELDS manquent</translation>
    </message>
    <message>
        <source>bitmap is truncated: needs %1 bytes, has %2</source>
        <translation>le bitmap est tronqué&#xa0;: il faut %1 octets, il en a %2</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <source>dimensions %1 x %2 make no sense</source>
        <translation>les dimensions %1 x %2 n&apos;ont pas de sens</translation>
    </message>
    <message>
        <source>%1 x %2 pixels is too large for an icon (at most %3)</source>
        <translation>%1 x %2 pixels, c&apos;est trop grand pour une icône (au plus %3)</translation>
    </message>
    <message>
        <source>%1 image: %2</source>
        <translation>image %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>frame %1: %2</source>
        <translation>image %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>PNG frame is truncated</source>
        <translation>l&apos;image PNG est tronquée</translation>
    </message>
    <message>
        <source>PNG frame has no image header</source>
        <translation>l&apos;image PNG n&apos;a pas d&apos;en-tête d&apos;image</translation>
    </message>
    <message>
        <source>its size %1 x %2 disagrees with the directory&apos;s %3 x %4</source>
        <translation>sa taille %1 x %2 diffère des %3 x %4 du répertoire</translation>
    </message>
    <message>
        <source>old-style bitmap headers are not supported</source>
        <translation>les en-têtes bitmap à l&apos;ancienne ne sont pas pris en charge</translation>
    </message>
    <message>
        <source>unknown bitmap header</source>
        <translation>en-tête bitmap inconnu</translation>
    </message>
    <message>
        <source>neither a bitmap nor a PNG image</source>
        <translation>ni un bitmap ni une image PNG</translation>
    </message>
    <message>
        <source>bitmap height %1 makes no sense for an icon</source>
        <translation>la hauteur de bitmap %1 n&apos;a pas de sens pour une icône</translation>
    </message>
    <message>
        <source>truncated: %1 bytes is too short for an icon</source>
        <translation>tronqué&#xa0;: %1 octets, c&apos;est trop court pour une icône</translation>
    </message>
    <message>
        <source>not an icon file</source>
        <translation>pas un fichier d&apos;icône</translation>
    </message>
    <message>
        <source>%1 bytes is too large for an icon</source>
        <translation>%1 octets, c&apos;est trop grand pour une icône</translation>
    </message>
    <message>
        <source>not an icon file (type %1)</source>
        <translation>pas un fichier d&apos;icône (type %1)</translation>
    </message>
    <message>
        <source>the icon has no frames</source>
        <translation>l&apos;icône ne contient aucune image</translation>
    </message>
    <message>
        <source>absurd frame count %1</source>
        <translation>nombre d&apos;images absurde %1</translation>
    </message>
    <message>
        <source>truncated: a directory of %1 frames needs %2 bytes, the file has %3</source>
        <translation>tronqué&#xa0;: un répertoire de %1 images demande %2 octets, le fichier en a %3</translation>
    </message>
    <message>
        <source>has no data</source>
        <translation>ne contient aucune donnée</translation>
    </message>
    <message>
        <source>%1 bytes is too large for an icon frame</source>
        <translation>%1 octets, c&apos;est trop grand pour une image d&apos;icône</translation>
    </message>
    <message>
        <source>overlaps the icon directory</source>
        <translation>chevauche le répertoire de l&apos;icône</translation>
    </message>
    <message>
        <source>lies outside the file (%1 bytes at %2, the file has %3)</source>
        <translation>se trouve hors du fichier (%1 octets à %2, le fichier en a %3)</translation>
    </message>
    <message>
        <source>PNG frame is damaged: a chunk of %1 bytes runs past its end</source>
        <translation>l&apos;image PNG est endommagée&#xa0;: un bloc de %1 octets dépasse sa fin</translation>
    </message>
    <message>
        <source>PNG frame does not decode</source>
        <translation>l&apos;image PNG ne se décode pas</translation>
    </message>
    <message>
        <source>PNG frame decodes to %1 x %2, not its header&apos;s %3 x %4</source>
        <translation>l&apos;image PNG se décode en %1 x %2, et non en %3 x %4 comme l&apos;indique son en-tête</translation>
    </message>
    <message>
        <source>invalid cell size %1 at device pixel ratio %2</source>
        <translation>taille de cellule %1 non valide au rapport de pixels %2</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>le fichier est vide</translation>
    </message>
    <message>
        <source>not a regular file: a directory</source>
        <translation>pas un fichier ordinaire&#xa0;: un dossier</translation>
    </message>
    <message>
        <source>not a regular file: a FIFO</source>
        <translation>pas un fichier ordinaire&#xa0;: une FIFO</translation>
    </message>
    <message>
        <source>not a regular file: a device</source>
        <translation>pas un fichier ordinaire&#xa0;: un périphérique</translation>
    </message>
    <message>
        <source>not a regular file: a socket</source>
        <translation>pas un fichier ordinaire&#xa0;: un socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>le fichier n&apos;existe pas</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>autorisation refusée</translation>
    </message>
    <message>
        <source>cannot open the file: %1</source>
        <translation>impossible d&apos;ouvrir le fichier&#xa0;: %1</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>aucun nom de fichier</translation>
    </message>
    <message>
        <source>the file name is not valid</source>
        <translation>le nom de fichier n&apos;est pas valide</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>aucune donnée</translation>
    </message>
    <message>
        <source>%1-bit</source>
        <translation>%1 bits</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>(illisible)</translation>
    </message>
    <message>
        <source>not an icon: a GIF image</source>
        <translation>pas une icône&#xa0;: une image GIF</translation>
    </message>
    <message>
        <source>not an icon: a JPEG image</source>
        <translation>pas une icône&#xa0;: une image JPEG</translation>
    </message>
    <message>
        <source>not an icon: a WebP image</source>
        <translation>pas une icône&#xa0;: une image WebP</translation>
    </message>
    <message>
        <source>not an icon: an animated cursor</source>
        <translation>pas une icône&#xa0;: un curseur animé</translation>
    </message>
    <message>
        <source>not an icon: a PDF document</source>
        <translation>pas une icône&#xa0;: un document PDF</translation>
    </message>
    <message>
        <source>not an icon: gzip-compressed data</source>
        <translation>pas une icône&#xa0;: des données compressées par gzip</translation>
    </message>
    <message>
        <source>not an icon: a ZIP archive</source>
        <translation>pas une icône&#xa0;: une archive ZIP</translation>
    </message>
    <message>
        <source>not an icon: a program</source>
        <translation>pas une icône&#xa0;: un programme</translation>
    </message>
    <message>
        <source>not an icon: looks like text</source>
        <translation>pas une icône&#xa0;: cela ressemble à du texte</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>impossible de lire le fichier&#xa0;: %1</translation>
    </message>
    <message>
        <source>the file became shorter while it was read</source>
        <translation>le fichier a raccourci pendant sa lecture</translation>
    </message>
    <message>
        <source>read outside the data</source>
        <translation>lecture hors des données</translation>
    </message>
    <message>
        <source>read outside the file</source>
        <translation>lecture hors du fichier</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>est vide</translation>
    </message>
    <message>
        <source>lies outside a %1-bit pixel</source>
        <translation>dépasse un pixel de %1 bits</translation>
    </message>
    <message>
        <source>is not one run of bits</source>
        <translation>n&apos;est pas une suite continue de bits</translation>
    </message>
    <message>
        <source>BITFIELDS masks %1 of a %2-bit frame: %3</source>
        <translation>masques BITFIELDS %1 d&apos;une image en %2 bits&#xa0;: %3</translation>
    </message>
    <message>
        <source>the %1 mask %2</source>
        <translation>le masque %1 %2</translation>
    </message>
    <message>
        <source>the %1 and %2 masks overlap</source>
        <translation>les masques %1 et %2 se chevauchent</translation>
    </message>
    <message>
        <source>invalid picture size %1</source>
        <translation>taille d&apos;image %1 non valide</translation>
    </message>
    <message>
        <source>(shown)</source>
        <translation>(affichée)</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>This file name is not valid UTF-8 text, so it cannot be put on the clipboard as text. The clipboard is unchanged.</source>
        <translation>Ce nom de fichier n&apos;est pas un texte UTF-8 valide, il ne peut donc pas être mis dans le presse-papiers comme texte. Le presse-papiers reste inchangé.</translation>
    </message>
    <message>
        <source>Copy %1 to clipboard?</source>
        <translation>Copier %1 dans le presse-papiers&#xa0;?</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>Icon pages</source>
        <translation>Pages d&apos;icônes</translation>
    </message>
    <message>
        <source>Selected file</source>
        <translation>Fichier sélectionné</translation>
    </message>
    <message>
        <source>No .ICO files</source>
        <translation>Aucun fichier .ICO</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>D&amp;rives</source>
        <translation>&amp;Lecteurs</translation>
    </message>
    <message>
        <source>&amp;Icons</source>
        <translation>&amp;Icônes</translation>
    </message>
    <message>
        <source>&amp;Directories</source>
        <translation>&amp;Dossiers</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Error on drive %1</source>
        <translation>Erreur sur le lecteur %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>This file name holds control characters (shown here as \u escapes), which could act instead of showing where it is pasted, so it is not put on the clipboard. The clipboard is unchanged.</source>
        <translation>Ce nom de fichier contient des caractères de contrôle (montrés ici sous forme de séquences \u), qui pourraient agir au lieu de s&apos;afficher là où il est collé&#xa0;; il n&apos;est donc pas mis dans le presse-papiers. Le presse-papiers reste inchangé.</translation>
    </message>
</context>
<context>
    <name>PageLoad</name>
    <message>
        <source>the file system does not answer</source>
        <translation>le système de fichiers ne répond pas</translation>
    </message>
</context>
<context>
    <name>hv::HelpWindow</name>
    <message>
        <source>Go to the contents</source>
        <translation>Aller au sommaire</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Sommaire</translation>
    </message>
    <message>
        <source>Contents (Alt+C, F1)</source>
        <translation>Sommaire (Alt+C, F1)</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Back (Alt+Left)</source>
        <translation>Précédent (Alt+Gauche)</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Forward (Alt+Right)</source>
        <translation>Suivant (Alt+Droite)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Help topic not found</source>
        <translation>Sujet d&apos;aide introuvable</translation>
    </message>
    <message>
        <source>The help file %1 has no topic &quot;%2&quot;.</source>
        <translation>Le fichier d&apos;aide %1 n&apos;a pas de sujet «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>The help file %1 has no topic with the number %2.</source>
        <translation>Le fichier d&apos;aide %1 n&apos;a pas de sujet portant le numéro %2.</translation>
    </message>
    <message>
        <source>The help file may be older or newer than the program.</source>
        <translation>Le fichier d&apos;aide est peut-être plus ancien ou plus récent que le programme.</translation>
    </message>
    <message>
        <source>No help file</source>
        <translation>Aucun fichier d&apos;aide</translation>
    </message>
    <message>
        <source>No help file was named, so there is no help to show.</source>
        <translation>Aucun fichier d&apos;aide n&apos;a été indiqué, il n&apos;y a donc pas d&apos;aide à afficher.</translation>
    </message>
    <message>
        <source>Help file not found</source>
        <translation>Fichier d&apos;aide introuvable</translation>
    </message>
    <message>
        <source>The help file %1 could not be found.</source>
        <translation>Le fichier d&apos;aide %1 est introuvable.</translation>
    </message>
    <message>
        <source>It was looked for here: %1</source>
        <translation>Il a été cherché ici&#xa0;: %1</translation>
    </message>
    <message>
        <source>Help file cannot be read</source>
        <translation>Impossible de lire le fichier d&apos;aide</translation>
    </message>
    <message>
        <source>The help file %1 could not be read: %2.</source>
        <translation>Le fichier d&apos;aide %1 n&apos;a pas pu être lu&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Check that you may read the file.</source>
        <translation>Vérifiez que vous avez le droit de lire le fichier.</translation>
    </message>
    <message>
        <source>Help file is damaged</source>
        <translation>Le fichier d&apos;aide est endommagé</translation>
    </message>
    <message>
        <source>The help file %1 is damaged and cannot be shown.</source>
        <translation>Le fichier d&apos;aide %1 est endommagé et ne peut pas être affiché.</translation>
    </message>
    <message>
        <source>What is wrong: %1.</source>
        <translation>Le problème&#xa0;: %1.</translation>
    </message>
    <message>
        <source>Installing the program again puts back a good copy.</source>
        <translation>Réinstaller le programme remet une copie intacte en place.</translation>
    </message>
    <message>
        <source>Page not found</source>
        <translation>Page introuvable</translation>
    </message>
    <message>
        <source>This link leads nowhere.</source>
        <translation>Ce lien ne mène nulle part.</translation>
    </message>
    <message>
        <source>Zintara Help</source>
        <translation>Aide de Zintara</translation>
    </message>
    <message>
        <source>The help file belongs in the same directory as the program. Installing the program again puts it back.</source>
        <translation>Le fichier d&apos;aide doit se trouver dans le même dossier que le programme. Réinstaller le programme le remet en place.</translation>
    </message>
</context>
</TS>
