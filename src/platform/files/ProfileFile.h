#pragma once
#include <QString>
#include <optional>

// The private profile-file service: INI text files of "[section]" lines followed by
// "key=value" lines, read and written by full path. Names are matched without regard to
// letter case and with blanks around them ignored. Only the first mebibyte of a file is read
// (its whole lines); a write keeps whatever follows it byte for byte, and is refused when
// what it adds would not be read back (no section header in that part for a new section to
// go before, or a new line that would end beyond it).
namespace rt {

// Copies the value of `key` in `section` of `file` (or `def`, less its trailing blanks,
// when the file, section or key is missing) into `buffer` from index 0: at most size - 1
// characters and a closing zero character; the rest of `buffer` is left as it is (it
// grows only if it is shorter than what is written). Returns the number of characters
// copied without the closing zero.
// A null `key` lists the section's key names, each followed by a zero character, with one
// more after the last; a list that does not fit is cut and closed by two zero characters,
// and size - 2 is returned. A null `section` lists the section names the same way.
// Blanks around a value and one pair of matching quotes (" or ') around it are removed.
int GetPrivateProfileString(const std::optional<QString>& section, const std::optional<QString>& key,
                            const QString& def, QString& buffer, int size, const QString& file);

// Stores `value` under `key` in `section` of `file`, creating the file, the section (at
// the end) and the key (after the section's last key) as needed. A null `value` removes
// the key, a null `key` removes the whole section. Every other line keeps its bytes.
// Returns non-zero on success. On any failure (read-only file or directory, the path is a
// directory, the directory is gone, the disk is full, a name or value that cannot be
// stored) it returns 0 and the file is exactly as it was.
// A symbolic link is written through (its target replaced, the link kept) only when the
// link is the user's own and leads to a regular file of the user's own; any other link is
// refused, and left as it is.
int WritePrivateProfileString(const std::optional<QString>& section, const std::optional<QString>& key,
                              const std::optional<QString>& value, const QString& file);

} // namespace rt
