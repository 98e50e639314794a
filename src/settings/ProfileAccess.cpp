#include "settings/ProfileAccess.h"

#include "platform/files/ProfileFile.h"
#include "platform/files/Directories.h"
#include "platform/services/MessageBox.h"

namespace {

bool Initialised = false;
int BufferSize = 0;
bool Status = false;

// The service reports success as non-zero; the flag keeps True for success.
void setStatus(int result) { Status = result != 0; }

// A buffer of one more blank than the service may fill, as the reads hand it over.
QString blankBuffer() { return QString(BufferSize + 1, u' '); }

} // namespace

void INI_Init()
{
    Status = false;
    BufferSize = INI_BUFFER_SIZE;
    Initialised = true;
}

void INI_CheckInit()
{
    if (!Initialised)
        rt::MsgBox(QStringLiteral("You forgot to call INI_Init!!"), rt::mb::OkOnly, rt::AppTitle);
}

QString INI_FilePath(const QString& name)
{
    INI_CheckInit();
    QString base = rt::CurDir();
    // A root directory already ends in the separator.
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + name;
}

QString INI_GetString(const QString& file, const QString& section, const QString& key)
{
    INI_CheckInit();
    QString buffer = blankBuffer();
    const int n = rt::GetPrivateProfileString(section, key, QString(), buffer, BufferSize, file);
    // The count, not a zero character, marks the end of the value.
    return buffer.first(n);
}

QString INI_GetStringSized(const QString& file, const QString& section, const QString& key, int size, bool& cut)
{
    INI_CheckInit();
    QString buffer(size + 1, u' ');
    const int n = rt::GetPrivateProfileString(section, key, QString(), buffer, size, file);
    cut = size > 0 && n >= size - 1;
    return buffer.first(n);
}

void INI_PutString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    INI_CheckInit();
    setStatus(rt::WritePrivateProfileString(section, key, value, file));
}

void INI_DeleteKey(const QString& file, const QString& section, const QString& key)
{
    setStatus(rt::WritePrivateProfileString(section, key, std::nullopt, file));
}

void INI_DeleteSection(const QString& file, const QString& section)
{
    setStatus(rt::WritePrivateProfileString(section, std::nullopt, std::nullopt, file));
}

void INI_GetKeys(const QString& file, const QString& section, QStringList& keys)
{
    QString buffer = blankBuffer();
    rt::GetPrivateProfileString(section, std::nullopt, QString(), buffer, BufferSize, file);
    // k names are followed by k + 1 zero characters in all of the buffer.
    const qsizetype k = buffer.count(QChar(0)) - 1;
    keys.clear();
    qsizetype pos = 0;
    for (qsizetype j = 0; j < k; ++j) {
        const qsizetype p = buffer.indexOf(QChar(0), pos);
        // An empty name is the list's closing zero, reached early when the list was cut.
        if (p == pos)
            break;
        keys.append(buffer.sliced(pos, p - pos));
        pos = p + 1;
    }
}

bool INI_LastStatus() { return Status; }
