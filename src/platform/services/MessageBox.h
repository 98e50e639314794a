#pragma once
#include <QString>

namespace rt {

// Message box styles (buttons + icon) and answers, as the program names them by number.
namespace mb {
constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
              RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;
} // namespace mb

// The program's title, used by a message box that is given none.
inline const QString AppTitle = QStringLiteral("Zintara");

// Shows a message box and returns the answer. An empty title gives "Zintara". Under a
// test's seam the seam answers instead of a person.
int MsgBox(const QString& text, int style = mb::OkOnly, const QString& title = QString());

} // namespace rt
