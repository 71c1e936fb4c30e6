#include "OscalCatalogWalker.h"

#include "DomainTexts.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Text(const QJsonObject &AObject, QStringView AKey)
{
    return AObject.value(AKey).toString();
}

QJsonArray Array(const QJsonObject &AObject, QStringView AKey)
{
    return AObject.value(AKey).toArray();
}

// The value of the first prop of that name, or empty.
QString PropValue(const QJsonObject &AObject, QStringView AName)
{
    for (const QJsonValue &prop : Array(AObject, u"props")) {
        const QJsonObject object = prop.toObject();
        if (object.value(u"name").toString() == AName)
            return Text(object, u"value");
    }
    return {};
}

QJsonObject FirstPart(const QJsonObject &AControl, QStringView AName)
{
    for (const QJsonValue &part : Array(AControl, u"parts")) {
        const QJsonObject object = part.toObject();
        if (object.value(u"name").toString() == AName)
            return object;
    }
    return {};
}

// The prose of a part and of the parts nested in it, one paragraph each.
void CollectProse(const QJsonObject &APart, QStringList &AParagraphs)
{
    const QString prose = TrimControl(Text(APart, u"prose"));
    if (!prose.isEmpty())
        AParagraphs.append(prose);
    for (const QJsonValue &part : Array(APart, u"parts"))
        CollectProse(part.toObject(), AParagraphs);
}

TRequirementLevel SecLevelToRequirementLevel(const QString &ASecLevel)
{
    if (ASecLevel == u"normal-SdT")
        return rlStandard;
    if (ASecLevel == u"erhöht")
        return rlErhoeht;
    return rlUnknown;
}

QString GroupCaption(const QJsonObject &AGroup)
{
    return TrimControl(Text(AGroup, u"id") + u' ' + Text(AGroup, u"title"));
}

} // namespace

TOscalCatalogWalker::TOscalCatalogWalker(const QJsonObject &ACatalog, TStandardType AStandard,
                                         const QHash<QString, QString> &AParameterValues)
    : FCatalog(ACatalog), FStandard(AStandard), FParameterValues(AParameterValues)
{
}

void TOscalCatalogWalker::Walk(const TOscalSelection &ASelection, TGrundschutzImportResult &AResult)
{
    FSelection = ASelection;
    FFoundIds.clear();
    FResult = &AResult;
    const QString catalogTitle = TrimControl(Text(FCatalog.value(u"metadata").toObject(), u"title"));
    for (const QJsonValue &group : Array(FCatalog, u"groups"))
        WalkGroup(group.toObject(), catalogTitle);
    FResult = nullptr;
}

QStringList TOscalCatalogWalker::MissingIds(const TOscalSelection &ASelection) const
{
    QStringList missing;
    for (const QString &id : ASelection.Ids)
        if (!FFoundIds.contains(id))
            missing.append(id);
    std::sort(missing.begin(), missing.end());
    return missing;
}

void TOscalCatalogWalker::WalkGroup(const QJsonObject &AGroup, const QString &AGroupName)
{
    const QString bausteinId = Text(AGroup, u"id");
    const QJsonArray controls = Array(AGroup, u"controls");
    if (!controls.isEmpty()) {
        const qsizetype bausteinIndex = FResult->Bausteine.size();
        const qsizetype requirementCount = FResult->Requirements.size();
        for (const QJsonValue &control : controls)
            WalkControl(control.toObject(), bausteinId, false, {});
        if (FResult->Requirements.size() > requirementCount) {
            TBaustein baustein;
            baustein.Standard = FStandard;
            baustein.ExternalId = bausteinId;
            baustein.Title = TrimControl(Text(AGroup, u"title"));
            baustein.GroupName = AGroupName;
            baustein.CatalogVersion = FResult->CatalogVersion;
            FResult->Bausteine.insert(bausteinIndex, baustein);
        }
    }
    const QString caption = GroupCaption(AGroup);
    for (const QJsonValue &group : Array(AGroup, u"groups"))
        WalkGroup(group.toObject(), caption);
}

void TOscalCatalogWalker::WalkControl(const QJsonObject &AControl, const QString &ABausteinId,
                                      bool AParentSelected, const TParameterLabels &ALabels)
{
    const QString id = Text(AControl, u"id");
    const bool listed = FSelection.Ids.contains(id);
    if (listed)
        FFoundIds.insert(id);
    const bool selected = FSelection.All || listed || (AParentSelected && FSelection.WithChildControls);

    // A control's parameters are in scope for the controls nested below it as well.
    const QJsonArray params = Array(AControl, u"params");
    TParameterLabels labels = ALabels;
    for (const QJsonValue &param : params) {
        const QJsonObject object = param.toObject();
        labels.insert(Text(object, u"id"), Text(object, u"label"));
    }
    if (selected)
        FResult->Requirements.append(MakeRequirement(AControl, ABausteinId, labels));
    for (const QJsonValue &child : Array(AControl, u"controls"))
        WalkControl(child.toObject(), ABausteinId, selected, labels);
}

TRequirement TOscalCatalogWalker::MakeRequirement(const QJsonObject &AControl, const QString &ABausteinId,
                                                  const TParameterLabels &ALabels) const
{
    const QJsonObject statement = FirstPart(AControl, u"statement");
    TRequirement requirement;
    requirement.Standard = FStandard;
    requirement.ExternalId = Text(AControl, u"id");
    requirement.BausteinExternalId = ABausteinId;

    const QString germanTitle = PropValue(AControl, u"de-title");
    requirement.Title = TrimControl(germanTitle.isEmpty() ? Text(AControl, u"title") : germanTitle);
    const QString modalVerb = PropValue(statement, u"modal_verb");
    if (!modalVerb.isEmpty())
        requirement.Title += u" ("_s + modalVerb + u')';
    QString role = PropValue(AControl, u"responsible_role");
    if (role.isEmpty())
        role = PropValue(statement, u"responsible_role");
    requirement.ResponsibleRole = TrimControl(role);
    if (!requirement.ResponsibleRole.isEmpty())
        requirement.Title += u" ["_s + requirement.ResponsibleRole + u']';

    QStringList paragraphs;
    CollectProse(statement, paragraphs);
    CollectProse(FirstPart(AControl, u"guidance"), paragraphs);
    requirement.Text = ResolveParameters(paragraphs.join(u"\r\n\r\n"_s), ALabels);
    requirement.Level = SecLevelToRequirementLevel(PropValue(AControl, u"sec_level"));
    requirement.Withdrawn = PropValue(AControl, u"status") == u"withdrawn";
    return requirement;
}

QString TOscalCatalogWalker::ResolveParameters(const QString &AProse, const TParameterLabels &ALabels) const
{
    static const QRegularExpression insert(u"\\{\\{\\s*insert:\\s*param,\\s*([^\\s}]+)\\s*\\}\\}"_s);
    if (!AProse.contains(u"{{"))
        return AProse;
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator matches = insert.globalMatch(AProse);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString id = match.captured(1);
        result += AProse.mid(done, match.capturedStart() - done);
        result += FParameterValues.value(id, ALabels.value(id, id));
        done = match.capturedEnd();
    }
    return result + AProse.mid(done);
}
