#include "AppSession.h"

#include "AppPaths.h"
#include "AppSettings.h"
#include "IniFile.h"

namespace {

const QString KeyTargetObjectId = QStringLiteral("targetObjectId");
const QString KeyBausteinId = QStringLiteral("bausteinId");
const QString KeyRequirementId = QStringLiteral("requirementId");
const QString TargetKeyPrefix = QStringLiteral("target_");
const QString BausteinKeySuffix = QStringLiteral("_baustein");
const QString RequirementKeySuffix = QStringLiteral("_requirement");

QString UserPrefix()
{
    const TAppSettings Settings = TAppSettings::Load();
    const QString Email = AsciiLowerCase(TrimControl(Settings.UserEmail));
    return Settings.UseRemote && !Email.isEmpty() ? Email + u'_' : QString();
}

QString TargetKey(int ATargetObjectId, const QString &ASuffix)
{
    return TargetKeyPrefix + QString::number(ATargetObjectId) + ASuffix;
}

// The target-object id of a key "target_<id><suffix>", spelt exactly so;
// 0 for any other key or when <id> is no integer.
int TargetIdOfKey(const QString &AKey, const QString &ASuffix)
{
    if (!AKey.startsWith(TargetKeyPrefix) || !AKey.endsWith(ASuffix) ||
        AKey.size() <= TargetKeyPrefix.size() + ASuffix.size())
        return 0;
    const qsizetype Length = AKey.size() - TargetKeyPrefix.size() - ASuffix.size();
    return AKey.mid(TargetKeyPrefix.size(), Length).toInt();
}

} // namespace

QString TAppSessionStore::SessionSection(int AProjectId)
{
    return QStringLiteral("ProjectSession_") + UserPrefix() + QString::number(AProjectId);
}

void TAppSessionStore::SaveSession(int AProjectId, const TSessionSelection &ASelection)
{
    const QString Section = SessionSection(AProjectId);
    TIniFile Ini(SettingsPath());
    Ini.WriteInteger(Section, KeyTargetObjectId, ASelection.TargetObjectId);
    Ini.WriteInteger(Section, KeyBausteinId, ASelection.BausteinId);
    Ini.WriteInteger(Section, KeyRequirementId, ASelection.RequirementId);
    Ini.UpdateFile();
}

TSessionSelection TAppSessionStore::LoadSession(int AProjectId)
{
    const QString Section = SessionSection(AProjectId);
    const TIniFile Ini(SettingsPath());
    TSessionSelection Result;
    Result.TargetObjectId = Ini.ReadInteger(Section, KeyTargetObjectId, 0);
    Result.BausteinId = Ini.ReadInteger(Section, KeyBausteinId, 0);
    Result.RequirementId = Ini.ReadInteger(Section, KeyRequirementId, 0);
    return Result;
}

void TAppSessionStore::SaveTargetSelection(int AProjectId, int ATargetObjectId, int ABausteinId,
                                           int ARequirementId)
{
    if (ATargetObjectId <= 0)
        return;
    const QString Section = SessionSection(AProjectId);
    TIniFile Ini(SettingsPath());
    if (ABausteinId > 0)
        Ini.WriteInteger(Section, TargetKey(ATargetObjectId, BausteinKeySuffix), ABausteinId);
    if (ARequirementId > 0)
        Ini.WriteInteger(Section, TargetKey(ATargetObjectId, RequirementKeySuffix), ARequirementId);
    Ini.UpdateFile();
}

TTargetSelections TAppSessionStore::LoadTargetSelections(int AProjectId)
{
    const QString Section = SessionSection(AProjectId);
    const TIniFile Ini(SettingsPath());
    TTargetSelections Result;
    for (const QString &Key : Ini.ReadSection(Section)) {
        const int Value = Ini.ReadInteger(Section, Key, 0);
        const int BausteinTarget = TargetIdOfKey(Key, BausteinKeySuffix);
        const int RequirementTarget = TargetIdOfKey(Key, RequirementKeySuffix);
        if (Value <= 0)
            continue;
        if (BausteinTarget > 0)
            Result.BausteineByTarget.insert(BausteinTarget, Value);
        else if (RequirementTarget > 0)
            Result.RequirementsByTarget.insert(RequirementTarget, Value);
    }
    return Result;
}
