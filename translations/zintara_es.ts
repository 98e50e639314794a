<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>AboutForm</name>
    <message>
        <source>About - Zintara</source>
        <translation>Acerca de - Zintara</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Copy a selected icon file name to the clipboard. From the clipboard the file name can be pasted into any application that requires an icon file name.</source>
        <translation>Copie el nombre de un archivo de icono seleccionado al portapapeles. Desde allí puede pegarse en cualquier aplicación que pida un nombre de archivo de icono.</translation>
    </message>
    <message>
        <source>View entire directories of ICO files.</source>
        <translation>Vea directorios enteros de archivos ICO.</translation>
    </message>
    <message>
        <source>This program is designed to be an aid to those who work with icons (software developers, software installers, etc.) by providing a way to ....</source>
        <translation>Este programa quiere ayudar a quienes trabajan con iconos (desarrolladores de software, creadores de instaladores, etc.) ofreciendo una manera de ....</translation>
    </message>
</context>
<context>
    <name>BadFileListForm</name>
    <message>
        <source>Bad File List</source>
        <translation>Lista de archivos defectuosos</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>Bad files</source>
        <translation>Archivos defectuosos</translation>
    </message>
    <message>
        <source>Errors were encountered while trying to display these ICO files!!</source>
        <translation>¡Se produjeron errores al intentar mostrar estos archivos ICO!</translation>
    </message>
</context>
<context>
    <name>DirList</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>Directories</name>
    <message>
        <source>Drive cannot be read: %1</source>
        <translation>No se puede leer la unidad: %1</translation>
    </message>
    <message>
        <source>Directory not found: %1</source>
        <translation>No se encontró el directorio: %1</translation>
    </message>
    <message>
        <source>Directory cannot be opened: %1</source>
        <translation>No se puede abrir el directorio: %1</translation>
    </message>
    <message>
        <source>Directory not answering: %1</source>
        <translation>El directorio no responde: %1</translation>
    </message>
    <message>
        <source>File name too long: %1</source>
        <translation>Nombre de archivo demasiado largo: %1</translation>
    </message>
</context>
<context>
    <name>DriveList</name>
    <message>
        <source>Device unavailable: %1</source>
        <translation>Dispositivo no disponible: %1</translation>
    </message>
</context>
<context>
    <name>Drives</name>
    <message>
        <source>drive</source>
        <translation>unidad</translation>
    </message>
    <message>
        <source>root</source>
        <translation>raíz</translation>
    </message>
    <message>
        <source>%1, not answering</source>
        <translation>%1, no responde</translation>
    </message>
</context>
<context>
    <name>Grid</name>
    <message>
        <source>cannot be shown: %1</source>
        <translation>no se puede mostrar: %1</translation>
    </message>
    <message>
        <source>icon %1 of %2</source>
        <translation>icono %1 de %2</translation>
    </message>
    <message>
        <source>icon %1</source>
        <translation>icono %1</translation>
    </message>
    <message>
        <source>icons %1 to %2</source>
        <translation>iconos %1 a %2</translation>
    </message>
    <message>
        <source>page %1 of %2, %3 of %4</source>
        <translation>página %1 de %2, %3 de %4</translation>
    </message>
