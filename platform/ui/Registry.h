#pragma once
// The registry-backed ini object. The current user's registry is one settings file of ours
// (Quorvex/Registry.ini under the user's configuration folder); a key path such as
// "\Software\Brackle\Quorvex\VB" is kept as the group path "Software/Brackle/Quorvex/VB" in it.

#include "platform/rtl/Classes.h"

#include <QString>

#include <memory>
#include <string>

class QSettings;

/// One registry key of the current user, read and written as sections (sub-keys) of string
/// values. Strings are UTF-8. The first object on the settings file reads it; changes are kept in
/// memory, where every TRegIniFile of the process sees them at once, and reach the settings file
/// with UpdateFile, which replaces the whole file through SaveFileSafely: the old file stays
/// until the new one is complete, a read-only file is not replaced, and the new file keeps the
/// old one's owner and mode; what another program wrote to the file after it was read is replaced.
/// A line of the file that cannot be read is dropped and the rest kept.
/// Changes left over when an object ends are written then, without a report. When the
/// settings file's name is taken by something that is no regular file (a named pipe, a device, a
/// socket, a folder), it is neither read nor replaced: the settings live in memory only and
/// UpdateFile raises, saying what is in the way.
class TRegIniFile final {
public:
    /// Opens KeyPath (backslashes or slashes, a leading separator optional).
    explicit TRegIniFile(const std::string& KeyPath);
    ~TRegIniFile();
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    /// Appends one "name=data" line per value of Section. Values come in the order they were
    /// written under numbered names: F2 before F10.
    void ReadSectionValues(const std::string& Section, TStringList& Strings);
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    /// Deletes Section with all its values.
    void EraseSection(const std::string& Section);
    /// Writes the settings to the settings file; raises when it cannot be written, saying why
    /// ("Cannot create file X (Permission denied)", "Cannot write file X (No space left on device)").
    void UpdateFile();

    /// The settings file that holds the current user's keys.
    static QString SettingsFileName();

private:
    QString Key(const std::string& Section, const std::string& Ident = {}) const;

    QString mFile; // the settings file
    QString mPath;
    std::string mNotAFile; // what the settings file is when it is no regular file
    std::unique_ptr<QSettings> mSettings;
};
