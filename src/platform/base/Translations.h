#pragma once
#include <QLocale>
#include <QString>

namespace rt {

// Puts the program's texts into the user's language when the program has a translation
// for it, together with Qt's own (the standard buttons of message boxes); otherwise, and
// under the C locale, every text stays English. The catalogue zintara_<language>.qm is
// looked for in `programDir`/translations (the build directory, a copied program) and then
// in `programDir`/`dataDirFromProgram`/translations (the installed layout). Call once the
// application object exists; true when a translation was installed.
bool installTranslations(const QString& programDir, const QString& dataDirFromProgram,
                         const QLocale& locale = QLocale());

} // namespace rt
