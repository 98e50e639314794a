#pragma once
#include <QString>
#include <QStringList>

// A small layer over the profile-file service: it keeps its own buffer size, checks that
// it was initialised and turns the service's fixed buffers and counts into plain strings.
// Every operation takes the file first, then section, key and value; names and values are
// passed on unchanged (the service matches names without regard to case).

// The buffer size the module reads with: values come back cut to 199 characters.
inline constexpr int INI_BUFFER_SIZE = 200;

// Sets the buffer size and marks the module initialised; touches no file.
void INI_Init();
// The current directory, one separator unless it already ends in one, and `name`.
QString INI_FilePath(const QString& name);
// The value of `key` in `section` of `file`, or "" when the file, section or key is missing.
QString INI_GetString(const QString& file, const QString& section, const QString& key);
// The same with a buffer of `size` instead of the module's: at most size - 1 characters
// come back; `cut` is set when the value filled them, so it may have been longer.
QString INI_GetStringSized(const QString& file, const QString& section, const QString& key, int size, bool& cut);
// Stores `value` under `key` in `section` of `file`; the outcome goes to INI_LastStatus.
void INI_PutString(const QString& file, const QString& section, const QString& key, const QString& value);
// Removes `key` from `section`; the outcome goes to INI_LastStatus.
void INI_DeleteKey(const QString& file, const QString& section, const QString& key);
// Removes `section` with all its lines; the outcome goes to INI_LastStatus.
void INI_DeleteSection(const QString& file, const QString& section);
// Fills `keys` with the key names of `section` in file order. The list is 0-based:
// keys[0] is the first key. Names that do
// not fit the buffer are left off; the last one listed may be cut.
void INI_GetKeys(const QString& file, const QString& section, QStringList& keys);
// True when the last write or delete succeeded; False after INI_Init.
bool INI_LastStatus();
// Tells the user when INI_Init has not run yet; the caller carries on either way.
void INI_CheckInit();