</context>
<context>
    <name>HelpFile</name>
    <message>
        <source>a link &quot;[[&quot; is not closed with &quot;]]&quot;</source>
        <translation>un enlace «[[» no se cierra con «]]»</translation>
    </message>
    <message>
        <source>a link names no valid topic id: &quot;[[%1]]&quot;</source>
        <translation>un enlace no nombra ningún identificador de tema válido: «[[%1]]»</translation>
    </message>
    <message>
        <source>a link has an empty text: &quot;[[%1]]&quot;</source>
        <translation>un enlace tiene un texto vacío: «[[%1]]»</translation>
    </message>
    <message>
        <source>a bold part &quot;**&quot; is not closed</source>
        <translation>una parte en negrita «**» no se cierra</translation>
    </message>
    <message>
        <source>unknown directive &quot;#%1&quot; (a comment needs a space after &quot;#&quot;)</source>
        <translation>directiva desconocida «#%1» (un comentario necesita un espacio tras «#»)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a context number (0 to 2147483647, or - for none)</source>
        <translation>«%1» no es un número de contexto (0 a 2147483647, o - para ninguno)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a topic id (letters, digits, _ - .)</source>
        <translation>«%1» no es un identificador de tema (letras, dígitos, _ - .)</translation>
    </message>
    <message>
        <source>the topic &quot;%1&quot; has no title</source>
        <translation>el tema «%1» no tiene título</translation>
    </message>
    <message>
        <source>the topic id &quot;%1&quot; is used twice</source>
        <translation>el identificador de tema «%1» se usa dos veces</translation>
    </message>
    <message>
        <source>the context number %1 is used twice</source>
        <translation>el número de contexto %1 se usa dos veces</translation>
    </message>
    <message>
        <source>a second #contents topic</source>
        <translation>un segundo tema #contents</translation>
    </message>
    <message>
        <source>a control character (code %1)</source>
        <translation>un carácter de control (código %1)</translation>
    </message>
    <message>
        <source>text before the first #topic line</source>
        <translation>texto antes de la primera línea #topic</translation>
    </message>
    <message>
        <source>the file holds no topic</source>
        <translation>el archivo no contiene ningún tema</translation>
    </message>
    <message>
        <source>the topic &quot;%1&quot; links to &quot;%2&quot;, which does not exist</source>
        <translation>el tema «%1» enlaza con «%2», que no existe</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>el archivo ocupa más de %1 bytes</translation>
    </message>
    <message>
        <source>the file is not UTF-8 text</source>
        <translation>el archivo no es texto UTF-8</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>es un directorio</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>línea %1: %2</translation>
    </message>
