// The windows in the user's language: with a German, French or Spanish locale the program's
// catalogue (and Qt's, for the message boxes' standard buttons) is loaded, from beside the
// program or from the installed layout, and the windows' texts are translated; under the
// C locale or English nothing is loaded and every text stays as designed.
#include "TestSupport.h"

#include "platform/base/Seams.h"
#include "platform/base/Translations.h"
#include "platform/services/MessageBox.h"
#include "windows/ABOUT/AboutForm.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The texts looked at, in one language.
struct WindowTexts {
    const char* locale;
    bool translated;
    QString copy, quit, drives, file, noFiles, about, aboutOk, badFiles, badHeading, copyQuestion, yes, no;
};

void PrintTo(const WindowTexts& t, std::ostream* os) { *os << t.locale; }

const WindowTexts English = {
    "C", false, "&Copy", "&Quit", "D&rives", "File:", "No .ICO files", "About - Zintara", "Ok",
    "Bad File List", "Errors were encountered while trying to display these ICO files!!",
    "Copy /x/a.ico to clipboard?", "&Yes", "&No"};

// The message box's question and its buttons, read while it is up; it is answered No.
QStringList messageBoxTexts(const QString& question)
{
    rt::resetSeams();
    QStringList seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !seen.isEmpty())
            return;
        poll.stop();
        for (QPushButton* b : box->findChildren<QPushButton*>())
            seen << b->text();
        box->reject();
    });
    poll.start(10);
    rt::MsgBox(question, rt::mb::YesNo + rt::mb::Question);
    return seen;
}

void expectWindowTexts(const WindowTexts& want)
{
    MainForm main;
    EXPECT_EQ(main.CopyBtn.caption(), want.copy);
    EXPECT_EQ(main.QuitBtn.caption(), want.quit);
    EXPECT_EQ(main.DrivePromptLabel.caption(), want.drives);
    EXPECT_EQ(main.FilePromptLabel.caption(), want.file);
    EXPECT_EQ(main.NoFilesLabel.caption(), want.noFiles);
    EXPECT_EQ(MainForm::tr("Copy %1 to clipboard?").arg("/x/a.ico"), want.copyQuestion);
    AboutForm about;
    EXPECT_EQ(about.caption(), want.about);
    EXPECT_EQ(about.OkBtn.caption(), want.aboutOk);
    BadFileListForm bad;
    EXPECT_EQ(bad.caption(), want.badFiles);
    EXPECT_EQ(bad.Label1.caption(), want.badHeading);
    const QStringList buttons = messageBoxTexts(want.copyQuestion);
    EXPECT_TRUE(buttons.contains(want.yes)) << buttons.join(", ").toStdString();
    EXPECT_TRUE(buttons.contains(want.no)) << buttons.join(", ").toStdString();
}

class WindowLanguage : public ::testing::TestWithParam<WindowTexts> {};

} // namespace

TEST_P(WindowLanguage, TheWindowsSpeakTheLocalesLanguageFromBesideTheProgram)
{
    const WindowTexts& want = GetParam();
    EXPECT_EQ(rt::installTranslations(ZINTARA_BIN_DIR, "../share/zintara", QLocale(QString::fromLatin1(want.locale))),
              want.translated);
    expectWindowTexts(want);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, WindowLanguage,
    ::testing::Values(
        English,
        WindowTexts{"en_US", false, English.copy, English.quit, English.drives, English.file, English.noFiles,
                    English.about, English.aboutOk, English.badFiles, English.badHeading, English.copyQuestion,
                    English.yes, English.no},
        WindowTexts{"de_DE", true, "&Kopieren", "B&eenden", "&Laufwerke", "Datei:", "Keine .ICO-Dateien",
                    "Über - Zintara", "OK", "Liste fehlerhafter Dateien",
                    "Beim Anzeigen dieser ICO-Dateien sind Fehler aufgetreten!",
                    "/x/a.ico in die Zwischenablage kopieren?", "&Ja", "&Nein"},
        WindowTexts{"fr_FR", true, "&Copier", "&Quitter", "&Lecteurs", "Fichier\u00a0:", "Aucun fichier .ICO",
                    "À propos - Zintara", "OK", "Liste des fichiers défectueux",
                    "Des erreurs sont survenues lors de l'affichage de ces fichiers ICO\u00a0!",
                    "Copier /x/a.ico dans le presse-papiers\u00a0?", "&Oui", "&Non"},
        WindowTexts{"es_ES", true, "&Copiar", "&Salir", "&Unidades", "Archivo:", "No hay archivos .ICO",
                    "Acerca de - Zintara", "Aceptar", "Lista de archivos defectuosos",
                    "¡Se produjeron errores al intentar mostrar estos archivos ICO!",
                    "¿Copiar /x/a.ico al portapapeles?", "&Sí", "&No"}),
    [](const ::testing::TestParamInfo<WindowTexts>& p) {
        return QString::fromLatin1(p.param.locale).remove('_').toStdString();
    });

// Installed, the catalogue is in share/zintara/translations beside bin/.
TEST(WindowLanguage, TheInstalledCatalogueIsFoundFromTheProgramsDirectory)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath("bin"));
    ASSERT_TRUE(QDir(prefix.path()).mkpath("share/zintara/translations"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZINTARA_BIN_DIR "/translations/zintara_de.qm"),
                            prefix.path() + "/share/zintara/translations/zintara_de.qm"));
    EXPECT_TRUE(rt::installTranslations(prefix.path() + "/bin", "../share/zintara", QLocale("de_DE")));
    MainForm main;
    EXPECT_EQ(main.CopyBtn.caption(), "&Kopieren");
}

// A language the program has no catalogue for leaves every text English, Qt's buttons too,
// though Qt itself could speak it.
TEST(WindowLanguage, ALanguageWithoutACatalogueStaysEnglishThroughout)
{
    EXPECT_FALSE(rt::installTranslations(ZINTARA_BIN_DIR, "../share/zintara", QLocale("it_IT")));
    expectWindowTexts(English);
}
