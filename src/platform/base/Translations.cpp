/*
 * Loads the program's catalogue first and returns without installing anything if neither directory
 * has one; Qt's own catalogue is optional.
 */
#include "platform/base/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace rt {

bool installTranslations(const QString& programDir, const QString& dataDirFromProgram, const QLocale& locale)
{
    const QDir own(programDir);
    auto* program = new QTranslator(QCoreApplication::instance());
    // The second directory is tried only when loading from the first fails.
    if (!program->load(locale, QStringLiteral("zintara"), QStringLiteral("_"), own.filePath(QStringLiteral("translations"))) &&
        !program->load(locale, QStringLiteral("zintara"), QStringLiteral("_"),
                       QDir::cleanPath(own.filePath(dataDirFromProgram + QStringLiteral("/translations"))))) {
        delete program;
        return false;
    }
    // Qt's texts only beside the program's own, so that no window is half in another language.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Qt searches the most recently installed translator first, so the program's texts win over
    // Qt's where both translate the same one.
    QCoreApplication::installTranslator(program);
    return true;
}

} // namespace rt