</context>
<context>
    <name>IconReader</name>
    <message>
        <source>bitmap header is truncated</source>
        <translation>la cabecera del mapa de bits está truncada</translation>
    </message>
    <message>
        <source>unsupported bit depth %1</source>
        <translation>profundidad de color %1 no admitida</translation>
    </message>
    <message>
        <source>BITFIELDS make no sense for a %1-bit frame</source>
        <translation>BITFIELDS no tiene sentido para una imagen de %1 bits</translation>
    </message>
    <message>
        <source>compressed bitmaps are not supported</source>
        <translation>los mapas de bits comprimidos no se admiten</translation>
    </message>
    <message>
        <source>%1 colours make no sense for a %2-bit frame</source>
        <translation>%1 colores no tienen sentido para una imagen de %2 bits</translation>
    </message>
    <message>
        <source>bitmap is truncated: its BITFIELDS masks are missing</source>
        <translation>el mapa de bits está truncado: faltan sus máscaras BITFIELDS</translation>
    </message>
    <message>
        <source>bitmap is truncated: needs %1 bytes, has %2</source>
        <translation>el mapa de bits está truncado: necesita %1 bytes, tiene %2</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>memoria insuficiente</translation>
    </message>
    <message>
        <source>dimensions %1 x %2 make no sense</source>
        <translation>las dimensiones %1 x %2 no tienen sentido</translation>
    </message>
    <message>
        <source>%1 x %2 pixels is too large for an icon (at most %3)</source>
        <translation>%1 x %2 píxeles es demasiado grande para un icono (como máximo %3)</translation>
    </message>
    <message>
        <source>%1 image: %2</source>
        <translation>imagen %1: %2</translation>
    </message>
    <message>
        <source>frame %1: %2</source>
        <translation>imagen %1: %2</translation>
    </message>
    <message>
        <source>PNG frame is truncated</source>
        <translation>la imagen PNG está truncada</translation>
    </message>
    <message>
        <source>PNG frame has no image header</source>
        <translation>la imagen PNG no tiene cabecera de imagen</translation>
    </message>
    <message>
        <source>its size %1 x %2 disagrees with the directory&apos;s %3 x %4</source>
        <translation>su tamaño %1 x %2 no coincide con el %3 x %4 del directorio</translation>
    </message>
    <message>
        <source>old-style bitmap headers are not supported</source>
        <translation>las cabeceras de mapa de bits antiguas no se admiten</translation>
    </message>
    <message>
        <source>unknown bitmap header</source>
        <translation>cabecera de mapa de bits desconocida</translation>
    </message>
    <message>
        <source>neither a bitmap nor a PNG image</source>
        <translation>ni un mapa de bits ni una imagen PNG</translation>
    </message>
    <message>
        <source>bitmap height %1 makes no sense for an icon</source>
        <translation>la altura de mapa de bits %1 no tiene sentido para un icono</translation>
    </message>
    <message>
        <source>truncated: %1 bytes is too short for an icon</source>
        <translation>truncado: %1 bytes es demasiado corto para un icono</translation>
    </message>
    <message>
        <source>not an icon file</source>
        <translation>no es un archivo de icono</translation>
    </message>
    <message>
        <source>%1 bytes is too large for an icon</source>
        <translation>%1 bytes es demasiado grande para un icono</translation>
    </message>
    <message>
        <source>not an icon file (type %1)</source>
        <translation>no es un archivo de icono (tipo %1)</translation>
    </message>
    <message>
        <source>the icon has no frames</source>
        <translation>el icono no contiene imágenes</translation>
    </message>
    <message>
        <source>absurd frame count %1</source>
        <translation>número de imágenes absurdo %1</translation>
    </message>
    <message>
        <source>truncated: a directory of %1 frames needs %2 bytes, the file has %3</source>
        <translation>truncado: un directorio de %1 imágenes necesita %2 bytes, el archivo tiene %3</translation>
    </message>
    <message>
        <source>has no data</source>
        <translation>no contiene datos</translation>
    </message>
    <message>
        <source>%1 bytes is too large for an icon frame</source>
        <translation>%1 bytes es demasiado grande para una imagen de icono</translation>
    </message>
    <message>
        <source>overlaps the icon directory</source>
        <translation>se solapa con el directorio del icono</translation>
    </message>
    <message>
        <source>lies outside the file (%1 bytes at %2, the file has %3)</source>
        <translation>queda fuera del archivo (%1 bytes en %2, el archivo tiene %3)</translation>
    </message>
    <message>
        <source>PNG frame is damaged: a chunk of %1 bytes runs past its end</source>
        <translation>la imagen PNG está dañada: un bloque de %1 bytes sobrepasa su final</translation>
    </message>
    <message>
        <source>PNG frame does not decode</source>
        <translation>la imagen PNG no se puede decodificar</translation>
    </message>
    <message>
        <source>PNG frame decodes to %1 x %2, not its header&apos;s %3 x %4</source>
        <translation>la imagen PNG se decodifica a %1 x %2, no a los %3 x %4 de su cabecera</translation>
    </message>
    <message>
        <source>invalid cell size %1 at device pixel ratio %2</source>
        <translation>tamaño de celda %1 no válido con la proporción de píxeles %2</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>el archivo está vacío</translation>
    </message>
    <message>
        <source>not a regular file: a directory</source>
        <translation>no es un archivo normal: un directorio</translation>
    </message>
    <message>
        <source>not a regular file: a FIFO</source>
        <translation>no es un archivo normal: una FIFO</translation>
    </message>
    <message>
        <source>not a regular file: a device</source>
        <translation>no es un archivo normal: un dispositivo</translation>
    </message>
    <message>
        <source>not a regular file: a socket</source>
        <translation>no es un archivo normal: un socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>el archivo no existe</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permiso denegado</translation>
    </message>
    <message>
        <source>cannot open the file: %1</source>
        <translation>no se puede abrir el archivo: %1</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>no hay nombre de archivo</translation>
    </message>
    <message>
        <source>the file name is not valid</source>
        <translation>el nombre de archivo no es válido</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>no hay datos</translation>
    </message>
    <message>
        <source>%1-bit</source>
        <translation>%1 bits</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>(ilegible)</translation>
    </message>
    <message>
        <source>not an icon: a GIF image</source>
        <translation>no es un icono: una imagen GIF</translation>
    </message>
    <message>
        <source>not an icon: a JPEG image</source>
        <translation>no es un icono: una imagen JPEG</translation>
    </message>
    <message>
        <source>not an icon: a WebP image</source>
        <translation>no es un icono: una imagen WebP</translation>
    </message>
    <message>
        <source>not an icon: an animated cursor</source>
        <translation>no es un icono: un cursor animado</translation>
    </message>
    <message>
        <source>not an icon: a PDF document</source>
        <translation>no es un icono: un documento PDF</translation>
    </message>
    <message>
        <source>not an icon: gzip-compressed data</source>
        <translation>no es un icono: datos comprimidos con gzip</translation>
    </message>
    <message>
        <source>not an icon: a ZIP archive</source>
        <translation>no es un icono: un archivo ZIP</translation>
    </message>
    <message>
        <source>not an icon: a program</source>
        <translation>no es un icono: un programa</translation>
    </message>
    <message>
        <source>not an icon: looks like text</source>
        <translation>no es un icono: parece texto</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>no se puede leer el archivo: %1</translation>
    </message>
    <message>
        <source>the file became shorter while it was read</source>
        <translation>el archivo se acortó mientras se leía</translation>
    </message>
    <message>
        <source>read outside the data</source>
        <translation>lectura fuera de los datos</translation>
    </message>
    <message>
        <source>read outside the file</source>
        <translation>lectura fuera del archivo</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>está vacía</translation>
    </message>
    <message>
        <source>lies outside a %1-bit pixel</source>
        <translation>queda fuera de un píxel de %1 bits</translation>
    </message>
    <message>
        <source>is not one run of bits</source>
        <translation>no es una serie continua de bits</translation>
    </message>
    <message>
        <source>BITFIELDS masks %1 of a %2-bit frame: %3</source>
        <translation>máscaras BITFIELDS %1 de una imagen de %2 bits: %3</translation>
    </message>
    <message>
        <source>the %1 mask %2</source>
        <translation>la máscara %1 %2</translation>
    </message>
    <message>
        <source>the %1 and %2 masks overlap</source>
        <translation>las máscaras %1 y %2 se solapan</translation>
    </message>
    <message>
        <source>invalid picture size %1</source>
        <translation>tamaño de imagen %1 no válido</translation>
    </message>
    <message>
        <source>(shown)</source>
        <translation>(mostrada)</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>This file name is not valid UTF-8 text, so it cannot be put on the clipboard as text. The clipboard is unchanged.</source>
        <translation>Este nombre de archivo no es texto UTF-8 válido, así que no puede ponerse en el portapapeles como texto. El portapapeles no cambia.</translation>
    </message>
    <message>
        <source>Copy %1 to clipboard?</source>
        <translation>¿Copiar %1 al portapapeles?</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Acerca de</translation>
    </message>
    <message>
        <source>Icon pages</source>
        <translation>Páginas de iconos</translation>
    </message>
    <message>
        <source>Selected file</source>
        <translation>Archivo seleccionado</translation>
    </message>
    <message>
        <source>No .ICO files</source>
        <translation>No hay archivos .ICO</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>D&amp;rives</source>
        <translation>&amp;Unidades</translation>
    </message>
    <message>
        <source>&amp;Icons</source>
        <translation>&amp;Iconos</translation>
    </message>
    <message>
        <source>&amp;Directories</source>
        <translation>&amp;Directorios</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Archivo:</translation>
    </message>
    <message>
        <source>Error on drive %1</source>
        <translation>Error en la unidad %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>This file name holds control characters (shown here as \u escapes), which could act instead of showing where it is pasted, so it is not put on the clipboard. The clipboard is unchanged.</source>
        <translation>Este nombre de archivo contiene caracteres de control (mostrados aquí como secuencias \u), que podrían actuar en lugar de mostrarse donde se pegue, así que no se pone en el portapapeles. El portapapeles no cambia.</translation>
    </message>
