#include "WindowLayoutStore.h"

#include "AppPaths.h"
#include "IniFile.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString windowSection = u"Window"_s;
const QString keyGeometry = u"geometry"_s;
const QString keyMainSplitter = u"mainSplitter"_s;
const QString keyCenterSplitter = u"centerSplitter"_s;

QByteArray ReadBlob(const TIniFile &AIni, const QString &AKey)
{
    const auto decoded = QByteArray::fromBase64Encoding(AIni.ReadString(windowSection, AKey, {}).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}
} // namespace

void TWindowLayoutStore::Save(const TWindowLayout &ALayout)
{
    TIniFile ini(SettingsPath());
    ini.WriteString(windowSection, keyGeometry, QString::fromLatin1(ALayout.Geometry.toBase64()));
    ini.WriteString(windowSection, keyMainSplitter, QString::fromLatin1(ALayout.MainSplitter.toBase64()));
    ini.WriteString(windowSection, keyCenterSplitter, QString::fromLatin1(ALayout.CenterSplitter.toBase64()));
    ini.UpdateFile();
}

TWindowLayout TWindowLayoutStore::Load()
{
    const TIniFile ini(SettingsPath());
    return TWindowLayout{ReadBlob(ini, keyGeometry), ReadBlob(ini, keyMainSplitter),
                         ReadBlob(ini, keyCenterSplitter)};
}
