#include "platform/ui/Registry.h"

#include "platform/rtl/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace {
QString Utf8(const std::string& S) {
    return QString::fromStdString(S);
}

// Orders names so that runs of digits compare by value: "F2" before "F10".
bool NaturalLess(const QString& A, const QString& B) {
    qsizetype I = 0, J = 0;
    while (I < A.size() && J < B.size()) {
        if (A[I].isDigit() && B[J].isDigit()) {
            const qsizetype StartA = I, StartB = J;
            while (I < A.size() && A[I].isDigit())
                ++I;
            while (J < B.size() && B[J].isDigit())
                ++J;
            QStringView NumA = QStringView(A).mid(StartA, I - StartA),
                        NumB = QStringView(B).mid(StartB, J - StartB);
            while (NumA.size() > 1 && NumA.front() == u'0')
                NumA = NumA.mid(1);
            while (NumB.size() > 1 && NumB.front() == u'0')
                NumB = NumB.mid(1);
            if (NumA.size() != NumB.size())
                return NumA.size() < NumB.size();
            if (const int C = NumA.compare(NumB); C != 0)
                return C < 0;
            continue;
        }
        if (A[I] != B[J])
            return A[I] < B[J];
        ++I;
        ++J;
    }
    return A.size() - I < B.size() - J;
}

// The settings of one file as every TRegIniFile of the process sees them. They are held by
// QSettings objects on a name below a device node, which can be neither read nor made, so that Qt
// never writes them itself: UpdateFile writes them, through the one safe write path.
QString MemoryName(const QString& File) {
    return QStringLiteral("/dev/null") + File;
}

struct TStore {
    int Users = 0;        // TRegIniFile objects open on the file
    bool Changed = false; // changes not yet written
};

std::map<QString, TStore>& Stores() {
    static std::map<QString, TStore> Map;
    return Map;
}

void CopyKeys(const QSettings& From, QSettings& To) {
    To.clear();
    for (const QString& Key : From.allKeys())
        To.setValue(Key, From.value(Key));
}

// The settings as QSettings writes an INI file, made in a folder of its own: the same format the
// file is read in.
QByteArray IniBytes(const QSettings& Settings) {
    const QTemporaryDir Dir;
    if (!Dir.isValid())
        throw Exception(Format("Cannot lay out the settings (%s)", Dir.errorString().toStdString()));
    const QString Name = Dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings Out(Name, QSettings::IniFormat);
        CopyKeys(Settings, Out);
        Out.sync();
        if (Out.status() != QSettings::NoError)
            throw Exception(Format("Cannot lay out the settings in %s", Dir.path().toStdString()));
    }
    // Settings without a key make no file at all.
    QFile In(Name);
    if (!In.exists())
        return {};
    if (!In.open(QIODevice::ReadOnly))
        throw Exception(Format("Cannot lay out the settings in %s", Dir.path().toStdString()));
    return In.readAll();
}
} // namespace

TRegIniFile::TRegIniFile(const std::string& KeyPath)
    : mFile(SettingsFileName()), mNotAFile(NonFileKind(mFile.toStdString())),
      mSettings(std::make_unique<QSettings>(MemoryName(mFile), QSettings::IniFormat)) {
    // The first object on the file reads it; the others share what the first read and changed.
    if (Stores()[mFile].Users++ == 0) {
        Stores()[mFile].Changed = false;
        if (mNotAFile.empty())
            CopyKeys(QSettings(mFile, QSettings::IniFormat), *mSettings);
        else
            mSettings->clear();
    }
    QString Path = Utf8(KeyPath);
    Path.replace(u'\\', u'/');
    while (Path.startsWith(u'/'))
        Path.remove(0, 1);
    while (Path.endsWith(u'/'))
        Path.chop(1);
    mPath = Path;
}

TRegIniFile::~TRegIniFile() {
    TStore& Store = Stores()[mFile];
    if (Store.Changed && mNotAFile.empty()) {
        // Written without a report, as documented: the object ends where nobody asks.
        try {
            UpdateFile();
        } catch (const Exception&) {
        }
    }
    if (--Store.Users == 0)
        Stores().erase(mFile);
}

QString TRegIniFile::SettingsFileName() {
    // The name QSettings gives the user's file of organisation "Quorvex", application "Registry";
    // made here without a QSettings object, which would read the file (and wait on a pipe).
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorvex/Registry.ini");
}

QString TRegIniFile::Key(const std::string& Section, const std::string& Ident) const {
    QString K = mPath;
    for (const std::string* Part : {&Section, &Ident})
        if (!Part->empty())
            K += (K.isEmpty() ? QString() : QStringLiteral("/")) + Utf8(*Part);
    return K;
}

void TRegIniFile::ReadSectionValues(const std::string& Section, TStringList& Strings) {
    mSettings->beginGroup(Key(Section));
    QStringList Names = mSettings->childKeys();
    std::sort(Names.begin(), Names.end(), NaturalLess);
    for (const QString& Name : Names)
        Strings.Add((Name + u'=' + mSettings->value(Name).toString()).toStdString());
    mSettings->endGroup();
}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
    return mSettings->value(Key(Section, Ident), Utf8(Default)).toString().toStdString();
}

void TRegIniFile::WriteString(const std::string& Section, const std::string& Ident,
                              const std::string& Value) {
    mSettings->setValue(Key(Section, Ident), Utf8(Value));
    Stores()[mFile].Changed = true;
}

void TRegIniFile::EraseSection(const std::string& Section) {
    mSettings->remove(Key(Section));
    Stores()[mFile].Changed = true;
}

void TRegIniFile::UpdateFile() {
    const std::string File = mFile.toStdString();
    if (!mNotAFile.empty())
        throw Exception(Format("Cannot write the settings file %s: %s", File, NotAFile(mNotAFile)));
    const QByteArray Bytes = IniBytes(*mSettings);
    QDir().mkpath(QFileInfo(mFile).path());
    SaveFileSafely(File, [&](TStream& Data) {
        Data.WriteBuffer(Bytes.constData(), static_cast<Longint>(Bytes.size()));
    });
    Stores()[mFile].Changed = false;
}