</context>
<context>
    <name>PageLoad</name>
    <message>
        <source>the file system does not answer</source>
        <translation>el sistema de archivos no responde</translation>
    </message>
</context>
<context>
    <name>hv::HelpWindow</name>
    <message>
        <source>Go to the contents</source>
        <translation>Ir al índice</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navegación</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Índice</translation>
    </message>
    <message>
        <source>Contents (Alt+C, F1)</source>
        <translation>Índice (Alt+C, F1)</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Back (Alt+Left)</source>
        <translation>Atrás (Alt+Izquierda)</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Adelante</translation>
    </message>
    <message>
        <source>Forward (Alt+Right)</source>
        <translation>Adelante (Alt+Derecha)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Help topic not found</source>
        <translation>No se encontró el tema de ayuda</translation>
    </message>
    <message>
        <source>The help file %1 has no topic &quot;%2&quot;.</source>
        <translation>El archivo de ayuda %1 no tiene ningún tema «%2».</translation>
    </message>
    <message>
        <source>The help file %1 has no topic with the number %2.</source>
        <translation>El archivo de ayuda %1 no tiene ningún tema con el número %2.</translation>
    </message>
    <message>
        <source>The help file may be older or newer than the program.</source>
        <translation>Puede que el archivo de ayuda sea más antiguo o más reciente que el programa.</translation>
    </message>
    <message>
        <source>No help file</source>
        <translation>No hay archivo de ayuda</translation>
    </message>
    <message>
        <source>No help file was named, so there is no help to show.</source>
        <translation>No se indicó ningún archivo de ayuda, así que no hay ayuda que mostrar.</translation>
    </message>
    <message>
        <source>Help file not found</source>
        <translation>No se encontró el archivo de ayuda</translation>
    </message>
    <message>
        <source>The help file %1 could not be found.</source>
        <translation>No se encontró el archivo de ayuda %1.</translation>
    </message>
    <message>
        <source>It was looked for here: %1</source>
        <translation>Se buscó aquí: %1</translation>
    </message>
    <message>
        <source>Help file cannot be read</source>
        <translation>No se puede leer el archivo de ayuda</translation>
    </message>
    <message>
        <source>The help file %1 could not be read: %2.</source>
        <translation>No se pudo leer el archivo de ayuda %1: %2.</translation>
    </message>
    <message>
        <source>Check that you may read the file.</source>
        <translation>Compruebe que tiene permiso para leer el archivo.</translation>
    </message>
    <message>
        <source>Help file is damaged</source>
        <translation>El archivo de ayuda está dañado</translation>
    </message>
    <message>
        <source>The help file %1 is damaged and cannot be shown.</source>
        <translation>El archivo de ayuda %1 está dañado y no se puede mostrar.</translation>
    </message>
    <message>
        <source>What is wrong: %1.</source>
        <translation>El problema: %1.</translation>
    </message>
    <message>
        <source>Installing the program again puts back a good copy.</source>
        <translation>Al reinstalar el programa se recupera una copia en buen estado.</translation>
    </message>
    <message>
        <source>Page not found</source>
        <translation>No se encontró la página</translation>
    </message>
    <message>
        <source>This link leads nowhere.</source>
        <translation>Este enlace no lleva a ninguna parte.</translation>
    </message>
    <message>
        <source>Zintara Help</source>
        <translation>Ayuda de Zintara</translation>
    </message>
    <message>
        <source>The help file belongs in the same directory as the program. Installing the program again puts it back.</source>
        <translation>El archivo de ayuda debe estar en el mismo directorio que el programa. Al reinstalar el programa vuelve a su sitio.</translation>
    </message>
</context>
</TS>
