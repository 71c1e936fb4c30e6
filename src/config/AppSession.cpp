#include "AppSession.h"

#include "AppPaths.h"
#include "AppSettings.h"
#include "IniFile.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString KeyTargetObjectId = u"targetObjectId"_s;
const QString KeyBausteinId = u"bausteinId"_s;
const QString KeyRequirementId = u"requirementId"_s;
const QString TargetKeyPrefix = u"target_"_s;
const QString BausteinKeySuffix = u"_baustein"_s;
const QString RequirementKeySuffix = u"_requirement"_s;

QString UserPrefix()
{
    const TAppSettings settings = TAppSettings::Load();
    const QString email = AsciiLowerCase(TrimControl(settings.UserEmail));
    return settings.UseRemote && !email.isEmpty() ? email + u'_' : QString();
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
    const qsizetype length = AKey.size() - TargetKeyPrefix.size() - ASuffix.size();
    return AKey.mid(TargetKeyPrefix.size(), length).toInt();
}

} // namespace

QString TAppSessionStore::SessionSection(int AProjectId)
{
    return u"ProjectSession_"_s + UserPrefix() + QString::number(AProjectId);
}

void TAppSessionStore::SaveSession(int AProjectId, const TSessionSelection &ASelection)
{
    const QString section = SessionSection(AProjectId);
    TIniFile ini(SettingsPath());
    ini.WriteInteger(section, KeyTargetObjectId, ASelection.TargetObjectId);
    ini.WriteInteger(section, KeyBausteinId, ASelection.BausteinId);
    ini.WriteInteger(section, KeyRequirementId, ASelection.RequirementId);
    ini.UpdateFile();
}

TSessionSelection TAppSessionStore::LoadSession(int AProjectId)
{
    const QString section = SessionSection(AProjectId);
    const TIniFile ini(SettingsPath());
    TSessionSelection result;
    result.TargetObjectId = ini.ReadInteger(section, KeyTargetObjectId, 0);
    result.BausteinId = ini.ReadInteger(section, KeyBausteinId, 0);
    result.RequirementId = ini.ReadInteger(section, KeyRequirementId, 0);
    return result;
}

void TAppSessionStore::SaveTargetSelection(int AProjectId, int ATargetObjectId, int ABausteinId,
                                           int ARequirementId)
{
    if (ATargetObjectId <= 0)
        return;
    const QString section = SessionSection(AProjectId);
    TIniFile ini(SettingsPath());
    if (ABausteinId > 0)
        ini.WriteInteger(section, TargetKey(ATargetObjectId, BausteinKeySuffix), ABausteinId);
    if (ARequirementId > 0)
        ini.WriteInteger(section, TargetKey(ATargetObjectId, RequirementKeySuffix), ARequirementId);
    ini.UpdateFile();
}

TTargetSelections TAppSessionStore::LoadTargetSelections(int AProjectId)
{
    const QString section = SessionSection(AProjectId);
    const TIniFile ini(SettingsPath());
    TTargetSelections result;
    for (const QString &key : ini.ReadSection(section)) {
        const int value = ini.ReadInteger(section, key, 0);
        const int bausteinTarget = TargetIdOfKey(key, BausteinKeySuffix);
        const int requirementTarget = TargetIdOfKey(key, RequirementKeySuffix);
        if (value <= 0)
            continue;
        if (bausteinTarget > 0)
            result.BausteineByTarget.insert(bausteinTarget, value);
        else if (requirementTarget > 0)
            result.RequirementsByTarget.insert(requirementTarget, value);
    }
    return result;
}
